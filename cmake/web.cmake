# The browser build's libraries: the wasm prefix that scripts/web-setup.sh builds from Debian's
# source packages, as imported targets under the names the desktop build finds, so every
# module links the same way in both builds. Emscripten's own GL ES 2 (WebGL 1) and OpenAL-free
# runtime need no library of ours.
set(VELMORA_WEB_PREFIX "" CACHE PATH "The wasm library prefix made by scripts/web-setup.sh")
if(NOT EXISTS "${VELMORA_WEB_PREFIX}/.complete")
  message(FATAL_ERROR "VELMORA_WEB_PREFIX (${VELMORA_WEB_PREFIX}) is not a finished prefix; run scripts/web-setup.sh")
endif()

function(velmora_web_library target)
  cmake_parse_arguments(L "" "" "LIBS;INCLUDES;DEPS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(l ${L_LIBS})
    list(APPEND libs "${VELMORA_WEB_PREFIX}/lib/${l}")
  endforeach()
  set(includes "${VELMORA_WEB_PREFIX}/include")
  foreach(i ${L_INCLUDES})
    list(APPEND includes "${VELMORA_WEB_PREFIX}/include/${i}")
  endforeach()
  # Ahead of emscripten's own include path, which carries SDL 1's headers.
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
    INTERFACE_LINK_LIBRARIES "${libs};${L_DEPS}")
endfunction()

velmora_web_library(PkgConfig::ZLIB LIBS libz.a)
velmora_web_library(PkgConfig::LIBPNG LIBS libpng16.a DEPS PkgConfig::ZLIB)
velmora_web_library(JPEG::JPEG LIBS libjpeg.a)
velmora_web_library(SDL2::SDL2 LIBS libSDL2.a INCLUDES SDL2)
velmora_web_library(PkgConfig::FREETYPE LIBS libfreetype.a INCLUDES freetype2 DEPS PkgConfig::ZLIB)
velmora_web_library(PkgConfig::SDL2_TTF LIBS libSDL2_ttf.a INCLUDES SDL2 DEPS PkgConfig::FREETYPE SDL2::SDL2)
velmora_web_library(PkgConfig::SDL2_MIXER LIBS libSDL2_mixer.a INCLUDES SDL2 DEPS SDL2::SDL2)
velmora_web_library(pugixml::pugixml LIBS libpugixml.a)
velmora_web_library(nlohmann_json::nlohmann_json)
# Fonts are files the page carries (engine/ui/label.cpp), so there is no font configuration.
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED GLOBAL)
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED GLOBAL)
# Built without pthreads: no SharedArrayBuffer, so no cross-origin isolation for the page.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

add_compile_options(-sDISABLE_EXCEPTION_CATCHING=0)
add_link_options(-sDISABLE_EXCEPTION_CATCHING=0 -sALLOW_MEMORY_GROWTH=1)

# Size before speed in the browser, where the page downloads the engine: -Oz with link-time
# optimisation gives the smallest wasm (2.60 MB against 2.91 MB at -O3, 2.71 MB at -Os) at
# the same frame times, measured side by side in headless Chromium, since a frame's time goes
# to WebGL far more than to this code. Emscripten runs binaryen's wasm-opt at -Oz on the
# output itself (a second pass saves 0.4 %). RTTI stays (menus and scenes cast), and so does
# exception catching (decoders catch bad_alloc).
add_compile_options($<$<CONFIG:Release>:-Oz> $<$<CONFIG:Release>:-flto>)
add_link_options($<$<CONFIG:Release>:-Oz> $<$<CONFIG:Release>:-flto>)

# Names a built page by its content: hashes the page, its script, wasm and preloaded data, the
# asset packs (packs.json, web/packs.py), the manifest, the icons and the offline worker, links
# the script, wasm and data under the build's id (index.ID.js ...) and each pack under its own
# content hash (pack-NAME.HASH.data, so a pack that did not change keeps its name from build to
# build), writes the pack table into the page, points the page at them, and writes the offline
# worker with that id and its file list. Runs again on its own output, so a folder can be
# stamped anew.
#   cmake -DDIR=build/web/web -DSOURCE=web -DICONS=assets/icons [-DSALT=text] -P stamp.cmake
foreach(v DIR SOURCE ICONS)
  if(NOT IS_DIRECTORY "${${v}}")
    message(FATAL_ERROR "stamp: ${v} (${${v}}) is not a folder")
  endif()
endforeach()

set(page_file ${DIR}/index.html)
file(READ ${page_file} page)
# Back to the page as the linker wrote it, so the hash does not depend on an earlier stamp.
string(REGEX REPLACE "name=\"velmora-build\" content=\"[^\"]*\"" "name=\"velmora-build\" content=\"dev\"" page "${page}")
string(REGEX REPLACE "src=\"index\\.[0-9a-f]+\\.js\"" "src=\"index.js\"" page "${page}")
string(REGEX REPLACE "<script id=\"velmora-packs\" type=\"application/json\">[^<]*</script>"
       "<script id=\"velmora-packs\" type=\"application/json\">{}</script>" page "${page}")
if(NOT page MATCHES "name=\"velmora-build\" content=\"dev\"" OR NOT page MATCHES "src=\"index\\.js\""
   OR NOT page MATCHES "<script id=\"velmora-packs\" type=\"application/json\">{}</script>")
  message(FATAL_ERROR "stamp: ${page_file} has no velmora-build meta, no index.js script or no pack table")
endif()

# The packs under their content hashes, and the table the page reads them by.
file(READ ${DIR}/packs.json table)
string(JSON pack_count LENGTH "${table}" packs)
math(EXPR last "${pack_count} - 1")
set(pack_files "")
file(GLOB stale_packs ${DIR}/pack-*.*.data)
foreach(i RANGE ${last})
  string(JSON plain GET "${table}" packs ${i} file)
  file(SHA256 ${DIR}/${plain} h)
  string(SUBSTRING "${h}" 0 16 h)
  string(REGEX REPLACE "\\.data$" ".${h}.data" named "${plain}")
  list(REMOVE_ITEM stale_packs ${DIR}/${named})
  if(NOT EXISTS ${DIR}/${named})
    file(CREATE_LINK ${DIR}/${plain} ${DIR}/${named} COPY_ON_ERROR)
  endif()
  string(JSON table SET "${table}" packs ${i} file "\"${named}\"")
  list(APPEND pack_files ${named})
endforeach()
foreach(f ${stale_packs})
  file(REMOVE ${f})
endforeach()

file(MAKE_DIRECTORY ${DIR}/icons)
set(icons "")
foreach(size 48 128 192 256 512)
  file(COPY_FILE ${ICONS}/velmora2-${size}.png ${DIR}/icons/velmora2-${size}.png ONLY_IF_DIFFERENT)
  list(APPEND icons icons/velmora2-${size}.png)
endforeach()
file(COPY_FILE ${SOURCE}/manifest.webmanifest ${DIR}/manifest.webmanifest ONLY_IF_DIFFERENT)

string(SHA256 digest "${page}${SALT}")
foreach(f index.js index.wasm index.data manifest.webmanifest ${icons} ${pack_files})
  file(SHA256 ${DIR}/${f} h)
  string(SHA256 digest "${digest}${f}${h}")
endforeach()
file(SHA256 ${SOURCE}/sw.js h)
string(SHA256 digest "${digest}${h}")
string(SUBSTRING "${digest}" 0 16 id)

# Older builds' hashed files go; the new ones are links to the linker's files.
file(GLOB stale ${DIR}/index.*.js ${DIR}/index.*.wasm ${DIR}/index.*.data)
foreach(f ${stale})
  if(f MATCHES "/index\\.[0-9a-f]+\\.(js|wasm|data)$" AND NOT f MATCHES "/index\\.${id}\\.")
    file(REMOVE ${f})
  endif()
endforeach()
foreach(ext js wasm data)
  file(REMOVE ${DIR}/index.${id}.${ext})
  file(CREATE_LINK ${DIR}/index.${ext} ${DIR}/index.${id}.${ext} COPY_ON_ERROR)
endforeach()

string(REPLACE "name=\"velmora-build\" content=\"dev\"" "name=\"velmora-build\" content=\"${id}\"" page "${page}")
string(REPLACE "src=\"index.js\"" "src=\"index.${id}.js\"" page "${page}")
string(REPLACE "<script id=\"velmora-packs\" type=\"application/json\">{}</script>"
       "<script id=\"velmora-packs\" type=\"application/json\">${table}</script>" page "${page}")
file(WRITE ${page_file} "${page}")

set(files "'./'")
foreach(f index.${id}.js index.${id}.wasm index.${id}.data ${pack_files} manifest.webmanifest ${icons})
  string(APPEND files ", '${f}'")
endforeach()
file(READ ${SOURCE}/sw.js worker)
string(REPLACE "@VELMORA_BUILD_ID@" "${id}" worker "${worker}")
string(REPLACE "@VELMORA_BUILD_FILES@" "${files}" worker "${worker}")
file(WRITE ${DIR}/sw.js "${worker}")
file(WRITE ${DIR}/build-id.txt "${id}\n")
message(STATUS "stamp: build ${id}")

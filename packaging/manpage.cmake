# Writes the man page from the executable's own --help, so the page lists exactly the
# options the game takes. Run as: cmake -DEXE=velmora2 -DOUT=velmora2.6 -DVERSION=V -P manpage.cmake
execute_process(COMMAND ${EXE} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --help failed (${rc})")
endif()

# troff: a backslash is \e, a minus sign \-.
function(roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(options "")
set(count 0)
# A CMake list splits at semicolons: keep the help's own as a placeholder while splitting lines.
string(REPLACE ";" "@SEMICOLON@" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
foreach(line IN LISTS lines)
  if(line MATCHES "^  (--[a-z-]+)( [A-Za-z]+)? +(.+)$")
    roff("${CMAKE_MATCH_1}" flag)
    string(STRIP "${CMAKE_MATCH_2}" value)
    string(REPLACE "@SEMICOLON@" ";" text "${CMAKE_MATCH_3}")
    roff("${text}" text)
    if(NOT value STREQUAL "")
      string(APPEND options ".TP\n.BI \"${flag} \" ${value}\n${text}\n")
    else()
      string(APPEND options ".TP\n.B ${flag}\n${text}\n")
    endif()
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${EXE} --help listed no options")
endif()

file(WRITE ${OUT} ".TH VELMORA2 6 \"\" \"Velmora 2 ${VERSION}\" \"Games\"
.SH NAME
velmora2 \\- a touch\\-screen royal\\-wedding makeover game
.SH SYNOPSIS
.B velmora2
.RI [ options ]
.SH DESCRIPTION
.B velmora2
opens the game in a window; the mouse is the finger.
With
.B \\-\\-headless
and
.B \\-\\-script
it plays a script of commands offscreen instead, one command a line, and writes the
screenshots and dumps the script asks for.
.SH OPTIONS
${options}.SH FILES
.TP
.I /usr/share/games/velmora2/resources.zip
the resource archive, found from the executable's own location
.RI ( ../share/games/velmora2/ )
.TP
.I ~/.local/share/velmora2/
the writable folder: settings, captures and painted pictures
.TP
.I ~/.cache/velmora2/
where the archive is unpacked on the first start
.TP
.I ~/Pictures/Velmora2/
saved pictures (under
.B $XDG_PICTURES_DIR
when that is set)
.SH EXIT STATUS
0 when the game ended normally or every script command ran; 1 when a script command
failed or no window could be made; 2 when the command line or the script does not parse;
3 when the game cannot start (no archive, no space, a damaged archive); 128 + N after
signal N.
")

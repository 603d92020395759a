# Installs the build into a fresh prefix and checks what a desktop needs:
# the program with its engine beside it, the launcher, the desktop entry
# naming the window's title, that launcher and the icon, the icon as PNGs of
# each size and as a scalable picture, and the launcher's first start.
#   cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DPREFIX=<fresh folder> -P check_install.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${code}):\n${out}")
endif()

set(failures "")
# The screen readers' module lies beside the program that loads it.
if(NOT EXISTS ${PREFIX}/lib/zelvane/zelvane-access.so)
  string(APPEND failures "missing: lib/zelvane/zelvane-access.so\n")
endif()
foreach(program lib/zelvane/ZELVANE.EXE lib/zelvane/VURN.EXE bin/zelvane)
  if(NOT EXISTS ${PREFIX}/${program} OR IS_DIRECTORY ${PREFIX}/${program})
    string(APPEND failures "missing: ${program}\n")
  else()
    execute_process(COMMAND test -x ${PREFIX}/${program} RESULT_VARIABLE notExecutable)
    if(notExecutable)
      string(APPEND failures "not executable: ${program}\n")
    endif()
  endif()
endforeach()

set(entry ${PREFIX}/share/applications/zelvane.desktop)
if(NOT EXISTS ${entry})
  string(APPEND failures "missing: share/applications/zelvane.desktop\n")
else()
  file(STRINGS ${entry} lines)
  # The entry's name is the title the window shows, as the template sets it.
  file(STRINGS ${SOURCE_DIR}/src/ui/zelvane.rc caption REGEX "^CAPTION ")
  string(REGEX REPLACE "^CAPTION \"(.*)\"$" "\\1" title "${caption}")
  foreach(wanted "[Desktop Entry]" "Type=Application" "Name=${title}" "Exec=${PREFIX}/bin/zelvane"
                 "Icon=zelvane")
    if(NOT wanted IN_LIST lines)
      string(APPEND failures "the desktop entry lacks the line ${wanted}\n")
    endif()
  endforeach()
endif()

foreach(side 16 32 48 64 128 256)
  set(icon share/icons/hicolor/${side}x${side}/apps/zelvane.png)
  if(NOT EXISTS ${PREFIX}/${icon})
    string(APPEND failures "missing: ${icon}\n")
  else()
    # The PNG signature, then the IHDR chunk whose first fields are the width
    # and the height as 32-bit big-endian numbers.
    math(EXPR hexSide "${side}" OUTPUT_FORMAT HEXADECIMAL)
    string(REPLACE "0x" "" hexSide "${hexSide}")
    string(LENGTH "${hexSide}" digits)
    math(EXPR pad "8 - ${digits}")
    string(REPEAT "0" ${pad} zeros)
    set(field "${zeros}${hexSide}")
    file(READ ${PREFIX}/${icon} head LIMIT 24 HEX)
    if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452${field}${field}")
      string(APPEND failures "${icon} is not a ${side} x ${side} PNG (starts ${head})\n")
    endif()
  endif()
endforeach()

# The scalable picture, for any size the desktop asks for.
set(scalable share/icons/hicolor/scalable/apps/zelvane.svg)
if(NOT EXISTS ${PREFIX}/${scalable})
  string(APPEND failures "missing: ${scalable}\n")
else()
  file(READ ${PREFIX}/${scalable} svg)
  if(NOT svg MATCHES "<svg ")
    string(APPEND failures "${scalable} is no SVG picture\n")
  endif()
endif()

# The first start from the launcher: with no ZELVANE.CFG yet, the launcher
# writes one whose first line, the Add dialog's starting point, is the sample
# that posts cleanly, january.jnl, as scripts/run seeds it from a build; a later start leaves the file as the program wrote it. Without a
# display the program ends at once, after the launcher has done its part.
set(config ${PREFIX}/lib/zelvane/ZELVANE.CFG)
set(launch env -u DISPLAY -u WAYLAND_DISPLAY HOME=${PREFIX}/home XDG_DATA_HOME=${PREFIX}/home/data
           ${PREFIX}/bin/zelvane)
execute_process(COMMAND ${launch} RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET TIMEOUT 30)
if(NOT EXISTS ${config})
  string(APPEND failures "the first start wrote no ZELVANE.CFG beside the program\n")
else()
  # Compared as hex: file(READ) would drop the CR of each line end.
  file(READ ${config} seeded HEX)
  set(journal ${PREFIX}/share/zelvane/samples/january.jnl)
  string(HEX "${journal}" wanted)
  if(NOT seeded STREQUAL "${wanted}0d0a")
    string(APPEND failures "the first start's ZELVANE.CFG is ${seeded}, not ${journal} and CR LF\n")
  endif()
  file(WRITE ${config} "kept\r\n")
  execute_process(COMMAND ${launch} RESULT_VARIABLE ignored OUTPUT_QUIET ERROR_QUIET TIMEOUT 30)
  file(READ ${config} after HEX)
  if(NOT after STREQUAL "6b6570740d0a")
    string(APPEND failures "a later start changed ZELVANE.CFG to ${after}\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()

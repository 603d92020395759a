# Installs the build into a fresh prefix and checks what a desktop needs:
# the program with its engine beside it, the launcher, the desktop entry
# naming that launcher and the icon, and the icon as a 32 x 32 PNG.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<fresh folder> -P check_install.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${code}):\n${out}")
endif()

set(failures "")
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
  foreach(wanted "[Desktop Entry]" "Type=Application" "Exec=${PREFIX}/bin/zelvane" "Icon=zelvane")
    if(NOT wanted IN_LIST lines)
      string(APPEND failures "the desktop entry lacks the line ${wanted}\n")
    endif()
  endforeach()
endif()

set(icon ${PREFIX}/share/icons/hicolor/32x32/apps/zelvane.png)
if(NOT EXISTS ${icon})
  string(APPEND failures "missing: share/icons/hicolor/32x32/apps/zelvane.png\n")
else()
  # The PNG signature, then the IHDR chunk whose first fields are the width
  # and the height as 32-bit big-endian numbers.
  file(READ ${icon} head LIMIT 24 HEX)
  if(NOT head MATCHES "^89504e470d0a1a0a0000000d4948445200000020" OR NOT head MATCHES "00000020$")
    string(APPEND failures "the icon is not a 32 x 32 PNG (starts ${head})\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()

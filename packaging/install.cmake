# cmake --install: the program and its sample engine side by side in
# <prefix>/lib/zelvane (the program looks for VURN.EXE beside itself and keeps
# ZELVANE.CFG there), a launcher in <prefix>/bin, the sample books, a desktop
# entry and the icon at each of its sizes. Pieces whose targets are not there
# are left out.
set(ZELVANE_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

if(TARGET zelvane)
  install(TARGETS zelvane RUNTIME DESTINATION lib/zelvane)
  # The screen readers' module, which the program loads beside itself.
  if(TARGET zelvane_access)
    install(TARGETS zelvane_access LIBRARY DESTINATION lib/zelvane)
  endif()
  install(PROGRAMS ${ZELVANE_PACKAGING_DIR}/zelvane.sh DESTINATION bin RENAME zelvane)

  # The desktop entry names the launcher by its installed path, which is
  # known only when installing (cmake --install --prefix may change it).
  install(CODE "
    set(ZELVANE_LAUNCHER \"\${CMAKE_INSTALL_PREFIX}/bin/zelvane\")
    configure_file(\"${ZELVANE_PACKAGING_DIR}/zelvane.desktop.in\"
                   \"${CMAKE_BINARY_DIR}/packaging/zelvane.desktop\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\"
         TYPE FILE FILES \"${CMAKE_BINARY_DIR}/packaging/zelvane.desktop\")
  ")

  if(TARGET zelvane_icon_png AND DEFINED ZELVANE_ICON_SIZES)
    # Built with the executable, so that installing never lacks them.
    add_dependencies(zelvane zelvane_icon_png)
    foreach(size IN LISTS ZELVANE_ICON_SIZES)
      install(FILES ${ZELVANE_ICON_PNG_DIR}/quillfen-${size}.png
              DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME zelvane.png)
    endforeach()
    if(DEFINED ZELVANE_ICON_SVG)
      install(FILES ${ZELVANE_ICON_SVG} DESTINATION share/icons/hicolor/scalable/apps RENAME zelvane.svg)
    endif()
  endif()
endif()

if(TARGET vurn)
  install(TARGETS vurn RUNTIME DESTINATION lib/zelvane)
endif()

file(GLOB ZELVANE_INSTALLED_SAMPLES ${PROJECT_SOURCE_DIR}/examples/samples/*)
if(ZELVANE_INSTALLED_SAMPLES)
  install(FILES ${ZELVANE_INSTALLED_SAMPLES} DESTINATION share/zelvane/samples)
endif()

# genioconv-VERSION-setup.exe in the build folder: both programs (stripped, as in the zip) and the
# README in the installer that packaging/windows/genioconv.nsi describes, made with makensis
# (Debian's nsis). Without makensis there is no installer, and its test is not added.
if(NOT (GENIOCONV_BUILD_CLI AND GENIOCONV_BUILD_GUI))
  return()
endif()
find_program(GENIOCONV_MAKENSIS makensis)
if(NOT GENIOCONV_MAKENSIS)
  message(STATUS "makensis not found: no Windows installer (Debian's nsis makes it)")
  return()
endif()

set(GENIOCONV_INSTALLER ${CMAKE_BINARY_DIR}/genioconv-${PROJECT_VERSION}-setup.exe)
set(GENIOCONV_INSTALLER ${GENIOCONV_INSTALLER} PARENT_SCOPE)
set(staging ${CMAKE_CURRENT_BINARY_DIR}/installer)
set(script ${CMAKE_CURRENT_SOURCE_DIR}/windows/genioconv.nsi)
set(icon ${CMAKE_SOURCE_DIR}/src/winapp/genioconv.ico)
add_custom_command(
  OUTPUT ${GENIOCONV_INSTALLER}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${staging}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${staging}
  COMMAND ${CMAKE_STRIP} -o ${staging}/genioconv.exe $<TARGET_FILE:genioconv>
  COMMAND ${CMAKE_STRIP} -o ${staging}/genioconv-gui.exe $<TARGET_FILE:genioconv-gui>
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md ${staging}/README.md
  COMMAND ${GENIOCONV_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DPROGRAMS=${staging} -DOUTFILE=${GENIOCONV_INSTALLER}
          -DICON=${icon} ${script}
  DEPENDS genioconv genioconv-gui ${script} ${icon} ${CMAKE_SOURCE_DIR}/README.md
  COMMENT "Making the Windows installer genioconv-${PROJECT_VERSION}-setup.exe"
  VERBATIM)
add_custom_target(genioconv_installer ALL DEPENDS ${GENIOCONV_INSTALLER})

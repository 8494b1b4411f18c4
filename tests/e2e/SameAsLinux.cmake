# Converts one input with the Windows build (under Wine) and with the Linux build, each on its own
# copy beside which it writes its output, and checks that both end alike: the same exit status,
# the same messages (their folders aside) and the same output bytes, or no output from either.
#   GENIOCONV   the Windows genioconv.exe
#   EMULATOR    the program that runs it (Wine)
#   REFERENCE   the Linux genioconv
#   INPUT       the input
#   WORK        the scratch folder (emptied first)
#   NAME        optional: the name, with folders, that the input is copied under
file(REMOVE_RECURSE "${WORK}")
if(NOT DEFINED NAME)
  get_filename_component(NAME "${INPUT}" NAME)
endif()
get_filename_component(stem "${NAME}" NAME_WLE)
get_filename_component(subfolder "${NAME}" DIRECTORY)
foreach(side linux windows)
  set(folder "${WORK}/${side}")
  if(subfolder)
    set(folder "${folder}/${subfolder}")
  endif()
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${INPUT}" "${WORK}/${side}/${NAME}")
  set(${side}Output "${folder}/${stem}.mos")
endforeach()

execute_process(COMMAND "${REFERENCE}" "${WORK}/linux/${NAME}"
                RESULT_VARIABLE linuxStatus OUTPUT_VARIABLE linuxOut ERROR_VARIABLE linuxErr)
execute_process(COMMAND ${EMULATOR} "${GENIOCONV}" "${WORK}/windows/${NAME}"
                RESULT_VARIABLE windowsStatus OUTPUT_VARIABLE windowsOut ERROR_VARIABLE windowsErr)

if(NOT windowsStatus STREQUAL linuxStatus)
  message(FATAL_ERROR "exit status ${windowsStatus} on Windows, ${linuxStatus} on Linux\n"
                      "Windows: ${windowsErr}\nLinux: ${linuxErr}")
endif()
# The console streams of Windows end their lines with CR LF.
string(REPLACE "\r\n" "\n" windowsErr "${windowsErr}")
string(REPLACE "${WORK}/windows/" "" windowsErr "${windowsErr}")
string(REPLACE "${WORK}/linux/" "" linuxErr "${linuxErr}")
if(NOT windowsErr STREQUAL linuxErr)
  message(FATAL_ERROR "the messages differ\nWindows:\n${windowsErr}\nLinux:\n${linuxErr}")
endif()
if(EXISTS "${linuxOutput}" AND EXISTS "${windowsOutput}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${windowsOutput}" "${linuxOutput}"
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${windowsOutput} differs from ${linuxOutput}")
  endif()
elseif(EXISTS "${linuxOutput}" OR EXISTS "${windowsOutput}")
  message(FATAL_ERROR "only one of the builds wrote an output")
endif()
file(REMOVE_RECURSE "${WORK}")

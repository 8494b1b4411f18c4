# Runs genioconv on one input in a scratch folder and checks its outcome.
#   GENIOCONV       the program
#   INPUT           the .12da fixture (copied into the scratch folder)
#   WORK            the scratch folder (emptied first)
#   ARGS            extra arguments, '|'-separated, before the input; "@OUT@" stands for the output path
#   STATUS          expected exit status
#   EXPECTED        optional: file that the output must equal byte for byte
#   STDERR_MATCH    optional: regular expression that stderr must match
#   PREEXISTING     optional: text of an output file that exists before the run and must survive it
#   NO_OUTPUT       optional: ON when no output file may be left behind
#   SAME_AS         optional: another input whose conversion must give the same bytes
#   OUTPUT_MATCH    optional: regular expression that the output must match
#   EMULATOR        optional: the program that runs GENIOCONV (Wine, for a Windows build)
#   FOLDER          optional: a folder inside the scratch folder that the input is copied into
#   WINDOWS_NAMES   optional: ON to hand the input and output names over in their Windows form, with
#                   the drive letter Z: (under which Wine shows the whole Linux file system) and back
#                   slashes
#   READ_ONLY       optional: ON to make the PREEXISTING output file read-only
file(REMOVE_RECURSE "${WORK}")
set(folder "${WORK}")
if(DEFINED FOLDER)
  set(folder "${WORK}/${FOLDER}")
endif()
file(MAKE_DIRECTORY "${folder}")
get_filename_component(name "${INPUT}" NAME)
get_filename_component(stem "${INPUT}" NAME_WLE)
set(input "${folder}/${name}")
set(output "${folder}/${stem}.mos")
if(EXISTS "${INPUT}")
  file(COPY "${INPUT}" DESTINATION "${folder}")
endif()
if(DEFINED PREEXISTING)
  file(WRITE "${output}" "${PREEXISTING}")
  if(READ_ONLY)
    file(CHMOD "${output}" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
  endif()
endif()
set(inputName "${input}")
set(outputName "${output}")
if(WINDOWS_NAMES)
  string(REPLACE "/" "\\" inputName "Z:${input}")
  string(REPLACE "/" "\\" outputName "Z:${output}")
endif()
string(REPLACE "@OUT@" "${outputName}" args "${ARGS}")
string(REPLACE "|" ";" args "${args}")
execute_process(COMMAND ${EMULATOR} "${GENIOCONV}" ${args} "${inputName}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstderr: ${err}")
endif()
if(DEFINED STDERR_MATCH AND NOT err MATCHES "${STDERR_MATCH}")
  message(FATAL_ERROR "stderr does not match '${STDERR_MATCH}':\n${err}")
endif()
if(DEFINED EXPECTED)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${output}" "${EXPECTED}" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${output} differs from ${EXPECTED}")
  endif()
endif()
if(DEFINED OUTPUT_MATCH)
  file(READ "${output}" written)
  if(NOT written MATCHES "${OUTPUT_MATCH}")
    message(FATAL_ERROR "${output} does not match '${OUTPUT_MATCH}'")
  endif()
endif()
if(DEFINED SAME_AS)
  file(COPY "${SAME_AS}" DESTINATION "${WORK}/other")
  get_filename_component(otherName "${SAME_AS}" NAME)
  execute_process(COMMAND ${EMULATOR} "${GENIOCONV}" -q -o "${WORK}/other/other.mos" "${WORK}/other/${otherName}"
                  RESULT_VARIABLE otherStatus)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${output}" "${WORK}/other/other.mos" RESULT_VARIABLE differ)
  if(otherStatus OR differ)
    message(FATAL_ERROR "${INPUT} and ${SAME_AS} do not convert to the same bytes")
  endif()
endif()
if(DEFINED PREEXISTING)
  file(READ "${output}" now)
  if(NOT now STREQUAL PREEXISTING)
    message(FATAL_ERROR "the existing output file was changed")
  endif()
endif()
if(NO_OUTPUT AND EXISTS "${output}")
  message(FATAL_ERROR "an output file was left behind: ${output}")
endif()
file(GLOB leftovers "${folder}/*.tmp*")
if(leftovers)
  message(FATAL_ERROR "temporary files left behind: ${leftovers}")
endif()

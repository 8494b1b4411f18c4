# Runs genioconv.exe under Wine in a console (a terminal made by script(1), which Wine turns into a
# Windows console) on a file large enough to report its progress, and checks what the console
# shows: the progress line with the input's name in UTF-8, its wiping (ESC [K), and the summary.
#   GENIOCONV   the Windows genioconv.exe
#   EMULATOR    the program that runs it (Wine)
#   WORK        the scratch folder (emptied first)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
# One string of 200,000 points: progress comes every 65,536 lines.
string(REPEAT "      1000.5 2000.25 50.125\n" 200000 points)
set(input "${WORK}/Straße Ł.12da")
file(WRITE "${input}" "model \"Survey\"\n{\n  string 3d {\n    name \"pts\"\n    data {\n${points}    }\n  }\n}\n")
# The name given as it is in the folder, so that the line fits in the console's 80 columns.
execute_process(COMMAND script -qec "\"${EMULATOR}\" \"${GENIOCONV}\" \"Straße Ł.12da\"" "${WORK}/console.txt"
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
file(READ "${WORK}/console.txt" shown)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}\n${shown}")
endif()
# Wine draws the console on the terminal in its own way: it hides the cursor while it writes, and
# blanks may come as cursor moves. So the cursor's hiding goes, and only words are looked for.
string(ASCII 27 escape)
string(REPLACE "${escape}[?25l" "" shown "${shown}")
string(REPLACE "${escape}[?25h" "" shown "${shown}")
foreach(expected "Straße Ł.12da:" "%\r" "\r${escape}[K" "wrote 1 design string")
  string(FIND "${shown}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the console does not show '${expected}':\n${shown}")
  endif()
endforeach()
if(NOT shown MATCHES "[1-9][0-9]?%")
  message(FATAL_ERROR "the console shows no percentage:\n${shown}")
endif()
if(NOT EXISTS "${WORK}/Straße Ł.mos")
  message(FATAL_ERROR "no output was written")
endif()
file(REMOVE_RECURSE "${WORK}")

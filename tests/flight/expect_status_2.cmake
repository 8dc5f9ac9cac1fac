# Runs `PROGRAM --fly --track 2` on the RESOURCES folder and fails unless it exits with status 2.
set(ENV{PANORAMA_RESOURCES} "${RESOURCES}")
execute_process(COMMAND "${PROGRAM}" --fly --track 2 --json RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "expected exit status 2, got '${status}'")
endif()

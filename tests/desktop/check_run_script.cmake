# scripts/run on a build folder of its own (the built program and the samples
# copied in): without a display it says what to do and ends with 3, seeding
# nothing; with a display named (one that is not there, so the program ends
# at once) the first start seeds ZELVANE.CFG with january.jnl, the sample
# the installed launcher seeds too.
#   cmake -DBUILD_DIR=<build> -DSOURCE_DIR=<source> -DFOLDER=<fresh folder> -P check_run_script.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER}/bin ${FOLDER}/samples)
file(COPY ${BUILD_DIR}/bin/ZELVANE.EXE DESTINATION ${FOLDER}/bin)
file(GLOB samples ${SOURCE_DIR}/examples/samples/*)
file(COPY ${samples} DESTINATION ${FOLDER}/samples)
set(config ${FOLDER}/bin/ZELVANE.CFG)
set(failures "")

execute_process(COMMAND env -u DISPLAY ${SOURCE_DIR}/scripts/run ${FOLDER}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE said TIMEOUT 30)
if(NOT code EQUAL 3)
  string(APPEND failures "without a display scripts/run ended with ${code}, not 3:\n${said}\n")
endif()
foreach(wanted "DISPLAY is not set" "xvfb-run -a")
  string(FIND "${said}" "${wanted}" at)
  if(at EQUAL -1)
    string(APPEND failures "without a display scripts/run did not say \"${wanted}\":\n${said}\n")
  endif()
endforeach()
if(EXISTS ${config})
  string(APPEND failures "without a display scripts/run seeded ZELVANE.CFG\n")
endif()

execute_process(COMMAND env DISPLAY=:65000 HOME=${FOLDER} ${SOURCE_DIR}/scripts/run ${FOLDER}
                RESULT_VARIABLE code OUTPUT_QUIET ERROR_QUIET TIMEOUT 30)
if(NOT EXISTS ${config})
  string(APPEND failures "the first start wrote no ZELVANE.CFG beside the program\n")
else()
  # Compared as hex: file(READ) would drop the CR of the line end.
  file(READ ${config} seeded HEX)
  string(HEX "${FOLDER}/samples/january.jnl" wanted)
  if(NOT seeded STREQUAL "${wanted}0d0a")
    string(APPEND failures "the first start's ZELVANE.CFG is ${seeded}, not january.jnl's path and CR LF\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()

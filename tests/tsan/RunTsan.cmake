# ctest entry: configures the ThreadSanitizer build on first use, builds it and runs the program.
# Arguments: -DSOURCE=<this folder> -DBINARY=<build folder> -DJOBS=<parallel jobs>
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "configuring the ThreadSanitizer build failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} --parallel ${JOBS} --target run_tsan
                RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
    message(FATAL_ERROR "the ThreadSanitizer run failed or reported a race")
endif()

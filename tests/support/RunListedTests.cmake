# ctest entry: runs the listed tests of a test program (under a checker such as valgrind, when given) and fails
# when the program fails or when a name of the list ran no test, so that a renamed or removed test cannot drop
# out of the run without a word.
# Arguments: -DPROGRAM=<test program> -DTESTS=<gtest filter, names or Suite.* joined by ':'>
#            -DREPORT=<file for the program's XML report> [-DRUNNER=<checker and its options, space-separated>]
separate_arguments(runner UNIX_COMMAND "${RUNNER}")
file(REMOVE ${REPORT})
execute_process(COMMAND ${runner} ${PROGRAM} --gtest_filter=${TESTS} --gtest_output=xml:${REPORT}
                RESULT_VARIABLE ran)

# gtest writes each test as <testcase name="Name" ... result="completed" ... classname="Suite" ...>.
set(completed "")
if(EXISTS ${REPORT})
    file(STRINGS ${REPORT} cases REGEX "<testcase ")
    foreach(line IN LISTS cases)
        if(line MATCHES "result=\"completed\"")
            string(REGEX MATCH " name=\"([^\"]+)\"" ignored "${line}")
            set(name ${CMAKE_MATCH_1})
            string(REGEX MATCH " classname=\"([^\"]+)\"" ignored "${line}")
            list(APPEND completed "${CMAKE_MATCH_1}.${name}")
        endif()
    endforeach()
endif()

string(REPLACE ":" ";" listed "${TESTS}")
set(missing "")
foreach(pattern IN LISTS listed)
    # Test names hold letters, digits, '_' and '/'; '.' parts suite from name.
    string(REPLACE "." "\\." expression "${pattern}")
    string(REPLACE "*" ".*" expression "${expression}")
    string(REPLACE "?" "." expression "${expression}")
    set(found FALSE)
    foreach(name IN LISTS completed)
        if(name MATCHES "^${expression}$")
            set(found TRUE)
            break()
        endif()
    endforeach()
    if(NOT found)
        list(APPEND missing "${pattern}")
    endif()
endforeach()

if(missing)
    string(REPLACE ";" "\n  " missing "${missing}")
    message(SEND_ERROR "listed but no such test ran:\n  ${missing}")
endif()
if(NOT ran EQUAL 0)
    message(FATAL_ERROR "the test run failed (${ran})")
endif()

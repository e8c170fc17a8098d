# The build applies a framework patch only where it was made: a patch that needs fuzz or lands at an offset
# stops the configuration, one that fits exactly applies. Run with cmake -DAPPLY_SCRIPT=... -DWORK_DIR=... -P.

set(lines)
foreach(n RANGE 1 40)
    list(APPEND lines "line ${n}")
endforeach()
string(REPLACE ";" "\n" original "${lines}")

# A hunk that changes "line 20", with the given context lines above it and its header at the given start.
function(write_patch path start before)
    file(WRITE ${path} "A test patch.\n--- a/mod/file.txt\n+++ b/mod/file.txt\n@@ -${start},5 +${start},5 @@\n ${before}\n line 19\n-line 20\n+line twenty\n line 21\n line 22\n")
endfunction()

set(cases
    "exact|18|line 18|applies"
    "at an offset|14|line 18|refused"
    "with fuzz|18|line eighteen|refused")

set(failures 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 start)
    list(GET fields 2 before)
    list(GET fields 3 expected)
    set(dir ${WORK_DIR}/patch-case)
    file(REMOVE_RECURSE ${dir})
    file(WRITE ${dir}/modules/mod/file.txt "${original}\n")
    write_patch(${dir}/case.patch ${start} "${before}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DPATCH_FILE=${dir}/case.patch -DMODULES_DIR=${dir}/modules -P ${APPLY_SCRIPT}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    file(READ ${dir}/modules/mod/file.txt patched)
    if(expected STREQUAL "applies")
        if(NOT result EQUAL 0 OR NOT patched MATCHES "line twenty")
            message(SEND_ERROR "a patch that fits ${name} was not applied:\n${output}")
            math(EXPR failures "${failures} + 1")
        endif()
    elseif(result EQUAL 0 OR NOT output MATCHES "framework patch")
        message(SEND_ERROR "a patch that fits only ${name} was taken (exit ${result}):\n${output}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR}/patch-case)
list(LENGTH cases total)
math(EXPR passed "${total} - ${failures}")
message("${passed} passed, ${failures} failed")

# Applies one framework patch to a modules folder, exactly: no fuzz and no offset, so a framework that differs
# from the one the patch was made against stops the configuration here rather than building a guess.
# Also runs as a script (cmake -DPATCH_FILE=... -DMODULES_DIR=... -P ApplyFrameworkPatch.cmake), for its test.

function(solk_apply_framework_patch patch_file modules_dir)
    find_program(SOLK_PATCH_PROGRAM patch REQUIRED)
    execute_process(COMMAND ${SOLK_PATCH_PROGRAM} -p1 --forward --batch --no-backup-if-mismatch --fuzz=0 -i ${patch_file}
                    WORKING_DIRECTORY ${modules_dir}
                    RESULT_VARIABLE patched OUTPUT_VARIABLE patch_output ERROR_VARIABLE patch_output)
    if(NOT patched EQUAL 0)
        message(FATAL_ERROR "The framework patch ${patch_file} does not apply:\n${patch_output}")
    endif()
    if(patch_output MATCHES "Hunk #[0-9]+ succeeded at [0-9]+ \\((offset|with fuzz)")
        message(FATAL_ERROR "The framework patch ${patch_file} applies only away from where it was made:\n${patch_output}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    solk_apply_framework_patch(${PATCH_FILE} ${MODULES_DIR})
endif()

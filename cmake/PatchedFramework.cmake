# The framework with the project's mends: Debian's JUCE modules copied into the build folder, each patch in
# framework-patches/ applied to the copy, and the JUCE package found over that copy. Include it in place of
# find_package(JUCE), once per project.
#
# A patch file starts with a line that says what it mends and why; `patch` reads past that text to the diff.
# Paths in the diffs are relative to the modules folder (a/juce_core/..., b/juce_core/...).

set(SOLK_FRAMEWORK_SOURCE_MODULES /usr/share/juce/modules)
set(SOLK_FRAMEWORK_SOURCE_CONFIG /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5)
get_filename_component(SOLK_FRAMEWORK_PATCHES ${CMAKE_CURRENT_LIST_DIR}/../framework-patches ABSOLUTE)
set(SOLK_FRAMEWORK_COPY ${CMAKE_BINARY_DIR}/framework)

include(${CMAKE_CURRENT_LIST_DIR}/ApplyFrameworkPatch.cmake)
file(GLOB solk_framework_patch_files ${SOLK_FRAMEWORK_PATCHES}/*.patch)
list(SORT solk_framework_patch_files)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${SOLK_FRAMEWORK_PATCHES} ${solk_framework_patch_files})

# What the copy holds now: the patches' contents, so a changed, added or removed patch refreshes it.
set(solk_framework_stamp "")
foreach(patch_file IN LISTS solk_framework_patch_files)
    file(SHA256 ${patch_file} patch_hash)
    string(APPEND solk_framework_stamp "${patch_file} ${patch_hash}\n")
endforeach()

function(solk_files_a_patch_changes patch_file out_var)
    file(STRINGS ${patch_file} target_lines REGEX "^\\+\\+\\+ ")
    set(changed)
    foreach(line IN LISTS target_lines)
        string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*$" "\\1" path "${line}")
        list(APPEND changed ${path})
    endforeach()
    set(${out_var} ${changed} PARENT_SCOPE)
endfunction()

set(stamp_file ${SOLK_FRAMEWORK_COPY}/patches.stamp)
set(patched_list_file ${SOLK_FRAMEWORK_COPY}/patched-files.txt)
set(previous_stamp "")
if(EXISTS ${stamp_file})
    file(READ ${stamp_file} previous_stamp)
endif()

if(NOT EXISTS ${SOLK_FRAMEWORK_COPY}/modules/juce_core/juce_core.h)
    file(REMOVE_RECURSE ${SOLK_FRAMEWORK_COPY})
    file(MAKE_DIRECTORY ${SOLK_FRAMEWORK_COPY})
    file(COPY ${SOLK_FRAMEWORK_SOURCE_MODULES}/ DESTINATION ${SOLK_FRAMEWORK_COPY}/modules)
    set(previous_stamp "")
endif()

if(NOT previous_stamp STREQUAL solk_framework_stamp)
    # Put back the originals of every file an earlier set of patches changed (and drop those it added). A restored file is written
    # anew, so whatever was compiled from its patched text is compiled again.
    if(EXISTS ${patched_list_file})
        file(STRINGS ${patched_list_file} previously_patched)
        foreach(path IN LISTS previously_patched)
            file(REMOVE ${SOLK_FRAMEWORK_COPY}/modules/${path})
            if(EXISTS ${SOLK_FRAMEWORK_SOURCE_MODULES}/${path})
                configure_file(${SOLK_FRAMEWORK_SOURCE_MODULES}/${path} ${SOLK_FRAMEWORK_COPY}/modules/${path} COPYONLY)
                file(TOUCH ${SOLK_FRAMEWORK_COPY}/modules/${path})
            endif()
        endforeach()
    endif()
    file(REMOVE ${stamp_file})
    # The list is written before any patch is applied, so that the files of a set that stopped half way are put
    # back at the next configuration too.
    set(now_patched)
    foreach(patch_file IN LISTS solk_framework_patch_files)
        solk_files_a_patch_changes(${patch_file} changed)
        list(APPEND now_patched ${changed})
    endforeach()
    list(REMOVE_DUPLICATES now_patched)
    string(REPLACE ";" "\n" now_patched_lines "${now_patched}")
    file(WRITE ${patched_list_file} "${now_patched_lines}\n")
    foreach(patch_file IN LISTS solk_framework_patch_files)
        solk_apply_framework_patch(${patch_file} ${SOLK_FRAMEWORK_COPY}/modules)
    endforeach()
    file(WRITE ${stamp_file} "${solk_framework_stamp}")
endif()

# The package's configuration names the system's modules folder: a copy of it names ours.
file(GLOB config_files RELATIVE ${SOLK_FRAMEWORK_SOURCE_CONFIG} ${SOLK_FRAMEWORK_SOURCE_CONFIG}/*)
foreach(config_file IN LISTS config_files)
    set(source ${SOLK_FRAMEWORK_SOURCE_CONFIG}/${config_file})
    set(target ${SOLK_FRAMEWORK_COPY}/config/${config_file})
    if(config_file MATCHES "\\.cmake$")
        file(READ ${source} text)
        string(REPLACE "${SOLK_FRAMEWORK_SOURCE_MODULES}" "${SOLK_FRAMEWORK_COPY}/modules" text "${text}")
        string(REPLACE "${SOLK_FRAMEWORK_SOURCE_CONFIG}" "${SOLK_FRAMEWORK_COPY}/config" text "${text}")
        file(WRITE ${target}.new "${text}")
        configure_file(${target}.new ${target} COPYONLY)
    else()
        configure_file(${source} ${target} COPYONLY)
    endif()
endforeach()

find_package(JUCE 7.0.5 CONFIG REQUIRED PATHS ${SOLK_FRAMEWORK_COPY}/config NO_DEFAULT_PATH)

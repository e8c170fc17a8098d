# The framework is third-party code: its warnings must not bury ours. Include after find_package(JUCE).
#
# Targets that consume a framework module see its include directories as system directories (the SYSTEM
# target property, CMake 3.25; older versions simply keep showing the framework's header warnings).
get_property(SOLK_FRAMEWORK_MODULES GLOBAL PROPERTY _juce_module_names)
foreach(framework_target IN LISTS SOLK_FRAMEWORK_MODULES ITEMS juce_vst3_headers juce_lilv_headers juce_ara_headers)
    if(TARGET ${framework_target})
        set_target_properties(${framework_target} PROPERTIES SYSTEM TRUE)
    endif()
endforeach()

# For targets that take the framework's include directories by hand instead of linking a module.
set(SOLK_FRAMEWORK_INCLUDES
    $<TARGET_PROPERTY:juce_audio_processors,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:juce_gui_extra,INTERFACE_INCLUDE_DIRECTORIES>)

# The framework's own translation units include their headers by relative path, so the system directories do
# not reach them: switch off, for those files only, the warnings that g++ 12 raises in the framework itself.
# Call in every directory that creates a target compiling framework modules.
get_target_property(SOLK_FRAMEWORK_MODULE_PATH juce_core INTERFACE_JUCE_MODULE_PATH)
file(GLOB SOLK_FRAMEWORK_TRANSLATION_UNITS ${SOLK_FRAMEWORK_MODULE_PATH}/juce_*/juce_*.cpp)
function(solk_quiet_framework_translation_units)
    set_source_files_properties(${SOLK_FRAMEWORK_TRANSLATION_UNITS} PROPERTIES
        COMPILE_OPTIONS "-Wno-dangling-pointer;-Wno-overloaded-virtual;-Wno-deprecated-declarations")
endfunction()

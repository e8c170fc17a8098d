# The CLAP module: the project's own wrapper around the shared code, built as build/SOLK.clap.
add_library(SOLK_CLAP MODULE ${SOLK_CLAP_SOURCES})
set_target_properties(SOLK_CLAP PROPERTIES
    OUTPUT_NAME SOLK
    PREFIX ""
    SUFFIX ".clap"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(SOLK_CLAP PRIVATE ${SOLK_SHARED_INCLUDES})
target_include_directories(SOLK_CLAP SYSTEM PRIVATE ${SOLK_FRAMEWORK_INCLUDES})
target_compile_definitions(SOLK_CLAP PRIVATE ${SOLK_SHARED_DEFINITIONS})
target_link_libraries(SOLK_CLAP PRIVATE
    SOLK solk_engine
    juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
# Only clap_entry leaves the module.
target_link_options(SOLK_CLAP PRIVATE
    -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/exports.map
    -Wl,--no-undefined)
set_property(TARGET SOLK_CLAP APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/exports.map)

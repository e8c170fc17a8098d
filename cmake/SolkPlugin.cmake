# The plug-in: one static library of shared code (engine, services, processor, kit, editor and the framework
# modules), linked by the VST3 module, the CLAP module and the tests.

juce_add_plugin(SOLK
    PRODUCT_NAME "SOLK"
    COMPANY_NAME "Orbel DSP"
    DESCRIPTION "Warm Character Compressor"
    VERSION 1.0.1
    PLUGIN_MANUFACTURER_CODE Orbl
    PLUGIN_CODE Solk
    FORMATS VST3
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    COPY_PLUGIN_AFTER_BUILD FALSE
    VST3_CATEGORIES Fx Dynamics
    NEEDS_CURL TRUE)

set(SOLK_SOURCE_DIRS services processor uikit editor)
set(SOLK_SOURCES)
foreach(dir IN LISTS SOLK_SOURCE_DIRS)
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND SOLK_SOURCES ${dir_sources})
endforeach()
target_sources(SOLK PRIVATE ${SOLK_SOURCES})
target_include_directories(SOLK PUBLIC ${CMAKE_SOURCE_DIR})

target_compile_definitions(SOLK
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=1
        JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        # The framework's own file dialogs: the desktop's choosers run as programs inside the host.
        JUCE_DISABLE_NATIVE_FILECHOOSERS=1)

include(${CMAKE_SOURCE_DIR}/cmake/SolkFonts.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/SolkAssets.cmake)

# XML from outside is read with Expat, which keeps no call per nesting level.
find_package(EXPAT REQUIRED)

target_link_libraries(SOLK
    PRIVATE
        solk_engine
        EXPAT::EXPAT
        SolkFontData
        SolkAssetData
        juce::juce_audio_processors
        juce::juce_gui_extra
        juce::juce_cryptography
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags)

# Everything the modules link (tests take the same include directories and definitions).
set(SOLK_SHARED_INCLUDES $<TARGET_PROPERTY:SOLK,INCLUDE_DIRECTORIES>)
set(SOLK_SHARED_DEFINITIONS $<TARGET_PROPERTY:SOLK,COMPILE_DEFINITIONS>)

add_subdirectory(${CMAKE_SOURCE_DIR}/wrappers ${CMAKE_BINARY_DIR}/wrappers)

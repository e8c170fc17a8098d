# Unit tests of the framework side: link the plug-in's shared code instead of compiling the modules again.
file(GLOB SOLK_UNIT_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/unit/*.cpp)
add_executable(solk_tests ${SOLK_UNIT_TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/support/JuceTestMain.cpp)
target_include_directories(solk_tests PRIVATE ${SOLK_SHARED_INCLUDES} ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(solk_tests SYSTEM PRIVATE ${SOLK_FRAMEWORK_INCLUDES})
target_compile_definitions(solk_tests PRIVATE ${SOLK_SHARED_DEFINITIONS})
target_link_libraries(solk_tests PRIVATE SOLK solk_engine GTest::gtest juce::juce_recommended_config_flags)
# A process of its own that uses the settings file as a plug-in module does: the unit tests run several at
# once against one file.
add_executable(solk_settings_peer ${CMAKE_CURRENT_SOURCE_DIR}/peer/SettingsPeer.cpp)
target_include_directories(solk_settings_peer PRIVATE ${SOLK_SHARED_INCLUDES})
target_include_directories(solk_settings_peer SYSTEM PRIVATE ${SOLK_FRAMEWORK_INCLUDES})
target_compile_definitions(solk_settings_peer PRIVATE ${SOLK_SHARED_DEFINITIONS})
target_link_libraries(solk_settings_peer PRIVATE SOLK solk_engine juce::juce_recommended_config_flags)
add_dependencies(solk_tests solk_settings_peer)
target_compile_definitions(solk_tests PRIVATE SOLK_SETTINGS_PEER="$<TARGET_FILE:solk_settings_peer>")
# On a private X display, so that components can be put on screen and take the keyboard focus.
add_test(NAME unit COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clap/with-x-display.sh $<TARGET_FILE:solk_tests>)
set_tests_properties(unit PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")
# The readers of outside text again under valgrind: a read past the end of a text or a write past a buffer
# fails the run even where the bytes found there happen to give the expected result. A name of the list that
# runs no test (renamed, removed) fails it too.
set(SOLK_MEMCHECKED_TESTS "ParameterTextToValue.*:HostilePresetFile.WhoseNameIsNotUtf8IsSkippedAndLoggedOnce:SettingsFileTest.EveryByteOfAKeyOrValueReadsBack:SettingsFileTest.StaleTemporaryFilesOfTheSettingsAreRemovedWhenOpened:XmlSingleLine.*:BytesNotUtf8.*")
find_program(SOLK_VALGRIND valgrind)
if(SOLK_VALGRIND)
    add_test(NAME unit_memcheck
             COMMAND ${CMAKE_COMMAND} "-DRUNNER=${SOLK_VALGRIND} --quiet --error-exitcode=1"
                     -DPROGRAM=$<TARGET_FILE:solk_tests> -DTESTS=${SOLK_MEMCHECKED_TESTS}
                     -DREPORT=${CMAKE_BINARY_DIR}/tests/unit_memcheck.xml
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/support/RunListedTests.cmake)
else()
    add_test(NAME unit_memcheck COMMAND sh -c "echo 'valgrind is missing (scripts/install-deps.sh)' >&2; exit 1")
endif()
set_tests_properties(unit_memcheck PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")

# The host-state and preset file readers built with UndefinedBehaviorSanitizer, which ends the run at its first
# report, with the framework's number reader (its test instantiates that inline template, and the program
# keeps that instance); the rest of the plug-in's shared code and the framework come uninstrumented from the
# plug-in's own build.
add_executable(solk_ubsan_tests ${CMAKE_CURRENT_SOURCE_DIR}/ubsan/HostStateLengthTest.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/ubsan/HugeExponentTest.cpp
                                ${CMAKE_CURRENT_SOURCE_DIR}/support/JuceTestMain.cpp
                                ${CMAKE_SOURCE_DIR}/processor/HostStateFormat.cpp
                                ${CMAKE_SOURCE_DIR}/processor/HostState.cpp
                                ${CMAKE_SOURCE_DIR}/processor/PresetFile.cpp)
target_include_directories(solk_ubsan_tests PRIVATE ${SOLK_SHARED_INCLUDES} ${CMAKE_CURRENT_SOURCE_DIR})
target_include_directories(solk_ubsan_tests SYSTEM PRIVATE ${SOLK_FRAMEWORK_INCLUDES})
target_compile_definitions(solk_ubsan_tests PRIVATE ${SOLK_SHARED_DEFINITIONS})
target_compile_options(solk_ubsan_tests PRIVATE -fsanitize=undefined -fno-sanitize-recover=all)
target_link_options(solk_ubsan_tests PRIVATE -fsanitize=undefined)
target_link_libraries(solk_ubsan_tests PRIVATE SOLK GTest::gtest juce::juce_recommended_config_flags)
add_test(NAME state_ubsan COMMAND solk_ubsan_tests)
set_tests_properties(state_ubsan PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")

# The host test: the framework's own VST3 hosting loads the built SOLK.vst3 as a host would.
solk_quiet_framework_translation_units()
juce_add_console_app(solk_host_tests PRODUCT_NAME "solk_host_tests")
file(GLOB SOLK_HOST_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/host/*.cpp)
target_sources(solk_host_tests PRIVATE ${SOLK_HOST_TEST_SOURCES} ${CMAKE_CURRENT_SOURCE_DIR}/support/JuceTestMain.cpp
                                       ${CMAKE_CURRENT_SOURCE_DIR}/support/ScreenPicture.cpp)
target_include_directories(solk_host_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
target_compile_definitions(solk_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    SOLK_VST3_PATH="${CMAKE_BINARY_DIR}/SOLK_artefacts/$<CONFIG>/VST3/SOLK.vst3"
    SOLK_RENDER_DIR="${CMAKE_BINARY_DIR}/tests/renders")
# Screen pictures are read on an Xlib connection of the test's own.
find_package(X11 REQUIRED)
target_link_libraries(solk_host_tests PRIVATE X11::X11
    juce::juce_audio_processors juce::juce_gui_extra GTest::gtest
    juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)
add_dependencies(solk_host_tests SOLK_VST3)
add_test(NAME host COMMAND solk_host_tests --gtest_filter=-HostedEditor*:HostedFifos.*)
set_tests_properties(host PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")
# The editor needs a display: a private Xvfb with a window manager.
add_test(NAME host_editor COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clap/with-x-display.sh $<TARGET_FILE:solk_host_tests>
                                  --gtest_filter=HostedEditor*)
set_tests_properties(host_editor PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")
# The editor's sizes above 100 % need a screen they fit on.
add_test(NAME host_editor_full_hd COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clap/with-x-display.sh
                                          $<TARGET_FILE:solk_host_tests> --gtest_filter=HostedEditorSizes*)
set_tests_properties(host_editor_full_hd PROPERTIES
                     ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home;SOLK_X_SCREEN=1920x1080")

# FIFOs where the module opens files by name, in a process of its own (the font folders are read once per
# process) and a home folder of its own. The settings that keep the update check off cannot be read there:
# its request goes to a closed local port.
add_test(NAME host_fifos COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clap/with-x-display.sh $<TARGET_FILE:solk_host_tests>
                                 --gtest_filter=HostedFifos.*)
set_tests_properties(host_fifos PROPERTIES
    ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home-fifos-vst3;https_proxy=http://127.0.0.1:9;http_proxy=http://127.0.0.1:9"
    TIMEOUT 600)

# The editor beside a font file and a preset file whose names are not UTF-8, under valgrind: a read or write
# past a buffer fails the run. A home folder of its own, so that no other test sees those files.
if(SOLK_VALGRIND)
    add_test(NAME host_names_memcheck
             COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/clap/with-x-display.sh ${SOLK_VALGRIND} --quiet --error-exitcode=1
                     $<TARGET_FILE:solk_host_tests> --gtest_filter=HostedNamesNotUtf8.*)
    set_tests_properties(host_names_memcheck PROPERTIES
                         ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home-names" TIMEOUT 1800)
endif()

# ThreadSanitizer run of the state manager, the processor and the CLAP wrapper, in a build directory of its
# own: the framework modules are compiled instrumented there on the first run only.
cmake_host_system_information(RESULT SOLK_TSAN_JOBS QUERY NUMBER_OF_LOGICAL_CORES)
add_test(NAME state_tsan
         COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/tsan -DBINARY=${CMAKE_BINARY_DIR}/tsan
                 -DJOBS=${SOLK_TSAN_JOBS} -P ${CMAKE_CURRENT_SOURCE_DIR}/tsan/RunTsan.cmake)
set_tests_properties(state_tsan PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home" TIMEOUT 2400)

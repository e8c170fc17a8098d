# The VST3 module in a host of the project's own (dlopen and the interface headers, no framework), which
# gives the plug-in's views run loops of its choosing.
find_package(X11 REQUIRED)
set(SOLK_VST3_SDK ${SOLK_FRAMEWORK_COPY}/modules/juce_audio_processors/format_types/VST3_SDK)

file(GLOB SOLK_VST3_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
# The processor's engine and its reading of the parameters give the output the module's audio is held to.
add_executable(solk_vst3_tests ${SOLK_VST3_TEST_SOURCES} ${SOLK_VST3_SDK}/pluginterfaces/base/funknown.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../clap/HostXErrorHandler.cpp ${CMAKE_CURRENT_LIST_DIR}/../support/ScreenPicture.cpp
    ${CMAKE_SOURCE_DIR}/processor/ParameterSnapshot.cpp)
target_include_directories(solk_vst3_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_include_directories(solk_vst3_tests SYSTEM PRIVATE ${SOLK_VST3_SDK})
target_compile_definitions(solk_vst3_tests PRIVATE
    SOLK_VST3_PATH="${CMAKE_BINARY_DIR}/SOLK_artefacts/$<CONFIG>/VST3/SOLK.vst3"
    SOLK_RENDER_DIR="${CMAKE_BINARY_DIR}/tests/renders")
target_link_libraries(solk_vst3_tests PRIVATE solk_engine GTest::gtest GTest::gtest_main X11::X11 ${CMAKE_DL_LIBS})
add_dependencies(solk_vst3_tests SOLK_VST3)
add_test(NAME vst3_run_loops COMMAND ${CMAKE_CURRENT_LIST_DIR}/../clap/with-x-display.sh
                                     $<TARGET_FILE:solk_vst3_tests> --gtest_filter=-Vst3ModuleUnload.*)
set_tests_properties(vst3_run_loops PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")
# Unloading in a process of its own: a module loaded before would hold what the test looks for.
add_test(NAME vst3_unload COMMAND solk_vst3_tests --gtest_filter=Vst3ModuleUnload.*)
set_tests_properties(vst3_unload PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")

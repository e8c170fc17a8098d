# The CLAP module in a host of the project's own (dlopen, no framework) and in Qtractor's plug-in scanner.
find_package(X11 REQUIRED)
set(SOLK_EXCHANGE_DIR ${CMAKE_BINARY_DIR}/state-exchange)

file(GLOB SOLK_CLAP_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
list(FILTER SOLK_CLAP_TEST_SOURCES EXCLUDE REGEX "Vst3StateExport")
add_executable(solk_clap_tests ${CMAKE_CURRENT_LIST_DIR}/ClapTestHost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HostXErrorHandler.cpp ${CMAKE_CURRENT_LIST_DIR}/ServerXRecord.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ScreenPicture.cpp ${SOLK_CLAP_TEST_SOURCES})
target_include_directories(solk_clap_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(solk_clap_tests PRIVATE
    SOLK_CLAP_PATH="$<TARGET_FILE:SOLK_CLAP>"
    SOLK_EXCHANGE_DIR="${SOLK_EXCHANGE_DIR}"
    SOLK_RENDER_DIR="${CMAKE_BINARY_DIR}/tests/renders")
target_link_libraries(solk_clap_tests PRIVATE GTest::gtest GTest::gtest_main X11::X11 X11::Xtst ${CMAKE_DL_LIBS})
add_dependencies(solk_clap_tests SOLK_CLAP)

# A host that exits its process with live instances, run by the tests as a process of its own.
add_executable(solk_clap_exiting_host ${CMAKE_CURRENT_LIST_DIR}/ClapTestHost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ExitingHost.cpp)
target_include_directories(solk_clap_exiting_host PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(solk_clap_exiting_host PRIVATE X11::X11 ${CMAKE_DL_LIBS})
add_dependencies(solk_clap_tests solk_clap_exiting_host)
target_compile_definitions(solk_clap_tests PRIVATE SOLK_EXITING_HOST_PATH="$<TARGET_FILE:solk_clap_exiting_host>")
# Another program on the display, whose window the user may switch to beside the host's.
add_executable(solk_another_program ${CMAKE_SOURCE_DIR}/tests/support/AnotherProgram.cpp)
target_link_libraries(solk_another_program PRIVATE X11::X11)
add_dependencies(solk_clap_tests solk_another_program)
target_compile_definitions(solk_clap_tests PRIVATE SOLK_ANOTHER_PROGRAM_PATH="$<TARGET_FILE:solk_another_program>")
add_test(NAME clap COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-x-display.sh $<TARGET_FILE:solk_clap_tests>
                           --gtest_filter=-SolkClapFifos.*)
set_tests_properties(clap PROPERTIES
    ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home"
    FIXTURES_REQUIRED vst3_state)

# FIFOs where the module opens files by name, in a process of its own (the font folders are read once per
# process) and a home folder of its own. The settings that keep the update check off cannot be read there:
# its request goes to a closed local port.
add_test(NAME clap_fifos COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-x-display.sh $<TARGET_FILE:solk_clap_tests>
                                 --gtest_filter=SolkClapFifos.*)
set_tests_properties(clap_fifos PROPERTIES
    ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home-fifos-clap;https_proxy=http://127.0.0.1:9;http_proxy=http://127.0.0.1:9"
    TIMEOUT 600)

# The editor beside a font file and a preset file whose names are not UTF-8, under valgrind: a read or write
# past a buffer fails the run. A home folder of its own, so that no other test sees those files.
find_program(SOLK_VALGRIND valgrind)
if(SOLK_VALGRIND)
    add_test(NAME clap_names_memcheck
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-x-display.sh ${SOLK_VALGRIND} --quiet --error-exitcode=1
                     $<TARGET_FILE:solk_clap_tests> --gtest_filter=SolkClapNamesNotUtf8.*)
    set_tests_properties(clap_names_memcheck PROPERTIES
                         ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home-names" TIMEOUT 1800)
endif()

# The editor on a 1920 x 1080 screen, where a stored 2.0 does not fit.
add_test(NAME clap_full_hd COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-x-display.sh $<TARGET_FILE:solk_clap_tests>
                                   --gtest_filter=SolkClapEditor.*)
set_tests_properties(clap_full_hd PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home;SOLK_X_SCREEN=1920x1080")

# The VST3 module's state for the exchange test comes from the framework's VST3 hosting.
target_sources(solk_host_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Vst3StateExport.cpp)
target_compile_definitions(solk_host_tests PRIVATE SOLK_EXCHANGE_DIR="${SOLK_EXCHANGE_DIR}")
set_tests_properties(host PROPERTIES FIXTURES_SETUP vst3_state)

# Qtractor's scanner prints CLAP|name|audio ins:outs|midi ins:outs|params in:out|flags|file|index|id.
add_test(NAME clap_qtractor_scan
    COMMAND sh -c "printf 'CLAP:%s\\n' \"$0\" | /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan"
            $<TARGET_FILE:SOLK_CLAP>)
set_tests_properties(clap_qtractor_scan PROPERTIES
    ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home"
    PASS_REGULAR_EXPRESSION "CLAP\\|SOLK\\|2:2\\|1:0\\|15:0\\|GUI,[^|]*\\|[^|]*SOLK\\.clap\\|0\\|")

# Qtractor's own window: a session's automation curve on SOLK survives two fresh starts, File > Open and an
# oversampling change while playing, after which SOLK still processes with its editor open.
add_test(NAME clap_qtractor_session
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/with-x-display.sh ${CMAKE_CURRENT_LIST_DIR}/qtractor/automation-across-reloads.sh
                 $<TARGET_FILE:SOLK_CLAP>)
set_tests_properties(clap_qtractor_session PROPERTIES ENVIRONMENT "SOLK_X_SCREEN=1920x1080" TIMEOUT 600)

# process() under an allocator that counts: a program of its own, since it replaces malloc.
add_executable(solk_clap_alloc_tests ${CMAKE_CURRENT_LIST_DIR}/ClapTestHost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/alloc/ClapProcessAllocationTest.cpp)
target_include_directories(solk_clap_alloc_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(solk_clap_alloc_tests PRIVATE SOLK_CLAP_PATH="$<TARGET_FILE:SOLK_CLAP>")
target_link_libraries(solk_clap_alloc_tests PRIVATE GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
add_dependencies(solk_clap_alloc_tests SOLK_CLAP)
add_test(NAME clap_alloc COMMAND solk_clap_alloc_tests)
set_tests_properties(clap_alloc PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home")

# The wrapper around a processor of the test's own, inside the framework's unit tests.
file(GLOB SOLK_CLAP_WRAPPER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/wrappers/clap/*.cpp)
target_sources(solk_tests PRIVATE ${SOLK_CLAP_WRAPPER_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/ClapTestHost.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unit/ClapPluginGestureTest.cpp ${CMAKE_CURRENT_LIST_DIR}/unit/ClapEditorSizeTest.cpp)
target_link_libraries(solk_tests PRIVATE ${CMAKE_DL_LIBS})

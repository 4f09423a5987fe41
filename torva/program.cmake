# torva_program: start-up, the main screen and the command loop, above the
# operator's dialogs and the transmissions; and the torva executable.
set(PROGRAM_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(torva_program STATIC
  ${PROGRAM_DIR}/timer_speed.cpp
  ${PROGRAM_DIR}/main_screen.cpp
  ${PROGRAM_DIR}/command_loop.cpp)
target_include_directories(torva_program PUBLIC ${PROGRAM_DIR})
target_link_libraries(torva_program PUBLIC torva_operator torva_transmission torva_hardware)

add_executable(torva ${PROGRAM_DIR}/main.cpp)
target_link_libraries(torva PRIVATE torva_program)

add_executable(torva_program_tests
  ${PROGRAM_DIR}/tests/program_screen_test.cpp
  ${PROGRAM_DIR}/tests/program_terminal_test.cpp)
target_link_libraries(torva_program_tests PRIVATE torva_program GTest::gtest_main)
target_compile_definitions(torva_program_tests PRIVATE TORVA_EXECUTABLE="$<TARGET_FILE:torva>")
target_include_directories(torva_program_tests PRIVATE ${PROGRAM_DIR}/console/tests)
add_dependencies(torva_program_tests torva)
gtest_discover_tests(torva_program_tests)

# torva_textconsole: the text console model, the code page 437 conversions,
# the ncursesw terminal backend and the scripted keyboard of the tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)

set(TEXT_CONSOLE_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(torva_textconsole STATIC
  ${TEXT_CONSOLE_DIR}/text_console.cpp
  ${TEXT_CONSOLE_DIR}/text_format.cpp
  ${TEXT_CONSOLE_DIR}/cp437.cpp
  ${TEXT_CONSOLE_DIR}/terminal_backend.cpp
  ${TEXT_CONSOLE_DIR}/scripted_keyboard.cpp)
target_include_directories(torva_textconsole PUBLIC ${TEXT_CONSOLE_DIR})
# The backend registers its terminal restore with the shutdown path of
# torva_hardware (declared in engine/shutdown.h).
target_include_directories(torva_textconsole PRIVATE ${TEXT_CONSOLE_DIR}/../engine)
target_link_libraries(torva_textconsole
  PUBLIC PkgConfig::NCURSESW $<TARGET_NAME_IF_EXISTS:torva_hardware>)

# A tiny program on the real terminal for the key and drawing tests.
add_executable(torva_terminal_probe ${TEXT_CONSOLE_DIR}/tests/terminal_probe.cpp)
target_link_libraries(torva_terminal_probe PRIVATE torva_textconsole)

add_executable(torva_textconsole_tests
  ${TEXT_CONSOLE_DIR}/tests/text_console_operations_test.cpp
  ${TEXT_CONSOLE_DIR}/tests/text_console_format_test.cpp
  ${TEXT_CONSOLE_DIR}/tests/text_console_cp437_test.cpp
  ${TEXT_CONSOLE_DIR}/tests/text_console_keyboard_test.cpp
  ${TEXT_CONSOLE_DIR}/tests/terminal_keys_test.cpp)
target_link_libraries(torva_textconsole_tests PRIVATE torva_textconsole GTest::gtest_main)
target_compile_definitions(torva_textconsole_tests PRIVATE
  TERMINAL_PROBE="$<TARGET_FILE:torva_terminal_probe>")
add_dependencies(torva_textconsole_tests torva_terminal_probe)
gtest_discover_tests(torva_textconsole_tests)

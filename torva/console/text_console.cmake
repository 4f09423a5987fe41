# torva_textconsole: the text console model, the code page 437 conversions,
# the ncursesw terminal backend and the scripted keyboard of the tests.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)

set(TEXT_CONSOLE_DIR ${CMAKE_CURRENT_LIST_DIR})
set_property(GLOBAL PROPERTY TORVA_TEXTCONSOLE_DIR ${TEXT_CONSOLE_DIR})

add_library(torva_textconsole STATIC
  ${TEXT_CONSOLE_DIR}/text_console.cpp
  ${TEXT_CONSOLE_DIR}/text_format.cpp
  ${TEXT_CONSOLE_DIR}/cp437.cpp
  ${TEXT_CONSOLE_DIR}/terminal_backend.cpp
  ${TEXT_CONSOLE_DIR}/scripted_keyboard.cpp)
target_include_directories(torva_textconsole PUBLIC ${TEXT_CONSOLE_DIR})
# The backend registers its terminal restore with the shutdown path
# (engine/shutdown.h, implemented in torva_hardware).
target_include_directories(torva_textconsole PRIVATE ${TEXT_CONSOLE_DIR}/../engine)
target_link_libraries(torva_textconsole PUBLIC PkgConfig::NCURSESW)

add_executable(torva_textconsole_tests
  ${TEXT_CONSOLE_DIR}/tests/text_console_operations_test.cpp
  ${TEXT_CONSOLE_DIR}/tests/text_console_format_test.cpp
  ${TEXT_CONSOLE_DIR}/tests/text_console_cp437_test.cpp
  ${TEXT_CONSOLE_DIR}/tests/text_console_keyboard_test.cpp)
target_link_libraries(torva_textconsole_tests PRIVATE torva_textconsole GTest::gtest_main)
gtest_discover_tests(torva_textconsole_tests)

# torva_hardware is configured after this folder (engine/), so the shutdown
# path is attached once the whole of torva is known. The terminal tests run
# a small program on a real terminal, which needs that path.
function(torva_textconsole_attach_shutdown)
  get_property(dir GLOBAL PROPERTY TORVA_TEXTCONSOLE_DIR)
  if(NOT TARGET torva_hardware)
    message(STATUS "torva_textconsole: torva_hardware not in the tree; terminal tests left out")
    return()
  endif()
  target_link_libraries(torva_textconsole PUBLIC torva_hardware)
  add_executable(torva_terminal_probe ${dir}/tests/terminal_probe.cpp)
  target_include_directories(torva_terminal_probe PRIVATE ${dir}/../engine)
  target_link_libraries(torva_terminal_probe PRIVATE torva_textconsole)
  target_sources(torva_textconsole_tests PRIVATE ${dir}/tests/terminal_keys_test.cpp)
  target_compile_definitions(torva_textconsole_tests PRIVATE
    TERMINAL_PROBE="$<TARGET_FILE:torva_terminal_probe>")
  add_dependencies(torva_textconsole_tests torva_terminal_probe)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/.. CALL torva_textconsole_attach_shutdown)

olmar_fuzz_target(fuzz_outside_text ${TEXT_CONSOLE_DIR}/fuzz/fuzz_outside_text.cpp LIBS torva_textconsole)

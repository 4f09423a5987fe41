# torva_operator: the operator's side of torva below the command loop:
# framed boxes, messages and line input, file selection with the DOS-style
# drive, directory and pattern handling, the browser and the file panel,
# the settings file and the K and P dialogs.
set(OPERATOR_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(torva_operator STATIC
  ${OPERATOR_DIR}/text_windows.cpp
  ${OPERATOR_DIR}/display_text.cpp
  ${OPERATOR_DIR}/dos_prompt.cpp
  ${OPERATOR_DIR}/dos_drive.cpp
  ${OPERATOR_DIR}/browse_list.cpp
  ${OPERATOR_DIR}/file_browser.cpp
  ${OPERATOR_DIR}/file_selection.cpp
  ${OPERATOR_DIR}/settings.cpp
  ${OPERATOR_DIR}/settings_location.cpp
  ${OPERATOR_DIR}/settings_dialogs.cpp)
# torva_session.h and the headers it names are reached from the torva folder.
target_include_directories(torva_operator PUBLIC ${OPERATOR_DIR} ${OPERATOR_DIR}/..)
target_link_libraries(torva_operator PUBLIC torva_textconsole faxfile)

add_executable(torva_operator_tests
  ${OPERATOR_DIR}/tests/operator_windows_test.cpp
  ${OPERATOR_DIR}/tests/operator_settings_test.cpp
  ${OPERATOR_DIR}/tests/operator_prompt_test.cpp
  ${OPERATOR_DIR}/tests/operator_browser_test.cpp
  ${OPERATOR_DIR}/tests/operator_dialogs_test.cpp
  ${OPERATOR_DIR}/tests/operator_selection_test.cpp)
target_link_libraries(torva_operator_tests PRIVATE torva_operator GTest::gtest_main)
gtest_discover_tests(torva_operator_tests)

olmar_fuzz_target(fuzz_dos_names ${OPERATOR_DIR}/fuzz/fuzz_dos_names.cpp LIBS torva_operator)

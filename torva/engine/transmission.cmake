# torva_transmission: tone and clock arithmetic, the sample-clock interrupt
# handlers and the line ring, the transmission sequences, and the headless
# --send and --test-signal runners.
set(TRANSMISSION_DIR ${CMAKE_CURRENT_LIST_DIR})

add_library(torva_transmission STATIC
  ${TRANSMISSION_DIR}/tone_table.cpp
  ${TRANSMISSION_DIR}/sample_clock.cpp
  ${TRANSMISSION_DIR}/line_ring.cpp
  ${TRANSMISSION_DIR}/sample_handlers.cpp
  ${TRANSMISSION_DIR}/signal_clock.cpp
  ${TRANSMISSION_DIR}/transmitter.cpp
  ${TRANSMISSION_DIR}/progress_bar.cpp
  ${TRANSMISSION_DIR}/picture_feed.cpp
  ${TRANSMISSION_DIR}/transmission.cpp
  ${TRANSMISSION_DIR}/parameter_overrides.cpp
  ${TRANSMISSION_DIR}/headless_modes.cpp)
target_include_directories(torva_transmission PUBLIC ${TRANSMISSION_DIR} ${TRANSMISSION_DIR}/..)
target_link_libraries(torva_transmission
  PUBLIC torva_operator torva_hardware torva_textconsole faxfile)

add_executable(torva_transmission_tests
  ${TRANSMISSION_DIR}/tests/tone_clock_arithmetic_test.cpp
  ${TRANSMISSION_DIR}/tests/transmission_handlers_test.cpp
  ${TRANSMISSION_DIR}/tests/transmission_timeline_test.cpp
  ${TRANSMISSION_DIR}/tests/transmission_keys_test.cpp
  ${TRANSMISSION_DIR}/tests/transmission_picture_test.cpp
  ${TRANSMISSION_DIR}/tests/transmission_wav_test.cpp
  ${TRANSMISSION_DIR}/tests/transmission_thread_test.cpp
  ${TRANSMISSION_DIR}/tests/transmission_overrides_test.cpp)
target_link_libraries(torva_transmission_tests PRIVATE torva_transmission GTest::gtest_main)
gtest_discover_tests(torva_transmission_tests)

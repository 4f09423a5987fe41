# torva_hardware: the PC hardware interface realised as a simulated PC, its
# audio targets (sound device, WAV file), the transmitter key, the parallel
# port, the cleanup path and the platform options of the command line.
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(PORTAUDIO IMPORTED_TARGET portaudio-2.0)
endif()
find_package(Threads REQUIRED)

set(_hw ${CMAKE_CURRENT_LIST_DIR})
add_library(torva_hardware STATIC
  ${_hw}/audio_renderer.cpp
  ${_hw}/simulated_pc.cpp
  ${_hw}/wav_file_sink.cpp
  ${_hw}/ptt_serial.cpp
  ${_hw}/ppdev_port.cpp
  ${_hw}/shutdown.cpp
  ${_hw}/platform_options.cpp)
if(PORTAUDIO_FOUND)
  target_sources(torva_hardware PRIVATE ${_hw}/portaudio_sink.cpp)
  target_link_libraries(torva_hardware PRIVATE PkgConfig::PORTAUDIO)
else()
  message(STATUS "PortAudio (portaudio-2.0) not found: torva can only write audio files")
  target_sources(torva_hardware PRIVATE ${_hw}/portaudio_absent.cpp)
endif()
target_include_directories(torva_hardware PUBLIC ${_hw} ${_hw}/..)
target_link_libraries(torva_hardware PUBLIC Threads::Threads faxfile)

add_executable(torva_hardware_tests
  ${_hw}/tests/hardware_timer_test.cpp
  ${_hw}/tests/hardware_tone_test.cpp
  ${_hw}/tests/hardware_wav_test.cpp
  ${_hw}/tests/hardware_ptt_test.cpp
  ${_hw}/tests/hardware_options_test.cpp
  ${_hw}/tests/hardware_sound_device_test.cpp
  ${_hw}/tests/hardware_shutdown_test.cpp)
target_link_libraries(torva_hardware_tests PRIVATE torva_hardware GTest::gtest_main)
gtest_discover_tests(torva_hardware_tests)

olmar_fuzz_target(fuzz_platform_options ${_hw}/fuzz/fuzz_platform_options.cpp LIBS torva_hardware)

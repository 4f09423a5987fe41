// The transmitter key on a serial device. A pseudo-terminal has no modem
// control lines (TIOCMBIS answers ENOTTY), so what can be tested without a
// serial adapter is the port table and that every failure is told once.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "hardware_test_support.h"
#include "ptt_serial.h"

namespace {

TEST(PttSerial, port_table_names_the_serial_devices) {
    PttSerial table;
    EXPECT_EQ(table.deviceFor(0x3F8), "/dev/ttyS0");
    EXPECT_EQ(table.deviceFor(0x2F8), "/dev/ttyS1");
    EXPECT_EQ(table.deviceFor(0x3E8), "/dev/ttyS2");
    EXPECT_EQ(table.deviceFor(0x2E8), "/dev/ttyS3");
    EXPECT_EQ(table.deviceFor(0x1234), "");
    PttSerial named("/dev/ttyUSB0");
    EXPECT_EQ(named.deviceFor(0x3F8), "/dev/ttyUSB0");
    EXPECT_EQ(named.deviceFor(0x2E8), "/dev/ttyUSB0");
}

TEST(PttSerial, device_that_cannot_be_opened_is_reported_once) {
    PttSerial ptt("/nonexistent/ttyUSB7");
    ToldFailures told;
    const PlatformStatus opened = ptt.open(0x3F8);
    EXPECT_EQ(opened.error, ENOENT);
    const std::string& error = opened.text;
    EXPECT_NE(error.find("/nonexistent/ttyUSB7"), std::string::npos) << error;
    EXPECT_NE(error.find("--ptt"), std::string::npos) << error;
    EXPECT_TRUE(told.texts.empty());  // open() hands its failure to the caller
    ptt.write(0x3F8, 3);
    ptt.write(0x3F8, 0);
    EXPECT_FALSE(ptt.keyed());
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_EQ(told.texts[0], error);
}

TEST(PttSerial, port_without_a_device_is_reported) {
    PttSerial ptt;
    ToldFailures told;
    ptt.write(0x1234, 3);
    ASSERT_EQ(told.texts.size(), 1u);
    EXPECT_NE(told.texts[0].find("0x1234"), std::string::npos);
}

TEST(PttSerial, device_without_modem_control_lines_is_reported_through_the_simulated_port) {
    int master = -1, slave = -1;
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    int lines = TIOCM_DTR;
    if (ioctl(slave, TIOCMBIS, &lines) == 0) GTEST_SKIP() << "this system's pseudo-terminals have modem lines";

    PttSerial ptt(name);
    ToldFailures told;
    SimulatedPc pc(nullptr, nullptr);
    pc.setSerialDevice(&ptt);
    pc.recordWrites(true);
    pc.serialModemControl(0x3F8, 3);
    pc.serialModemControl(0x3F8, 0);
    ASSERT_EQ(told.texts.size(), 1u);  // told once, not at every write
    EXPECT_NE(told.texts[0].find(name), std::string::npos) << told.texts[0];
    EXPECT_FALSE(ptt.keyed());
    ASSERT_EQ(pc.writes().size(), 2u);  // the simulated register still records both
    EXPECT_EQ(pc.writes()[0], (OutputWrite{0, OutputKind::modemControl, 0x3FC, 3}));
    close(slave);
    close(master);
}

}  // namespace

// fldigi (Debian's package) as a real peer: it transmits a chart in its
// WEFAX576 mode into a WAV file, and olmar-rx receives that in its automatic
// mode, scored like a row of the reception cases against the generator's
// truth for the APT-tone form that fldigi sends.
//
// fldigi has no command for its transmit recording ("File > Audio > TX
// generate"), so it runs on a virtual X display (Xvfb) and xdotool opens
// that menu; its XML-RPC interface does the rest. The test is skipped when
// fldigi, Xvfb, xdotool or curl is missing; the transmission takes about
// 80 s in real time.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "fax_signal_generator.h"
#include "file_bytes.h"
#include "reception_scorer.h"
#include "run_program.h"
#include "started_program.h"
#include "test_charts.h"

namespace {

// The program's path on PATH; empty when it is not installed.
std::string pathOf(const std::string& program) {
    std::string path = runShellCommand("command -v " + shellQuoted(program)).output;
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return path;
}

// One XML-RPC call with string or integer parameters (given as their XML
// values); the reply's text, empty when fldigi did not answer.
std::string call(int port, const std::string& method, const std::string& parameters = "") {
    const std::string body = "<?xml version=\"1.0\"?><methodCall><methodName>" + method +
                             "</methodName><params>" + parameters + "</params></methodCall>";
    return runShellCommand("curl -s -m 10 -H 'Content-Type: text/xml' --data-binary " + shellQuoted(body) +
                           " http://127.0.0.1:" + std::to_string(port) + "/RPC2")
        .output;
}
std::string text(const std::string& value) { return "<param><value><string>" + value + "</string></value></param>"; }
std::string integer(int value) { return "<param><value><i4>" + std::to_string(value) + "</i4></value></param>"; }

bool waitFor(const std::function<bool()>& done, int seconds) {
    for (int i = 0; i < seconds * 4; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

// xdotool on the display, given at most 10 s; its exit status.
int xdotool(const std::string& display, const std::string& arguments) {
    return runShellCommand("DISPLAY=" + display + " timeout 10 xdotool " + arguments + " >/dev/null 2>&1").status;
}

// File > Audio > TX generate in fldigi's window, then the recording's name
// in the dialog that opens. The positions are those of fldigi 4.1's menu in
// its own window; a menu that did not open yet (fldigi still starting) is
// tried again.
bool startTransmitRecording(const std::string& display, const std::string& wav) {
    const auto dialogOpen = [&] { return xdotool(display, "search --onlyvisible --name '^Audio file'") == 0; };
    for (int attempt = 0; attempt < 4 && !dialogOpen(); ++attempt) {
        xdotool(display, "search --sync --onlyvisible --name '^fldigi ver' windowfocus --sync "
                         "mousemove --window %1 18 10 click 1 sleep 0.7 "
                         "mousemove --window %1 45 112 click 1 sleep 0.7 "
                         "mousemove --window %1 197 131 click 1");
        if (waitFor(dialogOpen, 5)) break;
        xdotool(display, "key Escape key Escape");
    }
    return xdotool(display, "search --onlyvisible --name '^Audio file' windowfocus --sync "
                            "key --clearmodifiers ctrl+a type --delay 10 " +
                                shellQuoted(wav)) == 0 &&
           xdotool(display, "key Return") == 0 && waitFor([&] { return !dialogOpen(); }, 5);
}

TEST(FldigiPeer, olmar_rx_receives_what_fldigi_sends_in_wefax576) {
    for (const char* program : {"fldigi", "Xvfb", "xdotool", "curl"})
        if (pathOf(program).empty()) GTEST_SKIP() << program << " is not installed (apt-get install fldigi xvfb xdotool curl)";

    TemporaryFolder home("olmar-rx-fldigi");
    std::filesystem::create_directories(home.file("config"));
    std::filesystem::create_directories(home.file("home"));
    // A settings file of its own: no first-start wizard (which would hold the
    // XML-RPC server back), no sound card.
    const std::string settings = "<FLDIGI_DEFS>\n<AUDIOIO>3</AUDIOIO>\n<CONFIRMEXIT>0</CONFIRMEXIT>\n</FLDIGI_DEFS>\n";
    writeBytes(home.file("config/fldigi_def.xml"), std::vector<uint8_t>(settings.begin(), settings.end()));

    ProgramStart xvfbStart(pathOf("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    StartedProgram xvfb(xvfbStart);
    ASSERT_TRUE(xvfb.readUntil("\n")) << "Xvfb did not start";
    const std::string display = ":" + xvfb.output().substr(0, xvfb.output().find('\n'));

    const int port = 20000 + int(::getpid() % 20000);
    ProgramStart fldigiStart(pathOf("env"), {"DISPLAY=" + display, "fldigi", "--home-dir", home.file("home"), "--config-dir",
                                     home.file("config"), "--xmlrpc-server-address", "127.0.0.1",
                                     "--xmlrpc-server-port", std::to_string(port)});
    fldigiStart.output = ::open("/dev/null", O_WRONLY);
    fldigiStart.errors = fldigiStart.output;
    StartedProgram fldigi(fldigiStart);
    ::close(fldigiStart.output);
    ASSERT_TRUE(waitFor([&] { return call(port, "fldigi.version").find("<value>") != std::string::npos; }, 30))
        << "fldigi's XML-RPC interface did not answer";
    call(port, "modem.set_by_name", text("WEFAX576"));
    ASSERT_NE(call(port, "modem.get_name").find("WEFAX576"), std::string::npos);

    const std::string wav = home.file("fldigi.wav");
    // The menu is driven by clicks at fldigi 4.1's positions; on a loaded
    // machine its window may not answer them in time. That says nothing of
    // olmar-rx, so the peer is then not tried rather than failed.
    if (!startTransmitRecording(display, wav))
        GTEST_SKIP() << "fldigi's File > Audio > TX generate did not open: the peer was not tried";

    constexpr int kLines = 100;
    const ReceivedPicture picture = chart(ChartKind::framed, pixelsOfIoc(576), kLines);
    writeFaxPicture(picture, home.file("chart"));
    const std::string sent = call(port, "wefax.send_file", text(home.file("chart.png")) + integer(0));
    // The call returns before the transmission ends; it ends with fldigi back on receive.
    ASSERT_TRUE(waitFor([&] { return call(port, "main.get_trx_state").find(">TX<") != std::string::npos; }, 20))
        << sent;
    ASSERT_TRUE(waitFor([&] { return call(port, "main.get_trx_state").find(">RX<") != std::string::npos; }, 180));
    // The recording's header is kept up to date as it grows; fldigi has
    // nothing to save, and its orderly exit can hang without a sound card.
    fldigi.signal(SIGKILL);
    fldigi.wait();

    // The truth: the APT-tone form at fldigi's sample rate. fldigi's lines
    // at 8000 Hz are 100 ppm short of 0.5 s (its phasing pulses come 0.05 ms
    // earlier each line), as a sender's clock error would make them.
    FaxRecording truth;
    FaxSignalSetup setup;
    setup.rate = readAudio(wav).rate;
    setup.clockPpm = -100;
    appendTransmission(truth, setup, picture);
    const ReceptionScore score = scoreReceptionOf(wav, truth);
    std::printf("fldigi WEFAX576: %s\n", describe(score).c_str());
    // The reference shows that the truth fits fldigi's signal.
    ASSERT_FALSE(score.pictures.empty());
    EXPECT_LT(score.pictures.front().referenceError, 8.0);
    // The goals of a row of the reception cases.
    EXPECT_EQ(unmetGoals(score, {}), "") << "olmar-rx said: " << score.messages;
}

}  // namespace

// torva, the transmitter: the interactive program on the terminal, or one
// transmission without the screen (--send, --test-signal).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "command_loop.h"
#include "failure_box.h"
#include "settings_file.h"
#include "settings_location.h"
#include "terminal_backend.h"
#include "text_console.h"
#include "text_windows.h"
#include "headless_modes.h"
#include "platform_options.h"
#include "platform_status.h"
#include "shutdown.h"
#include "torva_command_line.h"
#include "torva_session.h"

namespace {

int runInteractive(const PlatformOptions& options, const std::string& settingsFile,
                   const std::string& startDirectory) {
    TextConsole console;
    TerminalBackend terminal(console, addCleanup);
    console.setKeySource(&terminal);
    Platform platform;
    // The platform comes first, so that a missing sound device or PTT port
    // is reported on a terminal that is still in its normal state.
    if (const PlatformStatus built = buildPlatform(options, &terminal, platform); !built.ok()) {
        reportPlatformFailure(built);
        return 1;
    }
    if (const PlatformStatus started = terminal.start(); !started.ok()) {
        reportPlatformFailure(started);
        platform.audio->abandon();  // nothing was sent: an existing WAV stays as it was
        return 1;
    }

    WindowStack windows(console);
    // While the screen is up, the platform's failures appear in a box on it.
    setPlatformReporter([&windows](const PlatformStatus& failure) { showFailureBox(windows, failure.text); });
    TorvaSession session(*platform.pc, console, windows);
    session.settingsFile = settingsFile;
    session.sampleRate = options.rate;
    session.readyToTransmit = [&platform](uint16_t pttPort) { return readyToTransmit(platform, pttPort); };
    startTorva(session);
    runCommandLoop(session);
    setPlatformReporter({});
    leaveTorva(session, startDirectory);
    terminal.stop();
    // With the audio on standard output the farewell must not land in the sound.
    std::fputs(kGoodbyeLine, options.audio == "-" ? stderr : stdout);
    // The audio is completed now (a WAV gets its name); a failure of it has
    // been told (on standard error, the screen being gone) and is the
    // program's result.
    platform.pc->stop();
    if (!platform.audio->status().ok()) return 1;
    std::fflush(nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    TorvaCommandLine line;
    std::string error;
    if (parseTorvaCommandLine(argc, argv, line, error) != 0) {
        std::fprintf(stderr, "torva: %s\n%s", error.c_str(), torvaUsage());
        return 2;
    }
    if (line.help) {
        std::fputs(torvaUsage(), stdout);
        return 0;
    }
    if (line.version) {
        std::puts("torva 2.2");
        return 0;
    }
    installShutdownHandlers();

    std::error_code ignored;
    const std::string startDirectory = std::filesystem::current_path(ignored).string();
    const std::string programDirectory = findProgramDirectory(argc > 0 ? argv[0] : nullptr);
    const std::string settingsFile = findSettingsFile(line.settingsFile, programDirectory, TORVA_BUILD_DIRECTORY);
    if (line.run.wanted()) return runHeadless(line.platform, line.run, settingsFile);
    return runInteractive(line.platform, settingsFile, startDirectory);
}

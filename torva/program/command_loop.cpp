// Start-up, the command loop and leaving.
#include "command_loop.h"

#include <filesystem>
#include <system_error>

#include "file_selection.h"
#include "key_codes.h"
#include "platform_status.h"
#include "settings_dialogs.h"
#include "transmission.h"
#include "main_screen.h"

namespace {

std::string directoryOf(const std::filesystem::path& file) {
    std::string directory = file.parent_path().string();
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory;
}

// A transmission that the platform cannot carry (the audio output has
// failed, the key line does not open) is not started; the operator is told
// why each time, in a box while the screen is up.
bool readyToTransmit(TorvaSession& session) {
    if (!session.readyToTransmit) return true;
    const PlatformStatus ready = session.readyToTransmit(session.hardwareSettings.pttPort);
    if (!ready.ok()) reportPlatformFailure(ready);
    return ready.ok();
}

}  // namespace

std::string findProgramDirectory(const char* argv0) {
    // An absolute path: the file selection changes the current directory,
    // and the settings must still be found where the program lies.
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && executable.is_absolute()) return directoryOf(executable);
    const std::filesystem::path named = argv0 != nullptr ? argv0 : "";
    if (named.has_parent_path()) return directoryOf(std::filesystem::absolute(named, error));
    return directoryOf(std::filesystem::current_path(error) / "torva");
}

void startTorva(TorvaSession& session) {
    loadSettings(session.settingsFile, session.hardwareSettings, session.transmitParameters);
    drawMainScreen(session);
}

void runCommandLoop(TorvaSession& session) {
    TextConsole& console = session.console;
    for (;;) {
        writeCommandLine(console);
        // What the machine thread found wrong during the last command is shown now.
        tellWaitingPlatformFailures();
        // Throws away whatever is waiting, the second half of an extended key included.
        while (console.keyWaiting()) console.readKey();
        switch (upperCaseKey(console.readKey())) {
            case 'D':
                selectPictureFile(session);
                break;
            case 'K':
                editHardwareSettings(session);
                break;
            case 'P':
                editTransmitParameters(session);
                break;
            case 'S':
                if (readyToTransmit(session)) sendPicture(session);
                break;
            case 'T':
                if (readyToTransmit(session)) testTransmission(session);
                break;
            case 'X':
            case keyEscape:
                return;
            default:
                break;
        }
    }
}

void leaveTorva(TorvaSession& session, const std::string& startDirectory) {
    session.windows.closeAll();
    // A start directory that has gone is no reason not to end normally.
    std::error_code ignored;
    if (!startDirectory.empty()) std::filesystem::current_path(startDirectory, ignored);
    TextConsole& console = session.console;
    console.setWindow(1, 1, TextConsole::kColumns, TextConsole::kRows);
    console.setAttribute(7);
    console.clearWindow();
}

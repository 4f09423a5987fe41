// olmar-rx, the receiver: a recording (or a live sound device) of a picture
// transmission in, the picture as a fax picture file and a PNG out.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "audio_input.h"
#include "command_line.h"
#include "fm_demodulator.h"
#include "live_session.h"
#include "picture_output.h"
#include "receiver.h"
#include "settings_file.h"
#include "station_board.h"
#include "station_server.h"

namespace {

constexpr const char* kVersion = "olmar-rx 1.0";

// Progress on a terminal: the stages one per line, the line count in
// place. Elsewhere (a log, a pipe) only the errors are written.
class StderrMonitor final : public ReceptionMonitor {
public:
    StderrMonitor() : terminal_(::isatty(STDERR_FILENO) == 1) {}
    ~StderrMonitor() override { endCount(); }
    void stage(const std::string& text) override {
        if (!terminal_) return;
        endCount();
        std::fprintf(stderr, "olmar-rx: %s\n", text.c_str());
    }
    void lines(int received, int expected) override {
        if (!terminal_ || (received % 16 != 0 && received != expected)) return;
        std::fprintf(stderr, "\rolmar-rx: line %d of %d", received, expected);
        counting_ = true;
    }

private:
    void endCount() {
        if (counting_) std::fputc('\n', stderr);
        counting_ = false;
    }
    bool terminal_;
    bool counting_ = false;
};

int fail(const std::string& message) {
    std::fprintf(stderr, "olmar-rx: %s\n", message.c_str());
    return 1;
}

const char* refusal(ReceptionStatus status) {
    switch (status) {
        case ReceptionStatus::noSignal: return "no signal in the recording (silence)";
        case ReceptionStatus::noStartTone: return "no APT start tone found in the recording";
        case ReceptionStatus::noPhasing: return "an APT start tone, but no phasing lines after it";
        default: return "";
    }
}

int receiveFile(const CommandLine& line, const ReceiverOptions& options) {
    std::string error;
    const OutputNames names = outputNames(line.output.empty() ? defaultOutputBase(line.input) : line.output);
    if (checkOutputsFree(names, line.force, error) != 0) return fail(error);

    AudioRecording recording;
    if (readRecording(line.input, line.channel, recording, error) != 0) return fail(error);
    StderrMonitor monitor;
    monitor.stage("demodulating " + std::to_string(recording.samples.size() / recording.rate) + " s at " +
                  std::to_string(recording.rate) + " Hz");
    const Reception reception = receiveRecording(recording.samples, recording.rate, options, &monitor);
    if (reception.status != ReceptionStatus::received && reception.status != ReceptionStatus::cutOff)
        return fail(refusal(reception.status));

    const ReceivedPicture& picture = reception.picture;
    const int modul = reception.report.ioc ? reception.report.ioc : int(picture.width * 0.32);
    if (writePicture(picture, modul, names, line.force, error) != 0) return fail(error);
    monitor.stage("wrote " + names.fax + " and " + names.png + " (" + std::to_string(picture.width) + " x " +
                  std::to_string(picture.lines) + ")");
    if (reception.status == ReceptionStatus::cutOff)
        return fail("the recording ends inside the picture: " + std::to_string(picture.lines) +
                    " lines received, no APT stop tone");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine line;
    std::string error;
    if (parseCommandLine(argc, argv, line, error) != 0) {
        std::fprintf(stderr, "olmar-rx: %s (olmar-rx --help shows the options)\n", error.c_str());
        return 1;
    }
    if (line.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (line.version) {
        std::puts(kVersion);
        return 0;
    }
    HardwareSettings hardware;
    TransmitParameters torva;
    if (!line.settingsFile.empty() && loadExistingSettings(line.settingsFile, hardware, torva, error) != 0)
        return fail(error);
    ReceiverOptions options;
    options.model = modelOf(line.mode, torva);
    applyOverrides(options.model, line.overrides);
    options.noApt = line.noApt;
    if (isLive(line)) {
        StderrMonitor monitor;
        if (!line.servePort) return runLiveSession(line, options, monitor);
        // The station page lists the folder the pictures are written to.
        const std::string folder = std::filesystem::path(line.output).parent_path().string();
        StationBoard board(folder);
        StationServer server(board, folder);
        if (server.start(line.serveAddress, std::max(line.servePort, 0), error) != 0) return fail(error);
        const bool bracket = line.serveAddress.find(':') != std::string::npos;
        std::fprintf(stderr, "olmar-rx: station page at http://%s%s%s:%d/%s\n", bracket ? "[" : "",
                     line.serveAddress.c_str(), bracket ? "]" : "", server.port(),
                     line.serveAddress == "0.0.0.0" || line.serveAddress == "::" ? " (open to the network)" : "");
        return runLiveSession(line, options, monitor, &board);
    }
    return receiveFile(line, options);
}

// olmar-rx, the receiver: a recording (or a live sound device) of a picture
// transmission in, the picture as a fax picture file and a PNG out.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "audio_input.h"
#include "command_line.h"
#include "fm_demodulator.h"
#include "live_session.h"
#include "picture_series.h"
#include "receiver.h"
#include "reception_stream.h"
#include "reception_summary.h"
#include "settings_file.h"
#include "station_board.h"
#include "station_server.h"

namespace {

constexpr const char* kVersion = "olmar-rx 1.0";

// Progress on a terminal: the stages one per line, the line count in
// place. Elsewhere (a log, a pipe) only the summary of each picture and
// the errors are written.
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
        // While the picture comes its length is not known yet.
        if (expected > 0) std::fprintf(stderr, "\rolmar-rx: line %d of %d", received, expected);
        else std::fprintf(stderr, "\rolmar-rx: line %d", received);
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

// Returns the exit status, so a caller can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "olmar-rx: %s\n", message.c_str());
    return 1;
}

const char* refusal(ReceptionStatus status) {
    switch (status) {
        case ReceptionStatus::noSignal: return "no signal in the recording (silence): check the receiver's audio level";
        case ReceptionStatus::noStartTone:
            return "only APT start tones of another mode: leave --mode out, or give the mode of the transmission";
        case ReceptionStatus::noPhasing:
            return "no transmission found: no APT start tone, phasing or picture lines; is the receiver tuned so "
                   "that black and white lie near 1500 and 2300 Hz?";
        default: return "";
    }
}

// One line for each picture found, terminal or not.
void summarise(int number, int count, const Reception& reception, const std::string& where) {
    std::fprintf(stderr, "olmar-rx: picture %d of %d %s\n", number, count, summaryOf(reception, where).c_str());
}

// The recording is read piece by piece and each picture written as it is
// received; the summaries follow at the end, when their count is known.
int receiveFile(const CommandLine& line, const ReceiverOptions& options) {
    std::string error;
    AudioReader reader;
    if (reader.open(line.input, line.channel, error) != 0) return fail(error);
    PictureSeries series(line.output.empty() ? defaultOutputBase(line.input) : line.output, line.force);
    StderrMonitor monitor;
    monitor.stage("demodulating at " + std::to_string(reader.rate()) + " Hz");
    bool writeFailed = false;
    ReceptionStream stream(
        reader.rate(), options,
        [&](Reception&& reception) { writeFailed = writeFailed || series.add(std::move(reception), error) != 0; },
        &monitor);
    const std::vector<PictureSeries::Entry>& entries = series.entries();
    // The pictures already written are told also when a later step fails.
    const auto summariseWritten = [&] {
        for (size_t i = 0; i < entries.size(); ++i)
            if (!entries[i].where.empty())
                summarise(int(i + 1), int(entries.size()), entries[i].reception, entries[i].where);
    };
    const auto failAfterWritten = [&](const std::string& message) {
        summariseWritten();
        return fail(message);
    };
    std::vector<float> piece;
    for (;;) {
        const long got = reader.read(piece, kFramesAtOnce, error);
        if (got < 0) return failAfterWritten(error);
        if (got == 0) break;
        stream.push(piece);
        if (writeFailed) return failAfterWritten(error);
    }
    const Reception none = stream.finish();
    if (writeFailed || series.finish(error) != 0) return failAfterWritten(error);
    if (entries.empty()) return fail(refusal(none.status));
    summariseWritten();
    const bool allComplete = std::all_of(entries.begin(), entries.end(), [](const PictureSeries::Entry& entry) {
        return entry.reception.status == ReceptionStatus::received;
    });
    return allComplete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The receiver's large buffers (a window of audio, tracks, integrals of
    // lines) come and go for as long as the recording lasts. Taken from the
    // system and given back whole, they cannot leave the heap in pieces
    // that the process keeps: its memory stays what it holds. (glibc would
    // otherwise raise this threshold to the largest buffer let go.)
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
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
    options.torva = torva;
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

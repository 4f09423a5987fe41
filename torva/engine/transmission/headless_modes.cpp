// The headless runners and their report on standard error. The transmission
// itself is the interactive one; only its observer differs.
#include "headless_modes.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fax_header.h"
#include "shutdown.h"
#include "transmission_run.h"

namespace {

class InterruptKeys final : public KeySource {
public:
    int readKey() override { return interruptRequested() ? kEsc : kEnter; }
    bool keyWaiting() override { return interruptRequested(); }

private:
    static constexpr int kEnter = 13, kEsc = 27;
};

// Ctrl-C is recorded, not fatal, for as long as a runner is sending.
class CatchingInterrupt {
public:
    CatchingInterrupt() { catchInterrupt(true); }
    ~CatchingInterrupt() { catchInterrupt(false); }
};

const char* stageText(TransmissionStage stage) {
    switch (stage) {
        case TransmissionStage::keyed: return "transmitter keyed";
        case TransmissionStage::aptStart: return "APT start tone";
        case TransmissionStage::preparation: return "white carrier (preparation)";
        case TransmissionStage::phasing: return "phasing";
        case TransmissionStage::blackCarrier: return "black carrier";
        case TransmissionStage::aptStop: return "APT stop tone";
        case TransmissionStage::released: return "transmitter released";
    }
    return "";
}

const char* messageText(int code) {
    switch (code) {
        case messageNoMemory: return "not enough memory for the line buffers";
        case messageFileStartMissing: return "the first line record cannot be reached";
        case messageChooseFileFirst: return "no picture file chosen";
        default: return "transmission failed";
    }
}

// The progress line: the stages one per line, the picture lines counted
// in place on a terminal and in steps of a tenth elsewhere.
class StderrMonitor final : public TransmissionMonitor {
public:
    StderrMonitor() : terminal_(isatty(STDERR_FILENO) == 1) {}

    void stage(TransmissionStage stage) override {
        endProgressLine();
        if (stage == lastStage_) return;
        lastStage_ = stage;
        std::fprintf(stderr, "torva: %s\n", stageText(stage));
    }
    void lineHandedOver(int line, int lineCount) override {
        if (terminal_) {
            std::fprintf(stderr, "\rtorva: picture line %d of %d", line, lineCount);
            progressShown_ = true;
        } else if (lineCount > 0 && line * 10 / lineCount > (line - 1) * 10 / lineCount) {
            std::fprintf(stderr, "torva: picture line %d of %d\n", line, lineCount);
        }
    }
    void message(int code) override {
        endProgressLine();
        if (code == messageFileStartMissing) fileStartMissing_ = true;
        std::fprintf(stderr, "torva: %s\n", messageText(code));
    }
    bool fileStartMissing() const { return fileStartMissing_; }

private:
    void endProgressLine() {
        if (progressShown_) std::fputc('\n', stderr);
        progressShown_ = false;
    }

    bool terminal_;
    bool progressShown_ = false;
    bool fileStartMissing_ = false;
    TransmissionStage lastStage_ = TransmissionStage::released;
};

void reportOpenFailure(const std::string& file, int code, int error) {
    switch (code) {
        case kFaxCannotOpen:
            std::fprintf(stderr, "torva: %s: cannot open: %s\n", file.c_str(), std::strerror(error));
            break;
        case kFaxNotValid:
            std::fprintf(stderr, "torva: %s: not a valid fax picture file\n", file.c_str());
            break;
        default:
            std::fprintf(stderr, "torva: %s: cannot be positioned\n", file.c_str());
            break;
    }
}

// The nominal length of a picture transmission: 22 s before the phasing,
// 25 phasing lines, the picture, 15 s after it.
long nominalSeconds(int lineCount, int linesPerMinute) {
    return 22 + 15 + (long{lineCount} + 25) * 60 / linesPerMinute;
}

int reportResult(TransmissionResult result, const TorvaSession& session) {
    switch (result) {
        case TransmissionResult::sent: return 0;
        case TransmissionResult::endedByKey:
            std::fprintf(stderr, "torva: transmission interrupted; transmitter released\n");
            return 1;
        case TransmissionResult::lineRateImpossible:
            std::fprintf(stderr,
                         "torva: %u lines per minute cannot be sent with %u pixels per line "
                         "(timer clock %ld Hz): the sample period does not fit the timer\n",
                         unsigned{session.transmitParameters.linesPerMinute},
                         unsigned{session.pictureInfo.pixelsPerLine},
                         long{session.hardwareSettings.timerClock});
            return 1;
        case TransmissionResult::noPicture:
        case TransmissionResult::noMemory:
            return 1;  // the monitor has shown the message
    }
    return 1;
}

}  // namespace

KeySource& headlessKeySource() {
    static InterruptKeys keys;
    return keys;
}

int runSendMode(TorvaSession& session, const std::string& file) {
    errno = 0;
    const int opened = openFaxFile(file, session.pictureInfo, session.pictureFile);
    if (opened < 0) {
        reportOpenFailure(file, opened, errno);
        session.currentPictureFile = opened;
        return 1;
    }
    session.currentPictureFile = 0;
    const FaxFileInfo& info = session.pictureInfo;
    const int linesPerMinute = session.transmitParameters.linesPerMinute;
    std::fprintf(stderr, "torva: sending %s: %u pixels, %u lines at %d lines per minute, about %ld s\n",
                 file.c_str(), unsigned{info.pixelsPerLine}, unsigned{info.lineCount},
                 linesPerMinute, nominalSeconds(info.lineCount, linesPerMinute));

    StderrMonitor monitor;
    TransmissionResult result;
    {
        CatchingInterrupt catching;
        result = runPictureTransmission(session, &monitor);
    }
    const int status = reportResult(result, session);
    if (status == 0 && monitor.fileStartMissing()) return 1;
    if (status == 0) std::fprintf(stderr, "torva: %s sent\n", file.c_str());
    return status;
}

int runTestSignalMode(TorvaSession& session) {
    std::fprintf(stderr, "torva: test signal: black and white alternately at 24 Hz for 60 s\n");
    StderrMonitor monitor;
    TransmissionResult result;
    {
        CatchingInterrupt catching;
        result = runTestTransmission(session, &monitor);
    }
    const int status = reportResult(result, session);
    if (status == 0) std::fprintf(stderr, "torva: test signal sent\n");
    return status;
}

// The headless runners and their report on standard error. The transmission
// itself is the interactive one; only its observer differs.
#include "headless_modes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "settings_file.h"
#include "text_console.h"
#include "text_windows.h"
#include "fax_header.h"
#include "modul_check.h"
#include "shutdown.h"
#include "tone_clock.h"
#include "transmission.h"
namespace {

class InterruptKeys final : public KeySource {
public:
    int readKey() override { return interruptRequested() ? kEsc : kEnter; }
    bool keyWaiting() override { return interruptRequested(); }

private:
    static constexpr int kEnter = 13, kEsc = 27;
};

// Ctrl-C, SIGTERM, SIGHUP and SIGQUIT are recorded, not fatal, for as long
// as a runner is sending.
class CatchingInterrupts {
public:
    explicit CatchingInterrupts(Interrupts how) { catchInterrupts(how); }
    ~CatchingInterrupts() { catchInterrupts(Interrupts::fatal); }
    CatchingInterrupts(const CatchingInterrupts&) = delete;
    CatchingInterrupts& operator=(const CatchingInterrupts&) = delete;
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
    StderrMonitor(bool onTheAir, int lineCount)
        : terminal_(isatty(STDERR_FILENO) == 1), onTheAir_(onTheAir), lineCount_(lineCount) {}
    // The test signal's monitor: it has no stages between keying and release.
    explicit StderrMonitor(bool onTheAir) : StderrMonitor(onTheAir, 0) { testSignal_ = true; }

    void stage(TransmissionStage stage) override {
        endProgressLine();
        if (stage == TransmissionStage::aptStop) aptStopBegun_ = true;
        if (stage == lastStage_) return;
        lastStage_ = stage;
        // A render never touches the key line: its log does not say it was keyed.
        if (stage == TransmissionStage::keyed && !onTheAir_)
            std::fprintf(stderr, "torva: transmission starts\n");
        else
            std::fprintf(stderr, "torva: %s\n", stageText(stage));
    }
    void cut(TransmissionStage stage) override {
        endProgressLine();
        if (testSignal_) {
            std::fprintf(stderr, "torva: transmission cut during the test signal; the rest of it was not sent\n");
            return;
        }
        std::string where = stage == TransmissionStage::keyed     ? std::string("the white carrier after keying")
                            : stage == TransmissionStage::phasing ? std::string("phasing")
                                                                  : std::string("the ") + stageText(stage);
        if (stage == TransmissionStage::phasing && lines_ > 0)
            where = "the picture at line " + std::to_string(lines_) + " of " + std::to_string(lineCount_);
        const char* rest = "the remaining stages, the APT stop tone included, were not sent";
        if (stage == TransmissionStage::aptStop)
            rest = "the rest of it and the last black carrier were not sent";
        else if (stage == TransmissionStage::blackCarrier && aptStopBegun_)
            rest = "the rest of the last black carrier was not sent";
        std::fprintf(stderr, "torva: transmission cut during %s; %s\n", where.c_str(), rest);
    }
    void pictureEndedEarly() override {
        endProgressLine();
        pictureEndedEarly_ = true;
        std::fprintf(stderr,
                     "torva: the picture is damaged: a line record is cut short, too long or missing; "
                     "%d of its %d lines went out\n",
                     lines_, lineCount_);
    }
    void pictureFinishing() override {
        endProgressLine();
        if (lines_ > 0)
            std::fprintf(stderr, "torva: Ctrl-C: the picture ends at line %d of %d; ", lines_, lineCount_);
        else
            std::fprintf(stderr, "torva: Ctrl-C: the picture is left out; ");
        std::fprintf(stderr, "the black carrier and the APT stop tone follow, then the transmitter is released "
                             "(Ctrl-C again stops at once)\n");
    }
    void lineHandedOver(int line, int lineCount) override {
        lines_ = line;
        lineCount_ = lineCount;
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
    // The picture did not go out whole although every stage ran.
    bool pictureIncomplete() const { return fileStartMissing_ || pictureEndedEarly_; }

private:
    void endProgressLine() {
        if (progressShown_) std::fputc('\n', stderr);
        progressShown_ = false;
    }

    bool terminal_;
    bool onTheAir_;
    bool progressShown_ = false;
    bool fileStartMissing_ = false;
    bool pictureEndedEarly_ = false;
    bool aptStopBegun_ = false;
    bool testSignal_ = false;
    int lineCount_;
    int lines_ = 0;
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

void reportLineRateImpossible(const HardwareSettings& hardware, const TransmitParameters& parameters,
                              unsigned pixelsPerLine) {
    std::fprintf(stderr,
                 "torva: %u lines per minute cannot be sent with %u pixels per line "
                 "(timer clock %ld Hz): the sample period does not fit the timer\n",
                 unsigned{parameters.linesPerMinute}, pixelsPerLine, long{hardware.timerClock});
}

// What the transmission came to, as the exit status: a failed audio output
// first, as it is what cut the transmission short (the sink has told why).
int reportResult(TransmissionResult result, const TorvaSession& session, const AudioSink* audio) {
    if (audio && !audio->status().ok()) {
        std::fprintf(stderr, "torva: the audio output failed: the transmission was ended and the transmitter "
                             "released\n");
        return 1;
    }
    switch (result) {
        case TransmissionResult::sent: return 0;
        case TransmissionResult::endedByKey:
            std::fprintf(stderr, "torva: transmission interrupted; transmitter released\n");
            return 1;
        case TransmissionResult::finishedEarly:
            std::fprintf(stderr, "torva: the picture was ended early, with the APT stop tone; transmitter "
                                 "released\n");
            return 1;
        case TransmissionResult::lineRateImpossible:
            reportLineRateImpossible(session.hardwareSettings, session.transmitParameters,
                                     session.pictureInfo.pixelsPerLine);
            return 1;
        case TransmissionResult::toneAboveNyquist:
        case TransmissionResult::noPicture:
        case TransmissionResult::noMemory:
            return 1;  // refused before the platform was built, or told by the monitor
    }
    return 1;
}

// True when both names lead to the same file, through links too.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// The white tone must lie below half the sample rate (the transmission
// refuses it too, in its box; here it is said before any output exists).
int checkTones(const HardwareSettings& hardware, const TransmitParameters& parameters, unsigned rate) {
    const unsigned highest = highestTone(hardware, parameters);
    if (highest == 0 || rateForTone(highest) <= rate) return 0;
    std::fprintf(stderr,
                 "torva: the highest tone, white at %u Hz, is not below %u Hz, half the sample rate of %u Hz, "
                 "and would go out aliased; it needs --rate %u or more (or a lower --white)\n",
                 highest, rate / 2, rate, rateForTone(highest));
    return -1;
}

// The settings in effect and the key line, before anything goes out.
void reportSettings(const std::string& settingsFile, const PlatformOptions& options, const HeadlessRun& run,
                    const HardwareSettings& hardware, const TransmitParameters& p) {
    std::error_code ignored;
    const bool fromFile = std::filesystem::is_regular_file(settingsFile, ignored);
    std::fprintf(stderr,
                 "torva: settings (%s%s%s): APT start %u Hz, APT stop %u Hz, %u lines per minute, white %u Hz, "
                 "black %d Hz (swing %u Hz), timer clock %ld Hz\n",
                 fromFile ? "" : "defaults, no ", settingsFile.c_str(),
                 run.overrides.any() ? " and the command line" : "", unsigned{p.aptStart},
                 unsigned{p.aptStop}, unsigned{p.linesPerMinute}, unsigned{p.whiteFrequency},
                 int{p.whiteFrequency} - int{p.frequencySwing}, unsigned{p.frequencySwing},
                 long{hardware.timerClock});
    if (hardware.modemPort != 0)
        std::fprintf(stderr, "torva: signal: D/A modem levels on printer port 0x%X, %u Hz\n",
                     unsigned{hardware.modemPort}, options.rate);
    else
        std::fprintf(stderr, "torva: signal: speaker tone as a %s at %u Hz\n",
                     options.waveform == Waveform::sine ? "sine" : "square wave", options.rate);
    if (!keysTransmitter(options)) {
        std::fprintf(stderr, "torva: rendering to a file: the transmitter is not keyed\n");
    } else if (hardware.pttPort == 0) {
        std::fprintf(stderr, "torva: transmitter key: none (no serial port is set with K)\n");
    } else {
        const std::string device = PttSerial(options.pttDevice).deviceFor(hardware.pttPort);
        std::fprintf(stderr, "torva: transmitter key: DTR and RTS of %s (serial port 0x%X)\n",
                     device.empty() ? "no device" : device.c_str(), unsigned{hardware.pttPort});
    }
}

// The picture of --send, opened and read before any output exists.
struct Picture {
    FaxFile file;
    FaxFileInfo info;
};

int checkPicture(const PlatformOptions& options, const HeadlessRun& run, Picture& picture) {
    if (openPicture(run.sendFile, picture.file, picture.info) != 0) return -1;
    if (audioToFile(options) && options.audio != "-" && sameFile(options.audio, run.sendFile)) {
        std::fprintf(stderr, "torva: --audio %s is the picture file itself; name another file for the audio\n",
                     options.audio.c_str());
        return -1;
    }
    return 0;
}

}  // namespace

KeySource& headlessKeySource() {
    static InterruptKeys keys;
    return keys;
}

int runHeadless(const PlatformOptions& options, const HeadlessRun& run, const std::string& settingsFile) {
    HardwareSettings hardware;
    TransmitParameters parameters;
    std::string error;
    // A file named outright must be there: a mistyped name would send with
    // the defaults, a mode the operator did not choose.
    if (run.settingsNamed) {
        if (loadExistingSettings(settingsFile, hardware, parameters, error) != 0) {
            std::fprintf(stderr, "torva: --settings %s\n", error.c_str());
            return 2;
        }
    } else {
        loadSettings(settingsFile, hardware, parameters);
    }
    if (applyParameterOverrides(run.overrides, parameters, error) != 0) {
        std::fprintf(stderr, "torva: %s\n", error.c_str());
        return 2;
    }
    Picture picture;
    if (!run.testSignal && checkPicture(options, run, picture) != 0) return 1;
    if (checkTones(hardware, parameters, options.rate) != 0) return 1;
    // The transmission would refuse the line rate too, but only once the
    // audio output exists; here an existing WAV stays untouched.
    if (!run.testSignal &&
        !computeSampleClock(hardware.timerClock, parameters.linesPerMinute, picture.info.pixelsPerLine)) {
        reportLineRateImpossible(hardware, parameters, picture.info.pixelsPerLine);
        return 1;
    }
    reportSettings(settingsFile, options, run, hardware, parameters);

    KeySource& keys = headlessKeySource();
    Platform platform;
    if (const PlatformStatus built = buildPlatform(options, &keys, platform); !built.ok()) {
        reportPlatformFailure(built);
        return 1;
    }
    // On the air the key line of the settings must work before anything is
    // sent: a transmission whose transmitter was never keyed is no success.
    if (platform.ptt && hardware.pttPort != 0) {
        if (const PlatformStatus opened = platform.ptt->open(hardware.pttPort); !opened.ok()) {
            reportPlatformFailure(opened);
            platform.audio->abandon();
            return 1;
        }
    }
    TextConsole console(&keys);
    WindowStack windows(console);
    TorvaSession session(*platform.pc, console, windows);
    session.settingsFile = settingsFile;
    session.sampleRate = options.rate;
    session.onTheAir = keysTransmitter(options);
    session.hardwareSettings = hardware;
    session.transmitParameters = parameters;
    session.pictureFile = std::move(picture.file);
    session.pictureInfo = picture.info;
    session.pictureFileName = run.sendFile;
    session.currentPictureFile = run.testSignal ? messageChooseFileFirst : 0;
    return run.testSignal ? runTestSignalMode(session, *platform.pc, platform.audio.get())
                          : runSendMode(session, *platform.pc, platform.audio.get());
}

int openPicture(const std::string& file, FaxFile& pictureFile, FaxFileInfo& info) {
    errno = 0;
    const int opened = openFaxFile(file, info, pictureFile);
    if (opened >= 0) return 0;
    reportOpenFailure(file, opened, errno);
    return -1;
}

namespace {

// After the transmission: the last audio goes out, then the verdict. A run
// that was refused or whose audio failed leaves no file behind (an existing
// one stays as it was); a whole or interrupted transmission keeps its file.
int finishRun(TransmissionResult result, const TorvaSession& session, SimulatedPc& pc, AudioSink* audio) {
    pc.stop();
    const int status = reportResult(result, session, audio);
    const bool transmitted = result == TransmissionResult::sent || result == TransmissionResult::endedByKey ||
                             result == TransmissionResult::finishedEarly;
    if (audio && (!transmitted || pc.audioFailed() || !audio->status().ok())) audio->abandon();
    return status;
}

}  // namespace

int runSendMode(TorvaSession& session, SimulatedPc& pc, AudioSink* audio) {
    const FaxFileInfo& info = session.pictureInfo;
    const int linesPerMinute = session.transmitParameters.linesPerMinute;
    std::fprintf(stderr, "torva: sending %s: %u pixels, %u lines at %d lines per minute, about %ld s\n",
                 session.pictureFileName.c_str(), unsigned{info.pixelsPerLine}, unsigned{info.lineCount},
                 linesPerMinute, nominalSeconds(info.lineCount, linesPerMinute));
    if (const std::string warning = modulWarning(session.pictureFileName, info, session.transmitParameters);
        !warning.empty())
        std::fprintf(stderr, "torva: %s\n", warning.c_str());
    StderrMonitor monitor(session.onTheAir, info.lineCount);
    TransmissionResult result;
    {
        CatchingInterrupts catching(Interrupts::finishFirst);
        result = runPictureTransmission(session, &monitor);
    }
    const int status = finishRun(result, session, pc, audio);
    if (status == 0 && monitor.pictureIncomplete()) return 1;
    if (status == 0) std::fprintf(stderr, "torva: %s sent\n", session.pictureFileName.c_str());
    return status;
}

int runTestSignalMode(TorvaSession& session, SimulatedPc& pc, AudioSink* audio) {
    std::fprintf(stderr, "torva: test signal: black and white alternately at 24 Hz for 60 s\n");
    StderrMonitor monitor(session.onTheAir);
    TransmissionResult result;
    {
        CatchingInterrupts catching(Interrupts::stopAtOnce);
        result = runTestTransmission(session, &monitor);
    }
    const int status = finishRun(result, session, pc, audio);
    if (status == 0) std::fprintf(stderr, "torva: test signal sent\n");
    return status;
}

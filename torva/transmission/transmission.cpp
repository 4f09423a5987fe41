// The S and T commands: a complete fax transmission of the chosen picture,
// and the test signal for setting the transmitter's deviation.
//
// A picture transmission: transmitter keyed, 5 s white, 5 s APT start,
// 12 s white, 24 phasing lines and a white line, the picture at
// linesPerMinute, 5 s black, 5 s APT stop, 5 s black, transmitter
// released. A waiting key cuts every later stage short and drops what the
// line ring still holds, so the transmitter is released at once; the key
// is only tested, never read, so it stays for the command loop to throw
// away. The wish that the picture end (the first Ctrl-C of a headless
// send) ends the stages up to the picture instead, and the tail goes out
// in full, so that a far receiver sees the APT stop tone.
#include "transmission.h"

#include <cstdio>
#include <optional>
#include <string>

#include "line_ring.h"
#include "modul_check.h"
#include "picture_feed.h"
#include "progress_bar.h"
#include "shutdown.h"
#include "tone_clock.h"
#include "text_windows.h"
#include "transmitter.h"
#include "transmitter_key.h"

namespace {

constexpr int kPhasingLines = 24;
constexpr int kStatusColumn = 20, kStatusRow = 2;
constexpr int kBarColumn = 3, kBarRow = 2;

// Status texts and messages of the transmission box, told to the monitor too.
class TransmissionBox {
public:
    TransmissionBox(TorvaSession& session, TransmissionMonitor* monitor)
        : session_(session), monitor_(monitor) {}

    // A new stage begins. The monitor hears only of stages that go out:
    // once a key is waiting it hears where the key cut the sequence, and
    // then only of the release.
    void status(TransmissionStage stage, const char* text) {
        if (!cut_ && session_.hardware.keyWaiting()) {
            cut_ = true;
            if (monitor_) monitor_->cut(current_);
        }
        current_ = stage;
        if (monitor_ && (!cut_ || stage == TransmissionStage::released) && !skippedForTheEnd(stage))
            monitor_->stage(stage);
        if (!text) return;
        session_.console.moveTo(kStatusColumn, kStatusRow);
        session_.console.writeText("%s", text);
    }
    void message(int code) {
        if (monitor_) monitor_->message(code);
        session_.windows.showMessage(code);
    }
    // A refusal that the message table has no text for: written in the box
    // in the message colours, then one key is read, as for a message.
    void refusal(const char* text) {
        session_.console.moveTo(kBarColumn, kBarRow);
        const uint8_t attribute = session_.console.attribute();
        session_.console.setAttribute(kMessageAttribute);
        session_.console.writeText("%s", text);
        session_.console.setAttribute(attribute);
        session_.console.readKey();
    }

    void pictureEndedEarly() {
        if (monitor_) monitor_->pictureEndedEarly();
    }
    void pictureFinishing() {
        if (monitor_) monitor_->pictureFinishing();
    }

private:
    // Once the picture is to end early, the stages before the tail are
    // passed over without a signal of their own.
    static bool skippedForTheEnd(TransmissionStage stage) {
        return finishRequested() && (stage == TransmissionStage::aptStart || stage == TransmissionStage::preparation ||
                                     stage == TransmissionStage::phasing);
    }

    TorvaSession& session_;
    TransmissionMonitor* monitor_;
    TransmissionStage current_ = TransmissionStage::keyed;
    bool cut_ = false;
};

// The refusal text of a white tone that the sample rate cannot carry.
constexpr const char* kToneTooHighText = "Weißfrequenz für diese Abtastrate zu hoch";

// True when the speaker path would make a tone at or above half the sample
// rate, which would go out aliased.
bool toneAboveNyquist(const TorvaSession& session) {
    const unsigned highest = highestTone(session.hardwareSettings, session.transmitParameters);
    return session.sampleRate != 0 && highest != 0 && rateForTone(highest) > session.sampleRate;
}

void drawEmptyBar(TextConsole& console) {
    console.moveTo(kBarColumn, kBarRow);
    for (int i = 0; i < ProgressBar::kMarks; ++i) console.writeChar('-');
    console.moveTo(kBarColumn, kBarRow);
}

// Steps 4 to 16 of a picture transmission, with the ring reserved and the
// box open. Returns whether a key cut it short.
bool sendPictureSequence(TorvaSession& session, LineRing& ring, SampleClock sampleClock,
                         TransmissionBox& box, TransmissionMonitor* monitor) {
    const FaxFileInfo& info = session.pictureInfo;
    if (!session.pictureFile.seek(info.dataOffset)) box.message(messageFileStartMissing);

    Transmitter transmitter(session.hardware, session.hardwareSettings, session.transmitParameters);
    const TransmitParameters& parameters = transmitter.parameters();
    ring.reset();

    TransmitterKey transmitterKey(session.hardware, session.hardwareSettings.pttPort);
    box.status(TransmissionStage::keyed, "TX  eingeschaltet");
    transmitterKey.key();
    transmitter.steadyWhite();
    // A key releases the transmitter at once, even in the first seconds.
    constexpr auto untilPictureEnd = Transmitter::Until::pictureEnd;
    transmitter.waitUnlessKey(5000, untilPictureEnd);

    box.status(TransmissionStage::aptStart, "    APT Start    ");
    transmitter.sendTwoTone(parameters.aptStart, 5 * parameters.aptStart, untilPictureEnd);

    box.status(TransmissionStage::preparation, "  Vorbereitung   ");
    transmitter.steadyWhite();
    transmitter.waitUnlessKey(12000, untilPictureEnd);

    box.status(TransmissionStage::phasing, "    Einphasen    ");
    const bool clockStarted =
        !transmitter.pictureEnding() && sendPhasing(transmitter, ring, sampleClock, kPhasingLines);
    drawEmptyBar(session.console);

    // Without a sample clock there is nothing in the ring to play. After a
    // key the lines still in the ring are dropped: the operator wants the
    // transmitter off the air now, not after up to eight more lines.
    if (clockStarted) {
        ProgressBar progress(session.console, info.lineCount, monitor);
        if (feedPictureLines(transmitter, ring, session.pictureFile, info, progress)) box.pictureEndedEarly();
        if (!transmitter.keyWaiting()) waitRingDrained(session.hardware, ring);
    }
    transmitter.clock().restoreTimer();
    if (!transmitter.keyWaiting() && finishRequested()) box.pictureFinishing();

    box.status(TransmissionStage::blackCarrier, nullptr);
    transmitter.steadyBlack();
    transmitter.waitUnlessKey(5000);

    box.status(TransmissionStage::aptStop, "    APT Stop     ");
    transmitter.sendTwoTone(parameters.aptStop, 5 * parameters.aptStop);

    box.status(TransmissionStage::blackCarrier, nullptr);
    transmitter.steadyBlack();
    transmitter.waitUnlessKey(5000);

    const bool endedByKey = transmitter.keyWaiting();
    transmitter.silence();
    transmitterKey.release();
    box.status(TransmissionStage::released, nullptr);
    return endedByKey;
}

}  // namespace

TransmissionResult runPictureTransmission(TorvaSession& session, TransmissionMonitor* monitor) {
    TransmissionBox box(session, monitor);
    if (session.currentPictureFile < 0) {
        box.message(messageChooseFileFirst);
        return TransmissionResult::noPicture;
    }
    const FaxFileInfo& info = session.pictureInfo;
    LineRing ring;
    if (!ring.allocate(info.pixelsPerLine)) {
        box.message(messageNoMemory);
        return TransmissionResult::noMemory;
    }
    session.windows.openWindow(8, 13, 72, 15, "Bild senden - Ende mit beliebiger Taste");

    TransmissionResult result = TransmissionResult::lineRateImpossible;
    // A line rate the 16-bit sample clock cannot make is refused before
    // the transmitter is keyed: a wrong line rate would make a useless picture.
    const std::optional<SampleClock> sampleClock = computeSampleClock(
        session.hardwareSettings.timerClock, session.transmitParameters.linesPerMinute,
        info.pixelsPerLine);
    if (!sampleClock) {
        box.refusal(kLineRateImpossibleText);
    } else if (toneAboveNyquist(session)) {
        result = TransmissionResult::toneAboveNyquist;
        box.refusal(kToneTooHighText);
    } else {
        result = sendPictureSequence(session, ring, *sampleClock, box, monitor) ? TransmissionResult::endedByKey
                 : finishRequested()                                             ? TransmissionResult::finishedEarly
                                                                                 : TransmissionResult::sent;
    }
    ring.release();
    session.windows.closeWindow();
    return result;
}

TransmissionResult runTestTransmission(TorvaSession& session, TransmissionMonitor* monitor) {
    TransmissionBox box(session, monitor);
    TextConsole& console = session.console;
    session.windows.openWindow(12, 12, 68, 16, "Testsendung");
    console.moveTo(4, 3);
    console.writeText("Zum Einstellen des Hubes werden beide Eckfrequenzen");
    console.moveTo(6, 4);
    console.writeText("abwechselnd gesendet. Ende mit beliebiger Taste.");
    if (toneAboveNyquist(session)) {
        box.refusal(kToneTooHighText);
        session.windows.closeWindow();
        return TransmissionResult::toneAboveNyquist;
    }

    bool endedByKey = false;
    {
        TransmitterKey transmitterKey(session.hardware, session.hardwareSettings.pttPort);
        box.status(TransmissionStage::keyed, nullptr);
        transmitterKey.key();
        Transmitter transmitter(session.hardware, session.hardwareSettings, session.transmitParameters);
        transmitter.sendTwoTone(24, 1440);  // 1/48 s each tone, 60 s in all
        endedByKey = transmitter.keyWaiting();
        transmitter.silence();
        transmitterKey.release();
        box.status(TransmissionStage::released, nullptr);
    }
    session.windows.closeWindow();
    return endedByKey ? TransmissionResult::endedByKey : TransmissionResult::sent;
}

void sendPicture(TorvaSession& session) {
    // The screen has no room for it and its texts stay as they are: the
    // warning goes to the log, standard error, which the screen holds
    // while it is up.
    if (session.currentPictureFile == 0) {
        const std::string warning = modulWarning(session.pictureFileName, session.pictureInfo,
                                                 session.transmitParameters);
        if (!warning.empty()) std::fprintf(stderr, "torva: %s\n", warning.c_str());
    }
    runPictureTransmission(session, nullptr);
}
void testTransmission(TorvaSession& session) { runTestTransmission(session, nullptr); }

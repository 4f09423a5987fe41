// A weather-fax transmitter of the test's own, written from the published
// descriptions of the HF fax format and of the three forms that senders on
// the air use, not from torva:
//
// - the APT-tone form: start and stop as plain audio tones (300 Hz for
//   IOC 576, 675 Hz for IOC 288, 450 Hz stop) below the carrier band,
//   20 phasing lines with a white pulse of 5 % centred on the line start
//   and one white line, 10 s of black at the end (as fldigi sends it);
// - the broadcast (NOAA) form: start and stop as black/white alternation of
//   the carrier at those rates, 30 s of phasing lines of 5 % white then
//   black (25 ms + 475 ms at 120 lpm), every picture line beginning with
//   the same 5 % of white, then the picture, 10 s of black at the end;
// - torva's transmission sequence: 5 s white, APT start alternation, 12 s
//   white, 24 phasing lines white over their first and last 1/25 and one
//   white line, the picture, 5 s black, APT stop alternation, 5 s black.
//
// Brightness is carried by the carrier's frequency, black 1500 Hz to white
// 2300 Hz, with continuous phase. Each transmission comes with its truth:
// what a receiver reading the line from the form's line start gets, and
// where in the recording the lines stand.
#pragma once

#include <vector>

#include "rx_test_support.h"

enum class SenderForm { aptTones, broadcast, torva };

struct FaxSignalSetup {
    SenderForm form = SenderForm::aptTones;
    int ioc = 576;  // also the line's width: IOC x pi pixels
    double linesPerMinute = 120;
    unsigned rate = 11025;
    double white = 2300, black = 1500;
    double tuningHz = 0;   // the receiver's mistuning: every audio frequency moves by it
    double clockPpm = 0;   // the sender's clock is slow by this much: every duration is longer
    bool startTone = true;
    bool phasing = true;
};

// One transmission as a perfect receiver sees it.
struct SentPicture {
    // The lines read over one line period each from the form's line start,
    // at the width of the IOC (the broadcast form: its content squeezed into
    // 95 % of the line, then the next line's white).
    ReceivedPicture expected;
    double firstLineStart = 0;  // seconds into the recording at which expected line 0 starts
    double linePeriod = 0;      // seconds, as the recording has it
    double white = 0, black = 0;  // Hz as received
    int firstWholeLine = 0;     // the first line of expected the recording holds whole
    SenderForm form = SenderForm::aptTones;
};

struct FaxRecording {
    Audio audio;
    std::vector<SentPicture> pictures;
};

// The picture's width must be the IOC's; its lines go out in order.
void appendTransmission(FaxRecording& recording, const FaxSignalSetup& setup, const ReceivedPicture& picture);

// The recording as begun at fraction of the first picture (a receiver
// switched on late): what came before is dropped.
void startInsidePicture(FaxRecording& recording, double fraction);

// The seconds into the recording at which fraction of picture's lines have gone.
double timeInPicture(const SentPicture& picture, double fraction);

// The receiver: from a recording to the pictures it carries, one after the
// other. For each it finds the phasing (line start, line period, black and
// white as received) and the APT start tone before it, in either form;
// reads the picture line by line at the measured period until the APT
// stop tone, and reports what it measured on the way. A recording may
// begin after the start tone or inside the phasing: that is no fault.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "apt_detector.h"
#include "fm_demodulator.h"
#include "phasing_detector.h"
#include "reception_mode.h"

enum class ReceptionStatus {
    received,       // from its start (tone or phasing) to the stop tone
    cutOff,         // the recording ends inside the picture: what came is kept
    noSignal,       // silence
    noStartTone,    // only APT start tones of another mode
    noPhasing,      // neither phasing nor picture lines
    tooShort,       // fewer lines than make a picture
};

struct ReceptionReport {
    std::optional<AptTone> start, stop;
    std::optional<Phasing> phasing;
    bool linesFromPicture = false;  // no phasing: the line period and start come from the picture
    PhasingKind kind = PhasingKind::ours;
    int ioc = 0;
    double linesPerMinute = 0;  // the nominal rate
    double linePeriod = 0;      // seconds, as measured
    double clockPpm = 0;        // measured line period against the nominal one
    double tuningOffset = 0;    // Hz, received white minus the nominal white
    double white = 0, black = 0;  // Hz as received
    double pictureStart = 0;    // seconds: the start of the first picture line
    double pictureEnd = 0;      // seconds: where the picture ends (the stop tone, or the end)
    bool cutByNextStart = false;  // no stop tone: the next transmission's start tone ended it
};

struct ReceivedPicture {
    int width = 0;
    int lines = 0;
    std::vector<uint8_t> levels;  // lines x width, 0 black .. 63 white
};

struct Reception {
    ReceptionStatus status = ReceptionStatus::noSignal;
    ReceptionReport report;
    ReceivedPicture picture;
};

// Told what the receiver finds, as it finds it.
class ReceptionMonitor {
public:
    virtual ~ReceptionMonitor() = default;
    virtual void stage(const std::string& text) = 0;
    virtual void lines(int received, int expected) = 0;
};

struct ReceiverOptions {
    TransmissionModel model;
    // torva's settings in use: in the automatic mode its tones count
    // besides the standard's.
    TransmitParameters torva;
    bool noApt = false;  // the recording starts after the start tone
};

// Fewer lines than this are a strip, not a picture.
constexpr int kFewestLines = 10;

// The demodulator for a model: centred on its carrier range, wide enough
// for a receiver mistuned by 100 Hz and for the pixel rate.
DemodulatorSetup demodulatorFor(const TransmissionModel& model, unsigned inputRate);

// The demodulator matched to a transmission found: centred on its black and
// white, as narrow as its pixel rate allows.
DemodulatorSetup matchedDemodulator(const ReceptionReport& report, int width, unsigned inputRate);

// Every transmission of a recording, in order: each demodulated once to
// find it, once more matched to it to read the picture. When none is
// found, the one entry says why. The recording goes through a
// ReceptionStream (reception_stream.h) as a file read piece by piece does.
std::vector<Reception> receiveTransmissions(std::span<const float> audio, unsigned rate,
                                            const ReceiverOptions& options, ReceptionMonitor* monitor = nullptr);
// The first of them.
Reception receiveRecording(std::span<const float> audio, unsigned rate, const ReceiverOptions& options,
                           ReceptionMonitor* monitor = nullptr);

// The APT tones of a recording in both forms, in order of time; audio[0]
// lies at audioStart seconds of the track's time.
std::vector<AptTone> findBothAptForms(std::span<const float> audio, unsigned rate, double audioStart,
                                      const FrequencyTrack& track);
// The alternation tones of the track and the audio tones given (found as
// the audio came), in order of time.
std::vector<AptTone> withAudioTones(const FrequencyTrack& track, const std::vector<AptTone>& audioTones);

// A transmission found whose picture can be read.
bool hasPicture(const Reception& reception);

// Seconds at which a transmission found begins: its start tone, its
// phasing, or its first line.
double transmissionBegins(const ReceptionReport& report);

// The matched look reads the audio from this much before a transmission
// begins to this much after its picture ends (seconds).
constexpr double kMatchedLead = 2, kMatchedTail = 3;

// The matched look at one transmission found by the first: the audio from
// a little before it to a little after it, demodulated again and the
// transmission found in it once more, then its picture read. The matched
// track times the phasing edges more precisely; its view of the tones
// counts only where it sees them as the first look did (a fast stop tone
// may be too narrow a signal for it). audio holds the recording's samples
// from sample audioStart on.
void receiveMatched(std::span<const float> audio, size_t audioStart, unsigned rate, const std::vector<AptTone>& tones,
                    const ReceiverOptions& options, Reception& reception, ReceptionMonitor* monitor);

// Finds the first transmission of the track that begins at or after from
// (seconds): the stages, the measurements, the picture's width and number
// of lines (its levels are not read yet).
Reception findTransmission(const FrequencyTrack& track, const std::vector<AptTone>& tones, double from,
                           const ReceiverOptions& options, ReceptionMonitor* monitor = nullptr);
// Reads the lines of a transmission found into reception.picture.
void readPicture(const FrequencyTrack& track, Reception& reception, ReceptionMonitor* monitor = nullptr);

// The IOC a start tone of this rate announces, 0 for none of the standard's.
int iocOfStartRate(double rate);
// Pixels per line of the picture: as given, else by the IOC, else 1809.
int pictureWidthOf(const TransmissionModel& model, int ioc);

// The form of a phasing: ours by the pulse's width (torva sends its own
// phasing in the standard modes too, and taking its pulse for another
// form's would shift every line); of the 5 % pulses, the NOAA form's comes
// after an alternation start tone, fldigi's centred one after an audio
// tone or none.
PhasingKind phasingKindOf(const Phasing& phasing, const std::optional<AptTone>& start);

// Resamples lines of the track into levels: line y starts at start + y x
// period, pixel x is the mean frequency over its middle.
void readLines(const FrequencyTrack& track, double start, double period, double black, double white,
               ReceivedPicture& picture, ReceptionMonitor* monitor);

// The receiver: from the demodulated track of a recording to the picture
// it carries. It finds the APT start tone, the phasing after it (line start,
// line period, black and white as received), reads the picture line by
// line at the measured period until the APT stop tone, and reports what it
// measured on the way.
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
    received,       // start tone, phasing, picture and stop tone
    cutOff,         // the recording ends inside the picture: what came is kept
    noSignal,       // silence
    noStartTone,    // no APT start tone of the mode
    noPhasing,      // a start tone, but no phasing lines after it
};

struct ReceptionReport {
    std::optional<AptTone> start, stop;
    std::optional<Phasing> phasing;
    PhasingKind kind = PhasingKind::ours;
    int ioc = 0;
    double linesPerMinute = 0;  // the nominal rate
    double linePeriod = 0;      // seconds, as measured
    double clockPpm = 0;        // measured line period against the nominal one
    double tuningOffset = 0;    // Hz, received white minus the nominal white
    double white = 0, black = 0;  // Hz as received
    double pictureStart = 0;    // seconds: the start of the first picture line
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
    bool noApt = false;  // the recording starts inside the picture
};

// The demodulator for a model: centred on its carrier range, wide enough
// for a receiver mistuned by 100 Hz and for the pixel rate.
DemodulatorSetup demodulatorFor(const TransmissionModel& model, unsigned inputRate);

// The demodulator matched to a transmission found: centred on its black and
// white, as narrow as its pixel rate allows.
DemodulatorSetup matchedDemodulator(const ReceptionReport& report, int width, unsigned inputRate);

// The whole reception of a recording: demodulated once to find the
// transmission, once more matched to it to read the picture.
Reception receiveRecording(std::span<const float> audio, unsigned rate, const ReceiverOptions& options,
                           ReceptionMonitor* monitor = nullptr);

// Finds the transmission in the track: the stages, the measurements, the
// picture's width and number of lines (its levels are not read yet).
Reception findTransmission(const FrequencyTrack& track, const ReceiverOptions& options,
                           ReceptionMonitor* monitor = nullptr);
// Reads the lines of a transmission found into reception.picture.
void readPicture(const FrequencyTrack& track, Reception& reception, ReceptionMonitor* monitor = nullptr);
// Both on one track.
Reception receivePicture(const FrequencyTrack& track, const ReceiverOptions& options,
                         ReceptionMonitor* monitor = nullptr);

// The IOC a start tone of this rate announces, 0 for none of the standard's.
int iocOfStartRate(double rate);
// Pixels per line of the picture: as given, else by the IOC, else 1809.
int pictureWidthOf(const TransmissionModel& model, int ioc);

// Ours or the standard's phasing, by the pulse's width: ours is 2/25 of the
// line and straddles the line start, the standard's 5 % begins it. The
// pulse tells, not the mode: torva sends its own phasing in the standard
// modes too, and taking its pulse for the standard's would shift every line
// by half a pulse.
PhasingKind phasingKindOf(const Phasing& phasing);

// Resamples lines of the track into levels: line y starts at start + y x
// period, pixel x is the mean frequency over its middle.
void readLines(const FrequencyTrack& track, double start, double period, double black, double white,
               ReceivedPicture& picture, ReceptionMonitor* monitor);

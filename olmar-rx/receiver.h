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
#include "track_tools.h"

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
    // expected is 0 while the picture's length is not known yet.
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
// The most lines a picture has (what a fax picture file holds).
constexpr int kMostLines = 32767;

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

// Finds the first transmission of the track that begins at or after from
// (seconds): the stages, the measurements, the picture's width and number
// of lines (its levels are not read yet).
Reception findTransmission(const FrequencyTrack& track, const std::vector<AptTone>& tones, double from,
                           const ReceiverOptions& options, ReceptionMonitor* monitor = nullptr);
// Where the picture of a transmission found ends, from the tones after its
// start: its APT stop tone (one followed by black or silence), else the
// next start tone (cut), else the end of the track. Sets report.stop,
// pictureEnd and cutByNextStart.
void findPictureEnd(const FrequencyTrack& track, const std::vector<AptTone>& tones, const ReceiverOptions& options,
                    ReceptionReport& report);
// The picture's lines from its start to its end.
int pictureLinesOf(const ReceptionReport& report);
// Received when the picture ran from its start (a tone or the phasing) to
// its stop tone, else cut off.
ReceptionStatus statusOf(const ReceptionReport& report);
// The lines read: torva's black carrier at the foot dropped, a strip
// marked too short.
void endPicture(Reception& reception);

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

// Where the lines of a picture lie in the track and how they read.
struct LineGeometry {
    double start = 0;   // seconds: the start of line 0
    double period = 0;  // seconds
    double black = 0, white = 0;  // Hz
    int width = 0;      // pixels a line
};

// Lines are read this many at a time, each block from the track between a
// line before its first and a line after its last.
constexpr int kLinesAtOnce = 64;

// Seconds of track that the block of lines from line `first` on needs.
double blockEnd(const LineGeometry& lines, int first);

// Resamples `count` lines (at most kLinesAtOnce) from line `first` on into
// rows of levels: line y starts at start + y x period, pixel x is the mean
// frequency over its middle. integral is the room the block's integral of
// the track is taken in, reused from block to block.
void readLineBlock(const FrequencyTrack& track, const LineGeometry& lines, int first, int count, uint8_t* rows,
                   TrackIntegral& integral);

// Reads picture.lines lines of picture.width pixels, block by block.
void readLines(const FrequencyTrack& track, double start, double period, double black, double white,
               ReceivedPicture& picture, ReceptionMonitor* monitor);

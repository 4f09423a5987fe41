// Test support of the receiver: pictures as level arrays, transmissions
// rendered by torva (the executable, with a TORVA.CFG of the test's own) or
// by an independent weather-fax generator, the disturbances of a radio path
// (noise, fades, clock error, mistuning), and the comparison of a received
// picture with its source.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "receiver.h"
#include "temporary_folder.h"

using LevelFunction = std::function<uint8_t(int x, int y)>;

ReceivedPicture makePicture(int width, int lines, const LevelFunction& level);
// A picture with steps, ramps, fine detail and a diagonal, so that blur,
// shifts and slant all show.
ReceivedPicture testPattern(int width, int lines);
// Writes picture as a 64-grey fax picture file (and a PNG beside it).
void writeFaxPicture(const ReceivedPicture& picture, const std::string& base);
ReceivedPicture readFaxPicture(const std::string& file);

struct TorvaRender {
    unsigned rate = 11025;
    int aptStart = 200, aptStop = 300, linesPerMinute = 240, white = 2300, swing = 600;
};
// Runs torva --send on the fax picture file into wav; its exit status.
int renderWithTorva(const std::string& fax, const std::string& wav, const TorvaRender& render);
// The 18 bytes of a TORVA.CFG with these transmit parameters.
void writeTorvaSettings(const std::string& file, const TorvaRender& render);

struct Audio {
    unsigned rate = 0;
    std::vector<float> samples;
};
Audio readAudio(const std::string& file);
// 16-bit PCM WAV, mono.
void writeAudio(const std::string& file, const Audio& audio);

// The NOAA form of the weather-fax standard: white carrier, APT start as
// alternation (300 Hz for IOC 576, 675 Hz for IOC 288), phasing (a white
// pulse of 5 % beginning each line), the picture with each line beginning
// with the same 5 % of white, APT stop 450 Hz, black.
enum class WefaxSender {
    noaa,          // as described above
    centredPulse,  // APT as audio tones, a 5 % pulse centred on each line start, no white in picture lines
};

struct WefaxTransmission {
    WefaxSender sender = WefaxSender::noaa;
    unsigned rate = 11025;
    int ioc = 576;
    double linesPerMinute = 120;
    double white = 2300, black = 1500;
    double offset = 0;        // Hz the receiver is mistuned by
    double clockPpm = 0;      // the sender's line period is this much long
    int phasingLines = 30;
    double leadIn = 3;        // seconds of white carrier first
    double aptStart = 0;      // 0: by the IOC
    bool stopTone = true;
};
// The source picture is sampled by its own width: x in [0, width) across
// the line, its first 5 % covered by the white.
Audio wefaxSignal(const WefaxTransmission& setup, const ReceivedPicture& picture);
// The picture as a receiver shows it that starts each line at `from` (a
// fraction of the line) of what wefaxSignal sends: at 0.05, after the
// white, the source moved left by the white's width, the next line's white
// at the right.
ReceivedPicture readFromWithin(const ReceivedPicture& source, double from);

// Disturbances of the path.
void addNoise(Audio& audio, double snrIn3kHz, unsigned seed = 1);
void fade(Audio& audio, double from, double seconds);

struct Comparison {
    double meanError = 0;   // in 1/255 of full scale
    int shiftX = 0, shiftY = 0;  // the shift of the received picture that matches best
    double slant = 0;       // pixels the last lines lie further right than the first
};
Comparison compare(const ReceivedPicture& received, const ReceivedPicture& source);

// Demodulates and receives a whole recording the way the program does.
Reception receiveAudio(const Audio& audio, const ReceiverOptions& options = {});

// What live reception tells a watcher (the station page) as it goes: the
// audio as it arrives, the reception's state, each picture line read, and
// each picture written. The receiver calls these on its own thread and
// never waits for what the watcher does with them: an observer copies what
// it needs and returns.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "receiver.h"

enum class LiveStage { waiting, startTone, phasing, picture, stop };

struct LiveState {
    LiveStage stage = LiveStage::waiting;
    int ioc = 0;                // 0: not known (yet), or not a standard mode
    double linesPerMinute = 0;  // 0: not measured yet
    double tuningOffset = 0;    // Hz, received white minus the nominal white
    double clockPpm = 0;
    double white = 2300, black = 1500;  // Hz the carrier is expected at
    int width = 0;              // pixels a line
    int line = 0;               // picture lines read so far
    int expectedLines = 0;      // 0: the length is not known before the stop tone
};

struct WrittenPicture {
    std::string fax, png;       // the paths written
    int width = 0, lines = 0, ioc = 0;
    double linesPerMinute = 0;
    bool complete = false;      // from the start to the stop tone
};

class LiveObserver {
public:
    virtual ~LiveObserver() = default;
    // Every piece of input, as fed to the receiver.
    virtual void audio(std::span<const float> samples, unsigned rate) = 0;
    virtual void state(const LiveState& state) = 0;
    // Line `index` of the picture under way, levels 0 (black) to 63 (white).
    virtual void line(int index, std::span<const uint8_t> levels) = 0;
    // The picture as received and written: it replaces what the lines showed.
    virtual void written(const ReceivedPicture& picture, const WrittenPicture& files) = 0;
};

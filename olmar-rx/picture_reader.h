// The matched look at one transmission the first look found, as its audio
// comes: the audio from a little before it is demodulated again, matched
// to it (centred on its black and white, as narrow as its pixel rate
// allows), the transmission is found once more in that track (which times
// the phasing edges more precisely), and its lines are read a block at a
// time as soon as the track holds them whole. Only the track of the lines
// not read yet is held, so a transmission of any length costs the same.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "fm_demodulator.h"
#include "held_audio.h"
#include "receiver.h"

class PictureReader {
public:
    // found: the transmission as the first look found it; audio: the
    // recording's samples at `rate` from audioTime (seconds) on, reaching
    // from before the transmission began to as far as the recording has
    // come. tones:
    // the APT tones the first look found; the matched track's view of them
    // counts only where it sees them as the first look did (a fast stop
    // tone may be too narrow a signal for it).
    PictureReader(Reception found, std::span<const HeldSample> audio, double audioTime, unsigned rate,
                  const std::vector<AptTone>& tones, const ReceiverOptions& options, ReceptionMonitor* monitor);

    // The transmission as the matched look sees it.
    const ReceptionReport& report() const { return reception_.report; }
    // The audio that follows what came before.
    void push(std::span<const float> audio);
    // The picture ends where the matched look found its end (the audio
    // given reached past it).
    Reception finish();
    // The picture ends as `ending` says (its stop, pictureEnd and
    // cutByNextStart, found on the first look's track as the audio came).
    Reception finish(const ReceptionReport& ending);

private:
    // Reads the blocks of lines that the track holds whole, up to `lines`.
    void readBlocks(int lines, bool toTrackEnd);
    double trackEnd() const;

    FmDemodulator demodulator_;
    FrequencyTrack track_;     // the matched track from the first line block not read
    double origin_ = 0;        // seconds at which the demodulator's track began
    size_t dropped_ = 0;       // entries dropped from its front
    Reception reception_;
    LineGeometry lines_;
    TrackIntegral blockIntegral_;  // the room each block's integral is taken in
    int linesRead_ = 0;
    ReceptionMonitor* monitor_;
};

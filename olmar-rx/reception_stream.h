// Reception of a recording as it is read: the audio comes in pieces of any
// size, and only a window of it is held, not the whole recording. The
// pieces are demodulated as they come (the first look); when the window is
// full the transmissions in it are found, those that have ended are
// received (the matched look) and handed on, and what lies before the
// next search is dropped. A transmission still under way at the window's
// end is read as its audio comes (picture_reader.h), and only the last
// seconds are held to see its end: memory grows neither with the
// recording nor with the transmission.
//
// A recording shorter than the window is found and received exactly as a
// whole: one look at the end.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "audio_decimator.h"
#include "audio_tone_detector.h"
#include "fm_demodulator.h"
#include "picture_reader.h"
#include "receiver.h"

// The audio and first-look track held between looks (bytes, about): the
// window a rate gets.
constexpr size_t kWindowBudget = size_t(16) << 20;
// A window is never shorter than this (seconds): a start tone and the
// phasing after it fit in one.
constexpr double kShortestWindow = 120;

class ReceptionStream {
public:
    using PictureSink = std::function<void(Reception&& reception)>;

    ReceptionStream(unsigned rate, const ReceiverOptions& options, PictureSink sink,
                    ReceptionMonitor* monitor = nullptr);

    void push(std::span<const float> audio);
    // The recording has ended: every transmission left is received. When
    // none was found in the whole recording, the one returned says why;
    // otherwise its status is received.
    Reception finish();

    // The next piece brings a look at what is held, not only a full
    // window: a live receiver that has seen a tone wants the picture soon.
    void lookSoon() { nextLook_ = audio_.size(); }

    // Seconds of audio held now.
    double heldSeconds() const { return double(audio_.size()) / heldRate_; }

private:
    // Finds and receives the transmissions of what is held; ending: the
    // recording (or the carrier) has ended, so a transmission at the end is
    // as far as it came.
    void look(bool ending);
    // While a transmission is under way: whether its end has come, and if
    // so its picture handed on and what follows looked at.
    void lookForEnd(bool ending);
    // The tones of both forms from the seconds given on.
    std::vector<AptTone> tonesFrom(const FrequencyTrack& track, double from) const;
    // Drops the audio and the track before the seconds given.
    void dropBefore(double seconds);
    // Seconds of the recording at which held sample n stands, and back.
    double timeOfHeld(size_t n) const { return heldOrigin_ + double(n) / heldRate_; }
    size_t heldAt(double seconds) const;
    double heldEnd() const { return timeOfHeld(audioStart_ + audio_.size()); }

    // The audio is brought to the working rate once, and held, searched and
    // received at that rate.
    AudioDecimator front_;
    unsigned heldRate_;
    double heldOrigin_;          // seconds at which the first working sample stands
    ReceiverOptions options_;
    PictureSink sink_;
    ReceptionMonitor* monitor_;
    size_t window_;              // working samples held before a look
    FmDemodulator demodulator_;  // the first look's
    AudioToneDetector audioTones_;  // the audio APT tones, found as the audio comes
    std::vector<HeldSample> audio_;  // the recording at the working rate from sample audioStart_ on
    size_t audioStart_ = 0;
    FrequencyTrack track_;       // the first look's track of the audio held
    size_t trackDropped_ = 0;    // entries dropped from its front
    double trackStart_ = 0;      // seconds at which the undropped track began
    size_t nextLook_;            // samples held at which the next look comes
    double from_ = 0;            // seconds: the next transmission begins at or after
    std::optional<PictureReader> reader_;  // the transmission under way
    float carrierLevel_ = 0;     // the amplitude at which its carrier counts as there
    double carrierSeen_ = 0;     // seconds: its carrier was last there then
    double lastLook_ = 0;        // seconds held at the last look
    int received_ = 0;
    Reception failure_;          // why nothing was found, as the looks saw it
};

#include "live_receiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "apt_detector.h"
#include "track_tools.h"

namespace {

constexpr double kLookEvery = 2.0;     // seconds of audio between two looks
constexpr double kLookBack = 14.0;     // seconds of the stream one look sees
constexpr double kKeepBefore = 3.0;    // seconds kept before a start tone
constexpr double kCarrierGone = 30.0;  // seconds without carrier end a transmission
constexpr double kLongest = 45 * 60.0; // no transmission is longer

}  // namespace

LiveReceiver::LiveReceiver(unsigned rate, const ReceiverOptions& options, PictureSink sink,
                           ReceptionMonitor* monitor)
    : rate_(rate),
      options_(options),
      sink_(std::move(sink)),
      monitor_(monitor),
      demodulator_(demodulatorFor(options.model, rate)) {
    track_.rate = demodulator_.workingRate();
}

void LiveReceiver::feed(std::span<const float> audio) {
    // In pieces up to the next look, so a long piece is looked at throughout.
    const auto every = size_t(kLookEvery * rate_);
    while (!audio.empty()) {
        const size_t piece = std::min(audio.size(), lastLook_ + every - consumed_);
        demodulator_.push(audio.first(piece), track_);
        kept_.insert(kept_.end(), audio.begin(), audio.begin() + std::ptrdiff_t(piece));
        consumed_ += piece;
        audio = audio.subspan(piece);
        if (consumed_ - lastLook_ >= every) {
            lastLook_ = consumed_;
            look();
        }
    }
}

FrequencyTrack LiveReceiver::recentTrack(double seconds) const {
    FrequencyTrack recent;
    recent.rate = track_.rate;
    const auto count = std::min(track_.frequency.size(), size_t(seconds * track_.rate));
    const size_t from = track_.frequency.size() - count;
    recent.firstTime = track_.firstTime + double(trackStart_ + from) / track_.rate;
    recent.frequency.assign(track_.frequency.begin() + std::ptrdiff_t(from), track_.frequency.end());
    recent.amplitude.assign(track_.amplitude.begin() + std::ptrdiff_t(from), track_.amplitude.end());
    return recent;
}

void LiveReceiver::look() {
    const FrequencyTrack recent = recentTrack(kLookBack);
    const std::vector<AptTone> tones = findAptTones(recent);
    // Only the last look's seconds of the track are ever looked at again.
    const auto keepTrack = size_t(kLookBack * track_.rate);
    if (track_.frequency.size() > 2 * keepTrack) {
        const size_t drop = track_.frequency.size() - keepTrack;
        track_.frequency.erase(track_.frequency.begin(), track_.frequency.begin() + std::ptrdiff_t(drop));
        track_.amplitude.erase(track_.amplitude.begin(), track_.amplitude.begin() + std::ptrdiff_t(drop));
        trackStart_ += drop;
    }
    if (!receiving_) {
        for (const AptTone& tone : tones) {
            if (tone.start < ignoreBefore_) continue;
            if (options_.model.aptStart && std::abs(tone.rate - *options_.model.aptStart) > 0.06 * *options_.model.aptStart)
                continue;
            receiving_ = true;
            startAt_ = tone.start;
            quietSince_ = -1;
            if (monitor_) monitor_->stage("APT start tone: receiving");
            break;
        }
        if (!receiving_) {
            // Only the lead-in before a start tone is worth keeping.
            const auto keep = size_t(kLookBack * rate_);
            if (kept_.size() > 2 * keep) {
                const size_t drop = kept_.size() - keep;
                kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(drop));
                keptStart_ += drop;
            }
        }
        return;
    }
    // A stop tone well after the start, with a little of what follows it.
    bool stopped = false;
    for (const AptTone& tone : tones)
        if (tone.start > startAt_ + 20 && tone.end + 2.5 < now() && tone.start > lastStopTried_) stopped = true;
    const float present = presenceLevel(recent);
    size_t carrier = 0;
    for (float a : recent.amplitude) carrier += a >= present && a > 1e-4f;
    if (carrier * 20 < recent.amplitude.size()) {
        if (quietSince_ < 0) quietSince_ = now();
    } else {
        quietSince_ = -1;
    }
    const bool gone = quietSince_ >= 0 && now() - quietSince_ > kCarrierGone;
    if (gone || now() - startAt_ > kLongest) {
        receiveKept(true);
    } else if (stopped && lastStopTried_ < now() - kLookBack) {
        // The receiver decides whether the tone ends the picture (bars in a
        // picture alternate too); if not, the reception goes on.
        if (receiveKept(false)) return;
        lastStopTried_ = now();
    }
}

bool LiveReceiver::receiveKept(bool whatever) {
    const double keptTime = double(keptStart_) / rate_;
    const auto skip = size_t(std::max(0.0, (startAt_ - kKeepBefore - keptTime) * rate_));
    const std::span<const float> audio(kept_.data() + std::min(skip, kept_.size()), kept_.size() - std::min(skip, kept_.size()));
    const Reception reception = receiveRecording(audio, rate_, options_);
    const bool complete = reception.status == ReceptionStatus::received;
    if (!complete && !whatever) return false;
    if (monitor_ && reception.picture.lines > 0) {
        const ReceptionReport& r = reception.report;
        char text[160];
        std::snprintf(text, sizeof text, "%s: %d lines at %.0f lines per minute, clock %+.0f ppm, tuning %+.0f Hz",
                      complete ? "picture received" : "picture cut off", reception.picture.lines, r.linesPerMinute,
                      r.clockPpm, r.tuningOffset);
        monitor_->stage(text);
    }
    if (complete || reception.status == ReceptionStatus::cutOff) sink_(reception, startAt_);
    receiving_ = false;
    // Its tones are done with: the stop tone is no new start.
    ignoreBefore_ = now();
    // What was received is done with; the look goes on from here.
    kept_.erase(kept_.begin(), kept_.end() - std::ptrdiff_t(std::min(kept_.size(), size_t(2 * rate_))));
    keptStart_ = consumed_ - kept_.size();
    return true;
}

void LiveReceiver::finish() {
    if (receiving_) receiveKept(true);
}

#include "live_receiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "apt_detector.h"
#include "phasing_detector.h"
#include "track_tools.h"

namespace {

constexpr double kLookEvery = 2.0;     // seconds of audio between two looks
constexpr double kLookBack = 14.0;     // seconds of the stream one look sees
constexpr double kKeepBefore = 3.0;    // seconds kept before a start tone
constexpr double kCarrierGone = 30.0;  // seconds without carrier end a transmission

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

void LiveReceiver::setPreview(PreviewSink sink, int width) {
    preview_ = std::move(sink);
    previewPicture_.width = width;
}

FrequencyTrack LiveReceiver::slice(double from, double to) const {
    FrequencyTrack part;
    part.rate = track_.rate;
    const double origin = track_.firstTime + double(trackStart_) / track_.rate;
    const size_t size = track_.frequency.size();
    const auto first = std::min(size, size_t(std::max(0.0, (from - origin) * track_.rate)));
    const auto last = std::clamp(size_t(std::max(0.0, (to - origin) * track_.rate)), first, size);
    part.firstTime = origin + double(first) / track_.rate;
    part.frequency.assign(track_.frequency.begin() + std::ptrdiff_t(first), track_.frequency.begin() + std::ptrdiff_t(last));
    part.amplitude.assign(track_.amplitude.begin() + std::ptrdiff_t(first), track_.amplitude.begin() + std::ptrdiff_t(last));
    return part;
}

void LiveReceiver::updatePreview() {
    if (!previewPhasing_) {
        PhasingSearch search;
        search.from = startTone_.end;
        search.to = now();
        // An audio start tone tells nothing of the carrier: the standard's levels.
        const bool audio = startTone_.form == AptForm::audio;
        search.middle = audio ? (kStandardWhite + kStandardBlack) / 2.0 : startTone_.middle;
        search.swing = audio ? double(kStandardWhite - kStandardBlack) : std::max(startTone_.swing, 200.0);
        if (options_.model.linesPerMinute) {
            search.periods = {60 / *options_.model.linesPerMinute};
            search.trySpacing = false;
        } else {
            for (double rate : kStandardLineRates) search.periods.push_back(60 / rate);
        }
        std::optional<Phasing> phasing = findPhasing(slice(search.from, search.to), search);
        // Only a phasing that is over tells where the picture starts.
        if (!phasing || phasing->firstBoundary + (phasing->lastIndex + 3) * phasing->linePeriod > now()) return;
        previewPhasing_ = phasing;
        previewStart_ = pictureStart(*phasing, phasingKindOf(*phasing, startTone_));
        previewPicture_.lines = 0;
        previewPicture_.levels.clear();
    }
    const Phasing& phasing = *previewPhasing_;
    const double period = phasing.linePeriod;
    const int complete = int(std::floor((now() - 0.5 - previewStart_) / period));
    if (complete <= previewPicture_.lines) return;
    ReceivedPicture part;
    part.width = previewPicture_.width;
    part.lines = complete - previewPicture_.lines;
    const double from = previewStart_ + previewPicture_.lines * period;
    readLines(slice(from - 0.1, from + part.lines * period + 0.1), from, period, phasing.black, phasing.white, part,
              nullptr);
    previewPicture_.levels.insert(previewPicture_.levels.end(), part.levels.begin(), part.levels.end());
    previewPicture_.lines = complete;
    preview_(previewPicture_);
}

void LiveReceiver::look() {
    const FrequencyTrack recent = slice(now() - kLookBack, now());
    const double keptTime = double(keptStart_) / rate_;
    const auto back = std::min(kept_.size(), size_t(kLookBack * rate_));
    const std::vector<AptTone> tones = findBothAptForms(std::span(kept_).last(back), rate_,
                                                        keptTime + double(kept_.size() - back) / rate_, recent);
    // Waiting for a start tone, only the last look's seconds of the track
    // are ever looked at again; during a picture the preview reads it.
    const auto keepTrack = size_t(kLookBack * track_.rate);
    if ((!receiving_ || !preview_) && track_.frequency.size() > 2 * keepTrack) {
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
            startTone_ = tone;
            carrierLevel_ = presenceLevel(recent);
            quietSince_ = -1;
            previewPhasing_.reset();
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
    // The carrier against its level at the start tone: band noise alone
    // stays well below it.
    size_t carrier = 0;
    for (float a : recent.amplitude) carrier += a >= carrierLevel_ && a > 1e-4f;
    if (carrier * 20 < recent.amplitude.size()) {
        if (quietSince_ < 0) quietSince_ = now();
    } else {
        quietSince_ = -1;
    }
    const bool gone = quietSince_ >= 0 && now() - quietSince_ > kCarrierGone;
    if (preview_) updatePreview();
    if (gone) {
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

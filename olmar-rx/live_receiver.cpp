#include "live_receiver.h"

#include <algorithm>
#include <cmath>

#include "apt_detector.h"
#include "phasing_detector.h"
#include "track_tools.h"

namespace {

constexpr double kLookEvery = 2.0;     // seconds of audio between two looks
constexpr double kLookBack = 14.0;     // seconds of the stream one look sees
constexpr double kCarrierGone = 30.0;  // seconds without carrier end a transmission
// Seconds between two readings of the lines for a watcher during a picture:
// a line is shown well within a second of its arrival.
constexpr double kPreviewEvery = 0.25;

}  // namespace

LiveReceiver::LiveReceiver(unsigned rate, const ReceiverOptions& options, PictureSink sink,
                           ReceptionMonitor* monitor)
    : rate_(rate),
      options_(options),
      sink_(std::move(sink)),
      monitor_(monitor),
      demodulator_(demodulatorFor(options.model, rate)),
      stream_(rate, options, [this](Reception&& reception) { received(std::move(reception)); }) {
    track_.rate = demodulator_.workingRate();
}

void LiveReceiver::feed(std::span<const float> audio) {
    // In pieces up to the next look, so a long piece is looked at throughout.
    const auto every = size_t(kLookEvery * rate_);
    const auto previewEvery = size_t(kPreviewEvery * rate_);
    while (!audio.empty()) {
        // During a picture a watcher sees its lines between the looks too.
        const bool previewing = watched() && previewPhasing_ && receiving_;
        size_t next = lastLook_ + every;
        if (previewing) next = std::min(next, lastPreview_ + previewEvery);
        const size_t piece = std::min(audio.size(), std::max(next, consumed_ + 1) - consumed_);
        if (observer_) observer_->audio(audio.first(piece), rate_);
        demodulator_.push(audio.first(piece), track_);
        kept_.insert(kept_.end(), audio.begin(), audio.begin() + std::ptrdiff_t(piece));
        consumed_ += piece;
        stream_.push(audio.first(piece));
        audio = audio.subspan(piece);
        if (consumed_ - lastLook_ >= every) {
            lastLook_ = consumed_;
            lastPreview_ = consumed_;
            look();
        } else if (previewing && consumed_ - lastPreview_ >= previewEvery) {
            lastPreview_ = consumed_;
            updatePreview();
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

void LiveReceiver::tellState(LiveStage stage) {
    state_.stage = stage;
    state_.line = previewPicture_.lines;
    if (observer_) observer_->state(state_);
}

void LiveReceiver::updatePreview() {
    if (!previewPhasing_) {
        if (state_.stage == LiveStage::startTone && now() > startTone_.end) tellState(LiveStage::phasing);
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
        state_.linesPerMinute = options_.model.linesPerMinute.value_or(std::round(60 / phasing->linePeriod));
        state_.clockPpm = (phasing->linePeriod * state_.linesPerMinute / 60 - 1) * 1e6;
        state_.tuningOffset = phasing->white - options_.model.white.value_or(2300);
        tellState(LiveStage::picture);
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
    const auto width = size_t(part.width);
    if (observer_)
        for (int y = 0; y < part.lines; ++y)
            observer_->line(previewPicture_.lines + y, std::span(part.levels).subspan(size_t(y) * width, width));
    previewPicture_.lines = complete;
    if (preview_) preview_(previewPicture_);
    if (state_.stage == LiveStage::picture || state_.stage == LiveStage::stop) tellState(state_.stage);
}

void LiveReceiver::dropUnneeded() {
    // The looks see the last seconds; during a picture the preview reads on
    // from its next line (before the phasing is found, from the start tone).
    double keepFrom = now() - kLookBack;
    if (receiving_ && watched())
        keepFrom = std::min(keepFrom, previewPhasing_ ? previewStart_ + previewPicture_.lines * previewPhasing_->linePeriod - 1
                                                      : startTone_.start);
    const double origin = track_.firstTime + double(trackStart_) / track_.rate;
    const auto drop = std::min(track_.frequency.size(), size_t(std::max(0.0, (keepFrom - origin) * track_.rate)));
    // Dropped a look's seconds at a time: the rest moves down each time.
    if (drop > size_t(kLookEvery * track_.rate)) {
        track_.frequency.erase(track_.frequency.begin(), track_.frequency.begin() + std::ptrdiff_t(drop));
        track_.amplitude.erase(track_.amplitude.begin(), track_.amplitude.begin() + std::ptrdiff_t(drop));
        trackStart_ += drop;
    }
    const auto keep = size_t(kLookBack * rate_);
    if (kept_.size() > keep + size_t(kLookEvery * rate_)) {
        const size_t dropped = kept_.size() - keep;
        kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(dropped));
        keptStart_ += dropped;
    }
}

void LiveReceiver::look() {
    const FrequencyTrack recent = slice(now() - kLookBack, now());
    const double keptTime = double(keptStart_) / rate_;
    const auto back = std::min(kept_.size(), size_t(kLookBack * rate_));
    const std::vector<AptTone> tones = findBothAptForms(std::span(kept_).last(back), rate_,
                                                        keptTime + double(kept_.size() - back) / rate_, recent);
    dropUnneeded();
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
            previewPicture_.lines = 0;
            if (observer_) {
                state_ = LiveState{};
                state_.ioc = options_.model.ioc ? options_.model.ioc : iocOfStartRate(tone.rate);
                state_.width = previewPicture_.width = pictureWidthOf(options_.model, state_.ioc);
                state_.white = options_.model.white.value_or(2300);
                state_.black = options_.model.black.value_or(std::min(1500.0, state_.white - 100));
                tellState(LiveStage::startTone);
            }
            if (monitor_) monitor_->stage("APT start tone: receiving");
            break;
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
    if (watched()) updatePreview();
    // A stop tone under test ends the picture unless the receiver finds it
    // part of the picture.
    if (stopped && state_.stage == LiveStage::picture) tellState(LiveStage::stop);
    else if (!stopped && state_.stage == LiveStage::stop) tellState(LiveStage::picture);
    if (gone) {
        // The stream ends the picture with the carrier; nothing is under way here.
        stream_.lookSoon();
        receiving_ = false;
        tellState(LiveStage::waiting);
        ignoreBefore_ = now();
    } else if (stopped && lastStopTried_ < now() - kLookBack) {
        // The stream decides whether the tone ends the picture (bars in a
        // picture alternate too) and hands the picture on when it does.
        stream_.lookSoon();
        lastStopTried_ = now();
    }
}

void LiveReceiver::received(Reception&& reception) {
    const ReceptionReport& r = reception.report;
    // The sink says what was received; a strip is not told.
    if (hasPicture(reception)) sink_(reception, transmissionBegins(r));
    // Its tones are done with: the stop tone is no new start.
    ignoreBefore_ = std::max(ignoreBefore_, r.stop ? r.stop->end : r.pictureEnd);
    if (!receiving_) return;
    receiving_ = false;
    state_.linesPerMinute = 0;
    tellState(LiveStage::waiting);
}

void LiveReceiver::finish() { stream_.finish(); }

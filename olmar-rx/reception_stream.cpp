#include "reception_stream.h"

#include <algorithm>
#include <string>
#include <utility>

#include "track_tools.h"

namespace {

// Kept of the window after a look that found nothing under way (seconds):
// a start tone near its end and the phasing after it are seen whole by
// the next look.
constexpr double kOverlap = 60;
// A transmission whose end lies this close to the end of what is held
// (seconds) may not be over: its stop tone may go on, the black after it
// is still to come.
constexpr double kSettle = 10;
// The cheap look for tones reaches back this far before the last look
// (seconds): a tone that straddles it is found whole.
constexpr double kToneOverlap = 10;
// The carrier is gone when fewer than one in this many entries since the
// last look reach the level at which it counts as present.
constexpr size_t kCarrierRarity = 20;

// Holds the stages of a look until it is known whether the transmission
// it found is received now or looked at again later.
class HeldStages final : public ReceptionMonitor {
public:
    void stage(const std::string& text) override { stages_.push_back(text); }
    void lines(int, int) override {}
    void replay(ReceptionMonitor* to) const {
        if (to)
            for (const std::string& text : stages_) to->stage(text);
    }

private:
    std::vector<std::string> stages_;
};

size_t indexAt(const FrequencyTrack& track, double seconds) {
    return std::min(track.frequency.size(), size_t(std::max(0.0, (seconds - track.firstTime) * track.rate)));
}

double trackEnd(const FrequencyTrack& track) { return track.firstTime + double(track.frequency.size()) / track.rate; }

}  // namespace

ReceptionStream::ReceptionStream(unsigned rate, const ReceiverOptions& options, PictureSink sink,
                                 ReceptionMonitor* monitor)
    : rate_(rate),
      options_(options),
      sink_(std::move(sink)),
      monitor_(monitor),
      demodulator_(demodulatorFor(options.model, rate)),
      audioTones_(rate) {
    track_.rate = demodulator_.workingRate();
    track_.firstTime = trackStart_ = from_ = demodulator_.firstTime();
    // Each second held costs its samples and the track's frequency and amplitude.
    const double bytesPerSecond = double(sizeof(float)) * (rate + 2 * track_.rate);
    const double seconds = std::max(kShortestWindow, kWindowBudget / bytesPerSecond);
    window_ = nextLook_ = size_t(seconds * rate);
}

void ReceptionStream::push(std::span<const float> audio) {
    // What is held grows by half of itself (at least half a window), not
    // by doubling: a transmission under way costs at most half as much
    // again as it holds.
    const auto roomFor = [&](std::vector<float>& held, size_t more, size_t step) {
        if (held.size() + more > held.capacity()) held.reserve(held.size() + std::max({more, step, held.size() / 2}));
    };
    const auto entries = size_t(double(audio.size()) * track_.rate / rate_) + 2;
    const auto entryStep = size_t(double(window_ / 2) * track_.rate / rate_);
    roomFor(audio_, audio.size(), window_ / 2);
    roomFor(track_.frequency, entries, entryStep);
    roomFor(track_.amplitude, entries, entryStep);
    audio_.insert(audio_.end(), audio.begin(), audio.end());
    audioTones_.push(audio);
    demodulator_.push(audio, track_);
    // The demodulator dates its track from the start of the stream; entries
    // were dropped from its front since.
    track_.firstTime = trackStart_ + double(trackDropped_) / track_.rate;
    if (audio_.size() < nextLook_) return;
    if (!underWay_) {
        look(false);
        return;
    }
    // A transmission runs past the window: only an APT tone (its stop
    // tone, the next start tone) or the end of the carrier ends it.
    const double since = lastLook_;
    if (const std::optional<double> toneEnd = lastToneEndSince(since - kToneOverlap)) {
        // The look waits until what follows the tone is there to see.
        if (*toneEnd + kSettle <= trackEnd(track_)) look(false);
        else nextLook_ = audio_.size() + size_t(kSettle * rate_);
        return;
    }
    const float present = presenceLevel(track_);
    const size_t first = indexAt(track_, since);
    const auto carrier = size_t(std::count_if(track_.amplitude.begin() + std::ptrdiff_t(first), track_.amplitude.end(),
                                              [&](float a) { return a >= present; }));
    if (carrier * kCarrierRarity < track_.amplitude.size() - first) {
        look(true);
        return;
    }
    lastLook_ = heldEnd();
    nextLook_ = audio_.size() + window_ / 2;
}

Reception ReceptionStream::finish() {
    look(true);
    if (received_ > 0) {
        Reception done;
        done.status = ReceptionStatus::received;
        return done;
    }
    return failure_;
}

std::optional<double> ReceptionStream::lastToneEndSince(double since) const {
    const size_t entry = indexAt(track_, since);
    FrequencyTrack part;
    part.rate = track_.rate;
    part.firstTime = track_.firstTime + double(entry) / track_.rate;
    part.frequency.assign(track_.frequency.begin() + std::ptrdiff_t(entry), track_.frequency.end());
    part.amplitude.assign(track_.amplitude.begin() + std::ptrdiff_t(entry), track_.amplitude.end());
    const std::vector<AptTone> tones = tonesFrom(part, since);
    if (tones.empty()) return std::nullopt;
    return std::max_element(tones.begin(), tones.end(), [](const AptTone& a, const AptTone& b) { return a.end < b.end; })
        ->end;
}

std::vector<AptTone> ReceptionStream::tonesFrom(const FrequencyTrack& track, double from) const {
    std::vector<AptTone> audioTones = audioTones_.tones();
    std::erase_if(audioTones, [&](const AptTone& tone) { return tone.end < from; });
    return withAudioTones(track, audioTones);
}

void ReceptionStream::look(bool ending) {
    lastLook_ = heldEnd();
    const double end = trackEnd(track_);
    const std::vector<AptTone> tones = tonesFrom(track_, double(audioStart_) / rate_);
    underWay_ = false;
    while (from_ < end) {
        HeldStages stages;
        // The searches begin inside the track held.
        from_ = std::max(from_, track_.firstTime);
        Reception reception = findTransmission(track_, tones, from_, options_, &stages);
        if (!hasPicture(reception)) {
            // The most telling reason: silence says less than any other.
            if (received_ == 0 && (reception.status != ReceptionStatus::noSignal ||
                                   failure_.status == ReceptionStatus::noSignal))
                failure_ = reception;
            break;
        }
        // On after the stop tone, or after the start tone that cut it.
        const double next = reception.report.stop ? reception.report.stop->end : reception.report.pictureEnd;
        if (!ending && next + kSettle > end) {
            // Under way: kept from its beginning until its end is seen.
            underWay_ = true;
            dropBefore(transmissionBegins(reception.report) - kMatchedLead);
            break;
        }
        stages.replay(monitor_);
        receiveMatched(audio_, audioStart_, rate_, tones, options_, reception, monitor_);
        ++received_;
        sink_(std::move(reception));
        if (next <= from_ || next >= end - 1) {
            from_ = std::max(from_, next);
            break;
        }
        from_ = next;
    }
    if (underWay_) {
        nextLook_ = audio_.size() + window_ / 2;
        return;
    }
    dropBefore(std::max(from_ - kMatchedLead, heldEnd() - kOverlap));
    nextLook_ = audio_.size() + window_ - std::min(audio_.size(), window_ / 2);
}

void ReceptionStream::dropBefore(double seconds) {
    const size_t sample = std::clamp(size_t(std::max(0.0, seconds) * rate_), audioStart_, audioStart_ + audio_.size());
    audio_.erase(audio_.begin(), audio_.begin() + std::ptrdiff_t(sample - audioStart_));
    audioStart_ = sample;
    const size_t entries = indexAt(track_, seconds);
    track_.frequency.erase(track_.frequency.begin(), track_.frequency.begin() + std::ptrdiff_t(entries));
    track_.amplitude.erase(track_.amplitude.begin(), track_.amplitude.begin() + std::ptrdiff_t(entries));
    trackDropped_ += entries;
    track_.firstTime = trackStart_ + double(trackDropped_) / track_.rate;
    audioTones_.forgetBefore(double(audioStart_) / rate_);
}

std::vector<Reception> receiveTransmissions(std::span<const float> audio, unsigned rate,
                                            const ReceiverOptions& options, ReceptionMonitor* monitor) {
    std::vector<Reception> found;
    ReceptionStream stream(rate, options, [&](Reception&& reception) { found.push_back(std::move(reception)); },
                           monitor);
    // In the pieces a file is read in.
    constexpr size_t kPiece = 4096;
    for (size_t at = 0; at < audio.size(); at += kPiece)
        stream.push(audio.subspan(at, std::min(kPiece, audio.size() - at)));
    Reception last = stream.finish();
    if (found.empty()) found.push_back(std::move(last));
    return found;
}

Reception receiveRecording(std::span<const float> audio, unsigned rate, const ReceiverOptions& options,
                           ReceptionMonitor* monitor) {
    return receiveTransmissions(audio, rate, options, monitor).front();
}

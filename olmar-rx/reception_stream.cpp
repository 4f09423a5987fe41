#include "reception_stream.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "audio_input.h"
#include "track_tools.h"

namespace {

// Kept of the window after a look that found nothing under way (seconds):
// a start tone near its end and the phasing after it are seen whole by
// the next look.
constexpr double kOverlap = 60;
// A transmission whose end lies this close to the end of what is held
// (seconds) may not be over: its stop tone may go on, the black after it
// (looked for up to 1.8 s after the tone) is still to come. Beyond it the
// picture is handed on at once: a live receiver shows it seconds after
// the stop tone.
constexpr double kSettle = 2.5;
// The cheap look for tones reaches back this far before the last look
// (seconds): a tone that straddles it is found whole.
constexpr double kToneOverlap = 10;
// The front end passes the audio up to here, at least (Hz), and this far
// above the carrier's white.
constexpr double kFrontBandTop = 4500, kBandAboveWhite = 2200;
// The carrier is gone when fewer than one in this many entries since the
// last look reach the level at which it counts as present.
constexpr size_t kCarrierRarity = 20;

// Holds the stages of a look until it is known whether it found a
// transmission: a look that finds none tells nothing (the same stages would
// come again window after window of noise).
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

// The top of the band the stages after the front end look at (Hz): the
// matched look's widest band above the white, and the audio tone
// detector's band (audio_tone_detector.h) below it.
double frontBandTop(const TransmissionModel& model) {
    return std::max(kFrontBandTop, model.white.value_or(double{kStandardWhite}) + kBandAboveWhite);
}

size_t indexAt(const FrequencyTrack& track, double seconds) {
    return std::min(track.frequency.size(), size_t(std::max(0.0, (seconds - track.firstTime) * track.rate)));
}

double trackEnd(const FrequencyTrack& track) { return track.firstTime + double(track.frequency.size()) / track.rate; }

}  // namespace

ReceptionStream::ReceptionStream(unsigned rate, const ReceiverOptions& options, PictureSink sink,
                                 ReceptionMonitor* monitor)
    : front_(rate, frontBandTop(options.model)),
      heldRate_(unsigned(front_.outputRate())),
      heldOrigin_(front_.firstTime()),
      options_(options),
      sink_(std::move(sink)),
      monitor_(monitor),
      demodulator_(demodulatorFor(options.model, heldRate_)),
      audioTones_(heldRate_) {
    track_.rate = demodulator_.workingRate();
    track_.firstTime = trackStart_ = from_ = heldOrigin_ + demodulator_.firstTime();
    // Each second held costs its samples and the track's frequency and amplitude.
    const double bytesPerSecond = double(sizeof(HeldSample)) * heldRate_ + 2 * double(sizeof(float)) * track_.rate;
    const double seconds = std::max(kShortestWindow, kWindowBudget / bytesPerSecond);
    window_ = nextLook_ = size_t(seconds * heldRate_);
    // What is held stays within a window and a quarter (a look may wait a
    // little for what follows a tone): its room is taken once.
    const size_t room = window_ + window_ / 4;
    const auto entries = size_t(double(room) * track_.rate / heldRate_) + 1;
    audio_.reserve(room);
    track_.frequency.reserve(entries);
    track_.amplitude.reserve(entries);
}

size_t ReceptionStream::heldAt(double seconds) const {
    const auto sample = size_t(std::max(0.0, (seconds - heldOrigin_) * heldRate_));
    return std::clamp(sample, audioStart_, audioStart_ + audio_.size());
}

void ReceptionStream::push(std::span<const float> audio) {
    const std::span<const float> working = front_.push(audio);
    std::transform(working.begin(), working.end(), std::back_inserter(audio_), heldSample);
    audioTones_.push(working);
    demodulator_.push(working, track_);
    // The demodulator dates its track from the start of the stream; entries
    // were dropped from its front since.
    track_.firstTime = trackStart_ + double(trackDropped_) / track_.rate;
    if (reader_) reader_->push(working);
    if (audio_.size() < nextLook_) return;
    if (reader_) lookForEnd(false);
    else look(false);
}

Reception ReceptionStream::finish() {
    if (reader_) lookForEnd(true);
    else look(true);
    if (received_ > 0) {
        Reception done;
        done.status = ReceptionStatus::received;
        return done;
    }
    return failure_;
}

std::vector<AptTone> ReceptionStream::tonesFrom(const FrequencyTrack& track, double from) const {
    std::vector<AptTone> audioTones = audioTones_.tones();
    // The detector dates them from the first working sample.
    for (AptTone& tone : audioTones) {
        tone.start += heldOrigin_;
        tone.end += heldOrigin_;
    }
    std::erase_if(audioTones, [&](const AptTone& tone) { return tone.end < from; });
    return withAudioTones(track, audioTones);
}

void ReceptionStream::lookForEnd(bool ending) {
    // Only an APT tone (its stop tone, the next start tone) or the end of
    // the carrier ends the transmission under way: the tones since a
    // little before the last look are looked at.
    const double since = lastLook_ - kToneOverlap;
    dropBefore(since - kMatchedLead);
    ReceptionReport end = reader_->report();
    findPictureEnd(track_, tonesFrom(track_, since), options_, end);
    double next = end.pictureEnd;
    if (end.stop || end.cutByNextStart) {
        if (end.stop) next = end.stop->end;
        // The look waits until what follows the tone is there to see.
        if (!ending && next + kSettle > trackEnd(track_)) {
            nextLook_ = audio_.size() + size_t(kSettle * heldRate_);
            return;
        }
    } else if (!ending) {
        const size_t first = indexAt(track_, lastLook_);
        const auto present = [&](float a) { return a >= carrierLevel_; };
        const auto carrier =
            size_t(std::count_if(track_.amplitude.begin() + std::ptrdiff_t(first), track_.amplitude.end(), present));
        const auto last = std::find_if(track_.amplitude.rbegin(), track_.amplitude.rend(), present);
        if (last != track_.amplitude.rend())
            carrierSeen_ = track_.firstTime + double(track_.amplitude.rend() - last) / track_.rate;
        if (carrier * kCarrierRarity >= track_.amplitude.size() - first) {
            // Still on the air: the next look comes half a window on.
            lastLook_ = heldEnd();
            nextLook_ = audio_.size() + window_ / 2;
            return;
        }
        // The carrier is gone: the picture ends where it was last there.
        end.pictureEnd = next = std::min(end.pictureEnd, carrierSeen_);
        ending = true;
    }
    sink_(reader_->finish(end));
    reader_.reset();
    ++received_;
    from_ = std::max(from_, next);
    look(ending);
}

void ReceptionStream::look(bool ending) {
    lastLook_ = heldEnd();
    const double end = trackEnd(track_);
    const std::vector<AptTone> tones = tonesFrom(track_, timeOfHeld(audioStart_));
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
        stages.replay(monitor_);
        // On after the stop tone, or after the start tone that cut it.
        const double next = reception.report.stop ? reception.report.stop->end : reception.report.pictureEnd;
        if (!ending && next + kSettle > end) {
            // Under way: its picture is read as its audio comes, and its
            // end is looked for as it comes, from before an end it may
            // have seen already (once what follows that is there to see).
            const bool endSeen = reception.report.stop || reception.report.cutByNextStart;
            lastLook_ = std::min(lastLook_, reception.report.pictureEnd + kToneOverlap - 1);
            // The carrier's level as the transmission shows it: what is held
            // later may be silence or noise alone.
            carrierLevel_ = presenceLevel(track_);
            carrierSeen_ = heldEnd();
            reader_.emplace(std::move(reception), audio_, timeOfHeld(audioStart_), heldRate_, tones, options_, monitor_);
            dropBefore(lastLook_ - kToneOverlap - kMatchedLead);
            nextLook_ = audio_.size() + (endSeen ? size_t(kSettle * heldRate_) : window_ / 2);
            return;
        }
        const size_t tail = heldAt(reception.report.pictureEnd + kMatchedTail);
        PictureReader reader(std::move(reception), std::span(audio_).first(tail - audioStart_), timeOfHeld(audioStart_),
                             heldRate_, tones, options_, monitor_);
        sink_(reader.finish());
        ++received_;
        if (next <= from_ || next >= end - 1) {
            from_ = std::max(from_, next);
            break;
        }
        from_ = next;
    }
    dropBefore(std::max(from_ - kMatchedLead, heldEnd() - kOverlap));
    nextLook_ = audio_.size() + window_ - std::min(audio_.size(), window_ / 2);
}

void ReceptionStream::dropBefore(double seconds) {
    const size_t sample = heldAt(seconds);
    audio_.erase(audio_.begin(), audio_.begin() + std::ptrdiff_t(sample - audioStart_));
    audioStart_ = sample;
    const size_t entries = indexAt(track_, seconds);
    track_.frequency.erase(track_.frequency.begin(), track_.frequency.begin() + std::ptrdiff_t(entries));
    track_.amplitude.erase(track_.amplitude.begin(), track_.amplitude.begin() + std::ptrdiff_t(entries));
    trackDropped_ += entries;
    track_.firstTime = trackStart_ + double(trackDropped_) / track_.rate;
    audioTones_.forgetBefore(double(audioStart_) / heldRate_);  // in the detector's own time
}

std::vector<Reception> receiveTransmissions(std::span<const float> audio, unsigned rate,
                                            const ReceiverOptions& options, ReceptionMonitor* monitor) {
    std::vector<Reception> found;
    ReceptionStream stream(rate, options, [&](Reception&& reception) { found.push_back(std::move(reception)); },
                           monitor);
    // In the pieces a file is read in.
    for (size_t at = 0; at < audio.size(); at += kFramesAtOnce)
        stream.push(audio.subspan(at, std::min(kFramesAtOnce, audio.size() - at)));
    Reception last = stream.finish();
    if (found.empty()) found.push_back(std::move(last));
    return found;
}

Reception receiveRecording(std::span<const float> audio, unsigned rate, const ReceiverOptions& options,
                           ReceptionMonitor* monitor) {
    return receiveTransmissions(audio, rate, options, monitor).front();
}

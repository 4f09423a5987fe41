#include "picture_reader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Held samples turned back into audio a few pages at a time.
constexpr size_t kPieceOfHeld = 4096;

}  // namespace

PictureReader::PictureReader(Reception found, std::span<const HeldSample> audio, double audioTime, unsigned rate,
                             const std::vector<AptTone>& tones, const ReceiverOptions& options,
                             ReceptionMonitor* monitor)
    : demodulator_(matchedDemodulator(found.report, found.picture.width, rate)),
      reception_(std::move(found)),
      monitor_(monitor) {
    const ReceptionReport first = reception_.report;
    const double from = std::max(0.0, transmissionBegins(first) - kMatchedLead);
    const size_t a = std::min(audio.size(), size_t(std::max(0.0, (from - audioTime) * rate)));
    origin_ = audioTime + double(a) / rate;
    audio = audio.subspan(a);
    track_.frequency.reserve(size_t(double(audio.size()) * demodulator_.workingRate() / rate) + 1);
    track_.amplitude.reserve(track_.frequency.capacity());
    std::vector<float> piece;
    for (size_t at = 0; at < audio.size(); at += kPieceOfHeld) {
        const std::span<const HeldSample> held = audio.subspan(at, std::min(kPieceOfHeld, audio.size() - at));
        piece.resize(held.size());
        std::transform(held.begin(), held.end(), piece.begin(), fromHeld);
        demodulator_.push(piece, track_);
    }
    track_.firstTime = origin_ + demodulator_.firstTime();

    const Reception again = findTransmission(track_, tones, from, options);
    if (again.report.phasing.has_value() != first.phasing.has_value()) {
        // Not the same transmission seen again: the first look stands.
    } else if (again.status == reception_.status) {
        reception_ = again;
    } else if (again.status == ReceptionStatus::cutOff && reception_.status == ReceptionStatus::received) {
        // The matched track may not see the stop tone: the first look's end stands.
        reception_.report = again.report;
        reception_.report.stop = first.stop;
        reception_.report.pictureEnd = first.pictureEnd;
    }
    const ReceptionReport& report = reception_.report;
    lines_ = {report.pictureStart, report.linePeriod, report.black, report.white, reception_.picture.width};
    reception_.picture.levels.clear();
    readBlocks(kMostLines, false);
}

double PictureReader::trackEnd() const { return track_.firstTime + double(track_.frequency.size()) / track_.rate; }

void PictureReader::push(std::span<const float> audio) {
    demodulator_.push(audio, track_);
    track_.firstTime = origin_ + demodulator_.firstTime() + double(dropped_) / track_.rate;
    readBlocks(kMostLines, false);
}

void PictureReader::readBlocks(int lines, bool toTrackEnd) {
    const auto width = size_t(lines_.width);
    ReceivedPicture& picture = reception_.picture;
    while (linesRead_ < lines) {
        // A block is read once the track holds it whole, unless the
        // picture ends: then the track is all there is.
        if (!toTrackEnd && blockEnd(lines_, linesRead_) + 2 / track_.rate > trackEnd()) break;
        const int count = std::min(kLinesAtOnce, lines - linesRead_);
        picture.levels.resize(size_t(linesRead_ + count) * width);
        readLineBlock(track_, lines_, linesRead_, count, &picture.levels[size_t(linesRead_) * width], blockIntegral_);
        linesRead_ += count;
        if (monitor_) monitor_->lines(linesRead_, toTrackEnd ? lines : 0);
    }
    // The next block begins a line before its first line; after the most
    // lines a picture holds, no block comes.
    const double next = lines_.start + (linesRead_ - 1) * lines_.period;
    const double before = linesRead_ >= kMostLines ? double(track_.frequency.size())
                                                   : std::floor((next - track_.firstTime) * track_.rate) - 1;
    if (before <= 0) return;
    const auto drop = std::min(track_.frequency.size(), size_t(before));
    track_.frequency.erase(track_.frequency.begin(), track_.frequency.begin() + std::ptrdiff_t(drop));
    track_.amplitude.erase(track_.amplitude.begin(), track_.amplitude.begin() + std::ptrdiff_t(drop));
    dropped_ += drop;
    track_.firstTime = origin_ + demodulator_.firstTime() + double(dropped_) / track_.rate;
}

Reception PictureReader::finish(const ReceptionReport& ending) {
    ReceptionReport& report = reception_.report;
    report.stop = ending.stop;
    report.pictureEnd = ending.pictureEnd;
    report.cutByNextStart = ending.cutByNextStart;
    reception_.status = statusOf(report);
    reception_.picture.lines = pictureLinesOf(report);
    return finish();
}

Reception PictureReader::finish() {
    ReceivedPicture& picture = reception_.picture;
    if (linesRead_ > picture.lines) {
        linesRead_ = picture.lines;
        picture.levels.resize(size_t(linesRead_) * size_t(picture.width));
    }
    readBlocks(picture.lines, true);
    endPicture(reception_);
    return std::move(reception_);
}

#include "station_board.h"

#include <algorithm>
#include <filesystem>

#include "picture_output.h"

namespace {

// Audio kept for the spectrum: the longest transform at the highest rate.
constexpr size_t kAudioKept = 32768;

}  // namespace

StationBoard::StationBoard(std::string folder) : folder_(std::move(folder)) {
    gallery_ = folder_.list(kGalleryLimit);
}

void StationBoard::audio(std::span<const float> samples, unsigned rate) {
    std::lock_guard lock(mutex_);
    if (rate != rate_) {
        rate_ = rate;
        audio_.assign(kAudioKept, 0.0f);
        audioAt_ = audioFed_ = 0;
    }
    if (samples.size() > audio_.size()) samples = samples.last(audio_.size());
    const size_t first = std::min(samples.size(), audio_.size() - audioAt_);
    std::copy_n(samples.begin(), first, audio_.begin() + std::ptrdiff_t(audioAt_));
    std::copy(samples.begin() + std::ptrdiff_t(first), samples.end(), audio_.begin());
    audioAt_ = (audioAt_ + samples.size()) % audio_.size();
    audioFed_ += samples.size();
}

void StationBoard::state(const LiveState& state) {
    {
        std::lock_guard lock(mutex_);
        // A start tone begins a new picture on the page.
        if (state.stage == LiveStage::startTone && state_.stage != LiveStage::startTone) {
            ++picture_.id;
            picture_.width = state.width;
            picture_.lines = 0;
            picture_.final = false;
            greys_.clear();
        }
        state_ = state;
        ++stateVersion_;
    }
    changed();
}

void StationBoard::line(int index, std::span<const uint8_t> levels) {
    {
        std::lock_guard lock(mutex_);
        // Lines arrive in order, at the picture's width; anything else is not shown.
        if (picture_.final || index != picture_.lines || index >= kBoardMaxLines ||
            levels.size() != size_t(picture_.width))
            return;
        for (uint8_t level : levels) greys_.push_back(pngGrey(std::min<uint8_t>(level, 63)));
        ++picture_.lines;
    }
    changed();
}

void StationBoard::written(const ReceivedPicture& picture, const WrittenPicture& files) {
    const std::string name = std::filesystem::path(files.png).stem().string();
    {
        std::lock_guard lock(mutex_);
        ++picture_.id;
        picture_.width = picture.width;
        picture_.lines = std::min(picture.lines, kBoardMaxLines);
        picture_.final = true;
        greys_.resize(size_t(picture_.lines) * size_t(picture_.width));
        std::transform(picture.levels.begin(), picture.levels.begin() + std::ptrdiff_t(greys_.size()), greys_.begin(),
                       [](uint8_t level) { return pngGrey(std::min<uint8_t>(level, 63)); });
    }
    {
        std::lock_guard lock(galleryMutex_);
        folder_.received(name, files.linesPerMinute);
    }
    galleryStale_ = true;
    changed();
}

void StationBoard::rescanGallery() {
    galleryStale_ = false;
    std::vector<GalleryEntry> listed;
    {
        std::lock_guard lock(galleryMutex_);
        listed = folder_.list(kGalleryLimit);
    }
    {
        std::lock_guard lock(mutex_);
        // Clients are sent the listing only when it changed.
        if (listed == gallery_) return;
        gallery_ = std::move(listed);
        ++galleryVersion_;
    }
    changed();
}

std::vector<GalleryEntry> StationBoard::gallery() const {
    std::lock_guard lock(mutex_);
    return gallery_;
}

bool StationBoard::recentAudio(std::vector<float>& samples, unsigned& rate, size_t count) const {
    std::lock_guard lock(mutex_);
    if (audioFed_ == 0) return false;
    rate = rate_;
    count = std::min({count, audio_.size(), audioFed_});
    samples.resize(count);
    for (size_t i = 0; i < count; ++i) samples[i] = audio_[(audioAt_ + audio_.size() - count + i) % audio_.size()];
    return true;
}

void StationBoard::publishSpectrum(SpectrumFrame frame) {
    {
        std::lock_guard lock(mutex_);
        spectrum_ = std::move(frame);
        ++spectrumVersion_;
    }
    changed();
}

void StationBoard::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed();
}

bool StationBoard::nextUpdate(BoardCursor& cursor, BoardUpdate& update, std::chrono::milliseconds wait) {
    update = BoardUpdate{};
    std::unique_lock lock(mutex_);
    const auto pending = [&] {
        return closed_ || cursor.state != stateVersion_ || cursor.picture != picture_.id ||
               cursor.linesSent < picture_.lines || cursor.gallery != galleryVersion_ ||
               cursor.spectrum != spectrumVersion_;
    };
    if (!changed_.wait_for(lock, wait, pending) || closed_) return false;
    if (cursor.state != stateVersion_) {
        update.state = state_;
        cursor.state = stateVersion_;
    }
    if (cursor.picture != picture_.id) {
        update.picture = picture_;
        cursor.picture = picture_.id;
        cursor.linesSent = 0;
    }
    if (cursor.linesSent < picture_.lines && picture_.width > 0) {
        const auto width = size_t(picture_.width);
        const int most = int(std::max<size_t>(1, kUpdateBytes / width));
        update.firstLine = cursor.linesSent;
        update.lineCount = std::min(picture_.lines - cursor.linesSent, most);
        update.width = picture_.width;
        const auto from = greys_.begin() + std::ptrdiff_t(size_t(update.firstLine) * width);
        update.greys.assign(from, from + std::ptrdiff_t(size_t(update.lineCount) * width));
        cursor.linesSent += update.lineCount;
    }
    if (cursor.gallery != galleryVersion_) {
        update.gallery = gallery_;
        cursor.gallery = galleryVersion_;
    }
    if (cursor.spectrum != spectrumVersion_) {
        update.spectrum = spectrum_;
        cursor.spectrum = spectrumVersion_;
    }
    return true;
}

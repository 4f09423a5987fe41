// The station board: what the page shows, kept between the receiver and
// the page's connections. The receiver's side (a LiveObserver) copies into
// it under a short lock and never waits for a client; each client keeps a
// cursor and takes what is new since, so a client that falls behind gets
// the latest state, one spectrum and the lines it missed in one batch
// instead of a queue that grows. Everything held is bounded: one picture
// (at most kBoardMaxLines lines), the last audio for the spectrum, the
// newest kGalleryLimit gallery entries.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "tuning_strip.h"
#include "gallery.h"
#include "live_observer.h"

constexpr int kBoardMaxLines = 8000;
constexpr size_t kGalleryLimit = 500;
// Line data in one update: a client that fell far behind catches up in pieces.
constexpr size_t kUpdateBytes = 256 * 1024;

struct BoardCursor {
    uint64_t state = 0, picture = 0, gallery = 0, spectrum = 0;
    int linesSent = 0;
};

struct PictureHeader {
    uint64_t id = 0;
    int width = 0;
    int lines = 0;      // lines held now
    bool final = false; // as written to the files
};

// What is new for one client.
struct BoardUpdate {
    std::optional<LiveState> state;
    std::optional<PictureHeader> picture;  // a new picture: start drawing afresh
    int firstLine = 0, lineCount = 0, width = 0;
    std::vector<uint8_t> greys;            // lineCount x width, PNG greys
    std::optional<std::vector<GalleryEntry>> gallery;
    std::optional<SpectrumFrame> spectrum;
    bool empty() const { return !state && !picture && lineCount == 0 && !gallery && !spectrum; }
};

class StationBoard final : public LiveObserver {
public:
    explicit StationBoard(std::string folder);

    // LiveObserver, on the receiver's thread.
    void audio(std::span<const float> samples, unsigned rate) override;
    void state(const LiveState& state) override;
    void line(int index, std::span<const uint8_t> levels) override;
    void written(const ReceivedPicture& picture, const WrittenPicture& files) override;

    // For the page's threads. Waits up to `wait` for something new; false
    // when there is nothing (or the board is closing).
    bool nextUpdate(BoardCursor& cursor, BoardUpdate& update, std::chrono::milliseconds wait);
    std::vector<GalleryEntry> gallery() const;
    // The last audio for the spectrum; false before any arrived.
    bool recentAudio(std::vector<float>& samples, unsigned& rate, size_t count) const;
    void publishSpectrum(SpectrumFrame frame);
    // A picture was written: the folder is listed again, by the page's own
    // thread (rescanGallery), never the receiver's.
    bool galleryStale() const { return galleryStale_; }
    void rescanGallery();
    // Wakes every waiting client for good.
    void close();
    bool closed() const { return closed_; }

private:
    void changed() { changed_.notify_all(); }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> closed_{false};
    std::atomic<bool> galleryStale_{false};

    LiveState state_;
    uint64_t stateVersion_ = 1;

    PictureHeader picture_;
    std::vector<uint8_t> greys_;

    std::vector<float> audio_;  // a ring of the last samples
    size_t audioAt_ = 0, audioFed_ = 0;
    unsigned rate_ = 0;

    SpectrumFrame spectrum_;
    uint64_t spectrumVersion_ = 0;

    std::mutex galleryMutex_;  // the folder's listing, outside the board's lock
    GalleryFolder folder_;
    std::vector<GalleryEntry> gallery_;
    uint64_t galleryVersion_ = 1;
};

// Live reception: audio arrives in pieces from a sound device, and every
// transmission in it becomes a picture. The pieces are demodulated as they
// come; a look at the last seconds every two seconds finds an APT start
// tone, then the stop tone (or the end of the carrier) of that
// transmission, and the audio kept since its start is received as a whole
// recording, with the same receiver a file gets.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fm_demodulator.h"
#include "live_observer.h"
#include "receiver.h"

class LiveReceiver {
public:
    // Told of every transmission received; `at` is the seconds since the
    // start of the stream at which its start tone began.
    using PictureSink = std::function<void(const Reception& reception, double at)>;

    LiveReceiver(unsigned rate, const ReceiverOptions& options, PictureSink sink, ReceptionMonitor* monitor);

    // Told of the picture as it arrives (read with the finding demodulator,
    // good enough to watch), width pixels a line.
    using PreviewSink = std::function<void(const ReceivedPicture& soFar)>;
    void setPreview(PreviewSink sink, int width);
    // Told of the audio, the state and each line as they come; with an
    // observer the lines are read at the picture's own width.
    void setObserver(LiveObserver* observer) { observer_ = observer; }

    void feed(std::span<const float> audio);
    // The stream has ended: a transmission under way is received as far as it came.
    void finish();

    bool receiving() const { return receiving_; }

private:
    void look();
    // Receives the audio kept since the start tone. Unless whatever is true,
    // only a complete picture counts; false when there was none.
    bool receiveKept(bool whatever);
    FrequencyTrack slice(double from, double to) const;  // seconds of the stream
    void updatePreview();
    bool watched() const { return preview_ || observer_; }
    void tellState(LiveStage stage);
    double now() const { return double(consumed_) / rate_; }

    unsigned rate_;
    ReceiverOptions options_;
    PictureSink sink_;
    ReceptionMonitor* monitor_;
    FmDemodulator demodulator_;
    FrequencyTrack track_;      // the demodulated stream since trackStart_
    size_t trackStart_ = 0;     // working samples dropped from the front of track_
    std::vector<float> kept_;   // audio since keptStart_
    size_t keptStart_ = 0;      // input samples before kept_[0]
    size_t consumed_ = 0;       // input samples fed
    size_t lastLook_ = 0;
    bool receiving_ = false;
    double startAt_ = 0;        // seconds: the start tone of the transmission under way
    double quietSince_ = -1;    // seconds: the carrier has been gone since then
    double lastStopTried_ = -1e9; // seconds: a stop tone was last tried then
    double ignoreBefore_ = 0;
    float carrierLevel_ = 0;    // amplitude that counts as carrier, from the start tone
    AptTone startTone_;
    PreviewSink preview_;
    std::optional<Phasing> previewPhasing_;
    double previewStart_ = 0;
    ReceivedPicture previewPicture_;   // seconds: tones before this belong to a picture received
    size_t lastPreview_ = 0;           // input samples fed at the last preview
    LiveObserver* observer_ = nullptr;
    LiveState state_;
};

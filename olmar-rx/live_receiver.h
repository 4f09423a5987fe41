// Live reception: audio arrives in pieces from a sound device, and every
// transmission in it becomes a picture. The pieces go through a reception
// stream (reception_stream.h), the receiver a file gets, which finds each
// transmission, reads its picture as it comes and hands it on once its end
// is seen; memory stays bounded however long the session. Beside it the
// pieces are demodulated for watching: a look at the last seconds every
// two seconds finds an APT start tone, then the stop tone (or the end of
// the carrier), which tells the state and asks the stream to look at once,
// and the lines are read for a preview as they come.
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
#include "reception_stream.h"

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
    // The stream has received a transmission.
    void received(Reception&& reception);
    // Drops what neither the looks nor the preview will read again.
    void dropUnneeded();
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
    ReceptionStream stream_;    // the reception itself
    FrequencyTrack track_;      // the demodulated stream since trackStart_
    size_t trackStart_ = 0;     // working samples dropped from the front of track_
    std::vector<float> kept_;   // the last seconds of audio, from keptStart_ on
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

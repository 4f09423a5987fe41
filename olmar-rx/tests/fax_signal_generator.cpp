#include "fax_signal_generator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>

namespace {

constexpr double kStartTone576 = 300, kStartTone288 = 675, kStopTone = 450;
constexpr double kToneSeconds = 5;
constexpr double kAmplitude = 0.5;

// A part of the transmission: its length in the sender's seconds and the
// audio frequency at each moment of it (seconds from its start).
struct Segment {
    double seconds;
    std::function<double(double)> frequency;
};

// The sender: parts queued in its own time, rendered at the recording's
// sample rate through its clock error, with continuous phase throughout.
class Sender {
public:
    explicit Sender(const FaxSignalSetup& setup) : setup_(setup) {}

    double brightness(double b) const { return setup_.black + b * (setup_.white - setup_.black); }
    // Sender seconds queued so far.
    double queued() const { return queued_; }

    void steady(double seconds, double b) { add(seconds, [f = brightness(b)](double) { return f; }); }
    void plainTone(double seconds, double hz) { add(seconds, [hz](double) { return hz; }); }
    // Black and white alternately, one half cycle each, rate cycles a second.
    void alternation(double seconds, double rate) {
        add(seconds, [this, rate](double t) { return brightness(std::fmod(t * rate, 1.0) < 0.5 ? 0 : 1); });
    }
    void lines(int count, double period, std::function<double(int line, double fraction)> level) {
        add(count * period, [=, this](double t) {
            const double u = t / period;
            const int line = std::min(int(u), count - 1);
            return brightness(level(line, u - line));
        });
    }

    // Appends the queued parts to audio; the sender second s falls at
    // s x (1 + ppm) recording seconds after offset.
    void render(Audio& audio) const {
        const double stretch = 1 + setup_.clockPpm * 1e-6, fs = setup_.rate;
        const auto count = size_t(std::llround(queued_ * stretch * fs));
        audio.samples.reserve(audio.samples.size() + count);
        double phase = 0, segmentStart = 0;
        size_t segment = 0;
        for (size_t n = 0; n < count; ++n) {
            const double t = double(n) / fs / stretch;
            while (segment + 1 < segments_.size() && t >= segmentStart + segments_[segment].seconds)
                segmentStart += segments_[segment++].seconds;
            const double f = segments_[segment].frequency(t - segmentStart) + setup_.tuningHz;
            phase = std::fmod(phase + 2 * std::numbers::pi * f / fs, 2 * std::numbers::pi);
            audio.samples.push_back(float(kAmplitude * std::sin(phase)));
        }
    }

private:
    void add(double seconds, std::function<double(double)> frequency) {
        segments_.push_back({seconds, std::move(frequency)});
        queued_ += seconds;
    }
    const FaxSignalSetup& setup_;
    std::vector<Segment> segments_;
    double queued_ = 0;
};

double level(const ReceivedPicture& picture, int line, double fraction) {
    const int x = std::clamp(int(fraction * picture.width), 0, picture.width - 1);
    return picture.levels[size_t(line) * size_t(picture.width) + size_t(x)] / 63.0;
}

// The picture as read from the broadcast form's line start (the content):
// the content over 95 % of the line, the next line's white over the rest.
ReceivedPicture broadcastView(const ReceivedPicture& picture, double whiteShare) {
    return makePicture(picture.width, picture.lines, [&](int x, int y) -> uint8_t {
        const double u = (x + 0.5) / picture.width;
        if (u >= 1 - whiteShare) return 63;
        return uint8_t(std::lround(63 * level(picture, y, u / (1 - whiteShare))));
    });
}

}  // namespace

void appendTransmission(FaxRecording& recording, const FaxSignalSetup& setup, const ReceivedPicture& picture) {
    if (picture.width != pixelsOfIoc(setup.ioc)) throw std::invalid_argument("the picture's width is not the IOC's");
    if (recording.audio.rate == 0) recording.audio.rate = setup.rate;
    if (recording.audio.rate != setup.rate) throw std::invalid_argument("one sample rate per recording");

    const double period = 60 / setup.linesPerMinute;
    const double startRate = setup.ioc == 576 ? kStartTone576 : kStartTone288;
    Sender sender(setup);
    SentPicture sent;
    sent.form = setup.form;
    sent.expected = picture;
    double contentOffset = 0;  // sender seconds from a line's start to its content
    switch (setup.form) {
        case SenderForm::aptTones: {
            if (setup.startTone) sender.plainTone(kToneSeconds, startRate);
            // The pulse straddles the line start: 2.5 % at the end of a line, 2.5 % at the start of the next.
            if (setup.phasing) {
                sender.lines(20, period, [](int, double u) { return u < 0.025 || u >= 0.975 ? 1.0 : 0.0; });
                sender.steady(period, 1);
            }
            break;
        }
        case SenderForm::broadcast: {
            sender.steady(2, 1);
            if (setup.startTone) sender.alternation(kToneSeconds, startRate);
            if (setup.phasing)
                sender.lines(int(std::lround(30 / period)), period, [](int, double u) { return u < 0.05 ? 1.0 : 0.0; });
            contentOffset = 0.05 * period;
            sent.expected = broadcastView(picture, 0.05);
            break;
        }
        case SenderForm::torva: {
            sender.steady(5, 1);
            if (setup.startTone) sender.alternation(kToneSeconds, startRate);
            sender.steady(12, 1);
            const int margin = picture.width / 25;
            const double edge = double(margin) / picture.width;
            if (setup.phasing) {
                sender.lines(24, period, [edge](int, double u) { return u < edge || u >= 1 - edge ? 1.0 : 0.0; });
                sender.steady(period, 1);
            }
            break;
        }
    }
    const double pictureStart = sender.queued();
    if (setup.form == SenderForm::broadcast)
        sender.lines(picture.lines, period, [&](int y, double u) { return u < 0.05 ? 1.0 : level(picture, y, (u - 0.05) / 0.95); });
    else
        sender.lines(picture.lines, period, [&](int y, double u) { return level(picture, y, u); });
    switch (setup.form) {
        case SenderForm::aptTones:
            sender.plainTone(kToneSeconds, kStopTone);
            sender.steady(10, 0);
            break;
        case SenderForm::broadcast:
            sender.alternation(kToneSeconds, kStopTone);
            sender.steady(10, 0);
            break;
        case SenderForm::torva:
            sender.steady(5, 0);
            sender.alternation(kToneSeconds, kStopTone);
            sender.steady(5, 0);
            break;
    }

    const double stretch = 1 + setup.clockPpm * 1e-6;
    const double offset = double(recording.audio.samples.size()) / setup.rate;
    sent.linePeriod = period * stretch;
    sent.firstLineStart = offset + (pictureStart + contentOffset) * stretch;
    sent.white = setup.white + setup.tuningHz;
    sent.black = setup.black + setup.tuningHz;
    sender.render(recording.audio);
    recording.pictures.push_back(std::move(sent));
}

double timeInPicture(const SentPicture& picture, double fraction) {
    return picture.firstLineStart + fraction * picture.expected.lines * picture.linePeriod;
}

void startInsidePicture(FaxRecording& recording, double fraction) {
    SentPicture& first = recording.pictures.front();
    const double cut = timeInPicture(first, fraction);
    const auto drop = size_t(std::llround(cut * recording.audio.rate));
    recording.audio.samples.erase(recording.audio.samples.begin(),
                                  recording.audio.samples.begin() + std::ptrdiff_t(drop));
    const double dropped = double(drop) / recording.audio.rate;
    for (SentPicture& picture : recording.pictures) picture.firstLineStart -= dropped;
    first.firstWholeLine = int(std::ceil(-first.firstLineStart / first.linePeriod - 1e-9));
}

#include "receiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "line_sync.h"
#include "track_tools.h"

namespace {

constexpr double kRateTolerance = 0.06;
// The mean over this much of each pixel, centred: the edges of a pixel
// carry the change from its neighbours.
constexpr double kPixelWindow = 0.7;
// torva keys black for five seconds before the APT stop tone.
constexpr double kOurBlackCarrier = 5.0;
// Pixels per line of ours when no width is given.
constexpr int kDefaultPixels = 1809;

bool rateMatches(double measured, double wanted) { return std::abs(measured - wanted) <= kRateTolerance * wanted; }

std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

void tell(ReceptionMonitor* monitor, const std::string& text) {
    if (monitor) monitor->stage(text);
}

// torva's black carrier before the stop tone reads as whole black lines at
// the foot of the picture; they are not part of it.
void dropBlackCarrier(ReceivedPicture& picture, double period) {
    int carrierLines = int(std::lround(kOurBlackCarrier / period));
    while (carrierLines > 0 && picture.lines > 0) {
        const uint8_t* row = &picture.levels[size_t(picture.lines - 1) * size_t(picture.width)];
        // By the mean: noise lifts single pixels of a black line.
        long sum = 0;
        for (int x = 0; x < picture.width; ++x) sum += row[x];
        if (sum > 3L * picture.width) break;
        --picture.lines;
        --carrierLines;
    }
    picture.levels.resize(size_t(picture.lines) * size_t(picture.width));
}

// A stop tone is followed by the black carrier or by silence. Picture
// content that alternates for seconds (bars, a fine pattern) goes on with
// more picture. A recording that ends right after the tone shows neither:
// then only a tone of the rate expected counts.
bool blackOrSilenceAfter(const FrequencyTrack& track, const AptTone& tone, double black, double white,
                         bool rateExpected) {
    const double from = tone.end + 0.3, to = tone.end + 1.8;
    const auto a = size_t(std::max(0.0, (from - track.firstTime) * track.rate));
    const auto b = size_t(std::max(0.0, (to - track.firstTime) * track.rate));
    if (b > track.frequency.size()) return rateExpected;
    const float present = presenceLevel(track);
    std::vector<float> carrier;
    for (size_t i = a; i < b; ++i)
        if (track.amplitude[i] >= present) carrier.push_back(track.frequency[i]);
    if (carrier.size() * 10 <= (b - a)) return true;
    // The median holds in noise where single values scatter widely.
    return percentileOf(carrier, 0.5) < black + 0.25 * (white - black);
}

}  // namespace

int iocOfStartRate(double rate) {
    if (rateMatches(rate, kWefax576.aptStart)) return 576;
    if (rateMatches(rate, kWefax288.aptStart)) return 288;
    return 0;
}

int pictureWidthOf(const TransmissionModel& model, int ioc) {
    return model.pixels ? *model.pixels : ioc ? pixelsOfIoc(ioc) : kDefaultPixels;
}

PhasingKind phasingKindOf(const Phasing& phasing) {
    return phasing.pulseWidth > 0.065 ? PhasingKind::ours : PhasingKind::standard;
}

DemodulatorSetup demodulatorFor(const TransmissionModel& model, unsigned inputRate) {
    DemodulatorSetup setup;
    setup.inputRate = inputRate;
    const double white = model.white.value_or(kStandardWhite),
                 black = model.black.value_or(std::min(double{kStandardBlack}, white - 100));
    setup.centre = (white + black) / 2;
    // 100 Hz of mistuning and room for the pixel rate beyond the swing.
    setup.halfBandwidth = std::abs(white - black) / 2 + 100 + 600;
    setup.limit = std::abs(white - black) / 2 + 250;
    setup.transition = 800;
    return setup;
}

DemodulatorSetup matchedDemodulator(const ReceptionReport& report, int width, unsigned inputRate) {
    DemodulatorSetup setup;
    setup.inputRate = inputRate;
    setup.centre = (report.white + report.black) / 2;
    // The narrowest band that still lets a pixel reach its level: noise
    // grows with the band, detail needs about a fifth of the pixel rate.
    const double pixelRate = width / report.linePeriod;
    setup.halfBandwidth = std::abs(report.white - report.black) / 2 + std::clamp(0.19 * pixelRate, 300.0, 1500.0);
    setup.limit = std::abs(report.white - report.black) / 2 + 150;
    return setup;
}

Reception receiveRecording(std::span<const float> audio, unsigned rate, const ReceiverOptions& options,
                           ReceptionMonitor* monitor) {
    // A first look finds the carrier, the tones, the phasing and the line
    // rate; the picture is then read through a demodulator matched to them.
    Reception reception;
    {
        const FrequencyTrack first = demodulate(audio, demodulatorFor(options.model, rate));
        reception = findTransmission(first, options, monitor);
    }
    if (reception.status != ReceptionStatus::received && reception.status != ReceptionStatus::cutOff) return reception;
    const FrequencyTrack matched = demodulate(audio, matchedDemodulator(reception.report, reception.picture.width, rate));
    // The matched track times the phasing edges more precisely; its view of
    // the tones counts only where it sees them as the first look did (a fast
    // stop tone may be too narrow a signal for it).
    const Reception again = findTransmission(matched, options);
    if (again.status == reception.status) {
        reception = again;
    } else if (again.status == ReceptionStatus::cutOff && reception.status == ReceptionStatus::received) {
        const std::optional<AptTone> stop = reception.report.stop;
        const int lines = reception.picture.lines;
        reception.report = again.report;
        reception.report.stop = stop;
        reception.picture.lines = lines;
    }
    readPicture(matched, reception, monitor);
    return reception;
}

void readLines(const FrequencyTrack& track, double start, double period, double black, double white,
               ReceivedPicture& picture, ReceptionMonitor* monitor) {
    const TrackIntegral integral(track);
    const auto width = size_t(picture.width);
    picture.levels.assign(size_t(picture.lines) * width, 0);
    const double pixel = period / double(width), half = kPixelWindow * pixel / 2;
    const double scale = 63.0 / (white - black);
    for (int y = 0; y < picture.lines; ++y) {
        const double lineStart = start + y * period;
        uint8_t* row = &picture.levels[size_t(y) * width];
        for (size_t x = 0; x < width; ++x) {
            const double centre = lineStart + (double(x) + 0.5) * pixel;
            const double level = (integral.mean(centre - half, centre + half) - black) * scale;
            row[x] = uint8_t(std::clamp(std::lround(level), 0L, 63L));
        }
        if (monitor) monitor->lines(y + 1, picture.lines);
    }
}

Reception findTransmission(const FrequencyTrack& track, const ReceiverOptions& options, ReceptionMonitor* monitor) {
    Reception reception;
    ReceptionReport& report = reception.report;
    const TransmissionModel& model = options.model;
    if (track.frequency.empty() || percentileOf(track.amplitude, 0.99) < 1e-4f) {
        reception.status = ReceptionStatus::noSignal;
        return reception;
    }
    const double end = track.firstTime + double(track.frequency.size()) / track.rate;
    const std::vector<AptTone> tones = findAptTones(track);

    PhasingSearch search;
    search.to = end;
    if (model.linesPerMinute) search.expectedPeriod = 60 / *model.linesPerMinute;
    bool linesFromPicture = false;
    if (!options.noApt) {
        // A start tone counts when phasing follows it: picture content that
        // alternated for a while (a recording that begins inside a picture)
        // has none.
        bool anyTone = false;
        for (const AptTone& tone : tones) {
            if (model.aptStart && !rateMatches(tone.rate, *model.aptStart)) continue;
            anyTone = true;
            search.from = tone.end;
            search.to = std::min(end, tone.end + 90);
            search.middle = tone.middle;
            search.swing = std::max(tone.swing, 200.0);
            report.phasing = findPhasing(track, search);
            if (!report.phasing) continue;
            report.start = tone;
            break;
        }
        if (!report.start) {
            reception.status = anyTone ? ReceptionStatus::noPhasing : ReceptionStatus::noStartTone;
            return reception;
        }
        report.ioc = model.ioc ? model.ioc : iocOfStartRate(report.start->rate);
        tell(monitor, format("APT start tone %.0f Hz at %.1f s%s", report.start->rate, report.start->start,
                             report.ioc ? format(" (IOC %d)", report.ioc).c_str() : ""));
    } else {
        report.ioc = model.ioc;
        const double white = model.white.value_or(kStandardWhite), black = model.black.value_or(kStandardBlack);
        search.middle = (white + black) / 2;
        search.swing = white - black;
        report.phasing = findPhasing(track, search);
        if (!report.phasing) {
            // No phasing either: the lines come from the picture itself.
            const double period = 60 / model.linesPerMinute.value_or(120);
            const std::optional<LineSync> sync = syncFromPicture(track, track.firstTime, end, period);
            if (!sync) {
                reception.status = ReceptionStatus::noPhasing;
                return reception;
            }
            Phasing lines;
            lines.linePeriod = sync->period;
            lines.firstBoundary = sync->start;
            lines.white = model.white ? *model.white : percentileOf(track.frequency, 0.98);
            lines.black = model.black ? *model.black : percentileOf(track.frequency, 0.02);
            lines.pulseWidth = 0;
            lines.lastIndex = -1;  // the picture starts at firstBoundary
            report.phasing = lines;
            linesFromPicture = true;
        }
    }
    const Phasing& phasing = *report.phasing;
    // Lines found from the picture start where the picture does.
    report.kind = linesFromPicture ? PhasingKind::standard : phasingKindOf(phasing);
    report.linePeriod = phasing.linePeriod;
    report.linesPerMinute = model.linesPerMinute ? *model.linesPerMinute : std::round(60 / phasing.linePeriod);
    report.clockPpm = (phasing.linePeriod * report.linesPerMinute / 60 - 1) * 1e6;
    report.white = phasing.white;
    report.black = phasing.black;
    report.tuningOffset = phasing.white - model.white.value_or(kStandardWhite);
    report.pictureStart = pictureStart(phasing, report.kind);
    tell(monitor, format("%s: %d lines, %.0f lines per minute, clock %+.0f ppm, tuning %+.0f Hz",
                         linesFromPicture ? "lines from the picture" : "phasing", phasing.pulses,
                         report.linesPerMinute, report.clockPpm, report.tuningOffset));

    double pictureEnd = end;
    for (const AptTone& tone : tones) {
        if (tone.start < report.pictureStart + 2 * report.linePeriod) continue;
        const bool expected = model.aptStop || report.ioc;
        const bool wanted = model.aptStop ? rateMatches(tone.rate, *model.aptStop)
                            : report.ioc  ? rateMatches(tone.rate, kStandardAptStop)
                                          : true;
        if (!wanted || !blackOrSilenceAfter(track, tone, report.black, report.white, expected)) continue;
        report.stop = tone;
        pictureEnd = tone.start;
        break;
    }

    ReceivedPicture& picture = reception.picture;
    picture.width = pictureWidthOf(model, report.ioc);
    const double lines = std::floor((pictureEnd - report.pictureStart) / report.linePeriod + 0.02);
    picture.lines = int(std::clamp(lines, 0.0, 32767.0));
    tell(monitor, format("picture: %d lines of %d pixels", picture.lines, picture.width));
    if (report.stop) tell(monitor, format("APT stop tone %.0f Hz at %.1f s", report.stop->rate, report.stop->start));
    reception.status = report.stop ? ReceptionStatus::received : ReceptionStatus::cutOff;
    return reception;
}

void readPicture(const FrequencyTrack& track, Reception& reception, ReceptionMonitor* monitor) {
    const ReceptionReport& report = reception.report;
    readLines(track, report.pictureStart, report.linePeriod, report.black, report.white, reception.picture, monitor);
    if (report.stop && report.kind == PhasingKind::ours) dropBlackCarrier(reception.picture, report.linePeriod);
}

Reception receivePicture(const FrequencyTrack& track, const ReceiverOptions& options, ReceptionMonitor* monitor) {
    Reception reception = findTransmission(track, options, monitor);
    if (reception.status == ReceptionStatus::received || reception.status == ReceptionStatus::cutOff)
        readPicture(track, reception, monitor);
    return reception;
}

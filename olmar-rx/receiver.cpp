#include "receiver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio_tone_detector.h"
#include "line_sync.h"
#include "track_tools.h"

namespace {

// The mean over this much of each pixel, centred: the edges of a pixel
// carry the change from its neighbours.
constexpr double kPixelWindow = 0.7;
// torva keys black for five seconds before the APT stop tone.
constexpr double kOurBlackCarrier = 5.0;
// Pixels per line when neither the mode nor a start tone gives a width.
constexpr int kDefaultPixels = 1809;
// The phasing follows the start tone within this many seconds.
constexpr double kPhasingAfterTone = 90;
// The carrier's levels for a search without a tone are taken over this
// much of the recording from where the search begins.
constexpr double kLevelWindow = 120;
// The most a receiver is mistuned, Hz.
constexpr double kLargestMistuning = 100;
// The largest clock error of a sender and a receiver together.
constexpr double kLargestClockError = 1000e-6;

bool rateMatches(double measured, double wanted) { return std::abs(measured - wanted) <= kToneRateTolerance * wanted; }

std::string format(const char* pattern, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

void tell(ReceptionMonitor* monitor, const std::string& text) {
    if (monitor) monitor->stage(text);
}

struct AptRates {
    std::vector<double> start, stop;
};

// The tones that count: the mode's, or in the automatic mode the
// standard's and those of torva's settings.
AptRates aptRatesOf(const ReceiverOptions& options) {
    const TransmissionModel& model = options.model;
    AptRates rates;
    if (model.aptStart) rates.start = {*model.aptStart};
    else rates.start = {double(kWefax576.aptStart), double(kWefax288.aptStart), double(options.torva.aptStart)};
    if (model.aptStop) rates.stop = {*model.aptStop};
    else rates.stop = {double(kStandardAptStop), double(options.torva.aptStop)};
    return rates;
}

bool among(double rate, const std::vector<double>& rates) {
    return std::any_of(rates.begin(), rates.end(), [&](double r) { return rateMatches(rate, r); });
}

// An audio tone moves with the receiver's tuning; an alternation does not.
double nominalRate(const AptTone& tone, double tuning) {
    return tone.form == AptForm::audio ? tone.rate - tuning : tone.rate;
}

// Before the tuning is known: an audio tone moves with it by up to the
// most a receiver is mistuned.
bool mayStart(const AptTone& tone, const AptRates& rates) {
    if (tone.form == AptForm::alternation) return among(tone.rate, rates.start);
    return std::any_of(rates.start.begin(), rates.start.end(),
                       [&](double r) { return std::abs(tone.rate - r) <= kLargestMistuning; });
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

size_t indexAt(const FrequencyTrack& track, double seconds) {
    return std::min(track.frequency.size(), size_t(std::max(0.0, (seconds - track.firstTime) * track.rate)));
}

// A stop tone is followed by the black carrier or by silence. Picture
// content that alternates for seconds (bars, a fine pattern) goes on with
// more picture. A recording that ends right after the tone shows neither:
// the tone, of a stop tone's rate, counts then.
bool blackOrSilenceAfter(const FrequencyTrack& track, const AptTone& tone, double black, double white) {
    const double from = tone.end + 0.3, to = tone.end + 1.8;
    const size_t a = indexAt(track, from), b = indexAt(track, to);
    if (track.firstTime + double(track.frequency.size()) / track.rate < to) return true;
    const float present = presenceLevel(track);
    std::vector<float> carrier;
    for (size_t i = a; i < b; ++i)
        if (track.amplitude[i] >= present) carrier.push_back(track.frequency[i]);
    if (carrier.size() * 10 <= (b - a)) return true;
    // The median holds in noise where single values scatter widely.
    return percentileOf(carrier, 0.5) < black + 0.25 * (white - black);
}

// The carrier's black and white as the track shows them between two times:
// where it is present, the levels near its lowest and highest, over a
// millisecond each (single values scatter in noise as far as the
// discriminator's limit). Levels, not exact order statistics: a few
// thousand entries evenly spread over those where the carrier is present
// are looked at.
std::pair<double, double> carrierLevels(const FrequencyTrack& track, double from, double to) {
    const size_t a = indexAt(track, from), b = indexAt(track, to);
    const float present = presenceLevel(track);
    const auto isPresent = [&](size_t i) { return track.amplitude[i] >= present; };
    size_t count = 0;
    for (size_t i = a; i < b; ++i) count += isPresent(i);
    if (count == 0) return {double{kStandardBlack}, double{kStandardWhite}};
    const size_t step = std::max<size_t>(1, count / kLevelSamples);
    const size_t width = size_t(track.rate / 1000) + 1, half = width / 2;
    std::vector<float> picked;
    picked.reserve(count / step + 1);
    for (size_t i = a, n = 0; i < b; ++i) {
        if (!isPresent(i) || n++ % step != 0) continue;
        const size_t first = std::max(a, i - std::min(i, half)), last = std::min(b, i + (width - half));
        double sum = 0;
        for (size_t j = first; j < last; ++j) sum += track.frequency[j];
        picked.push_back(float(sum / double(last - first)));
    }
    return percentilesOf(picked, 0.03, 0.97);
}

PhasingSearch phasingSearchFor(const ReceiverOptions& options) {
    PhasingSearch search;
    if (options.model.linesPerMinute) {
        search.periods = {60 / *options.model.linesPerMinute};
        search.trySpacing = false;
        return search;
    }
    for (double rate : kStandardLineRates) search.periods.push_back(60 / rate);
    if (std::none_of(std::begin(kStandardLineRates), std::end(kStandardLineRates),
                     [&](double rate) { return rate == double(options.torva.linesPerMinute); }))
        search.periods.push_back(60.0 / options.torva.linesPerMinute);
    return search;
}

// The phasing after a start tone candidate: for an alternation at the
// tone's levels, for an audio tone at those the carrier shows.
std::optional<Phasing> phasingAfter(const FrequencyTrack& track, const AptTone& tone, double end,
                                    const ReceiverOptions& options) {
    PhasingSearch search = phasingSearchFor(options);
    search.from = tone.end;
    search.to = std::min(end, tone.end + kPhasingAfterTone);
    if (tone.form == AptForm::alternation) {
        search.middle = tone.middle;
        search.swing = std::max(tone.swing, 200.0);
    } else {
        const auto [black, white] = carrierLevels(track, search.from, search.to);
        search.middle = (black + white) / 2;
        search.swing = std::max(white - black, 200.0);
    }
    return findPhasing(track, search);
}

// Without phasing, the lines as the picture shows them: the period at
// which its lines resemble each other, its seam, and its own black and
// white. Given as a phasing of no pulses that ends one line before the
// picture's first whole line.
std::optional<Phasing> linesFromPicture(const FrequencyTrack& track, double from, double end,
                                        const std::vector<AptTone>& tones, const ReceiverOptions& options) {
    // The picture goes on until a tone that may stop it.
    const AptRates rates = aptRatesOf(options);
    for (const AptTone& tone : tones)
        if (tone.start > from && (tone.form == AptForm::audio || among(tone.rate, rates.stop))) {
            end = std::min(end, tone.start);
            break;
        }
    const std::vector<double> periods = phasingSearchFor(options).periods;
    const std::optional<double> period = linePeriodOfPicture(track, from, end, periods);
    if (!period) return std::nullopt;
    const std::optional<LineSync> sync = syncFromPicture(track, from, end, *period);
    // A clock is a few hundred ppm off at most; a period further off is
    // no line rate but some other repetition (a wobble of the carrier).
    if (!sync || std::abs(sync->period / *period - 1) > kLargestClockError) return std::nullopt;
    Phasing lines;
    lines.linePeriod = sync->period;
    lines.firstBoundary = sync->start - sync->period;
    lines.lastIndex = 0;
    // A chart is mostly white: its white is plain to see, but its black
    // lines are thin and may never reach black; black lies the standard's
    // swing below the white unless the picture shows a deeper one.
    const auto [black, white] = carrierLevels(track, sync->start, std::min(end, sync->start + 100 * sync->period));
    lines.white = options.model.white.value_or(white);
    lines.black = options.model.black.value_or(std::min(black, white - (kStandardWhite - kStandardBlack)));
    return lines;
}

}  // namespace

int iocOfStartRate(double rate) {
    if (rateMatches(rate, kWefax576.aptStart)) return kWefax576.ioc;
    if (rateMatches(rate, kWefax288.aptStart)) return kWefax288.ioc;
    return 0;
}

int pictureWidthOf(const TransmissionModel& model, int ioc) {
    return model.pixels ? *model.pixels : ioc ? pixelsOfIoc(ioc) : kDefaultPixels;
}

PhasingKind phasingKindOf(const Phasing& phasing, const std::optional<AptTone>& start) {
    if (isOurPulse(phasing)) return PhasingKind::ours;
    return start && start->form == AptForm::alternation ? PhasingKind::leading : PhasingKind::centred;
}

DemodulatorSetup demodulatorFor(const TransmissionModel& model, unsigned inputRate) {
    DemodulatorSetup setup;
    setup.inputRate = inputRate;
    const double white = model.white.value_or(double{kStandardWhite}),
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

std::vector<AptTone> findBothAptForms(std::span<const float> audio, unsigned rate, double audioStart,
                                      const FrequencyTrack& track) {
    std::vector<AptTone> audioTones = findAudioTones(audio, rate);
    for (AptTone& tone : audioTones) {
        tone.start += audioStart;
        tone.end += audioStart;
    }
    return withAudioTones(track, audioTones);
}

std::vector<AptTone> withAudioTones(const FrequencyTrack& track, const std::vector<AptTone>& audioTones) {
    std::vector<AptTone> tones = findAptTones(track);
    tones.insert(tones.end(), audioTones.begin(), audioTones.end());
    std::sort(tones.begin(), tones.end(), [](const AptTone& a, const AptTone& b) { return a.start < b.start; });
    return tones;
}

bool hasPicture(const Reception& reception) {
    return reception.status == ReceptionStatus::received || reception.status == ReceptionStatus::cutOff;
}

double transmissionBegins(const ReceptionReport& report) {
    return report.start ? report.start->start : report.phasing ? report.phasing->firstBoundary : report.pictureStart;
}

double blockEnd(const LineGeometry& lines, int first) {
    return lines.start + (first + kLinesAtOnce + 1) * lines.period;
}

void readLineBlock(const FrequencyTrack& track, const LineGeometry& lines, int first, int count, uint8_t* rows,
                   TrackIntegral& integral) {
    const auto width = size_t(lines.width);
    const double pixel = lines.period / double(width), half = kPixelWindow * pixel / 2;
    const double scale = 63.0 / (lines.white - lines.black);
    integral.integrate(track, lines.start + (first - 1) * lines.period, blockEnd(lines, first));
    for (int y = 0; y < count; ++y) {
        const double lineStart = lines.start + (first + y) * lines.period;
        uint8_t* row = rows + size_t(y) * width;
        for (size_t x = 0; x < width; ++x) {
            const double centre = lineStart + (double(x) + 0.5) * pixel;
            const double level = (integral.mean(centre - half, centre + half) - lines.black) * scale;
            row[x] = uint8_t(std::clamp(std::lround(level), 0L, 63L));
        }
    }
}

void readLines(const FrequencyTrack& track, double start, double period, double black, double white,
               ReceivedPicture& picture, ReceptionMonitor* monitor) {
    const LineGeometry lines{start, period, black, white, picture.width};
    picture.levels.assign(size_t(picture.lines) * size_t(picture.width), 0);
    TrackIntegral integral;
    for (int first = 0; first < picture.lines; first += kLinesAtOnce) {
        const int count = std::min(kLinesAtOnce, picture.lines - first);
        readLineBlock(track, lines, first, count, &picture.levels[size_t(first) * size_t(picture.width)], integral);
        if (monitor) monitor->lines(first + count, picture.lines);
    }
}

Reception findTransmission(const FrequencyTrack& track, const std::vector<AptTone>& tones, double from,
                           const ReceiverOptions& options, ReceptionMonitor* monitor) {
    Reception reception;
    ReceptionReport& report = reception.report;
    const TransmissionModel& model = options.model;
    const double end = track.firstTime + double(track.frequency.size()) / track.rate;
    const size_t first = indexAt(track, from);
    if (first >= track.frequency.size() ||
        percentileOf(std::span(track.amplitude).subspan(first), 0.99) < 1e-4f) {
        reception.status = ReceptionStatus::noSignal;
        return reception;
    }
    const AptRates rates = aptRatesOf(options);
    const double nominalWhite = model.white.value_or(double{kStandardWhite});

    // The phasing that comes first, found directly: a recording may begin
    // after the start tone.
    PhasingSearch direct = phasingSearchFor(options);
    direct.from = from;
    direct.to = end;
    const auto [black, white] = carrierLevels(track, from, from + kLevelWindow);
    direct.middle = model.white && model.black ? (*model.white + *model.black) / 2 : (black + white) / 2;
    direct.swing = std::max(model.white && model.black ? *model.white - *model.black : white - black, 200.0);
    std::optional<Phasing> phasing = findPhasing(track, direct);
    const double phasingAt = phasing ? phasing->firstBoundary : end;

    // The start tone before it, in either form, if there is one: a tone
    // counts when phasing follows it (picture content that alternated for
    // a while has none) and, once the phasing tells the tuning, its rate
    // is one that counts.
    bool otherMode = false;
    if (!options.noApt) {
        for (const AptTone& tone : tones) {
            if (tone.start < from || tone.end > phasingAt) continue;
            if (tone.form == AptForm::alternation && !among(tone.rate, rates.start)) {
                // The start tone of a transmission in another mode than the one asked.
                otherMode = otherMode || (model.aptStart && tone.end > phasingAt - kPhasingAfterTone);
                continue;
            }
            std::optional<Phasing> after = phasingAfter(track, tone, end, options);
            if (!after) continue;
            if (!among(nominalRate(tone, after->white - nominalWhite), rates.start)) {
                otherMode = otherMode || model.aptStart.has_value();
                continue;
            }
            report.start = tone;
            phasing = after;
            otherMode = false;
        }
    }
    if (otherMode && !report.start) {
        reception.status = ReceptionStatus::noStartTone;
        return reception;
    }
    if (!phasing && !options.noApt) {
        // A start tone with no phasing after it: the picture follows it
        // (a stop tone has none after it).
        for (const AptTone& tone : tones) {
            if (tone.start < from || !mayStart(tone, rates)) continue;
            phasing = linesFromPicture(track, tone.end, end, tones, options);
            if (!phasing) continue;
            report.start = tone;
            break;
        }
    }
    if (!phasing) phasing = linesFromPicture(track, from, end, tones, options);
    if (!phasing) {
        reception.status = ReceptionStatus::noPhasing;
        return reception;
    }
    report.linesFromPicture = phasing->pulses == 0;
    if (!report.linesFromPicture) report.phasing = phasing;
    const double tuning = phasing->white - nominalWhite;
    if (report.start) {
        const double rate = nominalRate(*report.start, tuning);
        report.ioc = model.ioc ? model.ioc : iocOfStartRate(rate);
        tell(monitor, format("APT start tone %.0f Hz (%s) at %.1f s%s", rate,
                             report.start->form == AptForm::audio ? "audio tone" : "alternation",
                             report.start->start, report.ioc ? format(" (IOC %d)", report.ioc).c_str() : ""));
    } else {
        report.ioc = model.ioc;
        tell(monitor, report.linesFromPicture
                          ? "the recording starts inside a transmission: line start found from the picture"
                          : "no APT start tone: the recording starts after it; phasing found directly");
    }
    // Lines found from the picture start where the picture's seam is.
    report.kind = report.linesFromPicture ? PhasingKind::centred : phasingKindOf(*phasing, report.start);
    report.linePeriod = phasing->linePeriod;
    report.linesPerMinute = model.linesPerMinute ? *model.linesPerMinute : std::round(60 / phasing->linePeriod);
    report.clockPpm = (phasing->linePeriod * report.linesPerMinute / 60 - 1) * 1e6;
    report.white = phasing->white;
    report.black = phasing->black;
    report.tuningOffset = tuning;
    report.pictureStart = pictureStart(*phasing, report.kind);
    tell(monitor, format("%s: %d lines, %.0f lines per minute, clock %+.0f ppm, tuning %+.0f Hz",
                         report.linesFromPicture ? "lines from the picture" : "phasing", phasing->pulses,
                         report.linesPerMinute, report.clockPpm, report.tuningOffset));

    findPictureEnd(track, tones, options, report);

    ReceivedPicture& picture = reception.picture;
    picture.width = pictureWidthOf(model, report.ioc);
    picture.lines = pictureLinesOf(report);
    tell(monitor, format("picture: %d lines of %d pixels", picture.lines, picture.width));
    if (report.stop)
        tell(monitor, format("APT stop tone %.0f Hz at %.1f s", nominalRate(*report.stop, tuning), report.stop->start));
    reception.status = statusOf(report);
    return reception;
}

void findPictureEnd(const FrequencyTrack& track, const std::vector<AptTone>& tones, const ReceiverOptions& options,
                    ReceptionReport& report) {
    const AptRates rates = aptRatesOf(options);
    report.stop.reset();
    report.cutByNextStart = false;
    report.pictureEnd = track.firstTime + double(track.frequency.size()) / track.rate;
    for (const AptTone& tone : tones) {
        if (tone.start < report.pictureStart + 2 * report.linePeriod) continue;
        if (among(nominalRate(tone, report.tuningOffset), rates.stop) &&
            blackOrSilenceAfter(track, tone, report.black, report.white)) {
            report.stop = tone;
            report.pictureEnd = tone.start;
            return;
        }
        if (!options.noApt && mayStart(tone, rates)) {
            report.pictureEnd = tone.start;
            report.cutByNextStart = true;
            return;
        }
    }
}

int pictureLinesOf(const ReceptionReport& report) {
    // The NOAA form's lines begin before the picture does, by the white;
    // the stop tone may come a little early against where the picture's
    // line start was put (a centred pulse read on the NOAA form).
    const double lead = report.kind == PhasingKind::leading && report.phasing ? report.phasing->pulseWidth : 0;
    const double lines = std::floor((report.pictureEnd - report.pictureStart) / report.linePeriod + lead + 0.05);
    return int(std::clamp(lines, 0.0, double(kMostLines)));
}

ReceptionStatus statusOf(const ReceptionReport& report) {
    const bool fromStart = report.start || report.phasing;
    return report.stop && fromStart ? ReceptionStatus::received : ReceptionStatus::cutOff;
}

void endPicture(Reception& reception) {
    const ReceptionReport& report = reception.report;
    // torva's black carrier, also where the lines came from the picture and
    // the form is not known.
    if (report.stop && (report.kind == PhasingKind::ours || report.linesFromPicture))
        dropBlackCarrier(reception.picture, report.linePeriod);
    if (reception.picture.lines < kFewestLines) reception.status = ReceptionStatus::tooShort;
}

#include "reception_scorer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "fm_demodulator.h"
#include "picture_output.h"
#include "receiver.h"
#include "run_program.h"
#include "temporary_folder.h"

namespace {

// A picture in greys of 0..255, as its PNG shows it.
struct Greys {
    int width = 0, lines = 0;
    std::vector<uint8_t> values;
    uint8_t at(int x, int y) const { return values[size_t(y) * size_t(width) + size_t(x)]; }
};

// The picture at width columns (a received picture of another width is
// stretched to it, so that a wrong width shows as error, not as a crash).
Greys greysOf(const ReceivedPicture& picture, int width) {
    Greys g{width, picture.lines, {}};
    g.values.resize(size_t(width) * size_t(picture.lines));
    for (int y = 0; y < picture.lines; ++y)
        for (int x = 0; x < width; ++x) {
            const int from = int(int64_t(x) * picture.width / width);
            g.values[size_t(y) * size_t(width) + size_t(x)] =
                pngGrey(picture.levels[size_t(y) * size_t(picture.width) + size_t(from)]);
        }
    return g;
}

// Every factor-th column, each the mean of its factor columns.
Greys narrowed(const Greys& g, int factor) {
    Greys n{g.width / factor, g.lines, {}};
    for (int y = 0; y < g.lines; ++y)
        for (int x = 0; x < n.width; ++x) {
            int sum = 0;
            for (int i = 0; i < factor; ++i) sum += g.at(x * factor + i, y);
            n.values.push_back(uint8_t(sum / factor));
        }
    return n;
}

constexpr double kNoOverlap = std::numeric_limits<double>::infinity();

// Mean difference when received line y and column x show truth line y + dy
// and column x + dx (circularly), over the lines [from, to) of received.
double errorAt(const Greys& received, const Greys& truth, int dx, int dy, int from, int to, int lineStep = 1,
               int columnStep = 1) {
    double sum = 0;
    size_t count = 0;
    for (int y = std::max(from, -dy); y < std::min(to, truth.lines - dy); y += lineStep)
        for (int x = 0; x < received.width; x += columnStep) {
            const int tx = ((x + dx) % truth.width + truth.width) % truth.width;
            sum += std::abs(int(received.at(x, y)) - int(truth.at(tx, y + dy)));
            ++count;
        }
    return count ? sum / double(count) : kNoOverlap;
}

struct Alignment {
    int dx = 0, dy = 0;
    double error = kNoOverlap;
};

// Circular column shift and line offset that match best: first on columns
// narrowed fourfold over every shift, then the line offset around the one
// expected, then the column shift to the pixel.
Alignment align(const Greys& received, const Greys& truth, int expectedDy) {
    constexpr int kNarrow = 4;
    const Greys r4 = narrowed(received, kNarrow), t4 = narrowed(truth, kNarrow);
    Alignment best;
    for (int dx = 0; dx < t4.width; ++dx) {
        const double e = errorAt(r4, t4, dx, expectedDy, 0, r4.lines, 2);
        if (e < best.error) best = {dx * kNarrow, expectedDy, e};
    }
    const int coarseDx = best.dx;
    best.error = kNoOverlap;
    for (int dy = expectedDy - 40; dy <= expectedDy + 40; ++dy) {
        const double e = errorAt(received, truth, coarseDx, dy, 0, received.lines, 1, 2);
        if (e < best.error) best = {coarseDx, dy, e};
    }
    const int coarseDy = best.dy;
    best.error = kNoOverlap;
    for (int dy = coarseDy - 1; dy <= coarseDy + 1; ++dy)
        for (int dx = coarseDx - 2 * kNarrow; dx <= coarseDx + 2 * kNarrow; ++dx) {
            const double e = errorAt(received, truth, dx, dy, 0, received.lines);
            if (e < best.error) best = {dx, dy, e};
        }
    best.dx = ((best.dx % truth.width) + truth.width) % truth.width;
    return best;
}

// The column shift, to a fraction of a pixel, at which the lines [from, to) match best.
double shiftOfBand(const Greys& received, const Greys& truth, const Alignment& at, int from, int to) {
    constexpr int kReach = 4;
    double errors[2 * kReach + 1];
    int best = 0;
    for (int d = -kReach; d <= kReach; ++d) {
        errors[d + kReach] = errorAt(received, truth, at.dx + d, at.dy, from, to);
        if (errors[d + kReach] < errors[best]) best = d + kReach;
    }
    if (best == 0 || best == 2 * kReach) return best - kReach;
    const double a = errors[best - 1], b = errors[best], c = errors[best + 1];
    const double curvature = a - 2 * b + c;
    return best - kReach + (curvature > 0 ? 0.5 * (a - c) / curvature : 0);
}

// The same demodulator and line reader as the program's, told where the lines are.
ReceivedPicture referenceReception(const Audio& audio, const SentPicture& sent) {
    ReceptionReport report;
    report.white = sent.white;
    report.black = sent.black;
    report.linePeriod = sent.linePeriod;
    const int width = sent.expected.width;
    const FrequencyTrack track = demodulate(audio.samples, matchedDemodulator(report, width, audio.rate));
    ReceivedPicture picture;
    picture.width = width;
    picture.lines = sent.expected.lines - sent.firstWholeLine;
    readLines(track, sent.firstLineStart + sent.firstWholeLine * sent.linePeriod, sent.linePeriod, sent.black,
              sent.white, picture, nullptr);
    return picture;
}

PictureScore scorePicture(const ReceivedPicture& received, const ReceivedPicture& reference, const SentPicture& sent) {
    const Greys truth = greysOf(sent.expected, sent.expected.width);
    const Greys got = greysOf(received, truth.width);
    PictureScore score;
    score.lines = received.lines;
    score.expectedLines = sent.expected.lines - sent.firstWholeLine;
    score.referenceError = errorAt(greysOf(reference, truth.width), truth, 0, sent.firstWholeLine, 0, reference.lines);
    if (got.lines == 0) {
        score.meanError = kNoOverlap;
        return score;
    }
    const Alignment at = align(got, truth, sent.firstWholeLine);
    score.meanError = at.error;
    score.lineOffset = at.dy;
    score.lineStart = double(at.dx > truth.width / 2 ? at.dx - truth.width : at.dx) / truth.width;
    // The lines both hold, their first and last fifth.
    const int first = std::max(0, -at.dy), last = std::min(got.lines, truth.lines - at.dy);
    const int band = std::max(4, (last - first) / 5);
    if (last - first >= 2 * band)
        score.slant = shiftOfBand(got, truth, at, last - band, last) - shiftOfBand(got, truth, at, first, first + band);
    return score;
}

// The pictures olmar-rx wrote for OUTPUT base: base.001, or base-1.001,
// base-2.001 ... when the recording held more than one.
std::vector<ReceivedPicture> picturesWritten(const std::string& base) {
    if (std::filesystem::exists(base + ".001")) return {readFaxPicture(base + ".001")};
    std::vector<ReceivedPicture> pictures;
    for (int n = 1; std::filesystem::exists(base + "-" + std::to_string(n) + ".001"); ++n)
        pictures.push_back(readFaxPicture(base + "-" + std::to_string(n) + ".001"));
    return pictures;
}

}  // namespace

ReceptionScore scoreReceptionOf(const std::string& wav, const FaxRecording& truth) {
    TemporaryFolder folder("olmar-rx-score");
    const std::string base = folder.file("rx");
    const RunResult run = runProgram(OLMAR_RX_EXECUTABLE, {wav, base});
    ReceptionScore score;
    score.status = run.status;
    score.messages = run.output;
    const std::vector<ReceivedPicture> pictures = picturesWritten(base);
    score.written = pictures.size();
    const Audio audio = readAudio(wav);
    for (size_t i = 0; i < std::max(pictures.size(), truth.pictures.size()); ++i) {
        if (i >= truth.pictures.size()) {
            score.pictures.push_back({pictures[i].lines, 0, 0, 0, 0, kNoOverlap, 0});
            continue;
        }
        const SentPicture& sent = truth.pictures[i];
        const ReceivedPicture received = i < pictures.size() ? pictures[i] : ReceivedPicture{};
        score.pictures.push_back(scorePicture(received, referenceReception(audio, sent), sent));
    }
    return score;
}

ReceptionScore scoreReception(const FaxRecording& recording) {
    TemporaryFolder folder("olmar-rx-case");
    const std::string wav = folder.file("recording.wav");
    writeAudio(wav, recording.audio);
    return scoreReceptionOf(wav, recording);
}

std::string unmetGoals(const ReceptionScore& score, const ReceptionGoals& goals) {
    std::string unmet;
    char line[200];
    auto miss = [&](const char* format, auto... values) {
        std::snprintf(line, sizeof line, format, values...);
        unmet += line;
        unmet += '\n';
    };
    if (score.status != goals.status) miss("exit status %d, not %d", score.status, goals.status);
    if (score.written != goals.pictures) miss("%zu pictures, not %zu", score.written, goals.pictures);
    for (size_t i = 0; i < score.written; ++i) {
        const PictureScore& p = score.pictures[i];
        const int n = int(i + 1);
        // A few lines more or fewer at the ends are the receiver's judgement; a strip or a doubled picture is not.
        if (std::abs(p.lines - p.expectedLines) > 3 + p.expectedLines / 20)
            miss("picture %d: %d lines, not %d", n, p.lines, p.expectedLines);
        if (std::abs(p.lineStart) > goals.lineStartTolerance)
            miss("picture %d: line start %.2f %% of the width off (at most %.1f %%)", n, 100 * p.lineStart,
                 100 * goals.lineStartTolerance);
        if (std::abs(p.slant) >= goals.maxSlant) miss("picture %d: slant %.1f px", n, p.slant);
        if (!(p.meanError <= goals.errorRatio * p.referenceError))
            miss("picture %d: error %.1f/255, over %.1f x the reference's %.1f", n, p.meanError, goals.errorRatio,
                 p.referenceError);
    }
    return unmet;
}

std::string describe(const ReceptionScore& score) {
    std::string text = "exit " + std::to_string(score.status) + ", " + std::to_string(score.written) + " picture" +
                       (score.written == 1 ? "" : "s");
    char figures[200];
    for (size_t i = 0; i < score.pictures.size(); ++i) {
        const PictureScore& p = score.pictures[i];
        if (i >= score.written) {
            std::snprintf(figures, sizeof figures, "; transmission %zu not received (reference %.1f/255)", i + 1,
                          p.referenceError);
            text += figures;
            continue;
        }
        std::snprintf(figures, sizeof figures,
                      "; %d/%d lines (from line %d), line start %+.2f %%, slant %+.1f px, error %.1f/255 "
                      "(reference %.1f)",
                      p.lines, p.expectedLines, p.lineOffset, 100 * p.lineStart, p.slant, p.meanError,
                      p.referenceError);
        text += figures;
    }
    return text;
}

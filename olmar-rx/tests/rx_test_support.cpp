#include "rx_test_support.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

#include "fax_header.h"
#include "file_bytes.h"
#include "line_codec.h"
#include "line_record.h"
#include "picture_output.h"
#include "settings_file.h"
#include "run_program.h"

ReceivedPicture makePicture(int width, int lines, const LevelFunction& level) {
    ReceivedPicture picture;
    picture.width = width;
    picture.lines = lines;
    picture.levels.resize(size_t(width) * size_t(lines));
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width; ++x) picture.levels[size_t(y) * size_t(width) + size_t(x)] = level(x, y);
    return picture;
}

ReceivedPicture testPattern(int width, int lines) {
    return makePicture(width, lines, [=](int x, int y) -> uint8_t {
        // Stays within 0 to 63 because x is below width: at width 200, x = 199 gives 12736 / 200 =
        // 63.
        if (y < lines / 4) return uint8_t(x * 64 / width);                    // ramp
        if (y < lines / 2) return ((x / 8) % 2) ? 63 : 8;                       // bars
        if (std::abs(x - y * width / lines) < 3) return 0;                      // diagonal
        return uint8_t(((x / 20 + y / 10) % 4) * 20);                            // blocks
    });
}

void writeFaxPicture(const ReceivedPicture& picture, const std::string& base) {
    std::string error;
    if (writePicture(picture, 0, outputNames(base), true, error) != 0) throw std::runtime_error(error);
}

ReceivedPicture readFaxPicture(const std::string& file) {
    FaxFile fax;
    FaxFileInfo info;
    ReceivedPicture picture;
    // A file that can't be opened gives a picture without content, not an exception, so the
    // failure shows in the caller's check of the line count.
    if (openFaxFile(file, info, fax) != 0) return picture;
    picture.width = info.pixelsPerLine;
    std::vector<uint8_t> line(info.pixelsPerLine), records(kMaxRecordLength);
    while (decodeFaxLine(fax, info, line, records)) {
        picture.levels.insert(picture.levels.end(), line.begin(), line.end());
        // Lines are counted as they are decoded, so the result tells what the file really holds.
        ++picture.lines;
    }
    return picture;
}

void writeTorvaSettings(const std::string& file, const TorvaRender& render) {
    TransmitParameters transmit;
    transmit.aptStart = static_cast<uint16_t>(render.aptStart);
    transmit.aptStop = static_cast<uint16_t>(render.aptStop);
    transmit.linesPerMinute = static_cast<uint16_t>(render.linesPerMinute);
    transmit.whiteFrequency = static_cast<uint16_t>(render.white);
    transmit.frequencySwing = static_cast<uint16_t>(render.swing);
    const SettingsBytes bytes = encodeSettings(HardwareSettings{}, transmit);
    if (!writeBytes(file, {bytes.begin(), bytes.end()})) throw std::runtime_error("cannot write " + file);
}

int renderWithTorva(const std::string& fax, const std::string& wav, const TorvaRender& render) {
    // The settings of this render only, in a file of the test's own.
    TemporaryFolder home("olmar-rx");
    writeTorvaSettings(home.file("TORVA.CFG"), render);
    return runProgram(TORVA_EXECUTABLE, {"--settings", home.file("TORVA.CFG"), "--send", fax, "--audio", wav,
                                         "--rate", std::to_string(render.rate)})
        .status;
}

Audio readAudio(const std::string& file) {
    // Zeroed because libsndfile wants the format field to be 0 when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* in = sf_open(file.c_str(), SFM_READ, &info);
    Audio audio;
    if (!in) return audio;
    audio.rate = unsigned(info.samplerate);
    std::vector<float> frames(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(in, frames.data(), info.frames);
    sf_close(in);
    // Steps a whole frame at a time and so keeps the first channel alone.
    for (size_t i = 0; i < frames.size(); i += size_t(info.channels)) audio.samples.push_back(frames[i]);
    return audio;
}

void writeAudio(const std::string& file, const Audio& audio) {
    SF_INFO info{};
    info.samplerate = int(audio.rate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!out) throw std::runtime_error("cannot write " + file);
    // Without clipping, libsndfile lets samples beyond full scale wrap round to the opposite sign
    // on conversion to 16 bits. It must be set before the write.
    sf_command(out, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_writef_float(out, audio.samples.data(), sf_count_t(audio.samples.size()));
    sf_close(out);
}

namespace {

constexpr double kLineStartWhite = 0.05;

}  // namespace

ReceivedPicture readFromWithin(const ReceivedPicture& source, double from) {
    const int white = int(std::lround(kLineStartWhite * source.width)), shift = int(std::lround(from * source.width));
    return makePicture(source.width, source.lines, [&](int x, int y) -> uint8_t {
        const int sx = (x + shift) % source.width;
        const int sy = y + (x + shift) / source.width;
        return sx < white || sy >= source.lines ? 63 : source.levels[size_t(sy) * size_t(source.width) + size_t(sx)];
    });
}

Audio wefaxSignal(const WefaxTransmission& setup, const ReceivedPicture& picture) {
    Audio audio;
    audio.rate = setup.rate;
    const double fs = setup.rate;
    const double period = 60 / setup.linesPerMinute * (1 + setup.clockPpm * 1e-6);
    const bool centred = setup.sender == WefaxSender::centredPulse;
    double phase = 0;
    auto sound = [&](double seconds, const std::function<double(double)>& frequency) {
        const auto count = size_t(std::llround(seconds * fs));
        for (size_t i = 0; i < count; ++i) {
            phase += 2 * std::numbers::pi * (frequency(double(i) / fs) + setup.offset) / fs;
            if (phase > 2 * std::numbers::pi) phase -= 2 * std::numbers::pi;
            audio.samples.push_back(float(0.5 * std::sin(phase)));
        }
    };
    auto tone = [&](double seconds, const std::function<double(double)>& brightness) {
        sound(seconds, [&](double t) { return setup.black + brightness(t) * (setup.white - setup.black); });
    };
    // APT: the carrier alternating at the rate, or an audio tone at it.
    auto apt = [&](double rate) {
        if (centred) sound(5, [rate](double) { return rate; });
        else tone(5, [rate](double t) { return std::fmod(t * rate, 1.0) < 0.5 ? 0.0 : 1.0; });
    };
    const double startRate = setup.aptStart > 0 ? setup.aptStart : setup.ioc == 576 ? 300 : 675;
    tone(setup.leadIn, [](double) { return 1.0; });
    apt(startRate);
    // Phasing: 5 % white at each line start, black for the rest of the line.
    const double pulseStart = centred ? -kLineStartWhite / 2 : 0;
    tone(setup.phasingLines * period, [&](double t) {
        return std::fmod(t / period - pulseStart, 1.0) < kLineStartWhite ? 1.0 : 0.0;
    });
    const double lines = picture.lines;
    tone(lines * period, [&](double t) {
        const double u = t / period;
        const auto y = std::min(int(u), picture.lines - 1);
        const double along = u - std::floor(u);
        if (!centred && along < kLineStartWhite) return 1.0;
        const auto x = std::min(int(along * picture.width), picture.width - 1);
        return picture.levels[size_t(y) * size_t(picture.width) + size_t(x)] / 63.0;
    });
    if (setup.stopTone) {
        apt(450);
        tone(10, [](double) { return 0.0; });
    }
    return audio;
}

void addNoise(Audio& audio, double snrIn3kHz, unsigned seed) {
    // Sine of amplitude 0.5 has power 0.125; white noise spreads over rate / 2.
    const double noisePower3k = 0.125 / std::pow(10, snrIn3kHz / 10);
    // The ratio is defined in a 3 kHz band, but the noise fills everything up to half the rate, so
    // its power is scaled up. For 20 dB at 11025 Hz: 0.00125 * 5512.5 / 3000 = 0.0023, a sigma of
    // about 0.048.
    const double sigma = std::sqrt(noisePower3k * (audio.rate / 2.0) / 3000);
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0, sigma);
    for (float& s : audio.samples) s = float(s + gauss(random));
}

void fade(Audio& audio, double from, double seconds) {
    // The carrier drops away within 50 ms and comes back as fast; the noise stays.
    for (size_t i = 0; i < audio.samples.size(); ++i) {
        const double t = double(i) / audio.rate;
        // Seconds to the nearer edge of the fade, negative outside it. For a fade from 7 s lasting
        // 1 s, 7.025 s gives 0.025 and half the amplitude; from 7.05 to 7.95 s the carrier is
        // gone.
        const double inside = std::min(t - from, from + seconds - t);
        if (inside > 0) audio.samples[i] *= float(std::max(0.0, 1 - inside / 0.05) * 1.0);
    }
}

namespace {

// Mean grey difference when received pixel (x, y) is laid on source pixel (x + dx, y + dy). Pixels
// without a partner are skipped, and 8 columns at either side are left out.
double errorAt(const ReceivedPicture& received, const ReceivedPicture& source, int dx, int dy, int fromLine,
               int toLine) {
    double sum = 0;
    size_t count = 0;
    for (int y = fromLine; y < toLine; ++y) {
        const int sy = y + dy;
        if (sy < 0 || sy >= source.lines || y >= received.lines) continue;
        for (int x = 8; x < received.width - 8; ++x) {
            const int sx = x + dx;
            if (sx < 0 || sx >= source.width) continue;
            const int a = pngGrey(received.levels[size_t(y) * size_t(received.width) + size_t(x)]);
            const int b = pngGrey(source.levels[size_t(sy) * size_t(source.width) + size_t(sx)]);
            sum += std::abs(a - b);
            ++count;
        }
    }
    // No overlap at all gives a huge error instead of a perfect 0, so such a shift can't win the
    // search.
    return count ? sum / double(count) : 1e9;
}

// The horizontal position (sub-pixel) at which a band of lines matches best.
double bestShift(const ReceivedPicture& received, const ReceivedPicture& source, int dy, int from, int to) {
    double errors[9];
    for (int d = -4; d <= 4; ++d) errors[d + 4] = errorAt(received, source, d, dy, from, to);
    int best = 0;
    for (int d = 1; d < 9; ++d)
        if (errors[d] < errors[best]) best = d;
    // At either end of the range there is no neighbour on one side to fit a curve through, so the
    // whole-pixel shift is returned.
    if (best == 0 || best == 8) return best - 4;
    const double a = errors[best - 1], b = errors[best], c = errors[best + 1];
    const double curvature = a - 2 * b + c;
    // Lowest point of the parabola through the three errors. With 6, 2 and 4 the curvature is 6
    // and the minimum lies 0.5 * 2 / 6 = 0.17 pixels towards the smaller neighbour. Three equal
    // errors have curvature 0 and would divide by zero.
    return best - 4 + (curvature > 0 ? 0.5 * (a - c) / curvature : 0);
}

}  // namespace

Comparison compare(const ReceivedPicture& received, const ReceivedPicture& source) {
    Comparison result;
    double best = 1e9;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
            const double e = errorAt(received, source, dx, dy, 0, received.lines);
            if (e < best) {
                best = e;
                result.shiftX = dx;
                result.shiftY = dy;
            }
        }
    // Taken at zero shift, not at the best one, so a displaced picture shows up here too. Lines
    // missing on either side are skipped, which is why the tests check the line count separately.
    result.meanError = errorAt(received, source, 0, 0, 0, std::max(received.lines, source.lines));
    // A fifth of the picture, 12 lines of 60, but at least 4. Slant is the difference between the
    // best shifts of the last and the first band, so a shift common to the whole picture cancels
    // out.
    const int band = std::max(4, source.lines / 5);
    result.slant = bestShift(received, source, result.shiftY, source.lines - band, source.lines) -
                   bestShift(received, source, result.shiftY, 0, band);
    return result;
}

Reception receiveAudio(const Audio& audio, const ReceiverOptions& options) {
    return receiveRecording(audio.samples, audio.rate, options);
}

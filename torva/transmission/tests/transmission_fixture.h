// What the transmission tests share: a session on the simulated PC (paced
// by the test, writes recorded) with a scripted keyboard on its clock,
// small picture files, and the timeline a transmission must follow on that
// machine.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fax_fixture.h"
#include "fax_header.h"
#include "tone_clock.h"
#include "temporary_folder.h"
#include "scripted_keyboard.h"
#include "simulated_pc.h"
#include "text_console.h"
#include "text_windows.h"
#include "torva_session.h"

constexpr uint64_t kStandardPeriod = kSystemTickCount;
constexpr uint16_t kModemPort = 0x378;
constexpr uint16_t kPttPort = 0x3F8;

// When each stage of a picture transmission without a key happens on the
// simulated PC. A new channel 0 count takes effect at the next reload, so
// every clock change begins when the period in effect ends; millisecond
// waits count system ticks (ms rounded up to whole ticks).
struct PictureTimeline {
    uint64_t aptStartFirstTick, aptStartTicks, aptStartCount;
    uint64_t preparationStart, preparationEnd;
    std::vector<uint64_t> sampleTimes;  // every phasing and picture Sample
    uint64_t blackStart, aptStopFirstTick, aptStopTicks, aptStopCount, finalBlackStart, end;

    static uint64_t ticksOf(unsigned ms) { return systemTicksCovering(ms); }

    PictureTimeline(const TransmitParameters& parameters, SampleClock clock, int pixelsPerLine, int pictureLines,
                    int32_t timerClock = 1193182) {
        aptStartCount = twoToneDivisor(timerClock, parameters.aptStart);
        aptStartTicks = 2 * 5 * uint64_t{parameters.aptStart};
        aptStartFirstTick = (ticksOf(5000) + 1) * kStandardPeriod;
        preparationStart = aptStartFirstTick + (aptStartTicks - 1) * aptStartCount;
        preparationEnd = preparationStart + aptStartCount + (ticksOf(12000) - 1) * kStandardPeriod;

        // The first Sample comes when the standard period ends; the one after
        // it a sampleReload later, and from then on each period is the count
        // the handler loaded one tick before.
        const uint64_t samples = uint64_t(25 + pictureLines) * pixelsPerLine;
        uint64_t t = preparationEnd + kStandardPeriod;
        uint32_t accumulator = 0;
        std::vector<uint64_t> loaded;  // count loaded at each tick
        for (uint64_t n = 0; n < samples; ++n) {
            sampleTimes.push_back(t);
            const uint32_t sum = accumulator + clock.fractionStep;
            loaded.push_back(clock.sampleReload + (sum >> 15));
            accumulator = sum & 0x7FFF;
            t += n == 0 ? clock.sampleReload : loaded[n - 1];
        }
        blackStart = sampleTimes.back();
        const uint64_t periodInEffect = samples >= 2 ? loaded[samples - 2] : clock.sampleReload;
        const uint64_t blackEnd = blackStart + periodInEffect + (ticksOf(5000) - 1) * kStandardPeriod;
        aptStopCount = twoToneDivisor(timerClock, parameters.aptStop);
        aptStopTicks = 2 * 5 * uint64_t{parameters.aptStop};
        aptStopFirstTick = blackEnd + kStandardPeriod;
        finalBlackStart = aptStopFirstTick + (aptStopTicks - 1) * aptStopCount;
        end = finalBlackStart + aptStopCount + (ticksOf(5000) - 1) * kStandardPeriod;
    }
};

// The Sample of picture line `line`, pixel `x`, of the test pictures.
using PictureContent = std::function<uint8_t(int line, int x)>;

class TransmissionTest : public ::testing::Test {
protected:
    SimulatedPc pc{nullptr, nullptr};
    ScriptedKeyboard keys{[this] { return pc.now(); }};
    TextConsole console{&keys};
    WindowStack windows{console};
    TorvaSession session{pc, console, windows};
    TemporaryFolder folder{"torva-transmission"};
    const std::filesystem::path& directory = folder.path();

    void SetUp() override {
        pc.setKeySource(&keys);
        pc.recordWrites(true);
        session.hardwareSettings.modemPort = kModemPort;
        session.hardwareSettings.pttPort = kPttPort;
    }

    std::string path(const std::string& name) const { return (directory / name).string(); }

    void choosePicture(const std::string& file) {
        ASSERT_EQ(openFaxFile(file, session.pictureInfo, session.pictureFile), 0);
        session.currentPictureFile = 0;
    }

    SampleClock sampleClock() const {
        return *computeSampleClock(session.hardwareSettings.timerClock, session.transmitParameters.linesPerMinute,
                                   session.pictureInfo.pixelsPerLine);
    }
    PictureTimeline timeline() const {
        return PictureTimeline(session.transmitParameters, sampleClock(), session.pictureInfo.pixelsPerLine,
                               session.pictureInfo.lineCount, session.hardwareSettings.timerClock);
    }

    std::vector<OutputWrite> writesOf(OutputKind kind) const {
        std::vector<OutputWrite> selected;
        for (const OutputWrite& write : pc.writes())
            if (write.kind == kind) selected.push_back(write);
        return selected;
    }
};

// A version 3.3 picture whose pixel values are level(line, x).
inline void writeVersion33(const std::string& file, uint16_t pixelsPerLine, int lines, bool grey64,
                           const std::function<uint8_t(int, int)>& level) {
    ASSERT_TRUE(writeVersion33Picture(file, pixelsPerLine, lines, grey64, level)) << file;
}

// A version 2.5 grey picture (16 greys) made of the given records.
inline void writeVersion25(const std::string& file, uint16_t pixelsPerLine,
                           const std::vector<std::vector<uint8_t>>& records) {
    const uint8_t header[10] = {static_cast<uint8_t>(pixelsPerLine & 0xFF), static_cast<uint8_t>(pixelsPerLine >> 8),
                                0, 1, 120, 0, 1, 0, 1, 0};
    std::vector<uint8_t> bytes;
    for (char c : std::string_view("PIXMORE-FAX\x1A")) bytes.push_back(static_cast<uint8_t>(c));
    for (uint8_t b : header) bytes.push_back(b);
    for (const auto& record : records) {
        bytes.push_back(static_cast<uint8_t>(record.size() & 0xFF));
        bytes.push_back(static_cast<uint8_t>(record.size() >> 8));
        for (uint8_t b : record) bytes.push_back(b);
    }
    for (int i = 0; i < 8; ++i) bytes.push_back(0xFF);
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    ASSERT_EQ(std::fclose(out), 0);
}

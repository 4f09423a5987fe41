// Round trips: GIF pictures written by giflib, converted by kavrel and
// decoded from the fax picture files, give back their grey levels and
// colour components.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gif_test_files.h"
#include "kavrel_test_support.h"

namespace {

class RoundTrip : public ScratchFolderTest {
protected:
    // Converts pic.gif and checks that file holds, for every pixel, the
    // value levelOf gives for its colour index.
    template <typename LevelOf>
    static void expectLevels(const TestPicture& p, const std::string& file, LevelOf levelOf) {
        // The ASSERT macros here leave only this helper, so a test that calls it goes on to its
        // next statement after a failure; the failure itself is still recorded.
        FaxPicture fax = readFaxPicture(file);
        ASSERT_EQ(fax.opened, 0) << file;
        // The loops below index lines by y, so the number of rows must be settled before the first
        // pixel is compared.
        ASSERT_EQ(fax.lines.size(), static_cast<size_t>(p.height)) << file;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                ASSERT_EQ(fax.lines[y][x], levelOf(p.pixels[static_cast<size_t>(y) * p.width + x]))
                    << file << " at " << x << "," << y;
    }
};

TEST_F(RoundTrip, gives_back_16_and_64_grey_levels) {
    struct Case {
        int width, height;
        bool sixtyFour, interlaced;
    };
    // The pictures mix narrow and wide, low and tall, with both ways of storing rows: interlacing
    // is tried once with 16 levels and once with 64.
    const Case cases[] = {{16, 16, false, false}, {1600, 40, false, true}, {333, 100, true, false},
                          {1600, 24, true, true},  {17, 1600, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.sixtyFour ? " -6" : ""));
        TestPicture p;
        p.width = c.width;
        p.height = c.height;
        p.palette = c.sixtyFour ? greyPalette64() : greyPalette16();
        // The number of colours asked for follows the palette chosen just above; change the two
        // together, or pixels may point at entries the palette does not have.
        p.pixels = patternPixels(c.width, c.height, c.sixtyFour ? 64 : 16, 7);
        p.interlaced = c.interlaced;
        ASSERT_TRUE(writeGifWithGiflib("pic.gif", p));
        RunResult run = runInProcess(c.sixtyFour ? std::vector<std::string>{"-6", "pic"} : std::vector<std::string>{"pic"});
        // The line ends around the text pin down the whole line, so a code that merely starts with
        // 0 does not match.
        ASSERT_NE(run.output.find("\nerror code = 0\r\n"), std::string::npos) << run.output;
        // The colour index is itself the expected level, which holds only while entry i of the
        // grey palettes stands for grey level i.
        expectLevels(p, "pic.001", [](uint8_t index) { return index; });
    }
}

TEST_F(RoundTrip, gives_back_the_colour_components_of_every_colour_map_size) {
    // The colour maps run from 2 entries (1 bit) to 256 (8 bits), each converted with and without
    // -6.
    for (int bits = 1; bits <= 8; ++bits) {
        for (bool sixtyFour : {false, true}) {
            SCOPED_TRACE(testing::Message() << bits << " bits" << (sixtyFour ? " -6" : ""));
            TestPicture p;
            p.width = 48;
            p.height = 36;
            p.palette = colourPalette(bits);
            p.pixels = patternPixels(48, 36, 1 << bits, static_cast<uint32_t>(bits));
            ASSERT_TRUE(writeGifWithGiflib("pic.gif", p));
            std::vector<std::string> arguments = {"-s", "pic"};
            if (sixtyFour) arguments.insert(arguments.begin(), "-6");
            RunResult run = runInProcess(arguments);
            ASSERT_NE(run.output.find(std::to_string(1 << bits) + " colors\r\n"), std::string::npos) << run.output;
            ASSERT_NE(run.output.find("\nerror code = 0\r\n"), std::string::npos) << run.output;
            // Colour components have 8 bits; the shift keeps the upper 6 for 64 levels or the
            // upper 4 for 16. A red of 200 is expected as 50 with -6 and as 12 without.
            const int shift = sixtyFour ? 2 : 4;
            // With -s each component has a picture file of its own, so the same pixels are
            // compared three times, each time through another member of the palette entry.
            expectLevels(p, "pic.r01", [&](uint8_t i) { return p.palette[i].red >> shift; });
            expectLevels(p, "pic.g01", [&](uint8_t i) { return p.palette[i].green >> shift; });
            expectLevels(p, "pic.b01", [&](uint8_t i) { return p.palette[i].blue >> shift; });
        }
    }
}

TEST_F(RoundTrip, converts_large_pictures_that_clear_their_dictionary) {
    // Noise over 256 colours fills the dictionary many times: giflib sends
    // clear codes in mid-stream.
    TestPicture p;
    p.width = 1600;
    p.height = 1600;
    p.palette = greyPalette64();
    // The pixels are asked for in 64 colours only; the white entries just enlarge the colour map
    // to 256, so that its pixels are coded with 8 bits.
    p.palette.resize(256, {255, 255, 255});
    p.pixels = patternPixels(1600, 1600, 64, 11);
    ASSERT_TRUE(writeGifWithGiflib("pic.gif", p));
    RunResult run = runInProcess({"-6", "pic"});
    EXPECT_GT(std::count(run.output.begin(), run.output.end(), '*'), 10);
    ASSERT_NE(run.output.find("\nerror code = 0\r\n"), std::string::npos) << run.output;
    expectLevels(p, "pic.001", [](uint8_t index) { return index; });
}

class Samples : public ScratchFolderTest {};

TEST_F(Samples, the_test_chart_is_made_by_make_testchart_and_converts) {
    const std::vector<uint8_t> chart = readBytes(OLMAR_SAMPLES_DIR "/testchart.gif");
    // The signature check below builds a string from the first six bytes, so a missing or very
    // short sample has to stop the test here.
    ASSERT_GT(chart.size(), 6u);
    EXPECT_EQ(std::string(chart.begin(), chart.begin() + 6), "GIF87a");
    // The single quotes keep a path with spaces in one piece for the shell. Without chart.gif
    // nothing further can be checked, hence the ASSERT.
    ASSERT_EQ(std::system("'" MAKE_TESTCHART_EXECUTABLE "' chart.gif"), 0);
    // The comparison is byte for byte: any change to the drawing, the palette or the way the GIF
    // is coded calls for a newly made sample.
    EXPECT_EQ(readBytes("chart.gif"), chart) << "samples/testchart.gif differs from what make_testchart draws";

    RunResult run = runInProcess({"-6", "chart"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("800 * 600 pixels, 64 colors\r\n"), std::string::npos) << run.output;
    FaxPicture fax = readFaxPicture("chart.001");
    ASSERT_EQ(fax.lines.size(), 600u);
    EXPECT_EQ(fax.info.pixelMode, pixelMode64Greys);
    // The 64-step wedge: step k of 12 pixels from x = 16 on, in rows 90 to 149.
    for (int step = 0; step < 64; ++step) EXPECT_EQ(fax.lines[120][16 + step * 12 + 6], step) << step;
}

}  // namespace

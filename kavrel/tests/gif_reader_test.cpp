// The GIF87a reader: what it accepts, what it refuses, and its report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif_test_files.h"
#include "kavrel_test_support.h"

namespace {

class GifReader : public ScratchFolderTest {
protected:
    static TestPicture picture(int width, int height) {
        TestPicture p;
        p.width = width;
        p.height = height;
        p.palette = greyPalette16();
        p.pixels = patternPixels(width, height, 16, 1);
        return p;
    }
    static bool accepted(const RunResult& run) {
        return run.status == 0 && run.output.find("no or no valid input-file") == std::string::npos &&
               run.output.find("\nerror code = 0\r\n") != std::string::npos;
    }
    static bool refused(const RunResult& run) {
        return run.status == 1 && run.output.find("no or no valid input-file\r\n") != std::string::npos;
    }
};

TEST_F(GifReader, accepts_and_refuses_by_version_size_and_extensions) {
    // Pictures beyond 1600 pixels are scaled to fit; any number of extension
    // blocks is skipped; GIF89a is read as well.
    struct Case {
        const char* what;
        int width, height, comments;
        bool gif89, accept;
    };
    const Case cases[] = {
        {"16 x 16", 16, 16, 0, false, true},       {"1600 x 16", 1600, 16, 0, false, true},
        {"16 x 1600", 16, 1600, 0, false, true},   {"15 wide", 15, 16, 0, false, false},
        {"15 high", 16, 15, 0, false, false},      {"3200 wide", 3200, 32, 0, false, true},
        {"3200 high", 32, 3200, 0, false, true},   {"one comment", 40, 20, 1, false, true},
        {"two comments", 40, 20, 2, false, true},  {"GIF89a", 40, 20, 0, true, true},
        {"3200 wide to 15 high", 3200, 30, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPicture p = picture(c.width, c.height);
        p.comments = c.comments;
        p.gif89 = c.gif89;
        ASSERT_TRUE(writeGifWithGiflib("pic.gif", p));
        ASSERT_EQ(readBytes("pic.gif")[4], c.gif89 ? '9' : '7');
        RunResult run = runInProcess({"pic"});
        EXPECT_EQ(accepted(run), c.accept) << run.output;
        EXPECT_EQ(refused(run), !c.accept) << run.output;
        EXPECT_EQ(readFaxPicture("pic.001").opened, c.accept ? 0 : -1);
        std::remove("pic.001");
    }
}

TEST_F(GifReader, refuses_broken_headers) {
    TestPicture p = picture(16, 16);
    const std::vector<uint8_t> good = handMadeGif(p, 4, packCodes(lzwEncode(p.pixels, 4, true)));
    const size_t aspect = 12, codeSize = 13 + 48 + 10;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool accept;
    };
    auto with = [&good](size_t at, uint8_t value) {
        std::vector<uint8_t> bytes = good;
        bytes[at] = value;
        return bytes;
    };
    const Case cases[] = {
        {"as written", good, true},
        {"aspect byte set", with(aspect, 49), false},
        {"code size nibble 0", with(codeSize, 0x00), false},
        {"code size nibble 9", with(codeSize, 0x09), false},
        {"code size 0x14 reads as 4", with(codeSize, 0x14), true},
        {"not a GIF", std::vector<uint8_t>{'B', 'M', 1, 2, 3, 4, 5, 6}, false},
        {"lower case signature", with(0, 'g'), false},
        {"no image separator", with(codeSize - 10, ';'), false},
        {"cut in the colour map", std::vector<uint8_t>(good.begin(), good.begin() + 30), false},
        {"cut in the image descriptor", std::vector<uint8_t>(good.begin(), good.begin() + 66), false},
        {"empty file", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes("pic.gif", c.bytes));
        RunResult run = runInProcess({"pic"});
        EXPECT_EQ(accepted(run), c.accept) << run.output;
        EXPECT_EQ(refused(run), !c.accept) << run.output;
    }
}

TEST_F(GifReader, refuses_a_missing_file) {
    RunResult run = runInProcess({"nothing"});
    EXPECT_TRUE(refused(run));
    EXPECT_NE(run.output.find("opening nothing.gif for input\n"), std::string::npos);
    EXPECT_TRUE(folderContents().empty());
}

TEST_F(GifReader, reports_the_picture_parameters) {
    TestPicture p;
    p.width = 640;
    p.height = 480;
    p.palette = colourPalette(8);
    p.pixels.assign(640 * 480, 5);  // no clear code beyond the first
    ASSERT_TRUE(writeGifWithGiflib("pic.gif", p));
    RunResult run = runInProcess({"-6", "pic"});
    EXPECT_EQ(run.output,
              "\nGIF->FAX converter V1.3\r\n"
              "opening pic.gif for input\n"
              "\ngif parameters :\r\n"
              "640 * 480 pixels, 256 colors\r\n"
              "pass = 0\r\n"
              "init.codesize = 9\r\n"
              "creating 6-bit-image\r\n"
              "\n"
              "*opening pic.001 for output\n"
              "*\nerror code = 0\r\n");
}

TEST_F(GifReader, lists_the_colour_map_and_converts_nothing) {
    TestPicture p = picture(20, 30);
    p.palette = {{0, 0, 0}, {255, 128, 7}, {9, 99, 200}, {255, 255, 255}};
    p.pixels = patternPixels(20, 30, 4, 1);
    p.interlaced = true;
    ASSERT_TRUE(writeGifWithGiflib("pic.gif", p));
    RunResult run = runProgram({"-c", "-m300", "pic"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output,
              "\nGIF->FAX converter V1.3\r\n"
              "opening pic.gif for input\n"
              "\ngif parameters :\r\n"
              "20 * 30 pixels, 4 colors\r\n"
              "pass = 1\r\n"
              "init.codesize = 3\r\n"
              "splitting in fundamental colors\r\n"
              "Fax-image will have 1406 lines\r\n"
              "Color-map-entries follow\r\nCol# Rval Gval Bval\r\n"
              "   0   0    0    0\r\n"
              "   1  255   128    7\r\n"
              "   2   9   99   200\r\n"
              "   3  255   255   255\r\n"
              "\n");
    EXPECT_EQ(folderContents(), std::vector<std::string>{"pic.gif"});
}

TEST_F(GifReader, reads_a_local_colour_map_over_the_global_one) {
    TestPicture p = picture(32, 16);
    p.palette = colourPalette(4);             // 16 entries, not grey
    p.localPalette = greyPalette16();
    p.localPalette.resize(8);                 // a local map of 3 bits
    p.pixels = patternPixels(32, 16, 8, 4);
    ASSERT_TRUE(writeGifWithGiflib("pic.gif", p));
    RunResult run = runInProcess({"pic"});
    EXPECT_NE(run.output.find("32 * 16 pixels, 8 colors\r\n"), std::string::npos) << run.output;
    FaxPicture fax = readFaxPicture("pic.001");
    ASSERT_EQ(fax.lines.size(), 16u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(fax.lines[y][x], p.pixels[y * 32 + x]) << x << "," << y;
}

}  // namespace

// Grey levels, colour tables, line scale and the row repetition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fax_header.h"
#include "gif_test_files.h"
#include "kavrel_test_support.h"
#include "pixel_conversion.h"

namespace {

struct GreyCase {
    Rgb colour;
    int level16;
    int level64;
};

TEST(GreyLevel, follows_the_extended_precision_formula) {
    const GreyCase cases[] = {
        {{0, 0, 0}, 0, 0},        {{255, 255, 255}, 15, 63}, {{255, 0, 0}, 4, 19},
        {{0, 255, 0}, 9, 37},     {{0, 0, 255}, 2, 7},       {{9, 9, 9}, 0, 2},
        {{128, 128, 128}, 7, 32}, {{26, 26, 26}, 1, 6},      {{247, 247, 247}, 14, 61},
    };
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.colour.red) << "," << int(c.colour.green) << ","
                                        << int(c.colour.blue));
        EXPECT_EQ(greyLevel(c.colour.red, c.colour.green, c.colour.blue, false), c.level16);
        EXPECT_EQ(greyLevel(c.colour.red, c.colour.green, c.colour.blue, true), c.level64);
    }
}

TEST(GreyLevel, greys_just_below_each_step_fall_one_level_lower) {
    // 17k - 8 in all three components: exact arithmetic would give level k.
    for (int k = 1; k <= 15; ++k) {
        auto v = static_cast<uint8_t>(17 * k - 8);
        EXPECT_EQ(greyLevel(v, v, v, false), k - 1) << "grey " << int(v);
    }
}

TEST(FillColourEntry, fills_the_tables_for_each_option_set) {
    ConversionState grey;
    fillColourEntry(grey, 7, 255, 0, 0);
    EXPECT_EQ(grey.colourTables.green[7], 4);
    EXPECT_EQ(grey.colourTables.red[7], 0);

    ConversionState split;
    split.splitColours = true;
    fillColourEntry(split, 3, 0xF7, 0x84, 0x13);
    EXPECT_EQ(split.colourTables.red[3], 0x0F);
    EXPECT_EQ(split.colourTables.green[3], 0x08);
    EXPECT_EQ(split.colourTables.blue[3], 0x01);
    split.sixtyFourGreys = true;
    fillColourEntry(split, 3, 0xF7, 0x84, 0x13);
    EXPECT_EQ(split.colourTables.red[3], 0x3D);
    EXPECT_EQ(split.colourTables.green[3], 0x21);
    EXPECT_EQ(split.colourTables.blue[3], 0x04);

    ConversionState listing;
    listing.listColourMap = listing.splitColours = true;
    fillColourEntry(listing, 255, 0xF7, 0x84, 0x13);
    EXPECT_EQ(listing.colourTables.red[255], 0xF7);
    EXPECT_EQ(listing.colourTables.green[255], 0x84);
    EXPECT_EQ(listing.colourTables.blue[255], 0x13);
}

struct ScaleCase {
    int width, height, modul;
    float lineScale;
    int plannedLineCount;
    int headerModul;
    int linesWritten;
};

const ScaleCase kScaleCases[] = {
    {320, 200, 0, 1.0f, 200, 102, 200},         {640, 480, 0, 1.0f, 480, 204, 480},
    {640, 480, 288, 1.40625f, 675, 288, 675},   {320, 200, 288, 2.8125f, 562, 287, 561},
    {640, 480, 150, 0.732421875f, 351, 149, 352}, {800, 600, 576, 2.25f, 1350, 576, 1349},
    {1600, 16, 40, 0.078125f, 1, 32, 2},
};

TEST(ComputeLineScale, gives_the_scale_line_count_and_modul_of_each_size) {
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -m" << c.modul);
        ConversionState state;
        state.width = static_cast<uint16_t>(c.width);
        state.height = static_cast<uint16_t>(c.height);
        state.requestedModul = c.modul;
        computeLineScale(state);
        EXPECT_EQ(state.lineScale, c.lineScale);
        EXPECT_EQ(state.plannedLineCount, c.plannedLineCount);
        EXPECT_EQ(state.headerModul, c.headerModul);
        EXPECT_EQ(countFinalLines(state), c.linesWritten);
    }
}

TEST(RowRepeats, repeat_and_drop_rows_by_the_line_scale) {
    auto pattern = [](float scale, int rows) {
        float written = 0.0f, target = 0.5f;
        std::vector<int> repeats;
        for (int k = 0; k < rows; ++k) repeats.push_back(nextRowRepeats(scale, written, target));
        return repeats;
    };
    EXPECT_EQ(pattern(1.40625f, 8), (std::vector<int>{1, 1, 2, 1, 2, 1, 1, 2}));
    EXPECT_EQ(pattern(0.732421875f, 7), (std::vector<int>{1, 1, 0, 1, 1, 1, 0}));
    EXPECT_EQ(pattern(1.0f, 5), (std::vector<int>{1, 1, 1, 1, 1}));
}

class LineScaleConversion : public ScratchFolderTest {};

TEST_F(LineScaleConversion, written_files_carry_the_line_count_and_modul) {
    for (const ScaleCase& c : kScaleCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -m" << c.modul);
        TestPicture picture;
        picture.width = c.width;
        picture.height = c.height;
        picture.palette = greyPalette16();
        picture.pixels = patternPixels(c.width, c.height, 16, 3);
        ASSERT_TRUE(writeGifWithGiflib("pic.gif", picture));
        std::vector<std::string> arguments = {"pic"};
        if (c.modul != 0) arguments.insert(arguments.begin(), "-m" + std::to_string(c.modul));
        RunResult run = runInProcess(arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.output.find("\nerror code = 0\r\n"), std::string::npos) << run.output;
        const std::string announced = "Fax-image will have " + std::to_string(c.plannedLineCount) + " lines\r\n";
        EXPECT_EQ(run.output.find(announced) != std::string::npos, c.plannedLineCount != c.height);

        FaxPicture fax = readFaxPicture("pic.001");
        ASSERT_EQ(fax.opened, 0);
        EXPECT_EQ(fax.info.lineCount, c.linesWritten);
        EXPECT_EQ(fax.info.modul, c.headerModul);
        EXPECT_EQ(fax.info.pixelsPerLine, c.width);
        const std::string zei = "Zei:" + std::string(c.plannedLineCount < 1000 ? " " : "") +
                                (c.plannedLineCount < 100 ? " " : "") + (c.plannedLineCount < 10 ? " " : "") +
                                std::to_string(c.plannedLineCount) + " ";
        std::vector<uint8_t> bytes = readBytes("pic.001");
        EXPECT_NE(std::string(bytes.begin(), bytes.begin() + 80).find(zei), std::string::npos);
    }
}

}  // namespace

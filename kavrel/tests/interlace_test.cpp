// Interlaced pictures: pass files, their messages and the merged result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gif_test_files.h"
#include "kavrel_test_support.h"

namespace {

class Interlace : public ScratchFolderTest {
protected:
    static TestPicture picture(int width, int height, bool interlaced) {
        TestPicture p;
        p.width = width;
        p.height = height;
        p.palette = greyPalette16();
        p.pixels = patternPixels(width, height, 16, 9);
        // Each row different from its neighbours, so any misplaced row shows.
        for (int y = 0; y < height; ++y) p.pixels[static_cast<size_t>(y) * width] = static_cast<uint8_t>(y % 16);
        p.interlaced = interlaced;
        return p;
    }
};

TEST_F(Interlace, writes_each_pass_into_its_own_file_and_keeps_only_the_final_one) {
    ASSERT_TRUE(writeGifWithGiflib("NAME.gif", picture(16, 16, true)));
    RunResult run = runInProcess({"NAME"});
    EXPECT_EQ(run.output.substr(run.output.find("pass = ")),
              "pass = 1\r\ninit.codesize = 5\r\n\n"
              "*opening NAME.0i1 for output\n"
              "*reopening NAME.0i1 for input\n"
              "opening NAME.0i2 for output\n"
              "reopening NAME.0i2 for input\n"
              "opening NAME.0i3 for output\n"
              "reopening NAME.0i3 for input\n"
              "opening NAME.001 for output\n"
              "\nerror code = 0\r\n")
        << run.output;
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"NAME.001", "NAME.gif"}));
}

TEST_F(Interlace, names_the_pass_files_after_the_fax_name_for_every_channel) {
    ASSERT_TRUE(writeGifWithGiflib("pic.gif", picture(16, 16, true)));
    RunResult run = runInProcess({"-s", "pic", "out"});
    const std::string pass4 =
        "reopening out.ri3 for input\nopening out.r01 for output\n"
        "reopening out.gi3 for input\nopening out.g01 for output\n"
        "reopening out.bi3 for input\nopening out.b01 for output\n";
    EXPECT_NE(run.output.find(pass4), std::string::npos) << run.output;
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"out.b01", "out.g01", "out.r01", "pic.gif"}));
}

TEST_F(Interlace, gives_the_same_lines_as_the_picture_without_interlace) {
    struct Case {
        int width, height;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {16, 16, {}},          {40, 17, {}},           {33, 23, {"-6"}},        {64, 48, {"-m150"}},
        {64, 47, {"-m", "288"}}, {20, 30, {"-s", "-m500"}}, {100, 61, {"-6", "-m40"}}, {16, 200, {"-s", "-6"}},
        // Far fewer fax lines than rows: a final file shorter than the pass
        // files before it.
        {640, 96, {"-m40"}},   {608, 64, {"-s", "-6", "-m40"}},
        // Large pictures.
        {960, 700, {"-6"}},    {800, 810, {"-s", "-m700"}},
    };
    for (const Case& c : cases) {
        std::string options;
        for (const auto& o : c.options) options += o + " ";
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << options);
        ASSERT_TRUE(writeGifWithGiflib("plain.gif", picture(c.width, c.height, false)));
        ASSERT_TRUE(writeGifWithGiflib("inter.gif", picture(c.width, c.height, true)));
        std::vector<std::string> plainArgs = c.options, interArgs = c.options;
        plainArgs.push_back("plain");
        interArgs.push_back("inter");
        RunResult plain = runInProcess(plainArgs);
        RunResult inter = runInProcess(interArgs);
        ASSERT_NE(plain.output.find("\nerror code = 0\r\n"), std::string::npos) << plain.output;
        ASSERT_NE(inter.output.find("\nerror code = 0\r\n"), std::string::npos) << inter.output;
        const bool split = !c.options.empty() && (c.options[0] == "-s");
        for (const char* extension : split ? std::vector<const char*>{".r01", ".g01", ".b01"}
                                           : std::vector<const char*>{".001"}) {
            std::vector<uint8_t> plainBytes = readBytes(std::string("plain") + extension);
            ASSERT_FALSE(plainBytes.empty());
            EXPECT_EQ(readBytes(std::string("inter") + extension), plainBytes) << extension;
        }
        for (const std::string& name : folderContents()) EXPECT_EQ(name.find(".0i"), std::string::npos) << name;
        for (const std::string& name : folderContents()) std::remove(name.c_str());
    }
}

TEST_F(Interlace, gives_the_same_lines_when_rows_repeat) {
    // Odd rows all alike, even rows alike in runs: a copied line lies
    // between two equal new rows.
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "-s" : "grey");
        TestPicture plain = picture(48, 45, false);
        for (int y = 0; y < plain.height; ++y)
            for (int x = 0; x < plain.width; ++x)
                plain.pixels[static_cast<size_t>(y) * plain.width + x] = static_cast<uint8_t>((x / 7 + (y % 2) * 5 + (y % 2 ? 0 : y / 6)) % 16);
        TestPicture inter = plain;
        inter.interlaced = true;
        ASSERT_TRUE(writeGifWithGiflib("plain.gif", plain));
        ASSERT_TRUE(writeGifWithGiflib("inter.gif", inter));
        std::vector<std::string> plainArgs = {"-m200", "plain"}, interArgs = {"-m200", "inter"};
        if (split) plainArgs.insert(plainArgs.begin(), "-s"), interArgs.insert(interArgs.begin(), "-s");
        runInProcess(plainArgs);
        runInProcess(interArgs);
        const std::string extension = split ? ".g01" : ".001";
        EXPECT_EQ(readBytes("inter" + extension), readBytes("plain" + extension));
        FaxPicture fax = readFaxPicture("plain" + extension);
        EXPECT_GT(fax.lines.size(), 45u);
    }
}

TEST_F(Interlace, ignores_pass_files_left_by_an_earlier_run) {
    // Longer pass files from an interrupted conversion of a bigger picture.
    ASSERT_TRUE(writeGifWithGiflib("big.gif", picture(16, 64, false)));
    runInProcess({"big"});
    for (const char* stale : {"NAME.0i1", "NAME.0i2", "NAME.0i3"})
        std::filesystem::copy_file("big.001", stale, std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(writeGifWithGiflib("NAME.gif", picture(16, 16, true)));
    ASSERT_TRUE(writeGifWithGiflib("plain.gif", picture(16, 16, false)));
    runInProcess({"NAME"});
    runInProcess({"plain"});
    EXPECT_EQ(readFaxPicture("NAME.001").lines, readFaxPicture("plain.001").lines);
    EXPECT_FALSE(std::filesystem::exists("NAME.0i3"));
}

TEST_F(Interlace, delivers_every_row_once_in_picture_order) {
    for (int height : {16, 17, 18, 19, 20, 21, 22, 23, 24, 31}) {
        SCOPED_TRACE(height);
        TestPicture p = picture(16, height, true);
        ASSERT_TRUE(writeGifWithGiflib("pic.gif", p));
        runInProcess({"pic"});
        FaxPicture fax = readFaxPicture("pic.001");
        ASSERT_EQ(fax.lines.size(), static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            EXPECT_TRUE(std::equal(fax.lines[y].begin(), fax.lines[y].end(), p.pixels.begin() + y * 16)) << y;
    }
}

TEST_F(Interlace, leaves_valid_pass_files_when_the_data_end_early) {
    // Rows arrive in the order 0, 8, 4, 12, 2, ...: data for five rows end
    // in pass 3, which leaves the "i2" file.
    TestPicture p = picture(16, 16, true);
    std::vector<uint8_t> stored;
    for (int y : {0, 8, 4, 12, 2}) stored.insert(stored.end(), p.pixels.begin() + y * 16, p.pixels.begin() + y * 16 + 16);
    ASSERT_TRUE(writeBytes("pic.gif", handMadeGif(p, 4, packCodes(lzwEncode(stored, 4, true)))));
    RunResult run = runInProcess({"pic"});
    EXPECT_NE(run.output.find("\nerror code = 42\r\n"), std::string::npos) << run.output;
    EXPECT_EQ(folderContents(), (std::vector<std::string>{"pic.0i2", "pic.gif"}));
    EXPECT_EQ(readFaxPicture("pic.0i2").opened, 0);
    EXPECT_EQ(readFaxPicture("pic.0i2").lines.size(), 4u);
}

TEST_F(Interlace, leaves_the_complete_passes_of_a_large_picture_whose_data_end_early) {
    // 808 rows: passes of 101, 101, 202 and 404 rows. Cut short in the
    // third pass, the second pass's file is left with every row of the
    // first two; cut short in the last, the final file with the lines made
    // so far.
    ASSERT_TRUE(writeGifWithGiflib("whole.gif", picture(800, 808, true)));
    ASSERT_NE(runInProcess({"whole"}).output.find("\nerror code = 0\r\n"), std::string::npos);
    const std::vector<std::vector<uint8_t>> wholeLines = readFaxPicture("whole.001").lines;
    ASSERT_EQ(wholeLines.size(), 808u);
    const std::vector<uint8_t> whole = readBytes("whole.gif");
    for (double kept : {0.4, 0.7, 0.95}) {
        SCOPED_TRACE(kept);
        ASSERT_TRUE(writeBytes("pic.gif", {whole.begin(), whole.begin() + static_cast<long>(kept * whole.size())}));
        RunResult run = runInProcess({"pic"});
        EXPECT_NE(run.output.find("\nerror code = 42\r\n"), std::string::npos) << run.output;
        const std::vector<std::string> left = folderContents();
        ASSERT_EQ(left.size(), 4u);
        FaxPicture fax = readFaxPicture(left[0]);
        EXPECT_EQ(fax.opened, 0);
        if (left[0] == "pic.001") {
            EXPECT_GT(fax.lines.size(), 404u);
            EXPECT_LT(fax.lines.size(), 808u);
            EXPECT_TRUE(std::equal(fax.lines.begin(), fax.lines.end(), wholeLines.begin()));
        } else {
            EXPECT_EQ(left[0], "pic.0i2");
            EXPECT_EQ(fax.lines.size(), 202u);
        }
        std::remove(left[0].c_str());
    }
}

TEST_F(Interlace, a_pass_file_that_cannot_be_created_ends_the_conversion_and_leaves_nothing) {
    // A folder of its name stands where the pass file goes; clear codes
    // within every pass print their marks before it.
    ASSERT_TRUE(writeGifWithGiflib("whole.gif", picture(800, 808, true)));
    struct Case {
        std::vector<std::string> arguments;
        const char* inTheWay;
    };
    const Case cases[] = {{{"whole"}, "whole.0i3"}, {{"whole"}, "whole.001"}, {{"-s", "whole"}, "whole.gi2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inTheWay);
        std::filesystem::create_directory(c.inTheWay);
        const RunResult run = runInProcess(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(std::string("opening ") + c.inTheWay + " for output\n\nerror code = -1\r\n"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("for output\n*"), std::string::npos) << run.output;
        std::vector<std::string> left = {"whole.gif", c.inTheWay};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(folderContents(), left);
        std::filesystem::remove(c.inTheWay);
    }
}

}  // namespace

// The kavrel executable: usage, names, statuses and the files it leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "gif_test_files.h"
#include "kavrel_test_support.h"

namespace {

const std::string kBanner = "\nGIF->FAX converter V1.3\r\n";
const std::string kUsage =
    "\nUsage : kavrel [-6] [-s] [-mModul] gif_filename [fax_filename]\r\n"
    "  option -6 creates 6-bit-fax-image (64 greys)\r\n"
    "  option -s creates 3 fax-files, (colors splitted into R, G and B)\r\n"
    "  option -m allows you to modify the modul of the picture to the\r\n"
    "  specified value. If not specified, the optimum modul is calculated.\r\n\n"
    "  gif_filename can be specified without extension \".gif\"\r\n"
    "  if fax_filename is omitted, path and name is taken from gif_filename\r\n"
    "  fax-file will always have extension .001,\r\n"
    "  or extensions .r01 .g01 .b01 if -s option was specified.\r\n\n";

class Program : public ScratchFolderTest {
protected:
    static void writePicture(const std::string& name, int width = 32, int height = 20) {
        TestPicture p;
        p.width = width;
        p.height = height;
        p.palette = greyPalette16();
        p.pixels = patternPixels(width, height, 16, 5);
        ASSERT_TRUE(writeGifWithGiflib(name, p));
    }
};

TEST_F(Program, prints_the_whole_usage_without_arguments_or_with_more_than_five) {
    RunResult help = runProgram({"--help"});
    ASSERT_EQ(help.output.find(kBanner + kUsage), 0u) << help.output;
    EXPECT_NE(help.output.find("--mode wefax576"), std::string::npos);
    for (const auto& arguments : {std::vector<std::string>{}, std::vector<std::string>{"a", "b", "c", "d", "e", "f"}}) {
        RunResult run = runProgram(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, help.output);
    }
}

TEST_F(Program, converts_with_the_names_and_options_given) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> written;
        int modul, pixelMode;
    };
    const Case cases[] = {
        {{"PIC"}, {"PIC.001"}, 10, 3},
        {{"-6", "PIC"}, {"PIC.001"}, 10, 5},
        {{"-m300", "PIC"}, {"PIC.001"}, 299, 3},
        {{"-m", "300", "PIC"}, {"PIC.001"}, 299, 3},
        {{"-m30", "PIC"}, {"PIC.001"}, 10, 3},
        {{"-m700", "PIC"}, {"PIC.001"}, 10, 3},
        {{"-x", "PIC"}, {"PIC.001"}, 10, 3},
        {{"PIC", "-6"}, {"-6.001"}, 10, 3},
        {{"PIC.BMP", "OUT.FAX"}, {"OUT.001"}, 10, 3},
        {{"-s", "PIC"}, {"PIC.b01", "PIC.g01", "PIC.r01"}, 10, 3},
        {{"-s", "-6", "PIC", "OUT"}, {"OUT.b01", "OUT.g01", "OUT.r01"}, 10, 5},
        {{"--mode", "wefax576", "PIC"}, {"PIC.001"}, 576, 5},
        // The header states the mode's IOC; -m288 the modul the whole lines give.
        {{"--mode", "wefax288", "-s", "-w", "40", "PIC", "OUT"}, {"OUT.b01", "OUT.g01", "OUT.r01"}, 288, 5},
        {{"--mode", "wefax288", "-m288", "-w", "40", "PIC"}, {"PIC.001"}, 287, 5},
    };
    writePicture("PIC.gif");
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.arguments) joined += a + " ";
        SCOPED_TRACE(joined);
        RunResult run = runProgram(c.arguments);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.rfind("\nerror code = 0\r\n"), run.output.size() - 17) << run.output;
        std::vector<std::string> expected = c.written;
        expected.push_back("PIC.gif");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(folderContents(), expected);
        for (const std::string& name : c.written) {
            FaxPicture fax = readFaxPicture(name);
            EXPECT_EQ(fax.opened, 0);
            EXPECT_EQ(fax.info.modul, c.modul);
            EXPECT_EQ(fax.info.pixelMode, c.pixelMode);
            std::remove(name.c_str());
        }
    }
}

TEST_F(Program, refuses_when_there_is_no_valid_input) {
    writePicture("PIC.gif");
    for (const auto& arguments : {std::vector<std::string>{"-6"}, std::vector<std::string>{"-m"},
                                  std::vector<std::string>{"OTHER"}}) {
        RunResult run = runProgram(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("no or no valid input-file\r\nnot found: tried "), std::string::npos) << run.output;
    }
    EXPECT_EQ(folderContents(), std::vector<std::string>{"PIC.gif"});
}

TEST_F(Program, refuses_more_lines_than_the_fax_line_counters_hold) {
    writePicture("narrow.gif", 16, 1600);
    RunResult run = runProgram({"-m600", "narrow"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("\n\nfax-image would have 187384 lines, at most 32767 are possible\r\n"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(folderContents(), std::vector<std::string>{"narrow.gif"});

    // 280 rows give 32696 lines and still convert; 281 rows are too many.
    writePicture("fits.gif", 16, 280);
    run = runProgram({"-m600", "fits"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFaxPicture("fits.001").info.lineCount, 32696);
    writePicture("over.gif", 16, 281);
    EXPECT_EQ(runProgram({"-m600", "over"}).status, 1);
    EXPECT_FALSE(std::filesystem::exists("over.001"));
}

TEST_F(Program, reads_write_protected_pictures_and_upper_case_extensions) {
    writePicture("LOCKED.GIF");
    ASSERT_EQ(chmod("LOCKED.GIF", 0444), 0);
    RunResult run = runProgram({"LOCKED"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("opening LOCKED.GIF for input\n"), std::string::npos);
    EXPECT_EQ(readFaxPicture("LOCKED.001").lines.size(), 20u);
}

TEST_F(Program, takes_names_of_any_length) {
    const std::string name(200, 'p');
    writePicture(name + ".gif");
    RunResult run = runProgram({name + ".gif", name + "q"});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(readFaxPicture(name + "q.001").lines.size(), 20u);
}

TEST_F(Program, reports_output_that_cannot_be_written_completely) {
    writePicture("BIG.gif", 1600, 300);
    // A file size limit of 8 KB: writes beyond it fail (and do not kill).
    RunResult run = runProgram({"BIG"}, "trap '' XFSZ; ulimit -f 16; ");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("\nerror code = -1\r\nfax-file could not be written completely\r\n"),
              std::string::npos)
        << run.output;
}

TEST_F(Program, fails_on_pictures_that_end_early) {
    TestPicture p;
    p.width = p.height = 64;
    p.palette = greyPalette16();
    p.pixels = patternPixels(64, 64, 16, 8);
    ASSERT_TRUE(writeGifWithGiflib("CUT.gif", p));
    std::vector<uint8_t> bytes = readBytes("CUT.gif");
    bytes.resize(bytes.size() * 2 / 3);
    ASSERT_TRUE(writeBytes("CUT.gif", bytes));
    RunResult run = runProgram({"CUT"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("\nerror code = 42\r\n"), std::string::npos) << run.output;
    FaxPicture fax = readFaxPicture("CUT.001");
    EXPECT_EQ(fax.opened, 0);
    EXPECT_GT(fax.lines.size(), 10u);
}

TEST_F(Program, reports_a_failed_output_file_and_ends_cleanly) {
    writePicture("PIC.gif");
    ASSERT_EQ(mkdir("OUT.001", 0755), 0);  // the output name is taken by a folder
    RunResult run = runProgram({"PIC", "OUT"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("opening OUT.001 for output\n\nerror code = -1\r\n"), std::string::npos) << run.output;
}

}  // namespace

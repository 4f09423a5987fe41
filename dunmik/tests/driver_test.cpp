// dunmik's texts and exit statuses, run in-process.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dunmik_driver.h"
#include "fax_fixture.h"
#include "file_bytes.h"
#include "temporary_folder.h"
#include "output_name.h"

namespace {

struct RunResult {
    int status;
    std::string output;
};

RunResult run(const std::vector<std::string>& arguments, const KeyWaiting& key = [] { return false; }) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    int status = runDunmik(arguments, out, key);
    std::fclose(out);
    RunResult result{status, std::string(text, size)};
    std::free(text);
    return result;
}

FaxFixture smallPicture() {
    FaxFixture fixture;
    fixture.pixelsPerLine = 1728;
    fixture.modul = 576;
    for (int y = 0; y < 3; ++y) appendLine(fixture, std::vector<uint8_t>(1728, 15));
    return fixture;
}

class DriverTest : public TestWithDirectory {};

TEST_F(DriverTest, without_arguments_prints_banner_and_usage) {
    RunResult result = run({});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output,
              "\r\nFAX->GIF converter  V1.2\r\n"
              "\nUsage : dunmik fax_file [gif_file]\r\n"
              "  fax_file has to be specified with extension.\r\n"
              "  gif_file will have extension .gif automatically.\r\n"
              "  if gif_file isn't specified, its path & name is taken from fax_file\r\n\n");
}

TEST_F(DriverTest, a_conversion_prints_its_whole_screen_and_succeeds) {
    writeFaxFile(dir + "PIC.FAX", smallPicture());
    RunResult result = run({dir + "PIC.FAX"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "opening " + dir + "PIC.FAX for input\r\n"
                             " 1728 Pkte pro Zeile,     3 Zeilen\r\n"
                             "Modul =  576, 16 Graustufen, Format Vers. 3.3\r\n"
                             "Orientierg. = vert ; von  links nach rechts,  von   oben nach  unten\r\n"
                             "opening " + dir + "PIC.gif for output\r\n*");
    EXPECT_FALSE(readBytes(dir + "PIC.gif").empty());
}

TEST_F(DriverTest, description_names_depth_version_orientation_and_directions) {
    struct Case {
        PixelMode mode;
        bool version33;
        bool horizontal;
        bool rightToLeft;
        bool bottomToTop;
        std::string lines;
    };
    const std::vector<Case> cases = {
        {pixelModeBlackWhite, false, false, false, false,
         "Modul =  576, schwarz/weiss, Format Vers. 2.5\r\n"
         "Orientierg. = vert ; von  links nach rechts,  von   oben nach  unten\r\n"},
        {pixelMode64Greys, true, true, true, true,
         "Modul =  576, 64 Graustufen, Format Vers. 3.3\r\n"
         "Orientierg. =  hor ; von rechts nach  links,  von  unten nach   oben\r\n"},
        {pixelMode16Greys, false, true, false, true,
         "Modul =  576, 16 Graustufen, Format Vers. 2.5\r\n"
         "Orientierg. =  hor ; von  links nach rechts,  von  unten nach   oben\r\n"},
        {pixelMode64Greys, false, false, true, false,
         "Modul =  576, 64 Graustufen, Format Vers. 2.5\r\n"
         "Orientierg. = vert ; von rechts nach  links,  von   oben nach  unten\r\n"},
    };
    for (const Case& c : cases) {
        FaxFixture fixture;
        fixture.pixelsPerLine = 8;
        fixture.pixelMode = c.mode;
        fixture.version33 = c.version33;
        fixture.horizontal = c.horizontal;
        fixture.rightToLeft = c.rightToLeft;
        fixture.bottomToTop = c.bottomToTop;
        appendLine(fixture, std::vector<uint8_t>(8, 1));
        writeFaxFile(dir + "d.fax", fixture);
        std::remove((dir + "d.gif").c_str());  // a GIF there would not be replaced
        RunResult result = run({dir + "d.fax"});
        EXPECT_EQ(result.status, 0);
        EXPECT_NE(result.output.find("    8 Pkte pro Zeile,     1 Zeilen\r\n" + c.lines), std::string::npos)
            << result.output;
    }
}

TEST_F(DriverTest, input_that_is_no_fax_picture_file_is_not_found) {
    {
        std::FILE* f = std::fopen((dir + "text.fax").c_str(), "wb");
        std::fputs("pixmore-fax in the wrong case\x1A" "0123456789", f);
        std::fclose(f);
    }
    for (const std::string& name : {dir + "absent.fax", dir + "text.fax", dir}) {
        RunResult result = run({name});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "opening " + name + " for input\r\nDatei nicht gefunden\n");
    }
    EXPECT_TRUE(readBytes(dir + "text.gif").empty());
}

TEST_F(DriverTest, a_gif_that_cannot_be_created_is_not_found) {
    writeFaxFile(dir + "PIC.FAX", smallPicture());
    RunResult result = run({dir + "PIC.FAX", dir + "nowhere/OUT"});
    EXPECT_EQ(result.status, 1);
    const std::string tail = "opening " + dir + "nowhere/OUT.gif for output\r\nDatei nicht gefunden\n";
    ASSERT_GE(result.output.size(), tail.size());
    EXPECT_EQ(result.output.substr(result.output.size() - tail.size()), tail);
}

TEST_F(DriverTest, a_gif_named_like_its_input_does_not_destroy_it) {
    writeFaxFile(dir + "pic.gif", smallPicture());
    const auto before = readBytes(dir + "pic.gif");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{dir + "pic.gif"}, {dir + "pic.gif", dir + "pic"}}) {
        RunResult result = run(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.output.find(dir + "pic.gif ist die Fax-Datei selbst und würde durch das GIF ersetzt; "
                                           "einen anderen GIF-Namen angeben\n"),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(result.output.find("for output"), std::string::npos) << result.output;
        EXPECT_EQ(readBytes(dir + "pic.gif"), before);
    }
}

TEST_F(DriverTest, a_file_cut_short_gives_the_gif_of_its_lines_and_says_so) {
    // 40 lines of 64 greys as the converter writes them ("Zei:  40").
    ASSERT_TRUE(writeVersion33Picture(dir + "whole.001", 64, 40, true, [](int line, int x) {
        return static_cast<uint8_t>((line * 7 + x) % 64);
    }));
    const std::vector<uint8_t> whole = readBytes(dir + "whole.001");
    struct Case {
        size_t bytes;  // of the whole file
        std::string said;
    };
    const Case cases[] = {
        {whole.size() / 2, "von 40 Zeilen gefunden"},        // inside a record
        {whole.size() - 8, "40 von 40 Zeilen gefunden"},     // the end marker lost
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ASSERT_TRUE(writeBytes(dir + "cut.001", std::vector<uint8_t>(whole.begin(), whole.begin() + c.bytes)));
        RunResult result = run({dir + "cut.001", dir + "cut"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.output.find("*\nDatei unvollständig: "), std::string::npos) << result.output;
        EXPECT_NE(result.output.find(c.said + ", GIF mit diesen Zeilen geschrieben\n"), std::string::npos)
            << result.output;
        EXPECT_FALSE(readBytes(dir + "cut.gif").empty());
    }
    EXPECT_EQ(run({dir + "whole.001", dir + "whole"}).status, 0);
}

TEST_F(DriverTest, second_argument_names_the_output_and_later_ones_are_ignored) {
    writeFaxFile(dir + "PIC.FAX", smallPicture());
    RunResult result = run({dir + "PIC.FAX", dir + "OUT.BMP", "extra"});
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(readBytes(dir + "OUT.gif").empty());
    EXPECT_TRUE(readBytes(dir + "PIC.gif").empty());
}

TEST(OutputName, is_cut_at_the_first_dot_of_the_file_name_part) {
    struct Case {
        const char* given;
        const char* gif;
    };
    for (const Case& c : {Case{"PIC.FAX", "PIC.gif"}, Case{"OUT.BMP", "OUT.gif"}, Case{"PIC", "PIC.gif"},
                          Case{"a.b.c", "a.gif"}, Case{"dir.d/pic.fax", "dir.d/pic.gif"},
                          Case{"../faxes/pic.001", "../faxes/pic.gif"}, Case{"./x.001", "./x.gif"},
                          Case{"dir.v2/x", "dir.v2/x.gif"}, Case{"/tmp/x/pic", "/tmp/x/pic.gif"},
                          Case{"", ".gif"}}) {
        EXPECT_EQ(gifOutputName(c.given), c.gif) << c.given;
    }
}

}  // namespace

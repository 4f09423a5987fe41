// Round trip through the project's other converter: kavrel writes the fax
// picture file, dunmik turns it back into a GIF, giflib reads that GIF. Its
// colour indices are the grey levels (or colour components) kavrel wrote.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gif_test_files.h"
#include "giflib_reader.h"
#include "kavrel_test_support.h"

namespace {

class DunmikRoundTrip : public ScratchFolderTest {
protected:
    // dunmik's GIF of a fax file, as colour indices; empty when it fails.
    static std::vector<uint8_t> throughDunmik(const std::string& fax) {
        const std::string command = "'" DUNMIK_EXECUTABLE "' '" + fax + "' back </dev/null >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return {};
        const auto back = slurpFirstImage("back.gif");
        return back ? back->pixels : std::vector<uint8_t>{};
    }
};

TEST_F(DunmikRoundTrip, gives_back_the_grey_levels) {
    for (bool sixtyFour : {false, true}) {
        SCOPED_TRACE(sixtyFour ? "64 greys" : "16 greys");
        TestPicture p;
        p.width = 120;
        p.height = 50;
        p.palette = sixtyFour ? greyPalette64() : greyPalette16();
        p.pixels = patternPixels(120, 50, sixtyFour ? 64 : 16, 21);
        p.interlaced = sixtyFour;
        ASSERT_TRUE(writeGifWithGiflib("pic.gif", p));
        runInProcess(sixtyFour ? std::vector<std::string>{"-6", "pic"} : std::vector<std::string>{"pic"});
        EXPECT_EQ(throughDunmik("pic.001"), p.pixels);
    }
}

TEST_F(DunmikRoundTrip, gives_back_each_colour_component) {
    TestPicture p;
    p.width = 64;
    p.height = 32;
    p.palette = colourPalette(8);
    p.pixels = patternPixels(64, 32, 256, 5);
    ASSERT_TRUE(writeGifWithGiflib("pic.gif", p));
    runInProcess({"-s", "pic"});
    struct Channel {
        const char* file;
        uint8_t Rgb::*component;
    };
    for (Channel channel : {Channel{"pic.r01", &Rgb::red}, Channel{"pic.g01", &Rgb::green}, Channel{"pic.b01", &Rgb::blue}}) {
        SCOPED_TRACE(channel.file);
        std::vector<uint8_t> expected;
        for (uint8_t index : p.pixels) expected.push_back(static_cast<uint8_t>(p.palette[index].*channel.component >> 4));
        EXPECT_EQ(throughDunmik(channel.file), expected);
    }
}

}  // namespace

// Pictures as people's tools write them: GIF89a from ImageMagick and
// Pillow, an animated GIF, PNG, JPEG and WebP. Each must give exactly what
// the same pixels give through the GIF87a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gif_test_files.h"
#include "giflib_reader.h"
#include "kavrel_test_support.h"
#include "pixel_conversion.h"

namespace {

const std::vector<std::vector<std::string>> kOptionSets = {{}, {"-6"}, {"-s"}, {"-s", "-6"}, {"-m300"}};

std::vector<std::string> outputsOf(const std::vector<std::string>& options, const std::string& base) {
    const bool split = !options.empty() && options[0] == "-s";
    if (!split) return {base + ".001"};
    return {base + ".r01", base + ".g01", base + ".b01"};
}

class PictureFiles : public ScratchFolderTest {
protected:
    static void fixture(const std::string& name) {
        std::filesystem::copy_file(std::string(KAVREL_FIXTURES_DIR "/") + name, name);
    }

    static RunResult convert(std::vector<std::string> options, const std::string& input, const std::string& output) {
        options.push_back(input);
        options.push_back(output);
        return runInProcess(options);
    }

    // picture and twin (a GIF87a file of the same pixels) convert to the
    // same bytes with every option set.
    static void expectSameAsTwin(const std::string& picture, const std::string& twin) {
        for (const auto& options : kOptionSets) {
            SCOPED_TRACE(picture + (options.empty() ? "" : " " + options[0]));
            RunResult run = convert(options, picture, "a");
            ASSERT_EQ(run.status, 0) << run.output;
            ASSERT_EQ(convert(options, twin, "b").status, 0);
            const auto a = outputsOf(options, "a"), b = outputsOf(options, "b");
            for (size_t k = 0; k < a.size(); ++k) {
                const std::vector<uint8_t> expected = readBytes(b[k]);
                ASSERT_FALSE(expected.empty());
                EXPECT_EQ(readBytes(a[k]), expected) << a[k];
            }
        }
    }
};

// giflib's reading of the first image of a GIF, its transparent colour made
// white, written again as GIF87a.
void writeGif87Twin(const std::string& gif, const std::string& twin) {
    const auto image = slurpFirstImage(gif);
    ASSERT_TRUE(image);
    TestPicture picture;
    picture.width = image->width;
    picture.height = image->height;
    for (const auto& colour : image->colours) picture.palette.push_back({colour[0], colour[1], colour[2]});
    if (image->transparentColour >= 0)
        picture.palette.at(static_cast<size_t>(image->transparentColour)) = {255, 255, 255};
    picture.pixels = image->pixels;
    ASSERT_TRUE(writeGifWithGiflib(twin, picture));
}

TEST_F(PictureFiles, gif89a_files_give_what_their_first_image_gives_as_gif87a) {
    for (const char* name : {"im89.gif", "animated.gif", "pillow_alpha.gif"}) {
        fixture(name);
        writeGif87Twin(name, "twin.gif");
        expectSameAsTwin(name, "twin.gif");
    }
}

TEST_F(PictureFiles, png_and_webp_give_what_their_pixels_give_as_gif87a) {
    // The twins are ImageMagick's reading of the same files, put onto white.
    for (const std::string name : {"grey.png", "palette.png", "rgba.png", "deep16.png", "interlaced.png",
                                   "lossless.webp"}) {
        const std::string twin = name.substr(0, name.find('.')) + "_ref.gif";
        fixture(name);
        fixture(twin);
        expectSameAsTwin(name, twin);
    }
}

TEST_F(PictureFiles, jpeg_pixels_get_the_levels_of_their_own_colours) {
    // A JPEG has more colours than a colour map holds: each pixel gets the
    // level its colour gets as a colour map entry.
    for (const std::string name : {"colour.jpg", "grey.jpg", "progressive.jpg"}) {
        SCOPED_TRACE(name);
        fixture(name);
        const std::vector<uint8_t> rgb = readBytes(std::string(KAVREL_FIXTURES_DIR "/") +
                                                   name.substr(0, name.find('.')) + "_jpg.rgb");
        ASSERT_EQ(rgb.size(), 48u * 32u * 3u);
        for (bool sixtyFour : {false, true}) {
            ASSERT_EQ(convert(sixtyFour ? std::vector<std::string>{"-6"} : std::vector<std::string>{}, name, "grey")
                          .status,
                      0);
            ASSERT_EQ(convert(sixtyFour ? std::vector<std::string>{"-s", "-6"} : std::vector<std::string>{"-s"},
                              name, "split")
                          .status,
                      0);
            const FaxPicture grey = readFaxPicture("grey.001");
            const FaxPicture channels[3] = {readFaxPicture("split.r01"), readFaxPicture("split.g01"),
                                            readFaxPicture("split.b01")};
            ASSERT_EQ(grey.lines.size(), 32u);
            const int shift = sixtyFour ? 2 : 4;
            for (size_t y = 0; y < 32; ++y)
                for (size_t x = 0; x < 48; ++x) {
                    const uint8_t* pixel = &rgb[3 * (y * 48 + x)];
                    ASSERT_EQ(grey.lines[y][x], greyLevel(pixel[0], pixel[1], pixel[2], sixtyFour)) << x << "," << y;
                    for (int c = 0; c < 3; ++c) ASSERT_EQ(channels[c].lines[y][x], pixel[c] >> shift) << c;
                }
        }
    }
}

TEST_F(PictureFiles, pictures_beyond_1600_pixels_are_scaled_to_fit_keeping_their_lines) {
    fixture("big.png");
    RunResult run = runInProcess({"big.png"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("3000 * 2000 pixels, PNG\r\nscaled 3000 x 2000 to 1600 x 1067\r\n"), std::string::npos)
        << run.output;
    FaxPicture fax = readFaxPicture("big.001");
    ASSERT_EQ(fax.info.pixelsPerLine, 1600);
    ASSERT_EQ(fax.lines.size(), 1067u);
    // The square 200..699 is black, the paper white; the one-pixel lines at
    // x = 1499 and y = 999 become grey instead of vanishing.
    EXPECT_EQ(fax.lines[200][200], 0);
    EXPECT_EQ(fax.lines[900][1200], 15);
    const auto& row = fax.lines[900];
    EXPECT_TRUE(std::any_of(row.begin() + 795, row.begin() + 805, [](uint8_t v) { return v > 0 && v < 15; }));
    bool greyLine = false;
    for (size_t y = 528; y < 538; ++y) greyLine |= fax.lines[y][1200] > 0 && fax.lines[y][1200] < 15;
    EXPECT_TRUE(greyLine);

    run = runInProcess({"-w", "800", "big.png", "narrow"});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("scaled 3000 x 2000 to 800 x 533\r\n"), std::string::npos) << run.output;
    EXPECT_EQ(readFaxPicture("narrow.001").lines.size(), 533u);
}

TEST_F(PictureFiles, scaling_blocks_of_one_colour_gives_the_picture_of_one_pixel_per_block) {
    // Halving a picture of 2 x 2 blocks averages equal colours: the result
    // is what the GIF87a path makes of one pixel per block, byte for byte.
    struct Case {
        int width, height;
        std::vector<std::string> options;
    };
    for (const Case& c : {Case{3200, 40, {}}, Case{3200, 40, {"-s", "-6"}}, Case{64, 40, {"-w32"}},
                          Case{200, 3200, {"-m300"}}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        TestPicture small;
        small.width = c.width / 2;
        small.height = c.height / 2;
        small.palette = colourPalette(8);
        small.pixels = patternPixels(small.width, small.height, 256, 3);
        TestPicture large = small;
        large.width = c.width;
        large.height = c.height;
        large.pixels.clear();
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) large.pixels.push_back(small.pixels[(y / 2) * small.width + x / 2]);
        large.interlaced = true;
        ASSERT_TRUE(writeGifWithGiflib("large.gif", large));
        ASSERT_TRUE(writeGifWithGiflib("small.gif", small));
        RunResult run = convert(c.options, "large", "a");
        ASSERT_EQ(run.status, 0) << run.output;
        std::vector<std::string> smallOptions;
        for (const auto& option : c.options)
            if (option.rfind("-w", 0) != 0) smallOptions.push_back(option);
        ASSERT_EQ(convert(smallOptions, "small", "b").status, 0);
        const auto a = outputsOf(c.options, "a"), b = outputsOf(c.options, "b");
        for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(readBytes(a[k]), readBytes(b[k])) << a[k];
    }
}

// The position of the checksum of the first chunk of type in a PNG file.
size_t pngChunkChecksum(const std::vector<uint8_t>& png, const std::string& type) {
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = size_t{png[at]} << 24 | size_t{png[at + 1]} << 16 | size_t{png[at + 2]} << 8 | png[at + 3];
        if (std::string(png.begin() + at + 4, png.begin() + at + 8) == type) return at + 8 + length;
        at += 12 + length;
    }
    return 0;
}

TEST_F(PictureFiles, every_refusal_names_its_reason) {
    fixture("grey.png");
    std::vector<uint8_t> png = readBytes("grey.png");
    ASSERT_TRUE(writeBytes("cut.png", std::vector<uint8_t>(png.begin(), png.begin() + 200)));
    // Every row there, but the image data's checksum fails; or the file
    // ends before its end chunk (the last 12 bytes).
    std::vector<uint8_t> badChecksum = png;
    const size_t checksum = pngChunkChecksum(png, "IDAT");
    ASSERT_GT(checksum, 0u);
    badChecksum[checksum] ^= 0xFF;
    ASSERT_TRUE(writeBytes("checksum.png", badChecksum));
    ASSERT_TRUE(writeBytes("noend.png", std::vector<uint8_t>(png.begin(), png.end() - 12)));
    fixture("colour.jpg");
    std::vector<uint8_t> jpeg = readBytes("colour.jpg");
    ASSERT_TRUE(writeBytes("cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 700)));
    ASSERT_TRUE(writeBytes("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'}));
    ASSERT_TRUE(writeBytes("picture.bmp", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0}));
    TestPicture tiny;
    tiny.width = 15;
    tiny.height = 40;
    tiny.palette = greyPalette16();
    tiny.pixels = patternPixels(15, 40, 16, 1);
    ASSERT_TRUE(writeGifWithGiflib("tiny.gif", tiny));
    struct Case {
        std::string name, reason;
    };
    const Case cases[] = {
        {"missing.png", "not found: tried missing.gif, missing.GIF, missing.png"},
        {"notes.txt", "not a picture: notes.txt"},
        {"picture.bmp", "cannot read BMP files: picture.bmp"},
        {"cut.png", "damaged PNG file: "},
        {"checksum.png", "damaged PNG file: invalid chunk checksum"},
        {"noend.png", "damaged PNG file: it ends before its end chunk"},
        {"cut.jpg", "damaged JPEG file: "},
        {"tiny", "too small: 15 x 40 pixels, at least 16 x 16 are needed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = runInProcess({c.name});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("no or no valid input-file\r\n" + c.reason), std::string::npos) << run.output;
    }
    for (const std::string& name : folderContents()) EXPECT_EQ(name.find(".0"), std::string::npos) << name;
}

TEST_F(PictureFiles, the_name_given_wins_over_a_gif_beside_it) {
    fixture("grey.png");
    std::filesystem::copy_file("grey.png", "chart.png");
    TestPicture unrelated;
    unrelated.width = unrelated.height = 16;
    unrelated.palette = greyPalette16();
    unrelated.pixels = patternPixels(16, 16, 16, 1);
    for (const char* gif : {"chart.gif", "trans.gif", "plain.gif"}) ASSERT_TRUE(writeGifWithGiflib(gif, unrelated));
    ASSERT_TRUE(writeBytes("trans.wav", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}));
    std::filesystem::copy_file("grey.png", "plain");
    struct Case {
        std::string name, opened, said;
    };
    // A name without an extension keeps the order NAME.gif, NAME.GIF, NAME.
    const Case cases[] = {
        {"chart.png", "chart.png", "pixels, PNG\r\n"},
        {"trans.wav", "trans.wav", "not a picture: trans.wav\r\n"},
        {"plain", "plain.gif", "16 * 16 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunResult run = runInProcess({c.name, "out"});
        EXPECT_NE(run.output.find("opening " + c.opened + " for input\n"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    }
}

}  // namespace

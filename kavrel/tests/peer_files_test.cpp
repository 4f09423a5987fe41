// GIF87a files written by ImageMagick and netpbm: kavrel reads them as
// giflib reads them, interlaced or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gif_test_files.h"
#include "giflib_reader.h"
#include "kavrel_test_support.h"

namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // top to bottom: giflib puts interlaced rows in order
    std::vector<Rgb> palette;
};

// giflib's reading of a file, the reference.
Decoded decodeWithGiflib(const std::string& path) {
    Decoded decoded;
    const auto image = slurpFirstImage(path);
    if (!image) return decoded;
    decoded.width = image->width;
    decoded.height = image->height;
    decoded.pixels = image->pixels;
    for (const auto& colour : image->colours) decoded.palette.push_back({colour[0], colour[1], colour[2]});
    return decoded;
}

class PeerFiles : public ScratchFolderTest {
protected:
    static std::string fixture(const std::string& name) {
        std::filesystem::copy_file(std::string(KAVREL_FIXTURES_DIR "/") + name, name);
        return name.substr(0, name.find('.'));
    }
    // Every pixel of file as level(palette entry of the reference pixel).
    template <typename Level>
    static void expectLevels(const Decoded& reference, const std::string& file, Level level) {
        FaxPicture fax = readFaxPicture(file);
        ASSERT_EQ(fax.opened, 0) << file;
        ASSERT_EQ(fax.lines.size(), static_cast<size_t>(reference.height)) << file;
        for (int y = 0; y < reference.height; ++y)
            for (int x = 0; x < reference.width; ++x)
                ASSERT_EQ(fax.lines[y][x], level(reference.palette.at(reference.pixels[y * reference.width + x])))
                    << file << " at " << x << "," << y;
    }
};

TEST_F(PeerFiles, grey_pictures_give_their_levels_interlaced_or_not) {
    for (const char* tool : {"im", "netpbm"}) {
        SCOPED_TRACE(tool);
        const std::string plain = fixture(std::string(tool) + ".gif");
        const std::string interlaced = fixture(std::string(tool) + "_interlaced.gif");
        for (const std::string& base : {plain, interlaced}) {
            RunResult run = runInProcess({base});
            ASSERT_EQ(run.status, 0) << run.output;
            expectLevels(decodeWithGiflib(base + ".gif"), base + ".001", [](Rgb c) { return c.green / 17; });
        }
        EXPECT_EQ(readBytes(interlaced + ".001"), readBytes(plain + ".001"));
        runInProcess({"-m300", interlaced, "scaled"});
        runInProcess({"-m300", plain, "scaledplain"});
        EXPECT_EQ(readBytes("scaled.001"), readBytes("scaledplain.001"));
    }
}

TEST_F(PeerFiles, colour_pictures_give_their_components) {
    for (const char* name : {"im_colour.gif", "im.gif"}) {
        SCOPED_TRACE(name);
        const std::string base = fixture(name);
        RunResult run = runInProcess({"-s", base});
        ASSERT_EQ(run.status, 0) << run.output;
        const Decoded reference = decodeWithGiflib(name);
        expectLevels(reference, base + ".r01", [](Rgb c) { return c.red >> 4; });
        expectLevels(reference, base + ".g01", [](Rgb c) { return c.green >> 4; });
        expectLevels(reference, base + ".b01", [](Rgb c) { return c.blue >> 4; });
    }
}

}  // namespace

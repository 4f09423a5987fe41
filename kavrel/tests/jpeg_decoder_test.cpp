// JPEG decoding: the pixels and the refusals TurboJPEG's own decoding of
// the whole picture gives, and a picture found damaged leaves nothing
// behind.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "kavrel_test_support.h"
#include "picture_decoders.h"
#include "pixel_conversion.h"

namespace {

struct DestroyHandle {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, DestroyHandle>;

// A photo-like picture (soft gradients with grain) as JPEG.
std::vector<uint8_t> compressed(int width, int height, int subsampling, int quality, int flags = 0) {
    std::vector<uint8_t> rgb(size_t{3} * width * height);
    uint32_t noise = 11;
    for (size_t k = 0; k < rgb.size(); ++k) {
        noise = noise * 1103515245u + 12345u;
        const size_t x = (k / 3) % width, y = (k / 3) / width;
        rgb[k] = static_cast<uint8_t>((x * (k % 3 + 1) + 2 * y + (noise >> 16) % 24) & 0xFF);
    }
    Handle handle(tjInitCompress());
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(handle.get(), rgb.data(), width, 0, height, TJPF_RGB, &bytes, &size, subsampling, quality,
                          flags),
              0);
    std::vector<uint8_t> jpeg(bytes, bytes + size);
    tjFree(bytes);
    return jpeg;
}

// TurboJPEG's decoding of the whole picture, warnings refused: the pixels,
// or its message.
std::vector<uint8_t> turboJpegPixels(const std::vector<uint8_t>& jpeg, std::string& message) {
    Handle handle(tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace) != 0) {
        message = tjGetErrorStr2(handle.get());
        return {};
    }
    std::vector<uint8_t> rgb(size_t{3} * width * height);
    if (tjDecompress2(handle.get(), jpeg.data(), jpeg.size(), rgb.data(), width, 0, height, TJPF_RGB,
                      TJFLAG_STOPONWARNING) != 0) {
        message = tjGetErrorStr2(handle.get());
        return {};
    }
    return rgb;
}

std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> spoilt(std::vector<uint8_t> bytes, size_t from) {
    for (size_t k = from; k < from + 40 && k < bytes.size(); ++k) bytes[k] ^= 0x5A;
    return bytes;
}

TEST(JpegDecoder, give_the_pixels_and_refusals_of_turbojpeg) {
    struct Case {
        std::string name;
        std::vector<uint8_t> jpeg;
    };
    const std::vector<uint8_t> photo = compressed(301, 203, TJSAMP_420, 90);
    std::vector<Case> cases = {
        {"4:2:0 photo of odd size", photo},
        {"4:2:2", compressed(64, 48, TJSAMP_422, 75)},
        {"4:4:4", compressed(50, 70, TJSAMP_444, 95)},
        {"4:4:0", compressed(40, 40, TJSAMP_440, 85)},
        {"4:1:1", compressed(70, 30, TJSAMP_411, 85)},
        {"grey", compressed(33, 17, TJSAMP_GRAY, 80)},
        {"progressive", compressed(90, 60, TJSAMP_420, 85, TJFLAG_PROGRESSIVE)},
        {"cut in its data", cut(photo, photo.size() / 2)},
        {"cut in its header", cut(photo, 300)},
        {"corrupt data", spoilt(photo, photo.size() / 3)},
        {"spoilt header", spoilt(photo, 20)},
        {"no end marker", cut(photo, photo.size() - 2)},
    };
    for (const std::string name : {"colour.jpg", "grey.jpg", "progressive.jpg"})
        cases.push_back({name, readBytes(std::string(KAVREL_FIXTURES_DIR "/") + name)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        const std::vector<uint8_t> expected = turboJpegPixels(c.jpeg, message);
        PictureRows rows(0, true, rgbUnchanged());
        PictureProblem problem;
        const bool decoded = decodeJpeg(c.jpeg, rows, problem);
        ASSERT_EQ(decoded, !expected.empty()) << problem.text << " / " << message;
        const LevelPicture& picture = rows.faxPicture();
        if (decoded)
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), picture.bytes.begin(), picture.bytes.end()));
        else EXPECT_EQ(problem.text, "damaged JPEG file: " + message);
    }
}

class JpegConversion : public ScratchFolderTest {};

// A large photo: every pixel of every output gets the level of TurboJPEG's
// pixel.
TEST_F(JpegConversion, a_large_photo_gets_the_levels_of_turbojpegs_pixels) {
    const int width = 1000, height = 700;
    const std::vector<uint8_t> jpeg = compressed(width, height, TJSAMP_420, 90);
    ASSERT_TRUE(writeBytes("photo.jpg", jpeg));
    std::string message;
    const std::vector<uint8_t> rgb = turboJpegPixels(jpeg, message);
    ASSERT_EQ(rgb.size(), size_t{3} * width * height) << message;
    for (bool sixtyFour : {false, true}) {
        SCOPED_TRACE(sixtyFour ? "64 greys" : "16 greys");
        const std::vector<std::string> depth = sixtyFour ? std::vector<std::string>{"-6"} : std::vector<std::string>{};
        std::vector<std::string> grey = depth, split = depth;
        grey.insert(grey.end(), {"photo.jpg", "grey"});
        split.insert(split.end(), {"-s", "photo.jpg", "split"});
        ASSERT_EQ(runInProcess(grey).status, 0);
        ASSERT_EQ(runInProcess(split).status, 0);
        const FaxPicture pictures[4] = {readFaxPicture("grey.001"), readFaxPicture("split.r01"),
                                        readFaxPicture("split.g01"), readFaxPicture("split.b01")};
        for (const FaxPicture& picture : pictures) ASSERT_EQ(picture.lines.size(), size_t{height});
        const int shift = sixtyFour ? 2 : 4;
        for (size_t y = 0; y < height; ++y)
            for (size_t x = 0; x < width; ++x) {
                const uint8_t* pixel = &rgb[3 * (y * width + x)];
                ASSERT_EQ(pictures[0].lines[y][x], greyLevel(pixel[0], pixel[1], pixel[2], sixtyFour)) << x << "," << y;
                for (int c = 0; c < 3; ++c) ASSERT_EQ(pictures[1 + c].lines[y][x], pixel[c] >> shift) << c;
            }
    }
}

// A damaged file prints only its refusal and leaves only the input, with every option set and whatever
// other refusal its size or its output would have earned.
TEST_F(JpegConversion, a_picture_found_damaged_leaves_nothing) {
    const std::vector<uint8_t> photo = compressed(200, 120, TJSAMP_420, 90);
    const std::vector<uint8_t> large = compressed(1000, 700, TJSAMP_420, 90);
    const std::vector<uint8_t> tiny = compressed(12, 12, TJSAMP_444, 100);
    struct Case {
        std::vector<uint8_t> jpeg;
        std::vector<std::string> arguments;  // the input is the last but one, or the last
        std::string reason;
    };
    const std::string premature = "Premature end of JPEG file";
    const Case cases[] = {
        {cut(photo, photo.size() / 2), {"pic.jpg"}, premature},
        {cut(photo, photo.size() / 2), {"-s", "-6", "pic.jpg"}, premature},
        {spoilt(photo, photo.size() / 3), {"-m300", "pic.jpg", "out"}, "Corrupt JPEG data"},
        {cut(photo, photo.size() / 2), {"-w", "100", "pic.jpg"}, premature},
        {cut(tiny, tiny.size() - 30), {"pic.jpg"}, premature},
        {cut(photo, photo.size() / 2), {"pic.001", "pic"}, premature},
        {cut(large, large.size() * 9 / 10), {"pic.jpg"}, premature},
        {spoilt(large, large.size() / 2), {"-s", "pic.jpg"}, "Corrupt JPEG data"},
    };
    for (const Case& c : cases) {
        const std::string input = c.arguments.size() > 1 && c.arguments.back().find('.') == std::string::npos
                                      ? c.arguments[c.arguments.size() - 2]
                                      : c.arguments.back();
        SCOPED_TRACE(c.arguments.front() + " " + input + " " + c.reason);
        ASSERT_TRUE(writeBytes(input, c.jpeg));
        const RunResult run = runInProcess(c.arguments);
        EXPECT_EQ(run.status, 1);
        const std::string refusal = "opening " + input + " for input\nno or no valid input-file\r\ndamaged JPEG file: " + c.reason;
        EXPECT_NE(run.output.find(refusal), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("for output"), std::string::npos) << run.output;
        EXPECT_EQ(folderContents(), std::vector<std::string>{input});
        std::filesystem::remove(input);
    }
}

}  // namespace

// The LZW decoder on code streams giflib would not write: a table that
// fills and is never cleared, clear codes, code size 1, a code size below
// the colour bits, truncated data, data behind the block terminator and
// codes no valid stream can send; and the decoder alone, its rows and
// result codes taken straight from its row sink, also for sub-blocks of
// any length and data that end inside a code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gif_test_files.h"
#include "conversion_state.h"
#include "gif_reader.h"
#include "giflib_reader.h"
#include "kavrel_test_support.h"
#include "lzw_decoder.h"

namespace {

class Decoder : public ScratchFolderTest {
protected:
    // A 256-entry map whose entry i converts to grey level i % 16.
    static std::vector<Rgb> repeatedGreys() {
        std::vector<Rgb> palette;
        for (int i = 0; i < 256; ++i) palette.push_back(greyPalette16()[i % 16]);
        return palette;
    }

    static TestPicture noisePicture(int width, int height, int colours) {
        TestPicture picture;
        picture.width = width;
        picture.height = height;
        picture.palette = repeatedGreys();
        uint32_t noise = 12345;
        for (int i = 0; i < width * height; ++i) {
            noise = noise * 1103515245u + 12345u;
            picture.pixels.push_back(static_cast<uint8_t>((noise >> 16) % static_cast<uint32_t>(colours)));
        }
        return picture;
    }

    // Converts pic.gif; returns the output and checks the status: 0 only
    // when the whole picture was converted.
    static std::string convert(const std::vector<uint8_t>& gif) {
        EXPECT_TRUE(writeBytes("pic.gif", gif));
        RunResult run = runInProcess({"pic"});
        const bool complete = run.output.find("\nerror code = 0\r\n") != std::string::npos;
        EXPECT_EQ(run.status, complete ? 0 : 1) << run.output;
        return run.output;
    }

    // The levels the rows of the picture must give, row after row.
    static std::vector<std::vector<uint8_t>> expectedRows(const TestPicture& picture, int rows) {
        std::vector<std::vector<uint8_t>> lines;
        for (int y = 0; y < rows; ++y) {
            std::vector<uint8_t> line;
            for (int x = 0; x < picture.width; ++x) line.push_back(picture.pixels[y * picture.width + x] % 16);
            lines.push_back(line);
        }
        return lines;
    }

    // The "*" printed at every dictionary start, behind the report.
    static long stars(const std::string& output) {
        return std::count(output.begin() + static_cast<ptrdiff_t>(output.find("init.codesize")), output.end(), '*');
    }
};

TEST_F(Decoder, goes_on_with_a_frozen_table_when_no_clear_code_follows) {
    TestPicture picture = noisePicture(160, 120, 256);
    std::vector<SizedCode> codes = lzwEncode(picture.pixels, 8, false);
    ASSERT_GT(codes.size(), 4096u);  // the table fills long before the end
    std::string output = convert(handMadeGif(picture, 8, packCodes(codes)));
    EXPECT_NE(output.find("\nerror code = 0\r\n"), std::string::npos) << output;
    EXPECT_EQ(stars(output), 2);  // the start and the stream's first clear code
    EXPECT_EQ(readFaxPicture("pic.001").lines, expectedRows(picture, picture.height));
}

TEST_F(Decoder, starts_a_new_dictionary_at_each_clear_code) {
    TestPicture picture = noisePicture(160, 120, 256);
    std::vector<SizedCode> codes = lzwEncode(picture.pixels, 8, true);
    const long clears = std::count_if(codes.begin(), codes.end(), [](const SizedCode& c) { return c.code == 256; });
    ASSERT_GT(clears, 2);
    std::string output = convert(handMadeGif(picture, 8, packCodes(codes)));
    EXPECT_NE(output.find("\nerror code = 0\r\n"), std::string::npos) << output;
    EXPECT_EQ(stars(output), 1 + clears);
    EXPECT_EQ(readFaxPicture("pic.001").lines, expectedRows(picture, picture.height));
}

// Two megabytes of clear codes before the picture: a dictionary restart
// that walked the whole table would cost about 23 s per megabyte here, one
// that forgets only the codes in use costs next to nothing. The picture
// behind them still converts, and every restart still prints its "*".
TEST_F(Decoder, a_stream_of_clear_codes_costs_no_dictionary_walks) {
    TestPicture picture = noisePicture(64, 32, 256);
    std::vector<SizedCode> codes = lzwEncode(picture.pixels, 8, true);
    const size_t clears = 2 * 1024 * 1024 * 8 / 9;
    codes.insert(codes.begin(), clears, SizedCode{256, 9});
    std::string output = convert(handMadeGif(picture, 8, packCodes(codes)));
    EXPECT_NE(output.find("\nerror code = 0\r\n"), std::string::npos);
    EXPECT_EQ(stars(output), static_cast<long>(1 + clears + 1));
    EXPECT_EQ(readFaxPicture("pic.001").lines, expectedRows(picture, picture.height));
}

TEST_F(Decoder, treats_every_code_below_the_clear_code_as_one_pixel) {
    // A 256-colour map with code size 4: codes 18 and up are strings even
    // though they lie below the colour count.
    TestPicture picture = noisePicture(64, 32, 16);
    for (int i = 0; i < 64 * 8; ++i) picture.pixels[i] = static_cast<uint8_t>(i / 40 % 16);  // long runs
    std::vector<SizedCode> codes = lzwEncode(picture.pixels, 4, true);
    ASSERT_TRUE(std::any_of(codes.begin(), codes.end(), [](const SizedCode& c) { return c.code >= 18 && c.code < 256; }));
    std::string output = convert(handMadeGif(picture, 4, packCodes(codes)));
    EXPECT_NE(output.find("64 * 32 pixels, 256 colors\r\npass = 0\r\ninit.codesize = 5\r\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\nerror code = 0\r\n"), std::string::npos);
    EXPECT_EQ(readFaxPicture("pic.001").lines, expectedRows(picture, picture.height));
}

TEST_F(Decoder, agrees_with_giflib_on_strings_of_every_length) {
    // Runs of 1 to 300 equal pixels give dictionary strings of every length,
    // written whole, in eight-pixel pieces with heads of 1 to 8 pixels, and
    // across row ends; giflib's own decoding of the file is the reference.
    // A map of 16 colours gives code size 4, whose long strings are walked
    // two pieces per step; one of 256 gives code size 8.
    for (const bool sixteenColours : {false, true}) {
        for (int width : {16, 99, 1600}) {
            SCOPED_TRACE(testing::Message() << width << (sixteenColours ? " pixels, 16 colours" : " pixels, 256 colours"));
            TestPicture picture = noisePicture(width, 60, 16);
            if (sixteenColours) picture.palette = greyPalette16();
            uint32_t noise = 99;
            for (size_t i = 0; i < picture.pixels.size();) {
                noise = noise * 1103515245u + 12345u;
                const size_t run = 1 + (noise >> 8) % (noise & 0x10000 ? 9 : 300);
                const auto value = static_cast<uint8_t>((noise >> 20) % 16);
                for (size_t k = 0; k < run && i < picture.pixels.size(); ++k) picture.pixels[i++] = value;
            }
            ASSERT_TRUE(writeGifWithGiflib("pic.gif", picture));
            const auto reference = slurpFirstImage("pic.gif");
            ASSERT_TRUE(reference);
            ASSERT_EQ(reference->pixels, picture.pixels);
            RunResult run = runInProcess({"pic"});
            ASSERT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(readFaxPicture("pic.001").lines, expectedRows(picture, picture.height));
        }
    }
}

TEST_F(Decoder, widens_codes_of_size_one_once_the_first_entry_passes_the_mask) {
    // Code size 1: the end code 3 already equals the first mask, so the
    // first entry (4) widens the codes to 3 bits.
    TestPicture picture;
    picture.width = picture.height = 16;
    picture.palette = {{0, 0, 0}, {255, 255, 255}};
    std::vector<SizedCode> codes = {{2, 2}};
    int width = 2, lastAssigned = 3;
    for (int i = 0; i < 256; ++i) {
        const int pixel = (i % 16 + i / 16) % 2;
        picture.pixels.push_back(static_cast<uint8_t>(pixel));
        codes.push_back({pixel, width});
        if (i > 0 && lastAssigned < 4095 && ++lastAssigned >= (1 << width) - 1 && width < 12) ++width;
    }
    codes.push_back({3, width});
    convert(handMadeGif(picture, 1, packCodes(codes)));
    std::vector<std::vector<uint8_t>> expected;
    for (int y = 0; y < 16; ++y) {
        std::vector<uint8_t> line;
        for (int x = 0; x < 16; ++x) line.push_back(picture.pixels[y * 16 + x] ? 15 : 0);
        expected.push_back(line);
    }
    EXPECT_EQ(readFaxPicture("pic.001").lines, expected);
}

TEST_F(Decoder, ends_truncated_data_as_at_the_end_code) {
    TestPicture picture = noisePicture(100, 40, 16);
    std::vector<uint8_t> data = packCodes(lzwEncode(picture.pixels, 4, true));
    data.resize(data.size() / 2);
    std::string output = convert(handMadeGif(picture, 4, data, false));
    EXPECT_NE(output.find("\nerror code = 42\r\n"), std::string::npos) << output;
    FaxPicture fax = readFaxPicture("pic.001");
    ASSERT_EQ(fax.opened, 0);
    ASSERT_GT(fax.lines.size(), 5u);
    ASSERT_LT(fax.lines.size(), 40u);
    EXPECT_EQ(fax.lines, expectedRows(picture, static_cast<int>(fax.lines.size())));
}

TEST_F(Decoder, reads_nothing_behind_the_block_terminator) {
    // The data stop without an end code; behind the terminator stand bytes
    // that would read as more sub-blocks of image data.
    TestPicture picture = noisePicture(100, 40, 16);
    std::vector<uint8_t> data = packCodes(lzwEncode(picture.pixels, 4, true));
    std::vector<uint8_t> first(data.begin(), data.begin() + static_cast<ptrdiff_t>(data.size() / 2));
    std::vector<uint8_t> gif = handMadeGif(picture, 4, first, false);
    gif.push_back(0x00);
    std::vector<uint8_t> rest(data.begin() + static_cast<ptrdiff_t>(data.size() / 2), data.end());
    std::vector<uint8_t> behind = handMadeGif(picture, 4, rest, true);
    const size_t imageData = gif.size() - first.size() - (first.size() + 254) / 255 - 1;
    gif.insert(gif.end(), behind.begin() + static_cast<ptrdiff_t>(imageData), behind.end());
    std::string output = convert(gif);
    EXPECT_NE(output.find("\nerror code = 42\r\n"), std::string::npos) << output;
    FaxPicture fax = readFaxPicture("pic.001");
    ASSERT_EQ(fax.opened, 0);
    EXPECT_LT(fax.lines.size(), 40u);
    EXPECT_EQ(fax.lines, expectedRows(picture, static_cast<int>(fax.lines.size())));
}

TEST_F(Decoder, stops_at_the_end_code_before_the_last_row) {
    TestPicture picture = noisePicture(16, 16, 16);
    std::vector<uint8_t> threeRows(picture.pixels.begin(), picture.pixels.begin() + 16 * 3);
    std::string output = convert(handMadeGif(picture, 4, packCodes(lzwEncode(threeRows, 4, true))));
    EXPECT_NE(output.find("\nerror code = 42\r\n"), std::string::npos);
    EXPECT_EQ(readFaxPicture("pic.001").lines, expectedRows(picture, 3));
}

TEST_F(Decoder, refuses_codes_no_encoder_can_send) {
    TestPicture picture = noisePicture(16, 16, 16);
    struct Case {
        const char* what;
        std::vector<SizedCode> codes;
    };
    const Case cases[] = {
        {"string code right after the clear code", {{16, 5}, {18, 5}, {1, 5}}},
        {"code beyond the table after the clear code", {{16, 5}, {31, 5}}},
        {"string code as the very first code", {{20, 5}}},
        {"code beyond the one being defined", {{16, 5}, {1, 5}, {2, 5}, {20, 5}}},
        {"code beyond the one being defined, later", {{16, 5}, {1, 5}, {18, 5}, {18, 5}, {22, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string output = convert(handMadeGif(picture, 4, packCodes(c.codes)));
        EXPECT_NE(output.find("\nerror code = -6\r\n"), std::string::npos) << output;
        FaxPicture fax = readFaxPicture("pic.001");
        EXPECT_EQ(fax.opened, 0);
        EXPECT_TRUE(fax.lines.empty());
    }
}

}  // namespace

namespace {

// The decoder alone, its rows collected by a sink as they come.
struct CollectedRows : RowSink {
    std::vector<int> passes;
    std::vector<int> order;
    std::vector<std::vector<uint8_t>> rows;
    int beginPass(int passState) override {
        passes.push_back(passState);
        return 0;
    }
    void row(std::span<const uint8_t> pixels, int y, int) override {
        order.push_back(y);
        if (rows.size() <= static_cast<size_t>(y)) rows.resize(static_cast<size_t>(y) + 1);
        rows[static_cast<size_t>(y)].assign(pixels.begin(), pixels.end());
    }
};

int decodeInto(const std::vector<uint8_t>& gif, CollectedRows& sink) {
    EXPECT_TRUE(writeBytes("sink.gif", gif));
    ConversionState state;
    state.messages = std::fopen("/dev/null", "w");
    state.inputName = "sink.gif";
    int result = reserveDecoderTables(state);
    if (result == 0) result = openGifPicture(state);
    if (result == 0) result = setUpBuffers(state);
    if (result == 0) result = decodeImage(state, sink);
    std::fclose(state.messages);
    return result;
}

class DecoderRows : public ScratchFolderTest {
protected:
    static TestPicture picture(uint32_t seed) {
        TestPicture p;
        p.width = 16;
        p.height = 16;
        p.palette = greyPalette16();
        p.pixels = patternPixels(16, 16, 16, seed);
        return p;
    }
};

TEST_F(DecoderRows, hands_out_interlaced_rows_in_pass_order_with_each_pass_begun) {
    TestPicture picture = DecoderRows::picture(4);
    picture.interlaced = true;
    ASSERT_TRUE(writeGifWithGiflib("pic.gif", picture));
    CollectedRows sink;
    EXPECT_EQ(decodeInto(readBytes("pic.gif"), sink), 0);
    EXPECT_EQ(sink.passes, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(sink.order, (std::vector<int>{0, 8, 4, 12, 2, 6, 10, 14, 1, 3, 5, 7, 9, 11, 13, 15}));
    for (int y = 0; y < 16; ++y)
        EXPECT_TRUE(std::equal(sink.rows[y].begin(), sink.rows[y].end(), picture.pixels.begin() + y * 16)) << y;
}

TEST_F(DecoderRows, ends_with_the_result_codes_of_the_data) {
    const TestPicture picture = DecoderRows::picture(6);
    std::vector<uint8_t> threeRows(picture.pixels.begin(), picture.pixels.begin() + 48);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int result;
        size_t rows;
    };
    const Case cases[] = {
        {"whole", packCodes(lzwEncode(picture.pixels, 4, true)), 0, 16},
        {"end code after three rows", packCodes(lzwEncode(threeRows, 4, true)), 42, 3},
        {"code beyond the one being defined", packCodes({{16, 5}, {1, 5}, {2, 5}, {20, 5}}), -6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollectedRows sink;
        EXPECT_EQ(decodeInto(handMadeGif(picture, 4, c.data), sink), c.result);
        EXPECT_EQ(sink.passes, std::vector<int>{0});
        EXPECT_EQ(sink.order.size(), c.rows);
    }
}

// The same code stream cut into sub-blocks of other lengths: codes then
// straddle sub-blocks, and with more than one gathering of data, the
// gatherings too.
std::vector<uint8_t> reblocked(const TestPicture& picture, const std::vector<uint8_t>& data,
                               const std::vector<size_t>& lengths, bool terminated) {
    std::vector<uint8_t> gif = handMadeGif(picture, 4, {}, false);
    for (size_t at = 0, k = 0; at < data.size(); ++k) {
        const size_t length = std::min(lengths[k % lengths.size()], data.size() - at);
        gif.push_back(static_cast<uint8_t>(length));
        gif.insert(gif.end(), data.begin() + static_cast<ptrdiff_t>(at),
                   data.begin() + static_cast<ptrdiff_t>(at + length));
        at += length;
    }
    if (terminated) gif.insert(gif.end(), {0x00, 0x3B});
    return gif;
}

TEST_F(DecoderRows, reads_codes_across_sub_blocks_of_any_length_and_data_ending_inside_one) {
    TestPicture picture;
    picture.width = 400;
    picture.height = 400;
    picture.palette = greyPalette16();
    picture.pixels = patternPixels(picture.width, picture.height, 16, 9);
    const std::vector<uint8_t> data = packCodes(lzwEncode(picture.pixels, 4, true));
    ASSERT_GT(data.size(), 2 * kDataGather);
    const auto rowsMatch = [&](const CollectedRows& sink) {
        for (size_t y = 0; y < sink.order.size(); ++y)
            if (!std::equal(sink.rows[y].begin(), sink.rows[y].end(), picture.pixels.begin() + y * 400)) return false;
        return true;
    };
    const std::vector<std::vector<size_t>> patterns = {{1}, {2}, {7}, {8}, {9}, {255}, {1, 254, 3, 17, 255, 8, 9}};
    for (const std::vector<size_t>& lengths : patterns) {
        SCOPED_TRACE(lengths.size() == 1 ? std::to_string(lengths[0]) : "mixed");
        CollectedRows sink;
        EXPECT_EQ(decodeInto(reblocked(picture, data, lengths, true), sink), 0);
        EXPECT_EQ(sink.order.size(), 400u);
        EXPECT_TRUE(rowsMatch(sink));
    }
    // Cut inside a code, at a sub-block's edge and near a gathering's end,
    // the file ending there or the block terminator following.
    for (size_t cut : {size_t{1}, size_t{9}, size_t{1000}, kDataGather - 3, kDataGather + 1, data.size() - 40})
        for (bool terminated : {false, true}) {
            SCOPED_TRACE(std::to_string(cut) + (terminated ? " terminated" : ""));
            const std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<ptrdiff_t>(cut));
            CollectedRows sink, whole;
            EXPECT_EQ(decodeInto(reblocked(picture, part, {1, 254, 3, 17, 255, 8, 9}, terminated), sink), 42);
            EXPECT_EQ(decodeInto(handMadeGif(picture, 4, part, terminated), whole), 42);
            EXPECT_EQ(sink.order.size(), whole.order.size());
            EXPECT_LT(sink.order.size(), 400u);
            EXPECT_TRUE(rowsMatch(sink));
        }
}

}  // namespace

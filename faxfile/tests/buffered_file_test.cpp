/*
 * Checks that looking ahead in a buffered file shows the right bytes and leaves the position
 * alone, by comparing peeks, skips and reads with the known content of a temporary file.
 */
#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "buffered_file.h"
#include "file_bytes.h"
#include "temporary_folder.h"

namespace {

TEST(BufferedFile, peek_shows_the_bytes_ahead_wherever_the_buffer_stands) {
    std::vector<uint8_t> bytes(200000);
    // The k / 251 term makes each byte differ from the one 256 places on, so a peek that is off by
    // 256 does not match.
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<uint8_t>(k * 7 + k / 251);
    const std::string path = temporaryPath("peeked.bin");
    ASSERT_TRUE(writeBytes(path, bytes));
    BufferedFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::vector<uint8_t> got(1000);
    ASSERT_EQ(file.read(got), got.size());
    size_t at = got.size();
    // Within the buffer, across its end, and more than it holds.
    for (size_t size : {size_t{10}, size_t{65000}, size_t{100000}}) {
        SCOPED_TRACE(size);
        const std::span<const uint8_t> ahead = file.peek(size);
        ASSERT_EQ(ahead.size(), size);
        EXPECT_TRUE(std::equal(ahead.begin(), ahead.end(), bytes.begin() + static_cast<long>(at)));
        EXPECT_EQ(file.position(), static_cast<int64_t>(at));
        // Skipping half of what was shown starts the next peek inside bytes already seen: at goes
        // from 1000 to 1005, 33505 and 83505.
        ASSERT_TRUE(file.skip(static_cast<int64_t>(size / 2)));
        at += size / 2;
    }
    // The bytes read after a peek are the ones it showed; at the end fewer.
    ASSERT_EQ(file.read(got), got.size());
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + static_cast<long>(at)));
    at += got.size();
    EXPECT_EQ(file.peek(bytes.size()).size(), bytes.size() - at);
    EXPECT_EQ(file.position(), static_cast<int64_t>(at));
}

}  // namespace

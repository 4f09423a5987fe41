#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "buffered_file.h"
#include "file_bytes.h"
#include "staged_file.h"
#include "temporary_folder.h"

namespace {

std::vector<std::string> folderContents(const TemporaryFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes bytes from the start of the staged file, over whatever it holds,
// and cuts it where they end.
bool writeOver(const StagedFile& staged, const std::vector<uint8_t>& bytes) {
    BufferedFile file(::open(staged.writeName().c_str(), O_RDWR | O_CLOEXEC));
    return file.write(bytes) && file.cutAtWrittenEnd() && file.close();
}

TEST(StagedFile, begun_over_an_earlier_one_takes_its_file_and_holds_only_what_is_written) {
    TemporaryFolder folder;
    StagedFile earlier, later;
    ASSERT_TRUE(earlier.begin(folder.file("pic.0i1")));
    ASSERT_TRUE(writeBytes(earlier.writeName(), std::vector<uint8_t>(5000, 0xAB)));
    const std::string earlierName = earlier.writeName();
    ASSERT_TRUE(later.beginOver(earlier, folder.file("pic.0i3")));
    EXPECT_FALSE(earlier.staged());
    EXPECT_TRUE(later.staged());
    EXPECT_FALSE(std::filesystem::exists(earlierName));
    EXPECT_EQ(readBytes(later.writeName()).size(), 5000u);
    for (size_t size : {size_t{7}, size_t{9000}}) {
        const std::vector<uint8_t> bytes(size, 0x11);
        ASSERT_TRUE(writeOver(later, bytes));
        EXPECT_EQ(readBytes(later.writeName()), bytes);
    }
    earlier.discard();  // nothing of its own left to remove
    EXPECT_EQ(folderContents(folder).size(), 1u);
    ASSERT_TRUE(later.commit());
    EXPECT_EQ(folderContents(folder), std::vector<std::string>{"pic.0i3"});
    EXPECT_EQ(readBytes(folder.file("pic.0i3")), std::vector<uint8_t>(9000, 0x11));
}

TEST(StagedFile, begun_over_an_earlier_one_that_cannot_give_its_file) {
    TemporaryFolder folder;
    // A final name that is a folder: refused, and the earlier file stays.
    StagedFile earlier, later;
    ASSERT_TRUE(earlier.begin(folder.file("pic.0i1")));
    std::filesystem::create_directory(folder.file("pic.0i3"));
    EXPECT_FALSE(later.beginOver(earlier, folder.file("pic.0i3")));
    EXPECT_TRUE(earlier.staged());
    EXPECT_TRUE(std::filesystem::exists(earlier.writeName()));
    // An earlier file written directly under its name is not taken: a new
    // empty file, and the earlier one left as it is.
    StagedFile direct;
    ASSERT_TRUE(direct.begin("/dev/null"));
    ASSERT_FALSE(direct.staged());
    ASSERT_TRUE(later.beginOver(direct, folder.file("pic.001")));
    EXPECT_TRUE(later.staged());
    EXPECT_TRUE(readBytes(later.writeName()).empty());
    EXPECT_EQ(direct.writeName(), "/dev/null");
    BufferedFile device(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    EXPECT_TRUE(device.write(std::vector<uint8_t>(10, 1)) && device.cutAtWrittenEnd());
}

}  // namespace

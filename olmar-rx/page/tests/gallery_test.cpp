// The gallery: the pairs in the output folder, newest first, with the
// size and IOC read from the files; nothing else is listed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>

#include "gallery.h"
#include "page_test_support.h"
#include "temporary_folder.h"

namespace {

void setTime(const std::string& file, time_t seconds) {
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(file.c_str(), times);
}

TEST(Gallery, lists_whole_pairs_newest_first) {
    TemporaryFolder folder;
    writeReceivedPair(folder.path(), "older", 40, 10);
    writeReceivedPair(folder.path(), "newer", 30, 20);
    setTime(folder.file("older.png"), 1000);
    setTime(folder.file("newer.png"), 2000);
    writeReceivedPair(folder.path(), "lonely", 10, 10);
    ::unlink(folder.file("lonely.001").c_str());  // a PNG without its .001
    std::ofstream(folder.file("notes.txt")) << "not a picture";

    GalleryFolder gallery(folder.path());
    gallery.received("newer", 120);
    const std::vector<GalleryEntry> entries = gallery.list(10);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "newer");
    EXPECT_EQ(entries[0].width, 30);
    EXPECT_EQ(entries[0].lines, 20);
    EXPECT_EQ(entries[0].ioc, 576);
    EXPECT_EQ(entries[0].linesPerMinute, 120);
    EXPECT_EQ(entries[0].time, 2000);
    EXPECT_EQ(entries[1].name, "older");
    EXPECT_EQ(entries[1].linesPerMinute, 0);
    EXPECT_EQ(gallery.list(1).size(), 1u);
}

TEST(Gallery, leaves_out_links_odd_names_and_broken_files) {
    TemporaryFolder folder, outside;
    writeReceivedPair(outside.path(), "secret", 10, 10);
    ::symlink(outside.file("secret.png").c_str(), folder.file("linked.png").c_str());
    ::symlink(outside.file("secret.001").c_str(), folder.file("linked.001").c_str());
    writeReceivedPair(folder.path(), "half", 10, 10);
    ::unlink(folder.file("half.001").c_str());
    ::symlink(outside.file("secret.001").c_str(), folder.file("half.001").c_str());
    writeReceivedPair(folder.path(), "with space", 10, 10);
    writeReceivedPair(folder.path(), "not-a-png", 10, 10);
    std::ofstream(folder.file("not-a-png.png"), std::ios::trunc) << "GIF89a";
    ::mkdir(folder.file("folder.png").c_str(), 0700);
    std::ofstream(folder.file("folder.001")) << "x";
    writeReceivedPair(folder.path(), "good", 10, 10);

    const std::vector<GalleryEntry> entries = GalleryFolder(folder.path()).list(10);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "good");
}

TEST(Gallery, plain_names_only) {
    for (const char* name : {"rx-20270104-010203", "chart_2", "a.b", "A9"}) EXPECT_TRUE(plainName(name)) << name;
    for (const char* name : {"", ".hidden", "..", "a/b", "a b", "a%2fb", "a\\b", "\xc3\xa9t\xc3\xa9", "a\nb"})
        EXPECT_FALSE(plainName(name)) << name;
    EXPECT_FALSE(plainName(std::string(201, 'a')));
}

TEST(Gallery, png_size_from_the_header_only) {
    int width = 0, height = 0;
    const std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x07\x11\0\0\x04\xb0", 24);
    ASSERT_TRUE(pngSize(header, width, height));
    EXPECT_EQ(width, 1809);
    EXPECT_EQ(height, 1200);
    EXPECT_FALSE(pngSize(header.substr(0, 23), width, height));
    EXPECT_FALSE(pngSize("GIF89a" + header.substr(6), width, height));
    EXPECT_FALSE(pngSize(std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\0\0\0\0\1", 24), width, height));
}

}  // namespace

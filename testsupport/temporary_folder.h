// Temporary folders that remove themselves, with everything in them, when
// they go; and a test fixture that runs each test inside one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class TemporaryFolder {
public:
    // A fresh, empty folder under the system's temporary folder, named
    // "olmar-TAG-" and six random characters.
    explicit TemporaryFolder(const std::string& tag = "test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder's path with a "/" at the end, to put a name behind.
    std::string prefix() const { return path_.string() + "/"; }
    // The path of a file in the folder.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A file in the temporary folder of this test program, which is removed
// with everything in it when the program ends.
std::string temporaryPath(const std::string& name);

// Runs each test with a temporary folder of its own as the current folder,
// and returns to the folder it came from afterwards.
class InTemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const std::filesystem::path& folder() const { return folder_.path(); }

private:
    TemporaryFolder folder_;
    std::filesystem::path previous_;
};

// A test with a temporary folder of its own; `dir` is its path with a "/"
// at the end.
class TestWithDirectory : public ::testing::Test {
protected:
    TemporaryFolder directory;
    const std::string dir = directory.prefix();
};

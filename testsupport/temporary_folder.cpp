// Temporary folders that remove themselves.
#include "temporary_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

TemporaryFolder::TemporaryFolder(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("olmar-" + tag + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder: " + pattern);
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string temporaryPath(const std::string& name) {
    static const TemporaryFolder folder("tests");
    return folder.file(name);
}

void InTemporaryFolder::SetUp() {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.path());
}

void InTemporaryFolder::TearDown() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

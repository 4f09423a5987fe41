// Helpers of the kavrel tests.
#include "kavrel_test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kavrel_driver.h"
#include "line_codec.h"
#include "line_record.h"

RunResult runInProcess(const std::vector<std::string>& arguments) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* messages = open_memstream(&buffer, &size);
    RunResult result;
    result.status = runKavrel(arguments, messages);
    std::fclose(messages);
    result.output.assign(buffer, size);
    std::free(buffer);
    return result;
}

RunResult runProgram(const std::vector<std::string>& arguments, const std::string& setUp) {
    std::string command = setUp + "'" KAVREL_EXECUTABLE "'";
    for (const std::string& argument : arguments) {
        // Single quotes around each argument; the tests' arguments hold none.
        command += " '" + argument + "'";
    }
    command += " 2>&1";
    RunResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

FaxPicture readFaxPicture(const std::string& path) {
    FaxPicture picture;
    FaxFile file;
    picture.opened = openFaxFile(path, picture.info, file);
    if (picture.opened != 0) return picture;
    std::vector<uint8_t> line(picture.info.pixelsPerLine), records(kMaxRecordLength);
    while (decodeFaxLine(file, picture.info, line, records)) picture.lines.push_back(line);
    return picture;
}

std::vector<std::string> folderContents() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void ScratchFolderTest::SetUp() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "kavrelXXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    std::filesystem::current_path(folder_);
}

void ScratchFolderTest::TearDown() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

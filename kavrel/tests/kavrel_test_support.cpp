// Helpers of the kavrel tests.
#include "kavrel_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "kavrel_driver.h"
#include "line_codec.h"
#include "line_record.h"

RunResult runInProcess(const std::vector<std::string>& arguments) {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* messages = open_memstream(&buffer, &size);
    RunResult result;
    result.status = runKavrel(arguments, messages);
    // The stream must be closed before buffer and size are read, because open_memstream brings
    // them up to date only on a flush or close. The buffer then belongs to this function, which
    // frees it after copying.
    std::fclose(messages);
    result.output.assign(buffer, size);
    std::free(buffer);
    return result;
}

RunResult runProgram(const std::vector<std::string>& arguments, const std::string& setUp) {
    return runProgram(KAVREL_EXECUTABLE, arguments, setUp);
}

FaxPicture readFaxPicture(const std::string& path) {
    FaxPicture picture;
    FaxFile file;
    picture.opened = openFaxFile(path, picture.info, file);
    // A file that fails to open gives no lines, and the caller finds the reason in opened.
    if (picture.opened != 0) return picture;
    // The line buffer takes its width from the header just read; push_back stores a copy, so it
    // can be reused.
    std::vector<uint8_t> line(picture.info.pixelsPerLine), records(kMaxRecordLength);
    while (decodeFaxLine(file, picture.info, line, records)) picture.lines.push_back(line);
    return picture;
}

std::vector<std::string> folderContents() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, and the tests compare against fixed lists. Subfolders are
    // listed but not entered.
    std::sort(names.begin(), names.end());
    return names;
}

RowLevels rgbUnchanged() {
    return {3, [](std::span<const uint8_t> rgb, std::span<uint8_t> kept) { std::copy(rgb.begin(), rgb.end(), kept.begin()); }};
}

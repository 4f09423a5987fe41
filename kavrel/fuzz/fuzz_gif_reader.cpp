// Fuzz target: arbitrary bytes as the GIF picture, converted in process with
// each option set into a scratch folder; every fax picture file left behind
// must open with openFaxFile and decode to its end.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fax_header.h"
#include "kavrel_driver.h"
#include "line_codec.h"
#include "line_record.h"

namespace {
// The conversion derives its names from the current folder, so the target
// works in a scratch folder of its own.
void enterScratchFolder() {
    static bool entered = false;
    if (entered) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "kavrelfuzzXXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    std::filesystem::current_path(pattern);
    entered = true;
}

void decodeEveryOutput() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name == "in.gif") continue;
        FaxFileInfo info;
        FaxFile file;
        // kavrel's own files must always be valid fax picture files.
        if (openFaxFile(name, info, file) != 0) std::abort();
        std::vector<uint8_t> line(info.pixelsPerLine), records(kMaxRecordLength);
        while (decodeFaxLine(file, info, line, records)) {
        }
        file.close();
        std::remove(name.c_str());
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enterScratchFolder();
    std::FILE* in = std::fopen("in.gif", "wb");
    if (!in) return 0;
    std::fwrite(data, 1, size, in);
    std::fclose(in);

    static std::FILE* messages = std::fopen("/dev/null", "w");
    const std::vector<std::vector<std::string>> optionSets = {
        {"in"}, {"-6", "in"}, {"-s", "in"}, {"-s", "-6", "-m500", "in"}, {"-m40", "in"}, {"-c", "in"},
    };
    for (const auto& arguments : optionSets) {
        runKavrel(arguments, messages);
        decodeEveryOutput();
    }
    return 0;
}

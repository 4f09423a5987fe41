// Fuzz target: arbitrary bytes as the GIF picture, converted in process with
// each option set into a scratch folder; every fax picture file left behind
// must open with openFaxFile and decode to its end. kavrel tells a picture
// by its content, so the JPEG seeds take the JPEG conversion, whose rows
// become fax lines as they are decoded.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fax_header.h"
#include "conversion_state.h"
#include "gif_reader.h"
#include "kavrel_driver.h"
#include "line_codec.h"
#include "line_record.h"

namespace {
// A scratch folder of the target's own. kavrel cuts names at their first
// ".", so its path must hold none: /tmp rather than whatever TMPDIR says.
const std::string& scratchFolder() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/kavrelfuzzXXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

void decodeEveryOutput(const std::string& input) {
    for (const auto& entry : std::filesystem::directory_iterator(scratchFolder())) {
        const std::string name = entry.path().string();
        if (name == input) continue;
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
    const std::string base = scratchFolder() + "/in";
    const std::string input = base + ".gif";
    std::FILE* in = std::fopen(input.c_str(), "wb");
    if (!in) return 0;
    std::fwrite(data, 1, size, in);
    std::fclose(in);

    static std::FILE* messages = std::fopen("/dev/null", "w");
    // Large pictures only cost time per input (a picture beyond 1600 pixels
    // is decoded whole and scaled); the code paths are the same.
    {
        ConversionState header;
        header.messages = messages;
        header.inputName = input;
        if (openGifPicture(header) == 0 && uint64_t{header.width} * header.height > (uint64_t{1} << 20)) return 0;
    }
    // Every option once, in sets light enough that a full 1600 x 1600
    // picture stays well inside the fuzzer's time limit.
    const std::vector<std::vector<std::string>> optionSets = {
        {base}, {"-6", "-m500", base}, {"-s", base}, {"-m40", base}, {"-c", base},
    };
    for (const auto& arguments : optionSets) {
        runKavrel(arguments, messages);
        decodeEveryOutput(input);
    }
    return 0;
}

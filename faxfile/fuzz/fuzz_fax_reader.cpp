// Fuzz target: arbitrary bytes as a fax picture file, opened with
// openFaxFile and decoded line by line in both output mappings, the way the
// GIF converter and the transmitter read it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fax_header.h"
#include "line_codec.h"
#include "line_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "/tmp/olmar-fuzz-fax-" + std::to_string(getpid());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    FaxFileInfo info;
    FaxFile file;
    if (openFaxFile(path, info, file) != 0) return 0;
    std::vector<uint8_t> line(info.pixelsPerLine), buffer(kMaxRecordLength);
    while (decodeFaxLine(file, info, line, buffer)) {
    }

    // The transmitter's way: one record at a time as Samples, into a small
    // record buffer that a long record must not overrun.
    if (!file.seek(info.dataOffset)) return 0;
    std::vector<uint8_t> samples(info.pixelsPerLine), small(300);
    for (int record = 0;; ++record) {
        RecordRead got = readLineRecord(file, small);
        if (got.status != RecordStatus::record) break;
        int plane = info.pixelMode - record % recordsPerLine(info);
        decodeRecord(std::span(small).first(got.size), info, LineOutput::samples, plane, samples);
    }
    return 0;
}

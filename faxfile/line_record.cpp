// Line record framing: reading and writing the length-prefixed records and
// the end marker.
#include "line_record.h"

#include <array>

RecordRead readLineRecord(FaxFile& file, std::span<uint8_t> buffer) {
    std::array<uint8_t, 2> length;
    if (file.read(length) < length.size()) return {RecordStatus::fileEnd, 0};
    auto stated = static_cast<int16_t>(length[0] | (length[1] << 8));
    if (stated <= 0) return {RecordStatus::end, 0};
    auto size = static_cast<size_t>(stated);
    if (size > buffer.size()) return {RecordStatus::tooLong, 0, size};
    return {RecordStatus::record, file.read(buffer.first(size)), size};
}

bool writeLineRecord(FaxFile& file, std::span<const uint8_t> codes) {
    // A length of 0 would end the line records; no code stream is empty.
    if (codes.empty() || codes.size() > kMaxRecordLength) return false;
    std::array<uint8_t, 2> length = {static_cast<uint8_t>(codes.size() & 0xFF),
                                     static_cast<uint8_t>(codes.size() >> 8)};
    return file.write(length) && file.write(codes);
}

bool writeEndMarker(FaxFile& file) {
    std::array<uint8_t, 8> marker;
    marker.fill(0xFF);
    return file.write(marker);
}

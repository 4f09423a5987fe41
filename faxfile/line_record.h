// Line record framing: a signed 16-bit little-endian length and that many
// code bytes; the data end at the first length of 0 or below (the writers'
// end marker is eight 0xFF bytes) or where no full length can be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "fax_file.h"

// The largest length a record can state: a buffer of this size holds any record.
constexpr size_t kMaxRecordLength = 32767;

enum class RecordStatus {
    record,   // a record was read into the buffer
    end,      // a length of 0 or below (the end marker): the line records have ended
    fileEnd,  // the file ends where a length should stand: the records end without the end marker
    tooLong,  // the stated length exceeds the buffer; nothing was read past the length
};

struct RecordRead {
    RecordStatus status = RecordStatus::end;
    size_t size = 0;    // code bytes read: the stated length, or fewer at the end of the file
    size_t stated = 0;  // the length the record states
};

// Reads the next record into buffer. A record whose stated length reaches
// past the end of the file delivers the bytes that exist.
RecordRead readLineRecord(FaxFile& file, std::span<uint8_t> buffer);

// Writes the length and the code bytes as one record; false on a short
// write, and for an empty or over-long code stream (a length of 0 would end
// the records).
bool writeLineRecord(FaxFile& file, std::span<const uint8_t> codes);

// Writes the eight 0xFF bytes that close the line records.
bool writeEndMarker(FaxFile& file);

// JPEG files decoded a row at a time, so that each row can become fax lines
// while the next one is decoded and no whole picture is held in memory.
// TurboJPEG reads the header first (its checks decide which files are
// refused before any picture data, and its messages say why); libjpeg then
// decodes the rows with the library's defaults (accurate integer DCT,
// smooth upsampling of the colour components), the pixels TurboJPEG's own
// decoding gives. A file the library can only decode with a warning (cut
// short, corrupt data) is refused as damaged rather than converted with
// made-up rows.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "rgb_picture.h"

struct JpegDecoder;  // libjpeg's decompression and error state

class JpegRows {
public:
    JpegRows();
    ~JpegRows();
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    // Reads the header of file, which must stay in memory while rows are
    // read; false (with the reason) for a file that cannot be decoded.
    bool open(std::span<const uint8_t> file, PictureProblem& problem);
    uint32_t width() const;
    uint32_t height() const;

    // Decodes the next row, top to bottom, as red, green and blue bytes into
    // rgb (3 x width bytes); false (with the reason) when the data are
    // damaged. After the last row, finish reads the rest of the data, which
    // must be sound too.
    bool readRow(std::span<uint8_t> rgb, PictureProblem& problem);
    bool finish(PictureProblem& problem);

private:
    std::unique_ptr<JpegDecoder> decoder_;
};

// The whole picture of an opened JPEG, every row decoded into picture;
// false (with the reason) when it is too large or damaged.
bool decodeJpegRows(JpegRows& rows, RgbPicture& picture, PictureProblem& problem);

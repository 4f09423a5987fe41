// libjpeg reports a failure by calling its error handler, which must not
// return. Here the handler keeps the library's message and jumps back
// (longjmp) into the function that called the library. Every call into
// libjpeg is made from one of the small functions below, which hold no
// object with a destructor, so the jump skips nothing that would have to
// be cleaned up; whatever the library reserved is its own and is freed by
// jpeg_destroy_decompress.
#include "jpeg_rows.h"

#include <csetjmp>
#include <cstdio>
#include <string>

// jpeglib.h needs the declarations of stdio.h before it.
#include <jpeglib.h>
#include <turbojpeg.h>

#include "picture_decoders.h"

struct JpegDecoder {
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed{};
    char message[JMSG_LENGTH_MAX] = {};
    bool started = false;
};

namespace {
using Decoder = JpegDecoder;

Decoder& decoderOf(j_common_ptr info) { return *static_cast<Decoder*>(info->client_data); }

[[noreturn]] void stopAtError(j_common_ptr info) {
    Decoder& decoder = decoderOf(info);
    info->err->format_message(info, decoder.message);
    std::longjmp(decoder.failed, 1);
}

// Warnings (level -1: data that end early, corrupt data) stop the decoding
// like errors; trace messages (levels 0 and up) are not looked at.
void stopAtWarning(j_common_ptr info, int level) {
    if (level < 0) stopAtError(info);
}

bool startDecoding(Decoder* decoder, const uint8_t* data, size_t size) {
    if (setjmp(decoder->failed) != 0) return false;
    jpeg_create_decompress(&decoder->jpeg);
    jpeg_mem_src(&decoder->jpeg, data, static_cast<unsigned long>(size));
    jpeg_read_header(&decoder->jpeg, TRUE);
    decoder->jpeg.out_color_space = JCS_EXT_RGB;
    jpeg_start_decompress(&decoder->jpeg);
    decoder->started = true;
    return true;
}

bool decodeRow(Decoder* decoder, uint8_t* rgb) {
    if (setjmp(decoder->failed) != 0) return false;
    JSAMPROW rows[1] = {rgb};
    if (jpeg_read_scanlines(&decoder->jpeg, rows, 1) == 1) return true;
    // Only a source that can wait for more data gives no row; this one ends
    // every file (with a warning) instead.
    std::snprintf(decoder->message, sizeof decoder->message, "a row could not be decoded");
    return false;
}

bool finishDecoding(Decoder* decoder) {
    if (setjmp(decoder->failed) != 0) return false;
    jpeg_finish_decompress(&decoder->jpeg);
    return true;
}

bool damaged(const Decoder& decoder, PictureProblem& problem) {
    problem.text = std::string("damaged JPEG file: ") + decoder.message;
    return false;
}

struct DestroyHandle {
    void operator()(void* handle) const { tjDestroy(handle); }
};

// The header as TurboJPEG reads it: false (with the reason) for a file it
// refuses, a CMYK picture or one without size.
bool readHeader(std::span<const uint8_t> file, PictureProblem& problem) {
    std::unique_ptr<void, DestroyHandle> handle(tjInitDecompress());
    if (!handle) {
        problem.text = "not enough memory to read the JPEG file";
        return false;
    }
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), file.data(), static_cast<unsigned long>(file.size()), &width, &height,
                            &subsampling, &colourspace) != 0) {
        problem.text = std::string("damaged JPEG file: ") + tjGetErrorStr2(handle.get());
        return false;
    }
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) {
        problem.text = "cannot read CMYK JPEG files";
        return false;
    }
    if (width <= 0 || height <= 0) {
        problem.text = "damaged JPEG file: no picture size";
        return false;
    }
    return true;
}
}  // namespace

JpegRows::JpegRows() : decoder_(std::make_unique<JpegDecoder>()) {
    decoder_->jpeg.err = jpeg_std_error(&decoder_->errors);
    decoder_->errors.error_exit = stopAtError;
    decoder_->errors.emit_message = stopAtWarning;
    decoder_->jpeg.client_data = decoder_.get();
}

// Also right for a decompression never created or left by a failure.
JpegRows::~JpegRows() { jpeg_destroy_decompress(&decoder_->jpeg); }

bool JpegRows::open(std::span<const uint8_t> file, PictureProblem& problem) {
    if (!readHeader(file, problem)) return false;
    if (!startDecoding(decoder_.get(), file.data(), file.size())) return damaged(*decoder_, problem);
    return true;
}

uint32_t JpegRows::width() const { return decoder_->started ? decoder_->jpeg.output_width : 0; }
uint32_t JpegRows::height() const { return decoder_->started ? decoder_->jpeg.output_height : 0; }

bool JpegRows::readRow(std::span<uint8_t> rgb, PictureProblem& problem) {
    if (!decoder_->started || rgb.size() < size_t{3} * width() || decoder_->jpeg.output_scanline >= height()) {
        problem.text = "damaged JPEG file: no further rows";
        return false;
    }
    if (!decodeRow(decoder_.get(), rgb.data())) return damaged(*decoder_, problem);
    return true;
}

bool JpegRows::finish(PictureProblem& problem) {
    if (!decoder_->started || !finishDecoding(decoder_.get())) return damaged(*decoder_, problem);
    return true;
}

bool decodeJpeg(std::span<const uint8_t> file, RgbPicture& picture, PictureProblem& problem) {
    JpegRows rows;
    return rows.open(file, problem) && decodeJpegRows(rows, picture, problem);
}

bool decodeJpegRows(JpegRows& rows, RgbPicture& picture, PictureProblem& problem) {
    if (!reservePicture(picture, rows.width(), rows.height(), problem)) return false;
    for (uint32_t y = 0; y < picture.height; ++y)
        if (!rows.readRow(picture.row(y), problem)) return false;
    return rows.finish(problem);
}

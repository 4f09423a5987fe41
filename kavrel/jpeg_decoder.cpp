// JPEG through libjpeg. TurboJPEG reads the header first (its checks decide
// which files are refused before any picture data, and its messages say
// why); libjpeg then decodes the rows with the library's defaults (accurate
// integer DCT, smooth upsampling of the colour components), the pixels
// TurboJPEG's own decoding gives. A file the library can only decode with a
// warning (cut short, corrupt data) is refused as damaged rather than
// converted with made-up rows.
//
// libjpeg reports a failure by calling its error handler, which must not
// return. Here the handler keeps the library's message and jumps back
// (longjmp) into the function that called the library. Every call into
// libjpeg is made from one of the small functions below, which hold no
// object with a destructor, so the jump skips nothing that would have to
// be cleaned up; whatever the library reserved is its own and is freed by
// jpeg_destroy_decompress.
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

// jpeglib.h needs the declarations of stdio.h before it.
#include <jpeglib.h>
#include <turbojpeg.h>

#include "picture_decoders.h"

namespace {
// libjpeg's decompression and error state.
struct Decoder {
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr errors{};
    std::jmp_buf failed{};
    char message[JMSG_LENGTH_MAX] = {};
    // Also right for a decompression never created or left by a failure.
    ~Decoder() { jpeg_destroy_decompress(&jpeg); }
};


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

bool decodeJpeg(std::span<const uint8_t> file, PictureRows& rows, PictureProblem& problem) {
    if (!readHeader(file, problem)) return false;
    const auto decoder = std::make_unique<Decoder>();
    decoder->jpeg.err = jpeg_std_error(&decoder->errors);
    decoder->errors.error_exit = stopAtError;
    decoder->errors.emit_message = stopAtWarning;
    decoder->jpeg.client_data = decoder.get();
    if (!startDecoding(decoder.get(), file.data(), file.size())) return damaged(*decoder, problem);
    const uint32_t height = decoder->jpeg.output_height;
    if (!rows.begin(decoder->jpeg.output_width, height, problem)) return false;
    for (uint32_t y = 0; y < height; ++y) {
        if (!decodeRow(decoder.get(), rows.room().data())) return damaged(*decoder, problem);
        rows.put();
    }
    if (!finishDecoding(decoder.get())) return damaged(*decoder, problem);
    return true;
}

// GIF87a file layout of the converter's output: the header in front of the
// compressed data, the 252-byte data sub-blocks, the terminator and the
// trailer. The LZW codes themselves come from lzw_encoder.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "gif_encoder_state.h"
#include "write_all.h"

namespace {

// Every data sub-block but the last carries this many bytes.
constexpr size_t kSubBlockSize = 252;
// Finished sub-blocks are written once this much has gathered.
constexpr size_t kWriteSize = 64 * 1024;


void putWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void writePending(GifEncoderState& gif) {
    if (!writeAll(gif.descriptor, gif.pending)) gif.writeFailed = true;
    gif.pending.clear();
}

bool sameFile(const std::string& name, int descriptor) {
    struct stat a {};
    struct stat b {};
    return ::stat(name.c_str(), &a) == 0 && ::fstat(descriptor, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace

GifEncoderState::~GifEncoderState() {
    if (descriptor >= 0) ::close(descriptor);
}

GifEncoder::GifEncoder() : state(std::make_unique<GifEncoderState>()) {}
GifEncoder::~GifEncoder() = default;

int createGif(const std::string& name, const FaxFileInfo& info, int inputDescriptor,
              std::FILE* progress, GifEncoder& encoder) {
    GifEncoderState& gif = *encoder.state;
    std::fprintf(progress, "opening %s for output\r\n", name.c_str());
    gif.progress = progress;
    // Replacing the picture being read would destroy it.
    if (inputDescriptor >= 0 && sameFile(name, inputDescriptor)) return -1;
    if (!gif.output.begin(name)) return -1;
    gif.descriptor = ::open(gif.output.writeName().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (gif.descriptor < 0) return -1;

    const int p = info.pixelMode;
    const int entries = 2 << p;
    gif.width = info.pixelsPerLine;
    gif.reverse = info.rightToLeft != info.bottomToTop;
    gif.rootSize = p + 1 < 2 ? 2 : p + 1;
    gif.indexMask = static_cast<uint8_t>(entries - 1);

    std::vector<uint8_t> header = {'G', 'I', 'F', '8', '7', 'a'};
    putWord(header, info.pixelsPerLine);
    putWord(header, info.lineCount);
    header.push_back(static_cast<uint8_t>(0xE0 | p));  // global table, resolution 6, size p
    header.push_back(0);                                // background colour index
    header.push_back(0);
    for (int i = 0; i < entries; ++i) {
        auto grey = static_cast<uint8_t>(i * 255 / (entries - 1));
        header.insert(header.end(), {grey, grey, grey});
    }
    header.push_back(',');
    putWord(header, 0);
    putWord(header, 0);
    putWord(header, info.pixelsPerLine);
    putWord(header, info.lineCount);
    header.push_back(static_cast<uint8_t>(p));
    header.push_back(static_cast<uint8_t>(gif.rootSize));
    return writeAll(gif.descriptor, header) ? 0 : -1;
}

void cutSubBlocks(GifEncoderState& gif, bool final) {
    size_t done = 0;
    while (gif.packedCount - done >= kSubBlockSize ||
           (final && gif.packedCount > done)) {
        size_t size = std::min(kSubBlockSize, gif.packedCount - done);
        gif.pending.push_back(static_cast<uint8_t>(size));
        gif.pending.insert(gif.pending.end(), gif.packed.begin() + done,
                           gif.packed.begin() + done + size);
        done += size;
        if (gif.pending.size() >= kWriteSize) writePending(gif);
    }
    std::copy(gif.packed.begin() + done, gif.packed.begin() + gif.packedCount, gif.packed.begin());
    gif.packedCount -= done;
}

int finishGif(GifEncoder& encoder) {
    GifEncoderState& gif = *encoder.state;
    if (gif.descriptor < 0) return -1;
    // The end of the code stream: the last string (or, in a picture without
    // a single pixel, the clear code, so that the stream is well formed), the
    // end code, and the last partial byte filled with zero bits; when the
    // codes end on a byte boundary a zero data byte is added, as a flush of
    // eight zero bits gives.
    endLzwStream(gif);
    // The last sub-block holds what is left. Data ending exactly on a
    // sub-block boundary get no empty sub-block: a zero length byte is the
    // block terminator itself.
    cutSubBlocks(gif, true);
    gif.pending.push_back(0x00);
    gif.pending.push_back(';');
    writePending(gif);
    bool closed = ::close(gif.descriptor) == 0;
    gif.descriptor = -1;
    if (!closed || gif.writeFailed) {
        gif.output.discard();
        return -1;
    }
    return gif.output.commit() ? 0 : -1;
}

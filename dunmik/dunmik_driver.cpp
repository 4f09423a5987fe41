// dunmik's driver: usage, opening and describing the input, creating the
// GIF, and the conversion loop that hands each decoded line to the encoder.
#include "dunmik_driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "announced_lines.h"
#include "fax_description.h"
#include "fax_file.h"
#include "fax_header.h"
#include "gif_encoder.h"
#include "line_codec.h"
#include "line_queue.h"
#include "line_record.h"
#include "output_name.h"

namespace {

constexpr const char* kFileNotFound = "Datei nicht gefunden\n";
constexpr const char* kOutOfMemory = "nicht genügend freier Speicher\n";
constexpr const char* kDiskError = "Fehler beim Disk-Zugriff\n";
constexpr const char* kEmptyPicture = "Bild ohne Zeilen oder ohne Bildpunkte, kein GIF geschrieben\n";
constexpr const char* kGifExists =
    "%s gibt es schon; zum Überschreiben den GIF-Namen als zweites Argument angeben\n";
constexpr const char* kGifIsInput =
    "%s ist die Fax-Datei selbst und würde durch das GIF ersetzt; einen anderen GIF-Namen angeben\n";
// After the progress stars, which end without a line break.
constexpr const char* kLinesMissing = "\nDatei unvollständig: %u von %u Zeilen gefunden, GIF mit diesen Zeilen geschrieben\n";

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether gifName leads to the picture file being read (under its own name
// or through a link): the GIF would replace it.
bool nameIsInput(const std::string& gifName, int inputDescriptor) {
    struct stat existing {};
    struct stat input {};
    return ::fstat(inputDescriptor, &input) == 0 && ::stat(gifName.c_str(), &existing) == 0 &&
           sameFile(existing, input);
}

// A name dunmik made itself never replaces a file that is there (only a
// name the user gave does).
bool derivedNameTaken(const std::string& gifName) {
    struct stat existing {};
    return ::lstat(gifName.c_str(), &existing) == 0;
}

void printUsage(std::FILE* out) {
    std::fputs("\r\nFAX->GIF converter  V1.2\r\n", out);
    std::fputs("\nUsage : dunmik fax_file [gif_file]\r\n", out);
    std::fputs("  fax_file has to be specified with extension.\r\n", out);
    std::fputs("  gif_file will have extension .gif automatically.\r\n", out);
    std::fputs("  if gif_file isn't specified, its path & name is taken from fax_file\r\n\n", out);
}

// What the decoding found: the lines delivered, and whether the data
// ended as a whole picture's do (at the end marker, after a whole line, or
// at a key) rather than at the end of a file cut short, inside a line or at
// a record longer than any.
struct DecodedLines {
    uint32_t lines = 0;
    bool whole = true;
};

// Decodes the line records into line and hands each complete line to
// deliver, until the data end (also inside a version 3.3 line, which is
// then not delivered) or a key is waiting. The line is never cleared:
// positions that the codes of a line do not reach keep the previous line's
// values, and the later planes of a version 3.3 line add into them; the
// encoder keeps every value inside the colour table.
template <typename Deliver>
DecodedLines decodeLines(FaxFile& file, const FaxFileInfo& info, std::span<uint8_t> line, std::span<uint8_t> record,
                         const KeyWaiting& keyWaiting, Deliver deliver) {
    const int records = recordsPerLine(info);
    DecodedLines decoded;
    for (;;) {
        for (int k = 0; k < records; ++k) {
            RecordRead read = readLineRecord(file, record);
            if (read.status != RecordStatus::record) {
                decoded.whole = read.status == RecordStatus::end && k == 0;
                return decoded;
            }
            decodeRecord(record.first(read.size), info, LineOutput::pixelValues,
                         info.pixelMode - k, line);
            // A key seen between the plane records of a line drops that line.
            if (k + 1 < records && keyWaiting()) return decoded;
        }
        deliver(std::span<const uint8_t>(line));
        ++decoded.lines;
        if (keyWaiting()) return decoded;
    }
}

// Lines in flight between the two threads: 64 batches of about 16 KB (a
// megabyte at most, never more than the picture). The decoding side runs
// ahead and, once the queue is full, sleeps until half of it is free again:
// the encoder's 32 batches left must outlast the time a busy machine takes
// to wake a thread.
constexpr size_t kBatchBytes = 16384;
constexpr size_t kBatches = 64;

// Pictures of fewer pixels are decoded and compressed by one thread: a
// second one, its queue and its start cost more than the overlap gains.
constexpr size_t kOverlapPixels = size_t{1} << 20;

// Converts every line into the GIF. For a large picture a second thread
// reads and decodes the lines (and tests for a key, in the same order as
// one thread would) while this one compresses them, so the GIF is the same
// either way; for a small picture, or where no thread or queue can be had,
// one thread does both.
DecodedLines convertLines(FaxFile& file, const FaxFileInfo& info, GifEncoder& gif, std::span<uint8_t> line,
                          std::span<uint8_t> record, const KeyWaiting& keyWaiting) {
    auto oneThread = [&] {
        return decodeLines(file, info, line, record, keyWaiting,
                           [&](std::span<const uint8_t> done) { compressRow(gif, done); });
    };
    if (line.size() * info.lineCount < kOverlapPixels) return oneThread();
    std::optional<LineQueue> queue;
    std::thread decoder;
    DecodedLines decoded;
    try {
        const size_t linesPerBatch = std::max<size_t>(kBatchBytes / line.size(), 1);
        queue.emplace(line.size(), linesPerBatch, std::min(kBatches, info.lineCount / linesPerBatch + 1));
        decoder = std::thread([&] {
            decoded = decodeLines(file, info, line, record, keyWaiting,
                                  [&](std::span<const uint8_t> done) { queue->put(done); });
            queue->close();
        });
    } catch (const std::exception&) {
        return oneThread();
    }
    while (std::optional<std::span<const uint8_t>> next = queue->take()) {
        compressRow(gif, *next);
        queue->release();
    }
    decoder.join();
    return decoded;
}

}  // namespace

int runDunmik(std::span<const std::string> arguments, std::FILE* out,
              const KeyWaiting& keyWaiting) {
    if (arguments.empty()) {
        printUsage(out);
        return kExitFailure;
    }
    const std::string& faxName = arguments[0];
    std::fprintf(out, "opening %s for input\r\n", faxName.c_str());
    FaxFileInfo info;
    FaxFile file;
    if (openFaxFile(faxName, info, file) != 0) {
        std::fputs(kFileNotFound, out);
        return kExitFailure;
    }
    printFaxDescription(out, info);
    // A GIF of no rows or no columns is one that readers refuse.
    if (info.lineCount == 0 || info.pixelsPerLine == 0) {
        std::fputs(kEmptyPicture, out);
        return kExitFailure;
    }

    GifEncoder gif;
    const bool nameGiven = arguments.size() > 1;
    const std::string gifName = gifOutputName(nameGiven ? arguments[1] : faxName);
    if (nameIsInput(gifName, file.descriptor())) {
        std::fprintf(out, kGifIsInput, gifName.c_str());
        return kExitFailure;
    }
    if (!nameGiven && derivedNameTaken(gifName)) {
        std::fprintf(out, kGifExists, gifName.c_str());
        return kExitFailure;
    }
    if (createGif(gifName, info, file.descriptor(), out, gif) != 0) {
        std::fputs(kFileNotFound, out);
        return kExitFailure;
    }

    // Buffers sized from the picture: one pixel value per pixel of the widest
    // line the header can state, and any record a length can state.
    std::vector<uint8_t> line;
    std::vector<uint8_t> record;
    try {
        line.assign(info.pixelsPerLine, 0);
        record.assign(kMaxRecordLength, 0);
    } catch (const std::bad_alloc&) {
        std::fputs(kOutOfMemory, out);
        return kExitFailure;
    }
    if (!reserveLzwTables(gif)) {
        std::fputs(kOutOfMemory, out);
        return kExitFailure;
    }

    resetLzwEncoder(gif);
    const DecodedLines decoded = convertLines(file, info, gif, line, record, keyWaiting);
    // A GIF that could not be written whole is no result.
    if (finishGif(gif) != 0) {
        std::fputs(kDiskError, out);
        return kExitFailure;
    }
    // A damaged file still gives the GIF of the lines it holds, and says so.
    if (!decoded.whole) {
        const uint32_t stated = std::max(announcedLineCount(file.descriptor(), info).value_or(0), uint32_t{info.lineCount});
        std::fprintf(out, kLinesMissing, static_cast<unsigned>(decoded.lines), static_cast<unsigned>(stated));
        return kExitFailure;
    }
    return kExitSuccess;
}

// The driver: banner, usage, start-up memory, options, finding and reading
// the picture, the report and the conversion, and the one message each
// failure is turned into.
#include "kavrel_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "area_scaler.h"
#include "command_line.h"
#include "conversion_state.h"
#include "fax_header.h"
#include "fax_lines.h"
#include "gif_picture.h"
#include "gif_reader.h"
#include "input_name.h"
#include "lzw_decoder.h"
#include "pass_files.h"
#include "picture_decoders.h"
#include "picture_format.h"
#include "picture_rows.h"
#include "pixel_conversion.h"

namespace {
constexpr size_t kMostArguments = 5;
// A picture file larger than this is not read into memory.
constexpr size_t kLargestPictureFile = size_t{512} << 20;

void printUsage(std::FILE* out) {
    std::fputs("\nUsage : kavrel [-6] [-s] [-mModul] gif_filename [fax_filename]\r\n"
               "  option -6 creates 6-bit-fax-image (64 greys)\r\n"
               "  option -s creates 3 fax-files, (colors splitted into R, G and B)\r\n"
               "  option -m allows you to modify the modul of the picture to the\r\n"
               "  specified value. If not specified, the optimum modul is calculated.\r\n\n"
               "  gif_filename can be specified without extension \".gif\"\r\n"
               "  if fax_filename is omitted, path and name is taken from gif_filename\r\n"
               "  fax-file will always have extension .001,\r\n"
               "  or extensions .r01 .g01 .b01 if -s option was specified.\r\n\n",
               out);
}

// What the usage above does not say: the options and pictures beyond it.
void printMoreUsage(std::FILE* out) {
    std::fputs("  option -w N scales the picture to N pixels wide (16 to 1600).\r\n"
               "  option --mode wefax576 or --mode wefax288 makes a chart for that weather-fax\r\n"
               "  mode: 64 greys and the modul of its IOC (as -6 -m576 or -6 -m288), to be sent\r\n"
               "  with torva's --mode of the same name.\r\n"
               "  A picture named with its extension is read as given when it exists.\r\n"
               "  Pictures may be GIF (87a, 89a), PNG, JPEG or WebP, recognised by their\r\n"
               "  content; pictures wider or taller than 1600 pixels are scaled to fit.\r\n"
               "  -h or --help shows this text, --version the version.\r\n\n",
               out);
}

int refuseInput(const ConversionState& state) {
    std::fputs("no or no valid input-file\r\n", state.messages);
    if (!state.refusal.empty()) std::fprintf(state.messages, "%s\r\n", state.refusal.c_str());
    return 1;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The name of an output file that is the input picture itself (under its
// own name, a symbolic or a hard link), or an empty name.
std::string outputThatIsInput(const ConversionState& state) {
    struct stat input {};
    if (::stat(state.inputName.c_str(), &input) != 0) return {};
    const bool interlaced = state.passState != 0;
    for (int channel : channelsInUse(state))
        for (int pass = 0; pass <= (interlaced ? 3 : 0); ++pass) {
            const std::string name = passFileName(state, channel, pass);
            struct stat output {};
            if (::stat(name.c_str(), &output) == 0 && sameFile(input, output)) return name;
        }
    return {};
}

// Every check that comes before the first output file: the line counters of
// every program that reads fax picture files are signed 16-bit quantities,
// and no output may replace the picture being read. The line that says why
// the output cannot be written, or an empty one.
std::string outputProblem(const ConversionState& state) {
    const int64_t lines = countFinalLines(state);
    if (lines > static_cast<int64_t>(kMaxFaxLines))
        return "fax-image would have " + std::to_string(lines) + " lines, at most " + std::to_string(kMaxFaxLines) +
               " are possible";
    if (const std::string name = outputThatIsInput(state); !name.empty())
        return "fax-file " + name + " would replace the picture itself; give another fax_filename";
    return {};
}

// outputProblem printed: 0, or the exit status 1.
int checkOutput(const ConversionState& state) {
    const std::string problem = outputProblem(state);
    if (problem.empty()) return 0;
    std::fprintf(state.messages, "%s\r\n", problem.c_str());
    return 1;
}

// The end of every conversion: the result, the end of the output files, and
// their names. A conversion that could not write its files leaves none; one
// whose picture data end early or are corrupt leaves the valid files of what
// was converted, and fails.
int endConversion(ConversionState& state, int result) {
    // A write that fell short leaves a damaged fax-file: never a success.
    if (state.outputFailed && result >= 0) result = kFileFailure;
    std::fprintf(state.messages, "\nerror code = %d\r\n", result);
    const bool finished = finishOutput(state) == 0 && !state.outputFailed;
    const bool published = publishOutput(state, finished && result != kFileFailure);
    if (!finished || !published) std::fputs("fax-file could not be written completely\r\n", state.messages);
    return finished && published && result == kConverted ? 0 : 1;
}

// The fax picture's size for a picture, or false (with the reason) when it
// would be too small.
bool chooseFaxSize(ConversionState& state, PictureSize picture, PictureSize& fax) {
    fax = faxPictureSize(picture, static_cast<uint32_t>(state.requestedWidth));
    if (!largeEnough(picture, fax)) {
        state.refusal = "too small: " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                        " pixels" +
                        (picture == fax ? std::string()
                                        : " (" + std::to_string(fax.width) + " x " + std::to_string(fax.height) +
                                              " when scaled)") +
                        ", at least 16 x 16 are needed";
        return false;
    }
    return true;
}

// Makes state describe a fax picture of size: buffers, line scale.
bool setUpFaxPicture(ConversionState& state, PictureSize size) {
    state.width = static_cast<uint16_t>(size.width);
    state.height = static_cast<uint16_t>(size.height);
    if (setUpBuffers(state) != 0) {
        state.refusal = "not enough memory for a fax picture " + std::to_string(size.width) + " pixels wide";
        return false;
    }
    computeLineScale(state);
    return true;
}

// A GIF picture decoded whole at its own size: scaled to its fax picture's
// size and written.
int writeScaledGif(ConversionState& state, GifIndices& whole) {
    PictureRows rows(static_cast<uint32_t>(state.requestedWidth), true, faxRowLevels(state));
    PictureProblem problem;
    if (!rows.begin(whole.width, whole.height, problem)) {
        std::fprintf(state.messages, "%s\r\n", problem.text.c_str());
        return kNoBuffers;
    }
    putGifRows(state, whole, rows);
    whole = GifIndices();  // the source is no longer needed
    return writeLevelPicture(state, rows.faxPicture());
}

// A GIF picture: converted row by row as it is decoded when it keeps its
// size, otherwise decoded whole, scaled and converted.
int convertGif(ConversionState& state) {
    if (openGifPicture(state) != 0) return refuseInput(state);
    const PictureSize picture{state.width, state.height};
    PictureSize fax;
    if (!chooseFaxSize(state, picture, fax)) return refuseInput(state);
    if (fax == picture) {
        if (finishGifParameters(state) != 0) return refuseInput(state);
        if (state.listColourMap) return 0;
        if (checkOutput(state) != 0) return 1;
        FaxLineSink sink(state);
        return endConversion(state, decodeImage(state, sink));
    }

    GifIndices whole;
    PictureProblem problem;
    if (!reserveGifIndices(whole, picture.width, picture.height, problem)) {
        state.refusal = problem.text;
        return refuseInput(state);
    }
    if (setUpBuffers(state) != 0) {
        state.refusal = "not enough memory for a picture " + std::to_string(picture.width) + " pixels wide";
        return refuseInput(state);
    }
    computeLineScale(state, static_cast<uint16_t>(fax.width), static_cast<uint16_t>(fax.height));
    printGifReportHead(state);
    printReportTail(state, picture, fax, true);
    if (state.listColourMap) return 0;
    const int decoded = decodeGifPicture(state, whole);
    if (!setUpFaxPicture(state, fax)) return refuseInput(state);
    if (checkOutput(state) != 0) return 1;
    const int written = writeScaledGif(state, whole);
    return endConversion(state, written != 0 ? written : decoded);
}

// The picture file from its start, where file stands.
bool readWholeFile(BufferedFile& file, const std::string& name, std::vector<uint8_t>& bytes, std::string& problem) {
    struct stat found {};
    if (::fstat(file.descriptor(), &found) != 0 || static_cast<uint64_t>(found.st_size) > kLargestPictureFile) {
        problem = "too large: " + name + " is larger than " + std::to_string(kLargestPictureFile >> 20) + " MB";
        return false;
    }
    bytes.resize(static_cast<size_t>(found.st_size));
    if (file.read(bytes) != bytes.size()) {
        problem = "cannot be read: " + name;
        return false;
    }
    return true;
}

// The report of a picture without colour map.
void printColourReport(const ConversionState& state, PictureSize size, PictureSize fax, const char* kind) {
    std::FILE* out = state.messages;
    std::fprintf(out, "\npicture parameters :\r\n");
    std::fprintf(out, "%u * %u pixels, %s\r\n", size.width, size.height, kind);
    printReportTail(state, size, fax, false);
}

// A picture without colour map, decoded whole (and scaled on the way when
// it does not fit): converted pixel by pixel.
int convertWholePicture(ConversionState& state, const PictureRows& picture, const char* kind) {
    const PictureSize size = picture.size();
    PictureSize fax;
    if (!chooseFaxSize(state, size, fax) || !setUpFaxPicture(state, fax)) return refuseInput(state);
    printColourReport(state, size, fax, kind);
    if (state.listColourMap) return 0;
    if (checkOutput(state) != 0) return 1;
    return endConversion(state, writeLevelPicture(state, picture.faxPicture()));
}

// A picture without colour map, decoded by the library of its format.
int convertColourPicture(ConversionState& state, BufferedFile& input, PictureFormat format) {
    std::vector<uint8_t> file;
    const bool read = readWholeFile(input, state.inputName, file, state.refusal);
    input.close();
    if (!read) return refuseInput(state);
    PictureRows picture(static_cast<uint32_t>(state.requestedWidth), !state.listColourMap, faxRowLevels(state));
    PictureProblem problem;
    const bool decoded = format == PictureFormat::png    ? decodePng(file, picture, problem)
                         : format == PictureFormat::jpeg ? decodeJpeg(file, picture, problem)
                                                         : decodeWebp(file, picture, problem);
    const char* kind = formatName(file);
    file = {};
    if (!decoded) {
        state.refusal = problem.text;
        return refuseInput(state);
    }
    return convertWholePicture(state, picture, kind);
}

bool openPicture(const std::string& name, BufferedFile& file, std::string& problem) {
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        problem = "cannot be opened: " + name + " (" + std::strerror(errno) + ")";
        return false;
    }
    file = BufferedFile(descriptor);
    return true;
}

// Opens the picture and tells its format by its first bytes; file is left
// at the picture's start for the reader of its format, so the picture is
// opened once and its first bytes are not read twice through a buffer.
bool pictureStart(const std::string& name, BufferedFile& file, std::array<uint8_t, kFormatSignatureSize>& start,
                  size_t& length, std::string& problem) {
    if (!openPicture(name, file, problem)) return false;
    const ssize_t got = ::pread(file.descriptor(), start.data(), start.size(), 0);
    if (got >= 0) {
        length = static_cast<size_t>(got);
        return true;
    }
    // A pipe cannot be read at a position: what is read of it is gone, and
    // the reader of the format opens it anew.
    length = file.read(start);
    return openPicture(name, file, problem);
}
}  // namespace

int runKavrel(std::span<const std::string> arguments, std::FILE* messages) {
    std::fputs("\nGIF->FAX converter V1.3\r\n", messages);
    if (arguments.empty() || arguments.size() > kMostArguments + extraArguments(arguments)) {
        // The whole usage, as --help shows it: the options beyond the first
        // lines are kavrel's as much as those.
        printUsage(messages);
        printMoreUsage(messages);
        return 1;
    }
    ConversionState state;
    state.messages = messages;
    if (reserveDecoderTables(state) != 0) {
        std::fputs("\n\aNot enough memory to execute !\r\n", messages);
        return 1;
    }
    switch (readArguments(arguments, state)) {
        case Request::help:
            printUsage(messages);
            printMoreUsage(messages);
            return 0;
        case Request::version: return 0;
        case Request::badWidth:
            std::fputs("option -w takes a width of 16 to 1600 pixels\r\n", messages);
            return 1;
        case Request::badMode:
            std::fputs("option --mode takes wefax576 or wefax288\r\n", messages);
            return 1;
        case Request::convert: break;
    }

    const bool found = findInputFile(state);
    std::fprintf(messages, "opening %s for input\n", state.inputName.c_str());
    if (!found) return refuseInput(state);
    std::array<uint8_t, kFormatSignatureSize> start{};
    size_t length = 0;
    BufferedFile input;
    if (!pictureStart(state.inputName, input, start, length, state.refusal)) return refuseInput(state);
    const std::span<const uint8_t> signature(start.data(), length);
    switch (const PictureFormat format = pictureFormat(signature)) {
        case PictureFormat::gif: state.pictureFile = std::move(input); return convertGif(state);
        case PictureFormat::png:
        case PictureFormat::jpeg:
        case PictureFormat::webp: return convertColourPicture(state, input, format);
        case PictureFormat::otherPicture:
            state.refusal = std::string("cannot read ") + formatName(signature) + " files: " + state.inputName;
            return refuseInput(state);
        case PictureFormat::notAPicture: break;
    }
    state.refusal = "not a picture: " + state.inputName;
    return refuseInput(state);
}

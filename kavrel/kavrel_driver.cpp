// The driver: banner, usage, start-up memory, options, the GIF report and
// the conversion, and the one message each failure is turned into.
#include "kavrel_driver.h"

#include "command_line.h"
#include "conversion_state.h"
#include "fax_header.h"
#include "gif_reader.h"
#include "lzw_decoder.h"
#include "pass_files.h"
#include "pixel_conversion.h"

namespace {
constexpr size_t kMostArguments = 5;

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
}  // namespace

int runKavrel(std::span<const std::string> arguments, std::FILE* messages) {
    std::fputs("\nGIF->FAX converter V1.3\r\n", messages);
    if (arguments.empty() || arguments.size() > kMostArguments) {
        printUsage(messages);
        return 1;
    }
    ConversionState state;
    state.messages = messages;
    if (reserveDecoderTables(state) != 0) {
        std::fputs("\n\aNot enough memory to execute !\r\n", messages);
        return 1;
    }
    readArguments(arguments, state);
    if (readGifParameters(state) != 0) {
        std::fputs("no or no valid input-file\r\n", messages);
        return 1;
    }
    if (state.listColourMap) return 0;

    // The line counters of every program that reads fax picture files are
    // signed 16-bit quantities: a picture that would exceed them is refused
    // before any file is created.
    const int64_t lines = countFinalLines(state);
    if (lines > static_cast<int64_t>(kMaxFaxLines)) {
        std::fprintf(messages, "fax-image would have %lld lines, at most %u are possible\r\n",
                     static_cast<long long>(lines), static_cast<unsigned>(kMaxFaxLines));
        return 1;
    }

    int result = decodeImage(state);
    // A write that fell short leaves a damaged fax-file: never a success.
    if (state.outputFailed && result >= 0) result = kFileFailure;
    std::fprintf(messages, "\nerror code = %d\r\n", result);
    // The files hold what was converted and end properly in every case;
    // the status says whether that is the whole picture.
    const bool finished = finishOutput(state) == 0 && !state.outputFailed;
    if (!finished) std::fputs("fax-file could not be written completely\r\n", messages);
    return finished && result == kConverted ? 0 : 1;
}

// Pass files: creation, merging of the previous pass, end of the output.
#include "pass_files.h"

#include <unistd.h>

#include <cstdio>

#include "fax_header.h"
#include "line_record.h"
#include "pixel_conversion.h"

namespace {
constexpr const char* kChannelPart[4] = {".0", ".r", ".g", ".b"};
constexpr const char* kPassPart[5] = {"01", "i1", "i2", "i3", "01"};

// Deleting a file that does not exist is not an error.
void removePassFile(const ConversionState& state, int channel, int passState) {
    ::unlink(passFileName(state, channel, passState).c_str());
}
}  // namespace

std::string passFileName(const ConversionState& state, int channel, int passState) {
    return state.outputBase + kChannelPart[channel] + kPassPart[passState];
}

int beginPass(ConversionState& state) {
    const int pass = state.passState;
    for (int channel : channelsInUse(state)) {
        if (pass > 1) {
            // The file of the previous pass gets no end marker: the end of
            // the file ends its data.
            state.previousFiles[channel].close();
            if (!state.outputFiles[channel].close()) state.outputFailed = true;
            const std::string previous = passFileName(state, channel, pass - 1);
            std::fprintf(state.messages, "reopening %s for input\n", previous.c_str());
            FaxFileInfo info;
            if (openFaxFile(previous, info, state.previousFiles[channel]) < 0) return -1;
        }
        const std::string name = passFileName(state, channel, pass);
        std::fprintf(state.messages, "opening %s for output\n", name.c_str());
        // A pass file has no end marker, and an existing file is written
        // over without being shortened: the records of a longer pass file
        // left by an earlier run would be merged into this picture.
        if (pass >= 1 && pass <= 3) ::unlink(name.c_str());
        int created = createFaxFile(name, state.width, state.headerModul, state.plannedLineCount,
                                    state.sixtyFourGreys, state.outputFiles[channel]);
        if (created < 0) return created;
    }
    if (pass > 1 && copyPreviousLine(state) != 0) return -1;
    if (pass > 2)
        for (int channel : channelsInUse(state)) removePassFile(state, channel, pass - 2);
    return 0;
}

int copyPreviousLine(ConversionState& state) {
    const int top = topPlane(state);
    // Every plane of every channel is read before anything is written, so an
    // exhausted file adds no partial line. The planes no longer hold the
    // last encoded row.
    state.planesHoldEncodedRow = false;
    for (int channel : channelsInUse(state)) {
        ChannelPlanes& planes = state.planes[channel];
        for (int plane = top; plane >= 0; --plane) {
            RecordRead got = readLineRecord(state.previousFiles[channel], planes.codes[plane]);
            if (got.status != RecordStatus::record || got.size < got.stated) return -1;
            planes.codeLength[plane] = static_cast<uint16_t>(got.size);
        }
    }
    return writeRow(state);
}

int finishOutput(ConversionState& state) {
    for (int channel : channelsInUse(state)) {
        FaxFile& output = state.outputFiles[channel];
        if (output.isOpen() && !(writeEndMarker(output) && output.close())) {
            state.outputFailed = true;
            return -1;
        }
        state.previousFiles[channel].close();
        if (state.passState != 0) removePassFile(state, channel, 3);
    }
    return 0;
}

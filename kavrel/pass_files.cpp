// Pass files: creation, merging of the previous pass, end of the output.
#include "pass_files.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "fax_header.h"
#include "line_record.h"
#include "pixel_conversion.h"

namespace {
constexpr const char* kChannelPart[4] = {".0", ".r", ".g", ".b"};
constexpr const char* kPassPart[5] = {"01", "i1", "i2", "i3", "01"};

// The pass file being written and one of that name left by an earlier run.
// Deleting a file that does not exist is not an error.
void removePassFile(ConversionState& state, int channel, int passState) {
    state.stagedFiles[channel][passState].discard();
    ::unlink(passFileName(state, channel, passState).c_str());
}
}  // namespace

std::string passFileName(const ConversionState& state, int channel, int passState) {
    return state.outputBase + kChannelPart[channel] + kPassPart[passState];
}

int beginPass(ConversionState& state) {
    const int pass = state.passState;
    const uint32_t previousLines = std::exchange(state.passFileLines, 0);
    for (int channel : channelsInUse(state)) {
        if (pass > 1) {
            // The file of the previous pass gets no end marker: the end of
            // the file ends its data.
            state.previousFiles[channel].close();
            FaxFile& output = state.outputFiles[channel];
            const bool cut = output.cutAtWrittenEnd();
            if (!output.close() || !cut) state.outputFailed = true;
            const std::string previous = passFileName(state, channel, pass - 1);
            std::fprintf(state.messages, "reopening %s for input\n", previous.c_str());
            // The file this run wrote, under its temporary name: never one
            // that another run has put under the final name meanwhile.
            FaxFileInfo info;
            const std::string& written = state.stagedFiles[channel][pass - 1].writeName();
            if (reopenWrittenFaxFile(written, previousLines, info, state.previousFiles[channel]) < 0) return -1;
        }
        const std::string name = passFileName(state, channel, pass);
        std::fprintf(state.messages, "opening %s for output\n", name.c_str());
        // A new file under a temporary name: the records of a longer pass
        // file left by an earlier run never join this picture.
        StagedFile& staged = state.stagedFiles[channel][pass];
        // From pass 3 on, over the file of the pass before the previous
        // one, which is removed once this pass begins: its pages serve again.
        const bool begun = pass > 2 ? staged.beginOver(state.stagedFiles[channel][pass - 2], name) : staged.begin(name);
        if (!begun) return kFaxCannotOpen;
        int created = createFaxFile(staged.writeName(), state.width, state.headerModul, state.plannedLineCount,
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
    return writePassLine(state);
}

int writePassLine(ConversionState& state) {
    if (writeRow(state) != 0) return -1;
    ++state.passFileLines;
    return 0;
}

int finishOutput(ConversionState& state) {
    for (int channel : channelsInUse(state)) {
        FaxFile& output = state.outputFiles[channel];
        if (output.isOpen() && !(writeEndMarker(output) && output.cutAtWrittenEnd() && output.close())) {
            state.outputFailed = true;
            return -1;
        }
        state.previousFiles[channel].close();
        if (state.passState != 0) removePassFile(state, channel, 3);
    }
    return 0;
}

void abandonOutput(ConversionState& state) {
    for (int channel : channelsInUse(state)) {
        state.outputFiles[channel].close();
        state.previousFiles[channel].close();
    }
    publishOutput(state, false);
}

bool publishOutput(ConversionState& state, bool keep) {
    bool published = true;
    for (auto& passes : state.stagedFiles)
        for (StagedFile& staged : passes) {
            if (!keep) staged.discard();
            else if (!staged.commit()) published = false;
        }
    return published;
}

// Pass files: creation, merging of the previous pass, end of the output.
#include "pass_files.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <utility>

#include "fax_header.h"
#include "folder_lock.h"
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
            if (!state.outputFiles[channel].close()) state.outputFailed = true;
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
        if (!staged.begin(name)) return kFaxCannotOpen;
        int created = createFaxFile(staged.writeName(), state.width, state.headerModul, state.plannedLineCount,
                                    state.sixtyFourGreys, state.outputFiles[channel]);
        if (created < 0) return created;
    }
    if (pass > 1 && copyPreviousLine(state) != 0) return -1;
    if (pass > 2)
        for (int channel : channelsInUse(state)) removePassFile(state, channel, pass - 2);
    return 0;
}

namespace {
// The size of the next line of previous as its records stand in the file
// (a length and the codes for each plane), all of it in previous's buffer;
// or, where the file holds no complete line or a record longer than planes
// take, -1 and in taken what reading it record by record would have read.
int64_t nextLineSize(FaxFile& previous, const ChannelPlanes& planes, int top, size_t& taken) {
    size_t size = 0;
    for (int plane = top; plane >= 0; --plane) {
        const std::span<const uint8_t> length = previous.peek(size + 2);
        taken = length.size();
        if (length.size() < size + 2) return -1;
        const auto stated = static_cast<int16_t>(length[size] | (length[size + 1] << 8));
        // A length of 0 or below ends the records; one longer than any
        // plane of this width is read and nothing behind it.
        if (stated <= 0 || static_cast<size_t>(stated) > planes.codes[plane].size()) return -1;
        const size_t end = size + 2 + static_cast<size_t>(stated);
        taken = previous.peek(end).size();
        if (taken < end) return -1;
        size = end;
    }
    return static_cast<int64_t>(size);
}
// Writes the records of line one by one, as the planes are written, so
// that the output is handed the same writes (a failing one then fails at
// the same place); false at the first that fails.
bool writeLineRecords(FaxFile& output, std::span<const uint8_t> line) {
    for (size_t at = 0; at < line.size();) {
        const size_t length = static_cast<size_t>(line[at] | (line[at + 1] << 8));
        if (!writeLineRecord(output, line.subspan(at + 2, length))) return false;
        at += 2 + length;
    }
    return true;
}
}  // namespace

int copyPreviousLine(ConversionState& state) {
    const int top = topPlane(state);
    const std::span<const int> channels = channelsInUse(state);
    // Each channel's line is copied as its records stand, every channel's
    // checked before anything is written, so an exhausted file adds no
    // partial line. A line that cannot be copied leaves the files where
    // reading it record by record would have left them.
    std::array<std::span<const uint8_t>, 4> lines;
    for (size_t k = 0; k < channels.size(); ++k) {
        FaxFile& previous = state.previousFiles[channels[k]];
        size_t taken = 0;
        const int64_t size = nextLineSize(previous, state.planes[channels[k]], top, taken);
        if (size < 0) {
            for (size_t before = 0; before < k; ++before)
                state.previousFiles[channels[before]].skip(static_cast<int64_t>(lines[before].size()));
            previous.skip(static_cast<int64_t>(taken));
            return -1;
        }
        lines[k] = previous.peek(static_cast<size_t>(size));
    }
    const int repeats = rowRepeats(state);
    bool written = true;
    for (int repeat = 0; repeat < repeats && written; ++repeat)
        for (size_t k = 0; k < channels.size() && written; ++k)
            written = writeLineRecords(state.outputFiles[channels[k]], lines[k]);
    for (size_t k = 0; k < channels.size(); ++k)
        state.previousFiles[channels[k]].skip(static_cast<int64_t>(lines[k].size()));
    if (!written) {
        state.outputFailed = true;
        return -1;
    }
    ++state.passFileLines;
    return 0;
}

int writePassLine(ConversionState& state) {
    if (writeRow(state) != 0) return -1;
    ++state.passFileLines;
    return 0;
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

bool publishOutput(ConversionState& state, bool keep) {
    // The files take their names together: a run writing the same names at
    // the same time puts its set in place before or after this one's.
    std::optional<FolderLock> folder;
    if (keep) folder.emplace(state.outputBase);
    bool published = true;
    for (auto& passes : state.stagedFiles)
        for (StagedFile& staged : passes) {
            if (!keep) staged.discard();
            else if (!staged.commit()) published = false;
        }
    return published;
}

// Where a picture's rows go as they are made: the GIF decoder's rows of
// colour indices, or the red, green, blue rows of a picture without colour
// map, and where each interlace pass begins.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string_view>

class RowSink {
public:
    virtual ~RowSink() = default;
    // The pass state begins: 0 or 1 before the first row, then 2, 3 and 4
    // at the start of each further interlace pass. A nonzero result ends the
    // rows with that result.
    virtual int beginPass(int passState) = 0;
    // Row y of the picture is complete: its colour indices, or three bytes
    // red, green, blue per pixel, in the pass state begun last.
    virtual void row(std::span<const uint8_t> pixels, int y, int passState) = 0;
    // What the rows' maker prints to out while it hands rows in, such as a
    // mark for each clear code: it belongs after the messages of the pass
    // begun last. A sink whose passes begin later, in row order, holds it
    // until then.
    virtual void print(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }
};

// A RowSink whose rows are made in two steps: prepare, which rows may take
// on several threads at once, each thread with scratch of its own, into
// room of each row's own; then write, which takes the prepared rows one at
// a time in the order they came. row is both steps at once on the sink's
// own scratch.
class ParallelRowSink : public RowSink {
public:
    // One preparing thread's scratch, and the room for one prepared row.
    struct Scratch {
        virtual ~Scratch() = default;
    };
    struct Prepared {
        virtual ~Prepared() = default;
    };
    // Both may throw std::bad_alloc.
    virtual std::unique_ptr<Scratch> newScratch() = 0;
    virtual std::unique_ptr<Prepared> newPrepared() = 0;
    virtual void prepare(Scratch& scratch, std::span<const uint8_t> pixels, Prepared& row) = 0;
    virtual void write(Prepared& row, int y, int passState) = 0;
};

// The pictures of a recording written as they are received: one picture
// goes to BASE.001 and BASE.png, more to BASE-1, BASE-2, ... As the count is
// known only at the end, the first picture is held until a second comes
// (or the recording ends); every later one is written when it comes, and
// its levels are dropped.
#pragma once

#include <string>
#include <vector>

#include "picture_output.h"
#include "receiver.h"

class PictureSeries {
public:
    struct Entry {
        Reception reception;  // its levels dropped once written
        std::string where;    // what became of it, for the summary
    };

    PictureSeries(std::string base, bool force) : base_(std::move(base)), force_(force) {}

    // Returns 0, or -1 with a one-line reason in error.
    int add(Reception&& reception, std::string& error);
    // The recording has ended: the held picture is written.
    int finish(std::string& error);

    const std::vector<Entry>& entries() const { return entries_; }

private:
    int write(Entry& entry, const std::string& base, std::string& error);

    std::string base_;
    bool force_;
    std::vector<Entry> entries_;
};

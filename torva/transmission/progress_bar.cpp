// Progress marks: a mark is due whenever line * 60 / lineCount grows.
#include "progress_bar.h"

#include <cstdint>

namespace {
constexpr uint8_t kMark = 177;  // a shaded block in code page 437
}

void ProgressBar::lineHandedOver(int line) {
    if (monitor_) monitor_->lineHandedOver(line, lineCount_);
    // The picture file may have grown since its lines were counted: lines
    // past lineCount write no marks beyond the bar.
    if (line < 1 || line > lineCount_) return;
    const int64_t before = int64_t{line - 1} * kMarks / lineCount_;
    const int64_t now = int64_t{line} * kMarks / lineCount_;
    if (now > before) console_.writeChar(kMark);
}

// ProgressBar: the 60 marks of the transmission box. Each picture line
// handed to the ring may write one mark (character 177) at the cursor,
// so that the last line of a picture of 60 or more lines writes the 60th
// and a shorter picture gets one mark per line.
#pragma once

#include "text_console.h"
#include "transmission_monitor.h"

class ProgressBar {
public:
    static constexpr int kMarks = 60;

    ProgressBar(TextConsole& console, int lineCount, TransmissionMonitor* monitor)
        : console_(console), lineCount_(lineCount), monitor_(monitor) {}

    // line: the lines handed over so far, this one included.
    void lineHandedOver(int line);

private:
    TextConsole& console_;
    int lineCount_;
    TransmissionMonitor* monitor_;
};

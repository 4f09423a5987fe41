// Filling the line ring. The foreground writes only slot writeIndex, and
// only while the handler plays another slot; every wait re-reads the
// handler's readIndex and lets the machine run meanwhile.
#include "picture_feed.h"

#include <algorithm>

#include "line_codec.h"
#include "line_record.h"

void fillPhasingLine(std::span<uint8_t> slot) {
    const size_t margin = slot.size() / 25;
    std::fill(slot.begin(), slot.end(), uint8_t{0});
    std::fill(slot.begin(), slot.begin() + margin, uint8_t{63});
    std::fill(slot.end() - margin, slot.end(), uint8_t{63});
}

// The handler plays on until it leaves (or reaches) the slot: each turn of
// the wait re-reads its readIndex.
void waitWhileRingFull(PcHardware& hardware, LineRing& ring) {
    hardware.idleWhile({&ring.readIndex, ring.writeIndex.load(std::memory_order_relaxed), false, true});
}

void waitRingDrained(PcHardware& hardware, LineRing& ring) {
    hardware.idleWhile({&ring.readIndex, ring.writeIndex.load(std::memory_order_relaxed), true});
}

bool sendPhasing(Transmitter& transmitter, LineRing& ring, SampleClock clock, int count) {
    PcHardware& hardware = transmitter.hardware();
    const int clockLine = std::min(count - 1, LineRing::kSlots - 1);
    bool clockStarted = false;
    for (int i = 0; i < count; ++i) {
        const auto write = static_cast<uint16_t>(i % LineRing::kSlots);
        ring.writeIndex.store(write, std::memory_order_release);
        if (i != 0) waitWhileRingFull(hardware, ring);
        if (transmitter.pictureEnding()) return clockStarted;
        fillPhasingLine(ring.slot(write));
        if (i == clockLine) {
            transmitter.clock().startSampleClock(ring, clock);
            clockStarted = true;
        }
    }
    const auto white = static_cast<uint16_t>(count % LineRing::kSlots);
    ring.writeIndex.store(white, std::memory_order_release);
    waitWhileRingFull(hardware, ring);
    // A key may have ended the wait with the slot still playing.
    if (transmitter.pictureEnding() && ring.readIndex.load(std::memory_order_acquire) == white) return clockStarted;
    std::span<uint8_t> slot = ring.slot(white);
    std::fill(slot.begin(), slot.end(), uint8_t{63});
    ring.writeIndex.store(nextSlot(white), std::memory_order_release);
    waitWhileRingFull(hardware, ring);
    return clockStarted;
}

bool feedPictureLines(Transmitter& transmitter, LineRing& ring, FaxFile& file,
                      const FaxFileInfo& info, ProgressBar& progress) {
    PcHardware& hardware = transmitter.hardware();
    const int records = recordsPerLine(info);
    const std::span<uint8_t> recordBuffer = ring.recordBuffer();
    bool cutShort = false;  // a record that the end of the file cut short
    for (int line = 1;; ++line) {
        const uint16_t write = ring.writeIndex.load(std::memory_order_relaxed);
        const std::span<uint8_t> slot = ring.slot(write);
        for (int record = 0; record < records; ++record) {
            // The end of the records, and a record longer than the record
            // buffer, end the picture; the tail follows as usual.
            const RecordRead got = readLineRecord(file, recordBuffer);
            if (got.status != RecordStatus::record)
                return cutShort || got.status == RecordStatus::tooLong || line <= int{info.lineCount};
            if (got.size < got.stated) cutShort = true;
            decodeRecord(recordBuffer.first(got.size), info, LineOutput::samples,
                         info.pixelMode - record, slot);
            // Version 3.3 stops between planes; the unfinished line is not
            // handed over.
            if (record + 1 < records && transmitter.pictureEnding()) return false;
        }
        ring.writeIndex.store(nextSlot(write), std::memory_order_release);
        waitWhileRingFull(hardware, ring);
        if (info.version33) {
            progress.lineHandedOver(line);
            if (transmitter.pictureEnding()) return false;
        } else {
            if (transmitter.pictureEnding()) return false;
            progress.lineHandedOver(line);
        }
    }
}

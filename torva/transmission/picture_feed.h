// The foreground side of the line ring: the phasing lines that prime it
// and start the sample clock, the picture lines decoded straight into its
// slots, and the waits on the handler.
#pragma once

#include "fax_file.h"
#include "fax_header.h"
#include "line_ring.h"
#include "progress_bar.h"
#include "tone_clock.h"
#include "transmitter.h"

// A black line with a white margin of one twenty-fifth of the line at
// each end.
void fillPhasingLine(std::span<uint8_t> slot);

// Hands count phasing lines and one white line to the ring, starting the
// sample clock once the ring is primed (after the first eight, or after
// all of them when there are fewer). A waiting key, or the wish that the
// picture end (Transmitter::pictureEnding), ends the phasing at once.
// True when the sample clock was started.
bool sendPhasing(Transmitter& transmitter, LineRing& ring, SampleClock clock, int count);

// Decodes the picture from the file's current record on into the ring,
// line by line, until the line records end, a record does not fit the
// record buffer, or the picture is to end (Transmitter::pictureEnding).
// Slots are not cleared: pixels no code reaches keep what the slot held,
// the line of eight lines earlier. True when the records ended, or a
// record did not fit, before the picture's lineCount lines were handed
// over (a damaged file); a key or an early end is no damage.
bool feedPictureLines(Transmitter& transmitter, LineRing& ring, FaxFile& file,
                      const FaxFileInfo& info, ProgressBar& progress);

// Waits as long as the slot the foreground would fill next is the one
// being played; on a machine running in real time a key ends it too.
void waitWhileRingFull(PcHardware& hardware, LineRing& ring);
// Waits until the handler has played every line handed over and entered
// the slot after the last one.
void waitRingDrained(PcHardware& hardware, LineRing& ring);

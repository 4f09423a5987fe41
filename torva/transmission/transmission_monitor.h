// TransmissionMonitor: what a transmission tells an observer besides the
// screen. The interactive program needs none (its box shows everything);
// the headless modes turn it into a progress line on standard error.
#pragma once

enum class TransmissionStage {
    keyed,         // transmitter keyed (the picture: white carrier)
    aptStart,
    preparation,   // white carrier
    phasing,
    blackCarrier,  // after the picture, and after the APT stop tone
    aptStop,
    released,      // speaker silent, transmitter released
};

// How a transmission ended.
enum class TransmissionResult {
    sent,              // every stage ran to its end
    endedByKey,        // a key (or Ctrl-C) cut it short; the transmitter was released
    finishedEarly,     // the picture ended early on request; the tail with the APT stop tone went out
    noPicture,         // no picture file chosen: nothing was sent
    noMemory,          // the line ring could not be had: nothing was sent
    lineRateImpossible,  // the line rate cannot be made with this picture width: nothing was sent
    toneAboveNyquist,    // the white tone is too high for the sample rate: nothing was sent
};

class TransmissionMonitor {
public:
    virtual ~TransmissionMonitor() = default;
    // A stage that goes out. After a key no stage is told but `released`.
    virtual void stage(TransmissionStage) {}
    // A key (or what counts as one) was noticed first during this stage:
    // from here on the sequence runs without waits and sends no more stages.
    virtual void cut(TransmissionStage) {}
    // The line records ended, or one did not fit, before the picture's
    // lineCount lines had gone out.
    virtual void pictureEndedEarly() {}
    // The picture ended early, as asked (the first Ctrl-C of a headless
    // send): the black carrier and the APT stop tone follow in full.
    virtual void pictureFinishing() {}
    // One more picture line handed to the ring: line of lineCount.
    virtual void lineHandedOver(int /*line*/, int /*lineCount*/) {}
    // A MessageCode shown to the operator during the transmission.
    virtual void message(int /*code*/) {}
};

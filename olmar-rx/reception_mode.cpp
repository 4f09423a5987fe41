#include "reception_mode.h"

TransmissionModel modelOf(ModeName mode, const TransmitParameters& torva) {
    TransmissionModel model;
    switch (mode) {
        case ModeName::automatic:
            break;
        case ModeName::wefax576:
        case ModeName::wefax288: {
            const WeatherFaxMode& standard = *standardMode(mode);
            model.ioc = standard.ioc;
            model.aptStart = standard.aptStart;
            model.aptStop = standard.aptStop;
            model.linesPerMinute = standard.linesPerMinute;
            model.white = standard.white;
            model.black = standard.black;
            model.pixels = pixelsOfIoc(model.ioc);
            break;
        }
        case ModeName::torva:
            model.aptStart = torva.aptStart;
            model.aptStop = torva.aptStop;
            model.linesPerMinute = torva.linesPerMinute;
            model.white = torva.whiteFrequency;
            model.black = torva.whiteFrequency - torva.frequencySwing;
            break;
    }
    return model;
}

void applyOverrides(TransmissionModel& model, const ModelOverrides& overrides) {
    if (overrides.aptStart) model.aptStart = overrides.aptStart;
    if (overrides.aptStop) model.aptStop = overrides.aptStop;
    if (overrides.linesPerMinute) model.linesPerMinute = overrides.linesPerMinute;
    if (overrides.white) model.white = overrides.white;
    if (overrides.black) model.black = overrides.black;
    if (overrides.pixels) model.pixels = overrides.pixels;
}

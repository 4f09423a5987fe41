#include "reception_mode.h"

#include <cmath>
#include <numbers>

// The whole pixels of IOC x pi: 1809 for IOC 576, 904 for IOC 288.
int pixelsOfIoc(int ioc) { return int(std::floor(ioc * std::numbers::pi)); }

TransmissionModel modelOf(ModeName mode, const TorvaParameters& torva) {
    TransmissionModel model;
    switch (mode) {
        case ModeName::automatic:
            break;
        case ModeName::wefax576:
        case ModeName::wefax288:
            model.ioc = mode == ModeName::wefax576 ? 576 : 288;
            model.aptStart = mode == ModeName::wefax576 ? kAptStart576 : kAptStart288;
            model.aptStop = kAptStopStandard;
            model.linesPerMinute = 120;
            model.white = 2300;
            model.black = 1500;
            model.pixels = pixelsOfIoc(model.ioc);
            break;
        case ModeName::torva:
            model.aptStart = torva.aptStart;
            model.aptStop = torva.aptStop;
            model.linesPerMinute = torva.linesPerMinute;
            model.white = torva.white;
            model.black = torva.white - torva.swing;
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

// Command-line transmit parameters over the loaded settings.
#include "parameter_overrides.h"

TransmitParameters weatherFaxMode(int ioc) {
    TransmitParameters mode;
    mode.aptStart = ioc == 288 ? 675 : 300;
    mode.aptStop = 450;
    mode.linesPerMinute = 120;
    mode.whiteFrequency = 2300;
    mode.frequencySwing = 2300 - 1500;
    return mode;
}

int applyParameterOverrides(const ParameterOverrides& overrides, TransmitParameters& parameters,
                            std::string& error) {
    if (overrides.mode == "wefax576") parameters = weatherFaxMode(576);
    if (overrides.mode == "wefax288") parameters = weatherFaxMode(288);
    if (overrides.aptStart) parameters.aptStart = *overrides.aptStart;
    if (overrides.aptStop) parameters.aptStop = *overrides.aptStop;
    if (overrides.linesPerMinute) parameters.linesPerMinute = *overrides.linesPerMinute;
    if (overrides.whiteFrequency) parameters.whiteFrequency = *overrides.whiteFrequency;
    if (overrides.frequencySwing) parameters.frequencySwing = *overrides.frequencySwing;
    if (overrides.blackFrequency) {
        const int white = parameters.whiteFrequency;
        const int swing = white - int{*overrides.blackFrequency};
        if (swing < 100 || swing > 900) {
            error = "--black " + std::to_string(*overrides.blackFrequency) + ": with white at " +
                    std::to_string(white) + " Hz the black frequency must be " + std::to_string(white - 900) +
                    " to " + std::to_string(white - 100) + " Hz (a swing of 100 to 900 Hz)";
            return -1;
        }
        parameters.frequencySwing = static_cast<uint16_t>(swing);
    }
    return 0;
}

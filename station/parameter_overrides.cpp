// Command-line transmit parameters over the loaded settings.
#include "parameter_overrides.h"

TransmitParameters transmitParametersOf(const WeatherFaxMode& mode) {
    TransmitParameters parameters;
    parameters.aptStart = mode.aptStart;
    parameters.aptStop = mode.aptStop;
    parameters.linesPerMinute = mode.linesPerMinute;
    parameters.whiteFrequency = mode.white;
    parameters.frequencySwing = static_cast<uint16_t>(mode.white - mode.black);
    return parameters;
}

int applyParameterOverrides(const ParameterOverrides& overrides, TransmitParameters& parameters,
                            std::string& error) {
    if (overrides.mode) parameters = transmitParametersOf(*overrides.mode);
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

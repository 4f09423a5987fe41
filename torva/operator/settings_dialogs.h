// The K and P commands: editing the hardware settings in their own box and
// the transmit parameters in place in the main screen's parameter panel.
// Every change takes effect at once; the closing question only decides
// whether "TORVA.CFG" is written as well.
#pragma once

#include "torva_session.h"

// The parameter panel of the main screen, frame (12, 16) to (68, 22).
constexpr int kParameterPanelLeft = 12, kParameterPanelTop = 16;
constexpr int kParameterPanelRight = 68, kParameterPanelBottom = 22;

// Writes the five labels and values into the panel, which is the active window.
void writeParameterPanel(TextConsole& console, const TransmitParameters& transmit);

void editHardwareSettings(TorvaSession& session);
void editTransmitParameters(TorvaSession& session);

// The decimal value of a typed text: leading blanks and a sign allowed, the
// digits up to the first other character; no digits give 0.
long decimalValue(std::string_view text);

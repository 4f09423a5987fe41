// The two transmissions with their outcome, for the headless modes: the
// same sequences as the S and T commands, with a monitor that hears every
// stage, line and message.
#pragma once

#include "torva_session.h"
#include "transmission_monitor.h"

// monitor may be null.
TransmissionResult runPictureTransmission(TorvaSession& session, TransmissionMonitor* monitor);
TransmissionResult runTestTransmission(TorvaSession& session, TransmissionMonitor* monitor);

// The box text that refuses a line rate the picture width cannot make.
constexpr const char* kLineRateImpossibleText = "Zeilen/min bei dieser Bildbreite nicht möglich";

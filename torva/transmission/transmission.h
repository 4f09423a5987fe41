// The two transmissions: S sends the chosen picture as a complete fax
// transmission, T sends the test signal. The command loop calls them as
// commands; the headless modes run the same sequences with their outcome
// and a monitor that hears every stage, line and message.
#pragma once

#include "torva_session.h"
#include "transmission_monitor.h"

void sendPicture(TorvaSession& session);
void testTransmission(TorvaSession& session);

// monitor may be null.
TransmissionResult runPictureTransmission(TorvaSession& session, TransmissionMonitor* monitor);
TransmissionResult runTestTransmission(TorvaSession& session, TransmissionMonitor* monitor);

// The box text that refuses a line rate the picture width cannot make.
constexpr const char* kLineRateImpossibleText = "Zeilen/min bei dieser Bildbreite nicht möglich";

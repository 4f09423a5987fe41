// The two transmissions of the command loop: S sends the chosen picture as a
// complete fax transmission, T sends the test signal.
#pragma once

#include "torva_session.h"

void sendPicture(TorvaSession& session);
void testTransmission(TorvaSession& session);

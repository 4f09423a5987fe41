// The transmit parameters of the command line (--mode, --lpm, --white,
// --black, --swing, --apt-start, --apt-stop) laid over those of TORVA.CFG
// for one headless run. Nothing of it is ever saved.
#pragma once

#include <string>

#include "settings.h"
#include "platform_options.h"

// The standard weather-fax modes: IOC 576 and IOC 288 differ only in the
// APT start tone. White 2300 Hz, black 1500 Hz, APT stop 450 Hz, 120 lpm.
TransmitParameters weatherFaxMode(int ioc);

// The mode first, then each single value; --black sets the swing from the
// white frequency in effect. Returns 0, or -1 with the range in `error`.
int applyParameterOverrides(const ParameterOverrides& overrides, TransmitParameters& parameters,
                            std::string& error);

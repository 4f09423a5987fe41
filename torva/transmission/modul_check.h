// A picture sent in a standard weather-fax mode arrives with its
// proportions only when its modul is the IOC that the mode's APT start
// tone announces; a receiver scales it by IOC / modul otherwise.
#pragma once

#include <string>

#include "fax_header.h"
#include "settings_file.h"

// The warning line (without "torva: " and the newline) for a picture whose
// modul differs from the IOC its APT start tone announces: the factor it
// will arrive squashed or stretched by and the remedy. Empty when the
// modul fits (to within one, as kavrel -m writes it), the file gives none,
// or the APT start tone is no standard one.
std::string modulWarning(const std::string& pictureName, const FaxFileInfo& info,
                         const TransmitParameters& parameters);

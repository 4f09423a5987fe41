// Which file kavrel reads for the picture name it was given.
#pragma once

#include "conversion_state.h"

// Tries inputBase + ".gif", inputBase + ".GIF" (as pictures from other
// systems are often named) and then the name as given, whatever its
// extension, and takes the first that exists as a file. True with inputName
// set; false with inputName the first name tried (the one kavrel reports)
// and refusal naming every name tried.
bool findInputFile(ConversionState& state);

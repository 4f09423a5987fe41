// Which file kavrel reads for the picture name it was given.
#pragma once

#include "conversion_state.h"

// A name with an extension that is itself a file is read as given (with
// chart.gif beside it, chart.png is still the picture named). Otherwise
// kavrel tries inputBase + ".gif", inputBase + ".GIF" (as pictures from
// other systems are often named) and then the name as given, and takes the
// first that exists as a file; so does a name without an extension. True
// with inputName set; false with inputName the first name tried (the one
// kavrel reports) and refusal naming every name tried.
bool findInputFile(ConversionState& state);

// Reaches up to the folder above.
#include "high.h"

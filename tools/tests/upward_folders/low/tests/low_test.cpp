// A test of the low folder may use the test support above it.
#include "support.h"
#include "low.h"

// The one line said of each picture received, file or live, terminal or
// not: what was found, where it went and why it ended.
#pragma once

#include <string>

#include "receiver.h"

// "at S s: FORM, IOC I, L lpm, clock P ppm, tuning T Hz, N lines: WHERE; WHY"
std::string summaryOf(const Reception& reception, const std::string& where);

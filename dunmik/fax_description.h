// The three description lines dunmik prints for an opened picture file.
#pragma once

#include <cstdio>

#include "fax_header.h"

void printFaxDescription(std::FILE* out, const FaxFileInfo& info);

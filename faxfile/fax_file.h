// FaxFile: the open handle on a fax picture file, a buffered file (the
// file I/O part of faxfile, io/) that openFaxFile and createFaxFile open.
#pragma once

#include "buffered_file.h"

using FaxFile = BufferedFile;

/*
 * Replaces everything from the first dot: "a.b.fax" gives "a.gif".
 */
#include "output_name.h"

#include "file_names.h"

std::string gifOutputName(std::string_view name) { return cutAtFirstDot(name) + ".gif"; }

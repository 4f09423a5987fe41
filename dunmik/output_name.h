// The converter's output name: the given name cut at its first "." (the
// first dot anywhere in the string, directory part included) with ".gif"
// appended; a name without a dot simply gets ".gif".
#pragma once

#include <string>
#include <string_view>

std::string gifOutputName(std::string_view name);

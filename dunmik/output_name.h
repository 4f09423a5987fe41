// The converter's output name: the given name cut at the first "." of its
// file-name part (the folders before it stay whole) with ".gif" appended; a
// name without a dot simply gets ".gif".
#pragma once

#include <string>
#include <string_view>

std::string gifOutputName(std::string_view name);

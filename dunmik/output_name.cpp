#include "output_name.h"

std::string gifOutputName(std::string_view name) {
    std::string result(name.substr(0, name.find('.')));
    result += ".gif";
    return result;
}

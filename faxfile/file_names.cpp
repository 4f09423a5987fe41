/*
 * Cuts a path at the first dot behind its last slash; with no such dot, npos keeps the whole path.
 */
#include "file_names.h"

std::string cutAtFirstDot(std::string_view path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(path.substr(0, path.find('.', nameStart)));
}

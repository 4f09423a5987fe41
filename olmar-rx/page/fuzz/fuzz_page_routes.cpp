// The station page's request handling on any method and path: an answer
// of a known kind, never a crash; a file answer only for a listed name. The
// same bytes as a gallery file's name and as a PNG's header.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "page_routes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t space = input.find(' ');
    const std::string_view method = space == std::string_view::npos ? "GET" : input.substr(0, space);
    const std::string_view path = space == std::string_view::npos ? input : input.substr(space + 1);
    static const std::vector<GalleryEntry> gallery = {{"rx-20270104-010203", 1, 1809, 1200, 576, 120, 10, 10},
                                                      {"chart-1", 2, 904, 600, 288, 0, 10, 10}};
    const PageAnswer answer = answerRequest(method, path, gallery);
    if (answer.kind == AnswerKind::file) {
        bool listed = false;
        for (const GalleryEntry& entry : gallery)
            listed = listed || answer.fileName == entry.name + ".png" || answer.fileName == entry.name + ".001";
        if (!listed) std::abort();
    }
    int width = 0, height = 0;
    if (pngSize(input, width, height) && (width <= 0 || height <= 0)) std::abort();
    if (plainName(input) && (input.find('/') != std::string_view::npos || input.front() == '.')) std::abort();
    return 0;
}

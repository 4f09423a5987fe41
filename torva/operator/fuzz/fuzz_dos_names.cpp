// Names from the file system and lines typed at the prompt are outside
// input: splitting, matching and shortening them must neither crash nor
// let a shown name grow past its cell.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cp437.h"
#include "display_text.h"
#include "dos_drive.h"
#include "dos_prompt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The first line is what the operator typed, the rest a name on disk.
    const size_t newline = input.find('\n');
    const std::string_view typed = input.substr(0, newline);
    const std::string_view name = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);

    const PromptRequest request = parsePrompt(typed);
    if (request.pattern.empty()) __builtin_trap();
    matchesPattern(name, request.pattern);
    matchesPattern(name, typed);

    for (size_t limit : {10u, 12u}) {
        const std::string shown = shownName(name, limit);
        if (characterCount(shown) > limit) __builtin_trap();
        for (unsigned char c : shown) {
            if (c < 0x20 || c == 0x7F) __builtin_trap();
        }
    }
    const std::string title = shortenedDirectory("A:\\" + shownName(name, 1000), 39);
    if (characterCount(title) > 39) __builtin_trap();

    // The name read as a listing of directories, one per "/"-separated part:
    // no name grows past the 8.3 form, and no cut name looks like another.
    std::vector<std::string> listing;
    for (size_t at = 0; at <= name.size();) {
        const size_t end = std::min(name.find('/', at), name.size());
        listing.emplace_back(name.substr(at, end - at));
        at = end + 1;
    }
    const std::vector<std::string> shown = distinctShownNames(listing, 10);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (characterCount(shown[i]) > 12) __builtin_trap();
        if (shown[i] == sanitizeOutsideText(listing[i])) continue;  // shown whole
        if (characterCount(shown[i]) > 10) __builtin_trap();
        for (size_t j = 0; j < shown.size(); ++j)
            if (j != i && shown[j] == shown[i]) __builtin_trap();
    }
    return 0;
}

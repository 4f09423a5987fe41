// Names from the file system and lines typed at the prompt are outside
// input: splitting, matching and shortening them must neither crash nor
// let a shown name grow past its cell.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
    return 0;
}

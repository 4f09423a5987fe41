// Names from the file system shown on the console: whatever the bytes, the
// shown text holds one printable character per character of the name, and
// writing it moves the cursor exactly that many cells.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cp437.h"
#include "text_console.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512) return 0;
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const std::string shown = sanitizeOutsideText(name);
    const std::string codes = utf8ToCp437(shown);

    size_t characters = 0;
    for (std::string_view rest = name; !rest.empty(); ++characters) {
        char32_t c;
        const size_t used = decodeUtf8(rest, c);
        rest.remove_prefix(used == 0 ? 1 : used);
    }
    if (codes.size() != characters) std::abort();
    for (char code : codes)
        if (static_cast<uint8_t>(code) < 32 || static_cast<uint8_t>(code) == 127) std::abort();
    if (utf8ToCp437(cp437ToUtf8(codes)) != codes) std::abort();

    TextConsole console;
    console.writeText("%s", shown.c_str());
    const size_t cells = static_cast<size_t>(console.cursorY() - 1) * TextConsole::kColumns + console.cursorX() - 1;
    if (codes.size() < TextConsole::kColumns * (TextConsole::kRows - 1) && cells != codes.size()) std::abort();
    return 0;
}

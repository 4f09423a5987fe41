// Counting and cutting displayed texts, and the shortened form of long names.
#include "display_text.h"

#include "cp437.h"

size_t characterLength(std::string_view text) {
    char32_t character;
    const size_t length = decodeUtf8(text, character);
    return length == 0 ? 1 : length;
}

size_t characterCount(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += characterLength(text.substr(at))) ++count;
    return count;
}

std::string_view firstCharacters(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t taken = 0; at < text.size() && taken < count; ++taken) {
        at += characterLength(text.substr(at));
    }
    return text.substr(0, at);
}

std::string_view lastCharacters(std::string_view text, size_t count) {
    const size_t total = characterCount(text);
    if (total <= count) return text;
    return text.substr(firstCharacters(text, total - count).size());
}

std::string shownName(std::string_view name, size_t limit) {
    const std::string safe = sanitizeOutsideText(name);
    if (characterCount(safe) <= limit || limit < 2) return std::string(firstCharacters(safe, limit));
    // A short extension stays visible, so that "*.001" files still look alike.
    const size_t dot = safe.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        const std::string_view extension = std::string_view(safe).substr(dot);
        const size_t extensionLength = characterCount(extension);
        if (extensionLength <= 4 && extensionLength + 2 <= limit) {
            std::string shown(firstCharacters(safe, limit - extensionLength - 1));
            return shown + '~' + std::string(extension);
        }
    }
    return std::string(firstCharacters(safe, limit - 1)) + '~';
}

// Counting and cutting displayed texts, and the shortened form of long names.
#include "display_text.h"

#include <set>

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

std::string shownName(std::string_view name, size_t limit, std::string_view mark) {
    const std::string safe = sanitizeOutsideText(name);
    const size_t markLength = characterCount(mark);
    if (characterCount(safe) <= limit || limit <= markLength) return std::string(firstCharacters(safe, limit));
    // A short extension stays visible, so that "*.001" files still look alike.
    const size_t dot = safe.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        const std::string_view extension = std::string_view(safe).substr(dot);
        const size_t extensionLength = characterCount(extension);
        if (extensionLength <= 4 && extensionLength + markLength + 1 <= limit) {
            std::string shown(firstCharacters(safe, limit - extensionLength - markLength));
            return shown + std::string(mark) + std::string(extension);
        }
    }
    return std::string(firstCharacters(safe, limit - markLength)) + std::string(mark);
}

bool isDosName(std::string_view name) {
    if (name == "." || name == "..") return true;
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return !name.empty() && characterCount(name) <= 8;
    const std::string_view extension = name.substr(dot + 1);
    return dot > 0 && characterCount(name.substr(0, dot)) <= 8 && characterCount(extension) <= 3 &&
           extension.find('.') == std::string_view::npos;
}

std::vector<std::string> distinctShownNames(const std::vector<std::string>& names, size_t limit) {
    std::vector<std::string> shown(names.size());
    std::set<std::string> taken;
    std::vector<bool> whole(names.size());
    // Whole names first: a cut name must not look like one listed later.
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string safe = sanitizeOutsideText(names[i]);
        whole[i] = characterCount(safe) <= limit || isDosName(safe);
        if (whole[i]) taken.insert(shown[i] = safe);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (whole[i]) continue;
        for (unsigned number = 1;; ++number) {
            const std::string mark = "~" + std::to_string(number);
            shown[i] = shownName(names[i], limit, mark);
            // A mark as long as the field cannot tell names apart any more.
            if (!taken.contains(shown[i]) || mark.size() >= limit) break;
        }
        taken.insert(shown[i]);
    }
    return shown;
}

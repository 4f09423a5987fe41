// Splitting the file prompt and matching names against DOS patterns.
#include "dos_prompt.h"

#include "display_text.h"
#include "dos_characters.h"

namespace {

// One part (name or extension) against one pattern part. Iterative with a
// single backtrack point per *, so no name can make it slow.
bool matchPart(std::string_view pattern, std::string_view text) {
    size_t p = 0, t = 0;
    size_t starPattern = std::string_view::npos, starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = ++p;
            starText = t;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            t += characterLength(text.substr(t));
        } else if (p < pattern.size() && lowerAscii(pattern[p]) == lowerAscii(text[t])) {
            ++p;
            ++t;
        } else if (starPattern != std::string_view::npos) {
            p = starPattern;
            starText += characterLength(text.substr(starText));
            t = starText;
        } else {
            return false;
        }
    }
    // What is left of the pattern must be able to match nothing.
    for (; p < pattern.size(); ++p) {
        if (pattern[p] != '*' && pattern[p] != '?') return false;
    }
    return true;
}

void splitAtLastDot(std::string_view text, std::string_view& name, std::string_view& extension) {
    const size_t dot = text.rfind('.');
    if (dot == std::string_view::npos) {
        name = text;
        extension = {};
    } else {
        name = text.substr(0, dot);
        extension = text.substr(dot + 1);
    }
}

}  // namespace

PromptRequest parsePrompt(std::string_view text) {
    PromptRequest request;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);

    if (text.size() >= 2 && text[1] == ':') {
        const char letter = lowerAscii(text[0]);
        if (letter >= 'a' && letter <= 'z') {
            request.drive = letter - 'a';
            text.remove_prefix(2);
        }
    }

    size_t lastSeparator = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isSeparator(text[i])) lastSeparator = i;
    }
    if (lastSeparator != std::string_view::npos) {
        const std::string_view part = text.substr(0, lastSeparator + 1);
        // A lone separator is the root; a longer part loses its trailing separator.
        request.directory = std::string(part.size() == 1 ? part : part.substr(0, part.size() - 1));
        text.remove_prefix(lastSeparator + 1);
    }

    const size_t dot = text.rfind('.');
    request.name = std::string(text.substr(0, dot));
    if (dot != std::string_view::npos) request.extension = std::string(text.substr(dot));
    request.pattern = request.name.empty() ? "*.*" : request.name + request.extension;
    return request;
}

bool matchesPattern(std::string_view name, std::string_view pattern) {
    std::string_view namePart, nameExtension, patternPart, patternExtension;
    splitAtLastDot(name, namePart, nameExtension);
    splitAtLastDot(pattern, patternPart, patternExtension);
    return matchPart(patternPart, namePart) && matchPart(patternExtension, nameExtension);
}

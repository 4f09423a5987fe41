// The file prompt of the D command, read the way the PC disk operating
// system reads a path: [drive:][directory\][name][.ext]. Backslash and slash
// both separate directories, so Linux paths can be typed as they are.
#pragma once

#include <string>
#include <string_view>

struct PromptRequest {
    int drive = -1;         // drive number (A = 0) when a drive letter was typed, else -1
    std::string directory;  // directory to change to, separators as typed; empty for none
    std::string name;       // file name part (may hold * and ?)
    std::string extension;  // the dot and what follows it, or empty
    std::string pattern;    // what the listing matches files against
};

// Splits a typed line (UTF-8, leading blanks skipped). Names are not cut to
// 8 and 3 characters: Linux names are longer, and a cut pattern would miss
// the very file typed.
PromptRequest parsePrompt(std::string_view text);

// DOS matching of a file name against a pattern: name and extension (after
// the last dot) are matched separately, without regard to case; * stands
// for any run of characters, ? for one character or, at the end of its
// part, for none. A pattern part that is empty matches only an empty part,
// so "PIC" finds PIC but not PIC.001, and "*.*" finds every name.
bool matchesPattern(std::string_view name, std::string_view pattern);

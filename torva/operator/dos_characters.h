// The two character rules of DOS names that the prompt, the pattern match
// and the drive share: both slashes separate folders, and letters match
// without regard to case (ASCII only; other characters match as they are).
#pragma once

inline bool isSeparator(char c) { return c == '\\' || c == '/'; }

inline char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

#include "announced_lines.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace {
constexpr size_t kMagicSize = 11;  // "PIXMORE-FAX"
constexpr size_t kHeaderSize = 10;
// The converter's comment is one short line; a longer free comment is
// searched no further than this.
constexpr size_t kLongestSearch = 256;
constexpr std::string_view kLinesField = "Zei:";
}  // namespace

std::optional<uint32_t> announcedLineCount(int descriptor, const FaxFileInfo& info) {
    if (info.dataOffset < static_cast<int64_t>(kMagicSize + kHeaderSize)) return std::nullopt;
    std::array<char, kLongestSearch> comment{};
    const size_t wanted = std::min(comment.size(), static_cast<size_t>(info.dataOffset) - kMagicSize - kHeaderSize);
    const ssize_t got = ::pread(descriptor, comment.data(), wanted, kMagicSize);
    if (got <= 0) return std::nullopt;
    const std::string_view text(comment.data(), static_cast<size_t>(got));
    const size_t field = text.find(kLinesField);
    if (field == std::string_view::npos) return std::nullopt;
    size_t at = field + kLinesField.size();
    while (at < text.size() && text[at] == ' ') ++at;
    uint32_t lines = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), lines);
    if (error != std::errc() || end == text.data() + at) return std::nullopt;
    return lines;
}

// The scripted keyboard of the tests.
#include "scripted_keyboard.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "cp437.h"

namespace {
// Far more than any dialog needs to be left; a test still reading after
// this many keys beyond its script is in a loop that would never end.
constexpr int kMaxExhaustedReads = 1000;
}  // namespace

ScriptedKeyboard::ScriptedKeyboard(Clock clock) : clock_(std::move(clock)) {}

void ScriptedKeyboard::enqueue(int code, uint64_t at) {
    // Keys stay in the order of their times; keys of one time in the order given.
    auto it = std::upper_bound(script_.begin(), script_.end(), at,
                               [](uint64_t t, const ScriptedKey& key) { return t < key.at; });
    script_.insert(it, ScriptedKey{code, at});
}

void ScriptedKeyboard::press(int code, uint64_t at) { enqueue(code & 0xFF, at); }

void ScriptedKeyboard::pressExtended(int scanCode, uint64_t at) {
    enqueue(0, at);
    enqueue(scanCode & 0xFF, at);
}

void ScriptedKeyboard::type(std::string_view utf8, uint64_t at) {
    for (char code : utf8ToCp437(utf8)) enqueue(static_cast<uint8_t>(code), at);
}

bool ScriptedKeyboard::due(const ScriptedKey& key) const { return !clock_ || clock_() >= key.at; }

bool ScriptedKeyboard::keyWaiting() { return !script_.empty() && due(script_.front()); }

int ScriptedKeyboard::readKey() {
    if (!script_.empty()) {
        const int code = script_.front().code;
        script_.pop_front();
        return code;
    }
    if (++exhaustedReads_ > kMaxExhaustedReads) {
        std::fprintf(stderr, "ScriptedKeyboard: %d keys read beyond the script; stopping\n",
                     kMaxExhaustedReads);
        std::abort();
    }
    return exhaustedReads_ % 2 == 1 ? 27 : 13;
}

void ScriptedKeyboard::bell() { ++bells_; }

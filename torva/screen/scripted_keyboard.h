// ScriptedKeyboard: a KeySource for tests. Keys are queued in advance; each
// may carry the virtual time (input clocks of the simulated PC, read through
// a clock supplied by the test) from which on it counts as pressed, so a
// transmission can be interrupted at a chosen moment.
//
// readKey does not wait on the clock: a blocking read takes the next key at
// once, as if the wait had lasted until it was pressed. keyWaiting reports
// only keys whose time has come. A read past the end of the script must not
// hang a test: it yields Esc and Enter in turn (which leave every dialog and
// the line editor) and is counted; after many such reads the test program is
// stopped with a message. Like the real keyboard it is used by one thread,
// the foreground; the clock may be read from there while the simulated PC's
// machine thread advances it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "key_source.h"

class ScriptedKeyboard final : public KeySource {
public:
    using Clock = std::function<uint64_t()>;

    ScriptedKeyboard() = default;
    explicit ScriptedKeyboard(Clock clock);

    // An ordinary key code (1..255), pressed from virtual time `at` on.
    void press(int code, uint64_t at = 0);
    // An extended key: 0, then its scan code (72 Up, 73 PgUp, 75 Left, 77 Right, 80 Down, 81 PgDn).
    void pressExtended(int scanCode, uint64_t at = 0);
    // Each character of a UTF-8 text as its code page 437 key.
    void type(std::string_view utf8, uint64_t at = 0);

    int readKey() override;
    bool keyWaiting() override;
    void bell() override;

    // Key codes still queued, due or not.
    size_t pending() const { return script_.size(); }
    // Reads made after the script ran out.
    int exhaustedReads() const { return exhaustedReads_; }
    int bells() const { return bells_; }

private:
    struct ScriptedKey {
        int code;
        uint64_t at;
    };
    void enqueue(int code, uint64_t at);
    bool due(const ScriptedKey& key) const;

    Clock clock_;
    std::deque<ScriptedKey> script_;
    int exhaustedReads_ = 0;
    int bells_ = 0;
};

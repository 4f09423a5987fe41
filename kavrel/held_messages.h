// Messages held back: what a conversion prints while the picture may still
// turn out damaged goes into memory, and is printed only when the conversion
// goes on.
#pragma once

#include <cstddef>
#include <cstdio>

#include "conversion_state.h"

// While it holds, state.messages is a file in memory; the messages are
// passed on to the file they were meant for, or dropped. Nothing is held
// when memory is short (holding() is false).
class HeldMessages {
public:
    explicit HeldMessages(ConversionState& state);
    ~HeldMessages();  // drops what is still held
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    bool holding() const { return held_ != nullptr; }
    // The messages held are printed after all; state.messages is restored.
    void passOn();
    // They are never printed; state.messages is restored.
    void drop();

private:
    ConversionState& state_;
    std::FILE* out_;
    std::FILE* held_ = nullptr;
    char* text_ = nullptr;
    size_t size_ = 0;
};

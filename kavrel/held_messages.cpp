#include "held_messages.h"

#include <cstdlib>

HeldMessages::HeldMessages(ConversionState& state) : state_(state), out_(state.messages) {
    held_ = ::open_memstream(&text_, &size_);
    if (held_) state.messages = held_;
}

HeldMessages::~HeldMessages() {
    drop();
    std::free(text_);
}

void HeldMessages::passOn() {
    if (!held_) return;
    std::fflush(held_);
    std::fwrite(text_, 1, size_, out_);
    drop();
}

void HeldMessages::drop() {
    if (!held_) return;
    std::fclose(held_);
    held_ = nullptr;
    state_.messages = out_;
}

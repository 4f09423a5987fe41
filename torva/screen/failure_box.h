// The platform's failures on the screen: a box over whatever is shown,
// with the failure's text, that waits for one key and leaves no trace. The
// program connects it as the platform's reporter while the screen is up.
#pragma once

#include <string_view>

#include "text_windows.h"

void showFailureBox(WindowStack& windows, std::string_view text);

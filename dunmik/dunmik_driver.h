// dunmik's run: from its command line to its exit status. One fax picture
// file is opened, described and converted line by line into one GIF87a
// picture with a grey colour table.
#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <string>

// True when a key is waiting; the key itself is left unread.
using KeyWaiting = std::function<bool()>;

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;

// arguments are the command-line arguments after the program name; all
// texts go to out. Returns the exit status.
int runDunmik(std::span<const std::string> arguments, std::FILE* out,
              const KeyWaiting& keyWaiting);

// The mechanics both programs' command lines share: a table of option
// names, each with or without a value, and the arguments read against it
// one at a time, "--name value" and "--name=value" alike. What an option
// does, and how a fault is worded, stays with each program.
#pragma once

#include <span>
#include <string_view>

// One option of a program's table.
struct OptionName {
    std::string_view name;  // "--lpm"
    bool takesValue;
};

// One argument as read against the table.
struct ReadArgument {
    std::string_view text;   // the argument as given
    std::string_view name;   // text before the '=' of a "--name=value", else text
    std::string_view value;  // after the '=', or the next argument for an option that takes a value
    int option = -1;         // its index in the table; -1 when the table has no such name
    bool inlineValue = false;   // given as "--name=value"
    bool valueMissing = false;  // an option that takes a value ended the command line
};

class ArgumentReader {
public:
    // argv[1..argc-1] against `options`.
    ArgumentReader(int argc, const char* const* argv, std::span<const OptionName> options)
        : argc_(argc), argv_(argv), options_(options) {}
    // The next argument, with the value of an option that takes one; false
    // once every argument is read.
    bool next(ReadArgument& argument);
    // True when no argument follows the last one read.
    bool atEnd() const { return next_ >= argc_; }

private:
    int argc_;
    const char* const* argv_;
    std::span<const OptionName> options_;
    int next_ = 1;
};

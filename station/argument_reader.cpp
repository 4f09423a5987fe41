// Reading a command line against an option table.
#include "argument_reader.h"

bool ArgumentReader::next(ReadArgument& argument) {
    if (next_ >= argc_) return false;
    argument = ReadArgument{};
    argument.text = argv_[next_++];
    argument.name = argument.text;
    if (const size_t equals = argument.text.find('=');
        argument.text.starts_with("--") && equals != std::string_view::npos) {
        argument.name = argument.text.substr(0, equals);
        argument.value = argument.text.substr(equals + 1);
        argument.inlineValue = true;
    }
    for (size_t i = 0; i < options_.size(); ++i)
        if (options_[i].name == argument.name) argument.option = static_cast<int>(i);
    if (argument.option >= 0 && options_[size_t(argument.option)].takesValue && !argument.inlineValue) {
        if (next_ < argc_)
            argument.value = argv_[next_++];
        else
            argument.valueMissing = true;
    }
    return true;
}

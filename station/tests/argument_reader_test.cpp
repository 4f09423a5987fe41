// Reading a command line against an option table: both forms of a value,
// a value the command line does not hold, names the table does not know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "argument_reader.h"

namespace {

constexpr OptionName kTable[] = {{"--lpm", true}, {"--force", false}};

std::vector<ReadArgument> readAll(std::vector<const char*> args) {
    args.insert(args.begin(), "program");
    ArgumentReader reader(static_cast<int>(args.size()), args.data(), kTable);
    std::vector<ReadArgument> read;
    ReadArgument argument;
    while (reader.next(argument)) read.push_back(argument);
    return read;
}

TEST(ArgumentReader, reads_each_argument_with_its_value_a_table) {
    struct Case {
        std::vector<const char*> args;
        const char* name;
        const char* value;
        int option;
        bool inlineValue, valueMissing;
    };
    const Case cases[] = {
        {{"--lpm", "60"}, "--lpm", "60", 0, false, false},
        {{"--lpm=60"}, "--lpm", "60", 0, true, false},
        {{"--lpm="}, "--lpm", "", 0, true, false},
        {{"--lpm", "--force"}, "--lpm", "--force", 0, false, false},  // the next argument, whatever it is
        {{"--lpm"}, "--lpm", "", 0, false, true},
        {{"--force"}, "--force", "", 1, false, false},
        {{"--force=yes"}, "--force", "yes", 1, true, false},
        {{"--loud", "x"}, "--loud", "", -1, false, false},  // no value taken for a name not in the table
        {{"--loud=x"}, "--loud", "x", -1, true, false},
        {{"in=out.wav"}, "in=out.wav", "", -1, false, false},  // only an option is split at '='
        {{"-"}, "-", "", -1, false, false},
    };
    for (const Case& c : cases) {
        const std::vector<ReadArgument> read = readAll(c.args);
        ASSERT_FALSE(read.empty());
        const ReadArgument& first = read.front();
        EXPECT_EQ(first.text, c.args.front());
        EXPECT_EQ(first.name, c.name) << c.args.front();
        EXPECT_EQ(first.value, c.value) << c.args.front();
        EXPECT_EQ(first.option, c.option) << c.args.front();
        EXPECT_EQ(first.inlineValue, c.inlineValue) << c.args.front();
        EXPECT_EQ(first.valueMissing, c.valueMissing) << c.args.front();
    }
    EXPECT_EQ(readAll({"--lpm", "60", "--force", "in.wav"}).size(), 3u);
    EXPECT_EQ(readAll({"--loud", "x"}).size(), 2u);
}

TEST(ArgumentReader, knows_when_the_command_line_has_ended) {
    const char* args[] = {"program", "--loud", "x"};
    ArgumentReader reader(3, args, kTable);
    ReadArgument argument;
    ASSERT_TRUE(reader.next(argument));
    EXPECT_FALSE(reader.atEnd());
    ASSERT_TRUE(reader.next(argument));
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.next(argument));
}

}  // namespace

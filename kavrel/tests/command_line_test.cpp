// Options and names from the argument list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_line.h"

namespace {

struct ArgumentCase {
    std::vector<std::string> arguments;
    bool sixtyFourGreys, splitColours, listColourMap;
    int requestedModul;
    std::string inputBase, outputBase;
};

TEST(ReadArguments, reads_options_and_names) {
    const ArgumentCase cases[] = {
        {{"PIC"}, false, false, false, 0, "PIC", "PIC"},
        {{"-m300", "PIC"}, false, false, false, 300, "PIC", "PIC"},
        {{"-m", "300", "PIC"}, false, false, false, 300, "PIC", "PIC"},
        {{"-M40", "PIC"}, false, false, false, 40, "PIC", "PIC"},
        {{"-m600", "PIC"}, false, false, false, 600, "PIC", "PIC"},
        {{"-m30", "PIC"}, false, false, false, 0, "PIC", "PIC"},
        {{"-m700", "PIC"}, false, false, false, 0, "PIC", "PIC"},
        {{"-m99999999999999999999", "PIC"}, false, false, false, 0, "PIC", "PIC"},
        {{"-mabc", "PIC"}, false, false, false, 0, "PIC", "PIC"},
        {{"-m288x", "PIC"}, false, false, false, 288, "PIC", "PIC"},
        {{"-m"}, false, false, false, 0, "", ""},
        {{"-6"}, true, false, false, 0, "", ""},
        {{"-6s", "PIC"}, true, false, false, 0, "PIC", "PIC"},
        {{"-s", "PIC"}, false, true, false, 0, "PIC", "PIC"},
        {{"-S", "-6", "PIC"}, true, true, false, 0, "PIC", "PIC"},
        {{"-c", "PIC"}, false, true, true, 0, "PIC", "PIC"},
        {{"-C", "PIC"}, false, true, true, 0, "PIC", "PIC"},
        {{"-x", "PIC"}, false, false, false, 0, "PIC", "PIC"},
        {{"-", "PIC"}, false, false, false, 0, "PIC", "PIC"},
        {{"PIC", "-6"}, false, false, false, 0, "PIC", "-6"},
        {{"PIC.BMP", "OUT.FAX"}, false, false, false, 0, "PIC", "OUT"},
        {{"PIC", "OUT", "MORE", "ARGS"}, false, false, false, 0, "PIC", "OUT"},
        {{"../pics/PIC.gif"}, false, false, false, 0, "../pics/PIC", "../pics/PIC"},
        {{"./x.gif"}, false, false, false, 0, "./x", "./x"},
        {{"dir.v2/x", "out.d/y.z"}, false, false, false, 0, "dir.v2/x", "out.d/y"},
        {{"a.b.c", "d.e"}, false, false, false, 0, "a", "d"},
        {{"-m", "-6", "PIC"}, false, false, false, 0, "PIC", "PIC"},
        // A standard mode: 64 greys at the modul of its IOC; a later -m wins.
        {{"--mode", "wefax576", "PIC"}, true, false, false, 576, "PIC", "PIC"},
        {{"--mode=wefax288", "-s", "PIC"}, true, true, false, 288, "PIC", "PIC"},
        {{"--mode", "wefax576", "-m300", "PIC"}, true, false, false, 300, "PIC", "PIC"},
    };
    for (const ArgumentCase& c : cases) {
        std::string joined;
        for (const auto& a : c.arguments) joined += a + " ";
        SCOPED_TRACE(joined);
        ConversionState state;
        state.sixtyFourGreys = state.splitColours = state.listColourMap = true;
        state.requestedModul = 123;
        readArguments(c.arguments, state);
        EXPECT_EQ(state.sixtyFourGreys, c.sixtyFourGreys);
        EXPECT_EQ(state.splitColours, c.splitColours);
        EXPECT_EQ(state.listColourMap, c.listColourMap);
        EXPECT_EQ(state.requestedModul, c.requestedModul);
        EXPECT_EQ(state.inputBase, c.inputBase);
        EXPECT_EQ(state.outputBase, c.outputBase);
    }
}

TEST(ReadArguments, takes_names_of_any_length) {
    const std::string longName(1000, 'n');
    ConversionState state;
    readArguments(std::vector<std::string>{longName + ".gif", longName + "x.y"}, state);
    EXPECT_EQ(state.inputBase, longName);
    EXPECT_EQ(state.outputBase, longName + "x");
}

TEST(ReadArguments, refuses_a_mode_that_is_not_a_standard_one) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--mode", "wefax120", "PIC"}, {"--mode=", "PIC"}, {"--mode"}, {"--mode=auto", "PIC"}}) {
        ConversionState state;
        EXPECT_EQ(readArguments(arguments, state), Request::badMode) << arguments[0];
    }
}

TEST(ReadArguments, a_mode_states_its_ioc_until_an_m_changes_the_modul) {
    ConversionState state;
    readArguments(std::vector<std::string>{"--mode", "wefax576", "PIC"}, state);
    EXPECT_EQ(state.modeModul, 576);
    readArguments(std::vector<std::string>{"--mode", "wefax576", "-m576", "PIC"}, state);
    EXPECT_EQ(state.modeModul, 0);
}

TEST(ReadArguments, counts_mode_and_width_beside_the_five_arguments) {
    EXPECT_EQ(extraArguments(std::vector<std::string>{"--mode", "wefax576", "-w", "800", "-6", "PIC"}), 4u);
    EXPECT_EQ(extraArguments(std::vector<std::string>{"--mode=wefax288", "-w800", "PIC", "--mode"}), 2u);
}

}  // namespace

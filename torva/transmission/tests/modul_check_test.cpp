// The modul of a picture against the IOC its APT start tone announces.
#include <gtest/gtest.h>

#include "modul_check.h"

namespace {

TEST(ModulCheck, names_the_factor_and_the_remedy_only_when_the_modul_differs) {
    struct Case {
        uint16_t modul, aptStart;
        const char* warning;  // empty: none
    };
    const Case cases[] = {
        {327, 300,
         "chart.001 has modul 327, but the APT start tone of 300 Hz announces IOC 576: receivers will show it "
         "1.76 times too short; make it with kavrel -m576 (it is sent all the same)"},
        {576, 675,
         "chart.001 has modul 576, but the APT start tone of 675 Hz announces IOC 288: receivers will show it "
         "2.00 times too tall; make it with kavrel -m288 (it is sent all the same)"},
        {576, 300, ""},
        {575, 300, ""},  // kavrel -m576 cuts the modul to the lines it wrote
        {288, 675, ""},
        {327, 200, ""},  // torva's own APT start tone announces no IOC
        {0, 300, ""},    // a file without a modul
    };
    for (const Case& c : cases) {
        FaxFileInfo info;
        info.modul = c.modul;
        TransmitParameters parameters;
        parameters.aptStart = c.aptStart;
        EXPECT_EQ(modulWarning("chart.001", info, parameters), c.warning) << c.modul << " at " << c.aptStart;
    }
}

}  // namespace

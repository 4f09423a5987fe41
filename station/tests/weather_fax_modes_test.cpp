// The standard modes and the mode names both programs' --mode take.
#include <gtest/gtest.h>

#include "weather_fax_modes.h"

namespace {

TEST(WeatherFaxModes, each_name_gives_its_mode_and_only_the_standard_ones_a_table) {
    struct Case {
        const char* name;
        std::optional<ModeName> mode;
        const WeatherFaxMode* standard;
    };
    const Case cases[] = {
        {"auto", ModeName::automatic, nullptr}, {"wefax576", ModeName::wefax576, &kWefax576},
        {"wefax288", ModeName::wefax288, &kWefax288}, {"torva", ModeName::torva, nullptr},
        {"WEFAX576", std::nullopt, nullptr},  {"wefax", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseModeName(c.name), c.mode) << c.name;
        if (c.mode) {
            EXPECT_EQ(standardMode(*c.mode), c.standard) << c.name;
        }
    }
}

TEST(WeatherFaxModes, the_two_modes_differ_in_the_apt_start_and_the_width_it_announces) {
    EXPECT_EQ(kWefax576.aptStart, 300);
    EXPECT_EQ(kWefax288.aptStart, 675);
    for (const WeatherFaxMode* mode : {&kWefax576, &kWefax288}) {
        EXPECT_EQ(mode->aptStop, 450);
        EXPECT_EQ(mode->linesPerMinute, 120);
        EXPECT_EQ(mode->white, 2300);
        EXPECT_EQ(mode->black, 1500);
    }
    EXPECT_EQ(pixelsOfIoc(kWefax576.ioc), 1809);
    EXPECT_EQ(pixelsOfIoc(kWefax288.ioc), 904);
}

}  // namespace

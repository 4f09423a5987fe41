// The transmit parameters of the command line over those of TORVA.CFG.
#include <gtest/gtest.h>

#include "parameter_overrides.h"

namespace {

TEST(ParameterOverrides, standard_modes_then_single_values) {
    TransmitParameters parameters;  // as loaded: 200, 300, 120, 2300, 600
    ParameterOverrides overrides;
    std::string error;
    overrides.mode = &kWefax576;
    ASSERT_EQ(applyParameterOverrides(overrides, parameters, error), 0) << error;
    EXPECT_EQ(parameters.aptStart, 300);
    EXPECT_EQ(parameters.aptStop, 450);
    EXPECT_EQ(parameters.linesPerMinute, 120);
    EXPECT_EQ(parameters.whiteFrequency, 2300);
    EXPECT_EQ(parameters.frequencySwing, 800);  // black 1500 Hz

    overrides.mode = &kWefax288;
    overrides.linesPerMinute = 60;
    overrides.whiteFrequency = 2400;
    overrides.blackFrequency = 1600;  // from the white in effect, the override's
    ASSERT_EQ(applyParameterOverrides(overrides, parameters, error), 0) << error;
    EXPECT_EQ(parameters.aptStart, 675);
    EXPECT_EQ(parameters.linesPerMinute, 60);
    EXPECT_EQ(parameters.whiteFrequency, 2400);
    EXPECT_EQ(parameters.frequencySwing, 800);

    ParameterOverrides swing;
    swing.frequencySwing = 400;
    ASSERT_EQ(applyParameterOverrides(swing, parameters, error), 0);
    EXPECT_EQ(parameters.frequencySwing, 400);
    EXPECT_EQ(parameters.aptStart, 675) << "what is not given stays";
}

TEST(ParameterOverrides, black_is_refused_with_the_range_the_white_allows) {
    for (uint16_t black : {uint16_t{1399}, uint16_t{2201}, uint16_t{2300}}) {
        TransmitParameters parameters;
        ParameterOverrides overrides;
        overrides.blackFrequency = black;
        std::string error;
        EXPECT_EQ(applyParameterOverrides(overrides, parameters, error), -1) << black;
        EXPECT_NE(error.find("1400 to 2200 Hz"), std::string::npos) << error;
    }
    for (uint16_t black : {uint16_t{1400}, uint16_t{2200}}) {
        TransmitParameters parameters;
        ParameterOverrides overrides;
        overrides.blackFrequency = black;
        std::string error;
        EXPECT_EQ(applyParameterOverrides(overrides, parameters, error), 0) << black;
        EXPECT_EQ(parameters.frequencySwing, 2300 - black);
    }
}

}  // namespace

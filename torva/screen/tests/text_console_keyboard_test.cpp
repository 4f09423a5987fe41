// The scripted keyboard: order, extended keys, keys at a virtual time, and
// reads beyond the script.
#include <gtest/gtest.h>

#include <cstdint>

#include "scripted_keyboard.h"

namespace {

TEST(ScriptedKeyboard, gives_keys_in_order_with_extended_keys_as_two_codes) {
    ScriptedKeyboard keys;
    keys.type("dä");
    keys.pressExtended(81);
    keys.press(13);
    const int expected[] = {'d', 132, 0, 81, 13};
    for (int code : expected) {
        EXPECT_TRUE(keys.keyWaiting());
        EXPECT_EQ(keys.readKey(), code);
    }
    EXPECT_FALSE(keys.keyWaiting());
    EXPECT_EQ(keys.exhaustedReads(), 0);
}

TEST(ScriptedKeyboard, a_key_waits_from_its_virtual_time_on) {
    uint64_t now = 0;
    ScriptedKeyboard keys([&now] { return now; });
    keys.press('x', 1193182);
    keys.press('y', 100);  // earlier keys come first whatever order they were given in
    now = 99;
    EXPECT_FALSE(keys.keyWaiting());
    now = 100;
    EXPECT_TRUE(keys.keyWaiting());
    EXPECT_EQ(keys.readKey(), 'y');
    EXPECT_FALSE(keys.keyWaiting());
    now = 1193182;
    EXPECT_TRUE(keys.keyWaiting());
    EXPECT_EQ(keys.readKey(), 'x');
}

TEST(ScriptedKeyboard, second_half_of_an_extended_key_is_there_at_once) {
    uint64_t now = 500;
    ScriptedKeyboard keys([&now] { return now; });
    keys.pressExtended(72, 500);
    keys.press('a', 500);
    EXPECT_EQ(keys.readKey(), 0);
    EXPECT_TRUE(keys.keyWaiting());
    EXPECT_EQ(keys.readKey(), 72);
    EXPECT_EQ(keys.readKey(), 'a');
}

TEST(ScriptedKeyboard, blocking_read_takes_a_key_before_its_time) {
    uint64_t now = 0;
    ScriptedKeyboard keys([&now] { return now; });
    keys.press('s', 1000);
    EXPECT_FALSE(keys.keyWaiting());
    EXPECT_EQ(keys.readKey(), 's');
}

TEST(ScriptedKeyboard, reads_beyond_the_script_give_esc_and_enter_and_are_counted) {
    ScriptedKeyboard keys;
    EXPECT_EQ(keys.readKey(), 27);
    EXPECT_EQ(keys.readKey(), 13);
    EXPECT_EQ(keys.readKey(), 27);
    EXPECT_EQ(keys.exhaustedReads(), 3);
}

TEST(ScriptedKeyboardDeathTest, endless_reading_beyond_the_script_stops_the_test) {
    ScriptedKeyboard keys;
    EXPECT_DEATH(
        {
            for (;;) keys.readKey();
        },
        "beyond the script");
}

}  // namespace

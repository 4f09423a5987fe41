#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "line_queue.h"

namespace {

// Lines put by one thread arrive whole and in order at the other, through
// fewer batches than lines, the last batch part-filled, and the queue ends
// once closed and drained.
TEST(LineQueue, hands_every_line_over_in_order_then_ends) {
    constexpr size_t kWidth = 37;
    constexpr int kLines = 2000;
    LineQueue queue(kWidth, 7, 3);
    std::thread producer([&] {
        std::vector<uint8_t> line(kWidth);
        for (int n = 0; n < kLines; ++n) {
            for (size_t x = 0; x < kWidth; ++x) line[x] = static_cast<uint8_t>(n + x);
            queue.put(line);
        }
        queue.close();
    });
    int received = 0;
    while (auto line = queue.take()) {
        ASSERT_EQ(line->size(), kWidth);
        for (size_t x = 0; x < kWidth; ++x) ASSERT_EQ((*line)[x], static_cast<uint8_t>(received + x)) << received;
        ++received;
        queue.release();
    }
    producer.join();
    EXPECT_EQ(received, kLines);
    EXPECT_FALSE(queue.take().has_value());
}

}  // namespace

// The area scaler's rounded average, (sum + divisor / 2) / divisor in
// integers, for one divisor and millions of sums, without a division per
// sum: one multiplication by the divisor's reciprocal in double precision.
//
// Why it is exact: let N = sum + floor(divisor / 2) and d = divisor, so the
// integer result is floor(N / d). The quotient taken is of N + 1/4 instead:
// (N + 1/4) / d lies at least 1/(4 d) above and at least 3/(4 d) below the
// integers around it, and has the same integer part as N / d. N + 1/4 is
// held exactly (N is below 2^48), and the reciprocal and the product are
// each rounded once, to within a relative 2^-53: the product is off by less
// than (N + 1/4) / d x 2^-51 < 2^48 / d x 2^-51 = 1/(8 d), too little to
// reach either integer, so cutting it toward zero gives floor(N / d). The computed value also never falls as N grows (each step
// rounds monotonically), so agreeing with the integer result at every sum
// where that result steps up proves it equal at every sum between them.
#pragma once

#include <cstdint>

class RoundedQuotient {
public:
    // For sums and divisors with sum + divisor / 2 below kLargestDividend.
    static constexpr uint64_t kLargestDividend = uint64_t{1} << 48;

    explicit RoundedQuotient(uint64_t divisor)
        : addend_(static_cast<double>(divisor / 2) + 0.25), reciprocal_(1.0 / static_cast<double>(divisor)) {}

    // (sum + divisor / 2) / divisor, cut toward zero.
    uint64_t operator()(uint64_t sum) const {
        return static_cast<uint64_t>((static_cast<double>(sum) + addend_) * reciprocal_);
    }

private:
    double addend_;
    double reciprocal_;
};

// Matching a single-precision result against a figure printed to a given
// number of digits: only the floats within half a unit of the printed last
// digit are accepted ("0.53178412" accepts |f − 0.53178412| ≤ 5e−9;
// "4.1e-17" accepts |f − 4.1e−17| ≤ 5e−19). A figure printed without a
// point or an exponent ("0", "10") is exact: only that float is accepted.
// Use as EXPECT_PRED_FORMAT2(MatchesPrinted, value, "0.53178412").
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

inline ::testing::AssertionResult MatchesPrinted(const char* /*fExpr*/, const char* /*printedExpr*/, float f,
                                                 const char* printed) {
    const char* pPoint = std::strchr(printed, '.');
    const char* pExp = std::strpbrk(printed, "eE");
    int nDecimals = 0;
    if (pPoint != nullptr) {
        const char* pEnd = pExp != nullptr ? pExp : printed + std::strlen(printed);
        nDecimals = static_cast<int>(pEnd - pPoint - 1);
    }
    const int nExponent = pExp != nullptr ? std::atoi(pExp + 1) : 0;
    const bool bExact = pPoint == nullptr && pExp == nullptr;
    const long double halfUnit =
        bExact ? 0.0L : 0.5L * std::pow(10.0L, static_cast<long double>(nExponent - nDecimals));
    const long double expected = std::strtold(printed, nullptr);
    const long double error = std::fabs(static_cast<long double>(f) - expected);
    if (error <= halfUnit) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << static_cast<double>(f) << " (printed to 9 digits: "
                                         << ::testing::PrintToString(f) << "), expected " << printed
                                         << " within " << static_cast<double>(halfUnit);
}

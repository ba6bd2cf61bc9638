/*
 * Checks the narrowing of numbers to 16 bits and the passage between numbers and text. The
 * rounding is tested from two sides: a table of chosen halves with their answers, and a sweep that
 * takes roundHalfEven as the reference. A result outside -32768 to 32767 has to throw
 * ArithmeticError instead of wrapping. The text tests read a number from the start of a string and
 * write one back with its sign column.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "core/numeric/numeric.h"

namespace lumik {
namespace {

struct RoundCase {
    double value;
    int expected;
    friend std::ostream& operator<<(std::ostream& out, const RoundCase& c) { return out << c.value << "_to_" << c.expected; }
};
class NearestHalfEven : public ::testing::TestWithParam<RoundCase> {};
TEST_P(NearestHalfEven, RoundsHalvesToTheEvenNeighbour) {
    EXPECT_EQ(nearest16(GetParam().value), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Values, NearestHalfEven,
                         ::testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-50.5, -50},
                                           RoundCase{96.5, 96}, RoundCase{97.5, 98}, RoundCase{0.49999, 0},
                                           RoundCase{-0.5, 0}, RoundCase{32767.4, 32767}));

// nearest16 rounds in place instead of calling roundHalfEven: the same whole number for every
// value, and the same refusal where it leaves 16 bits. Every quarter across the range and beyond it,
// and the doubles just beside each half, where a rounding that adds a half first goes wrong.
TEST(NearestHalfEven, GivesRoundHalfEvensNumberOrItsRefusal) {
    // 0.49999999999999994 is the largest double below a half; adding 0.5 to it gives exactly 1.0,
    // so rounding by adding a half would answer 1 instead of 0.
    std::vector<double> values = {0.49999999999999994, -0.49999999999999994, -0.0, 1e300, -1e300,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), 4503599627370497.0, -4503599627370497.0};
    // Quarters are exact in binary, so the sweep meets each half exactly.
    for (int quarter = -4 * 32770; quarter <= 4 * 32770; ++quarter) {
        const double value = quarter / 4.0;
        values.push_back(value);
        values.push_back(std::nextafter(value, -1e9));
        values.push_back(std::nextafter(value, 1e9));
    }
    for (const double value : values) {
        const double rounded = roundHalfEven(value);
        // A NaN fails both comparisons and so must throw. The limits apply after rounding:
        // -32768.5 goes to the even -32768 and is kept, 32767.5 goes to 32768 and is refused.
        if (rounded >= -32768.0 && rounded <= 32767.0) {
            ASSERT_EQ(nearest16(value), static_cast<int>(rounded)) << value;
        } else {
            ASSERT_THROW(nearest16(value), ArithmeticError) << value;
        }
    }
}

TEST(Checked16, ThrowsOutsideTheSixteenBitRange) {
    EXPECT_EQ(checked16(-32768), -32768);
    EXPECT_EQ(checked16(32767), 32767);
    EXPECT_THROW(checked16(32768), ArithmeticError);
    EXPECT_THROW(checked16(-32769), ArithmeticError);
    EXPECT_THROW(nearest16(32767.5), ArithmeticError);
    EXPECT_THROW(floor16(-32768.5), ArithmeticError);
    EXPECT_EQ(floor16(4.999), 4);
    EXPECT_EQ(floor16(-0.1), -1);
}

struct NumberCase {
    const char* text;
    double expected;
    friend std::ostream& operator<<(std::ostream& out, const NumberCase& c) { return out << '"' << c.text << '"'; }
};
class LeadingNumber : public ::testing::TestWithParam<NumberCase> {};
TEST_P(LeadingNumber, ReadsTheNumberAtTheStart) {
    EXPECT_DOUBLE_EQ(leadingNumber(GetParam().text), GetParam().expected);
}
// The bytes E3 80 80 are the ideographic space in UTF-8, skipped like a blank. That literal is
// split before the 9 because a hex escape would take the digit in.
INSTANTIATE_TEST_SUITE_P(Texts, LeadingNumber,
                         ::testing::Values(NumberCase{"  5", 5}, NumberCase{" 1680 ", 1680},
                                           NumberCase{"\xE3\x80\x80" "9", 9}, NumberCase{"  \xE3\x80\x80 9x", 9},
                                           NumberCase{"abc", 0}, NumberCase{"", 0}, NumberCase{"-12", -12},
                                           NumberCase{"2.5e", 2.5}, NumberCase{"Horz", 0}, NumberCase{" -", 0}));

TEST(LeadingNumber, RoundsHalfToEvenInto16Bits) {
    EXPECT_EQ(leadingNumber16(" 4.5"), 4);
    EXPECT_EQ(leadingNumber16(" 5.5"), 6);
    EXPECT_THROW(leadingNumber16("99999"), ArithmeticError);
}

TEST(SignedNumberText, PutsABlankWhereAMinusWouldStand) {
    EXPECT_EQ(signedNumberText(30), " 30");
    EXPECT_EQ(signedNumberText(0), " 0");
    EXPECT_EQ(signedNumberText(-30), "-30");
}

}  // namespace
}  // namespace lumik

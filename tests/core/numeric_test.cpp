/*
 * Checks the conversions between floating-point values, 16-bit integers and text. Rounding sends
 * halves to the even neighbour, and a result outside -32768 to 32767 throws instead of wrapping.
 * Text is read leniently: leading blanks are skipped, whatever follows the number is ignored, and
 * text without a number gives 0.
 */
#include <gtest/gtest.h>

#include <ostream>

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

TEST(Checked16, ThrowsOutsideTheSixteenBitRange) {
    EXPECT_EQ(checked16(-32768), -32768);
    EXPECT_EQ(checked16(32767), 32767);
    EXPECT_THROW(checked16(32768), ArithmeticError);
    EXPECT_THROW(checked16(-32769), ArithmeticError);
    // The range applies to the rounded result: 32767.5 goes to the even 32768 and throws, while
    // 32767.4 still fits.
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
// The bytes E3 80 80 are the ideographic space in UTF-8, skipped like a blank. The literal is
// split before the 9 because the hex escape would otherwise take in that digit. In `2.5e` the
// exponent has no digits, so the number ends before the e.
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

// What the fuzz harnesses share: a scratch folder for the files they write, a reader of fuzz bytes,
// and the finding itself (a check that failed ends the process, so libFuzzer and the replay both see it).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bmp_builder.h"

namespace lumik::fuzz {

// One scratch folder for the whole run of a harness, removed at its end.
inline const testing::TempFolder& scratch() {
    static const testing::TempFolder folder;
    return folder;
}

// A check of a result: when it fails, the input is a finding.
#define LUMIK_FUZZ_CHECK(condition, what)                                                              \
    do {                                                                                              \
        if (!(condition)) {                                                                           \
            std::fprintf(stderr, "fuzz finding: %s (%s) at %s:%d\n", what, #condition, __FILE__, __LINE__); \
            std::abort();                                                                             \
        }                                                                                             \
    } while (false)

// Takes values off the front of the fuzz input; past its end every value is 0.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Low byte first. Two calls as the operands of one operator would be taken in the compiler's
    // order, and a replay built by one compiler would read an input other than the fuzzer saw.
    std::uint16_t u16() {
        const std::uint16_t low = byte();
        const std::uint16_t high = byte();
        return static_cast<std::uint16_t>(low | high << 8);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    // A text of up to maxLength bytes, its length first.
    std::string text(std::size_t maxLength) {
        // The length byte is taken before what is left is counted: as two arguments of one call their
        // order would be the compiler's choice, and a text could reach one byte past the input.
        const std::size_t wanted = byte() % (maxLength + 1);
        const std::size_t length = std::min<std::size_t>(wanted, size_ - std::min(at_, size_));
        std::string out(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return out;
    }
    // Everything not yet taken.
    std::vector<std::uint8_t> rest() {
        std::vector<std::uint8_t> out(data_ + std::min(at_, size_), data_ + size_);
        at_ = size_;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return at + 4 <= b.size() ? static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
                                    static_cast<std::uint32_t>(b[at + 3]) << 24
                              : 0;
}

inline std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return at + 2 <= b.size() ? static_cast<std::uint16_t>(b[at] | b[at + 1] << 8) : 0;
}

}  // namespace lumik::fuzz

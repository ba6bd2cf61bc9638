// Shared pieces of the trimming tests: a session with a photograph to trim, and a reader for the
// 24-bit pictures the writer leaves.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/session/session.h"
#include "core/shell/work_folder.h"
#include "core/trimming/trim_open.h"
#include "core/trimming/trimming.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/fake_host.h"
#include "text/catalogue.h"

namespace lumik::testing {

// A 24-bit BMP as written: its header fields and its pixels, row 0 at the top.
struct WrittenBmp {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
    std::uint32_t field32(std::size_t offset) const {
        return static_cast<std::uint32_t>(bytes.at(offset)) | static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
               static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 |
               static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24;
    }
    std::size_t stride() const { return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4; }
    // Rows are stored bottom-up.
    const std::uint8_t* rowAt(int y) const { return bytes.data() + 54 + stride() * static_cast<std::size_t>(height - 1 - y); }
    Pixel at(int x, int y) const {
        const std::uint8_t* p = rowAt(y) + 3 * x;
        return Pixel{p[2], p[1], p[0]};
    }
};

inline WrittenBmp readWritten(const std::string& path) {
    WrittenBmp bmp;
    bmp.bytes = readFile(path);
    bmp.width = static_cast<int>(bmp.field32(18));
    bmp.height = static_cast<int>(bmp.field32(22));
    return bmp;
}

// Pixels that tell where they came from: red = x, green = y, blue = a mix of both.
inline Picture numberedPicture(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.at(x, y) = Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                     static_cast<std::uint8_t>(x * 7 + y * 13 + 1)};
        }
    }
    return picture;
}

// The grey level an 8-bit file holds for a picture: its red value.
inline Pixel storedPixel(const Picture& picture, int x, int y, int bitCount) {
    const Pixel p = picture.at(x, y);
    return bitCount == 24 ? p : Pixel{p.red, p.red, p.red};
}

// Test names from a table's own name column.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class TrimmingFixture : public ::testing::Test {
protected:
    TrimmingFixture() : session(englishCatalogue()), fake(session), host(fake.host()) {
        setBufferPaths(session.shell, folder.path().string());
    }

    // Writes the photograph, opens it as the trimming window would, and returns its path.
    std::string openPhotograph(const Picture& picture, int bitCount = 24, const std::string& name = "photo.bmp") {
        const std::string path = folder.file(name);
        writeFile(path, bmpBytes(picture, bitCount));
        EXPECT_TRUE(openTrimSource(session, host, path, fake.trimDirectionSetting()));
        EXPECT_EQ(session.trimSource.trimLastX, picture.width - 1);
        EXPECT_EQ(session.trimSource.trimLastY, picture.height - 1);
        EXPECT_EQ(fake.trimHeight, std::to_string(picture.height));
        return path;
    }

    void selectArea(int left, int top, int width, int height) {
        SelectionState& s = session.selection;
        s.trimLeft = static_cast<std::int16_t>(left);
        s.trimTop = static_cast<std::int16_t>(top);
        s.trimWidth = static_cast<std::int16_t>(width);
        s.trimHeight = static_cast<std::int16_t>(height);
    }

    void selectTilted(int left, int top, int p, int q) {
        selectArea(left, top, p + q, p + q);
        session.selection.slantOffset = static_cast<std::int16_t>(p);
        session.selection.slantRest = static_cast<std::int16_t>(q);
    }

    bool trimmedExists() const { return std::filesystem::exists(session.shell.trimmedPicturePath); }
    WrittenBmp trimmed() const { return readWritten(session.shell.trimmedPicturePath); }

    TempFolder folder;
    Session session;
    FakeHost fake;
    Host host;
};

}  // namespace lumik::testing

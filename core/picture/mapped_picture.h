// A BMP photograph read in place: the file mapped read-only after the same checks as readBmpPicture,
// so that a large photograph is not copied into planes to be looked at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/picture/bmp_header.h"
#include "core/raster/picture_source.h"
#include "text/message_key.h"

namespace lumik {

class MappedPicture {
public:
    MappedPicture() = default;
    ~MappedPicture();
    MappedPicture(const MappedPicture&) = delete;
    MappedPicture& operator=(const MappedPicture&) = delete;
    MappedPicture(MappedPicture&& other) noexcept;
    MappedPicture& operator=(MappedPicture&& other) noexcept;

    // The checks of readBmpPicture, then the mapping. A refused picture gives accepted() false with the
    // refusal's message and detail; a file that cannot be read, or whose header claims pixels it does
    // not hold, throws FileError as readBmpPicture does.
    static MappedPicture open(const std::string& path);

    bool accepted() const { return base_ != nullptr; }
    MessageKey refusal() const { return refusal_; }
    const std::string& detail() const { return detail_; }
    const BmpHeader& header() const { return header_; }
    int width() const { return header_.width; }
    int height() const { return header_.height; }
    // Bytes of a pixel: 3 (blue, green, red) or 1 (grey).
    int pixelBytes() const { return header_.bitCount / 8; }
    // Row y counted from the top; rows are stored bottom-up.
    const std::uint8_t* row(int y) const {
        return base_ + header_.dataOffset + stride_ * static_cast<std::size_t>(header_.height - 1 - y);
    }
    // The picture as the chart locator reads it, in place.
    PictureSource pictureSource() const;

private:
    void release() noexcept;

    BmpHeader header_;
    MessageKey refusal_ = MessageKey::msgNotBmp;
    std::string detail_;
    const std::uint8_t* base_ = nullptr;
    std::size_t length_ = 0;
    std::size_t stride_ = 0;
};

}  // namespace lumik

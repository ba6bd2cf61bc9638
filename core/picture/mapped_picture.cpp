/*
 * Keeps a BMP file mapped read-only and serves its pixels straight from the mapping. open checks
 * the header and data size first, then maps the whole file and sets base, length and stride, from
 * which row addresses are computed. One object owns a mapping at a time: a move hands it over, and
 * release unmaps it.
 */
#include "core/picture/mapped_picture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <utility>

#include "core/picture/bmp_reader.h"
#include "core/shell/binary_file.h"

namespace lumik {

MappedPicture::~MappedPicture() { release(); }

// base_ is null from its initialiser, so the release inside the assignment finds nothing to unmap.
MappedPicture::MappedPicture(MappedPicture&& other) noexcept { *this = std::move(other); }

MappedPicture& MappedPicture::operator=(MappedPicture&& other) noexcept {
    if (this != &other) {
        release();
        header_ = std::move(other.header_);
        refusal_ = other.refusal_;
        detail_ = std::move(other.detail_);
        // The source gives up its pointer, so its destructor cannot unmap memory now owned here.
        base_ = std::exchange(other.base_, nullptr);
        length_ = std::exchange(other.length_, 0);
        stride_ = other.stride_;
    }
    return *this;
}

void MappedPicture::release() noexcept {
    if (base_) {
        munmap(const_cast<std::uint8_t*>(base_), length_);
        base_ = nullptr;
        length_ = 0;
    }
}

MappedPicture MappedPicture::open(const std::string& path) {
    MappedPicture picture;
    std::int64_t size = 0;
    {
        BinaryFile file(path, BinaryFile::Mode::read);
        const HeaderVerdict verdict = checkBmpHeader(file, picture.header_);
        // base_ stays null on this path, which is what accepted() tests.
        if (!verdict.accepted) {
            picture.refusal_ = verdict.message;
            picture.detail_ = verdict.detail;
            return picture;
        }
        size = file.size();
        checkPixelData(picture.header_, size);
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw FileError("cannot open " + path + " to map it");
    void* mapped = mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
    ::close(descriptor);
    if (mapped == MAP_FAILED) throw FileError("cannot map " + path);
    picture.base_ = static_cast<const std::uint8_t*>(mapped);
    picture.length_ = static_cast<std::size_t>(size);
    picture.stride_ = static_cast<std::size_t>(rowStride(picture.header_.width, picture.header_.bitCount));
    return picture;
}

PictureSource MappedPicture::pictureSource() const {
    // Rows are stored bottom-up: the row below is the stored row before.
    const bool grey = pixelBytes() == 1;
    // The step is negative: with 2 rows of 8 stored bytes, row(0) lies 8 bytes after row(1),
    // giving -8. A single row has no neighbour to measure.
    const std::ptrdiff_t stride = height() > 1 ? row(1) - row(0) : 0;
    return PictureSource::interleaved(row(0), stride, width(), height(), pixelBytes(), grey ? 0 : 2, grey ? 0 : 1, 0);
}

}  // namespace lumik

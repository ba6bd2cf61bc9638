/*
 * Wraps a stdio stream as a file with a single owner, and words the reasons why a path cannot be
 * opened. seek, read, write and the integer readers share the stream's position; readAt goes to
 * the descriptor instead, so it does not see written bytes still waiting in the stream's buffer.
 * After close or a move the object has no stream and must not be read, written or sought until
 * another file is moved into it.
 */
#include "core/shell/binary_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace lumik {
namespace {

// Call this before anything else that may change errno.
std::string reason() { return std::strerror(errno); }

}  // namespace

BinaryFile::BinaryFile(const std::string& path, Mode mode) : path_(path) {
    // Create mode empties an existing file; the plus lets what was written be read back.
    file_ = std::fopen(path.c_str(), mode == Mode::read ? "rb" : "w+b");
    if (file_ == nullptr) {
        throw FileError("cannot open " + path + ": " + reason());
    }
    // Large buffers keep row-by-row reading close to the speed of one plain read.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    if (fseeko(file_, 0, SEEK_END) != 0) {
        // The reason is taken first because fclose may change errno. The stream is closed by hand
        // because a constructor that throws gets no destructor call.
        const std::string why = reason();
        std::fclose(file_);
        file_ = nullptr;
        throw FileError("cannot read " + path + ": " + why);
    }
    // Measured once, at opening: later only resize changes it, so writing past the end leaves
    // size() as it was.
    size_ = static_cast<std::int64_t>(ftello(file_));
    fseeko(file_, 0, SEEK_SET);
}

BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : path_(std::move(other.path_)), file_(other.file_), size_(other.size_) {
    // Otherwise both objects would close the same stream.
    other.file_ = nullptr;
}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    // Moving an object onto itself would otherwise close its own stream.
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        file_ = other.file_;
        size_ = other.size_;
        other.file_ = nullptr;
    }
    return *this;
}

BinaryFile::~BinaryFile() { close(); }

void BinaryFile::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void BinaryFile::seek(std::int64_t offset) {
    if (offset < 0 || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
        throw FileError("cannot move to byte " + std::to_string(offset) + " of " + path_);
    }
}

void BinaryFile::read(void* buffer, std::size_t count) {
    if (std::fread(buffer, 1, count, file_) != count) {
        throw FileError(path_ + " ends before the " + std::to_string(count) + " bytes that were to be read");
    }
}

// Fewer bytes than asked is no exception here; zero can mean the end or a failed read.
std::size_t BinaryFile::readSome(void* buffer, std::size_t count) { return std::fread(buffer, 1, count, file_); }

void BinaryFile::readAt(std::int64_t offset, void* buffer, std::size_t count) {
    if (offset < 0) {
        throw FileError("cannot read at byte " + std::to_string(offset) + " of " + path_);
    }
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    // pread may deliver less than asked: if 60 of 100 bytes at offset 500 arrive, the next turn
    // asks for 40 at 560.
    while (done < count) {
        const ssize_t got = pread(fileno(file_), bytes + done, count - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            throw FileError("cannot read " + path_ + ": " + reason());
        }
        if (got == 0) {
            throw FileError(path_ + " ends at byte " + std::to_string(offset + static_cast<std::int64_t>(done)) +
                            ", before the " + std::to_string(count) + " bytes to be read at byte " +
                            std::to_string(offset));
        }
        done += static_cast<std::size_t>(got);
    }
}

void BinaryFile::write(const void* buffer, std::size_t count) {
    if (std::fwrite(buffer, 1, count, file_) != count) {
        throw FileError("cannot write " + path_ + ": " + reason());
    }
}

void BinaryFile::resize(std::int64_t length) {
    // Buffered bytes go out first; written after the cut, they could lengthen the file again.
    std::fflush(file_);
    if (ftruncate(fileno(file_), static_cast<off_t>(length)) != 0) {
        throw FileError("cannot size " + path_ + " to " + std::to_string(length) + " bytes: " + reason());
    }
    size_ = length;
}

std::uint16_t BinaryFile::readU16At(std::int64_t offset) {
    unsigned char bytes[2];
    seek(offset);
    read(bytes, 2);
    // The low byte comes first whatever the machine's own order: 0x34, 0x12 gives 0x1234.
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The same 16 bits read as signed: 0xFFFE becomes -2.
std::int16_t BinaryFile::readI16At(std::int64_t offset) { return static_cast<std::int16_t>(readU16At(offset)); }

std::int32_t BinaryFile::readI32At(std::int64_t offset) {
    unsigned char bytes[4];
    seek(offset);
    read(bytes, 4);
    // Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not
    // run into the sign bit of an int.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
                                     (static_cast<std::uint32_t>(bytes[2]) << 16) |
                                     (static_cast<std::uint32_t>(bytes[3]) << 24));
}

std::string irregularFileReason(const std::string& path) {
    struct stat status {};
    // stat follows links, so a link to a folder is reported as a folder.
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) {
        return {};
    }
    const mode_t type = status.st_mode & S_IFMT;
    const char* what = type == S_IFDIR    ? "a folder"
                       : type == S_IFIFO  ? "a FIFO (named pipe)"
                       : type == S_IFSOCK ? "a socket"
                       : type == S_IFCHR  ? "a character device"
                       : type == S_IFBLK  ? "a block device"
                                          : "neither a file nor a folder";
    return std::string("is ") + what + ", not a picture file";
}

std::string unreadableFileReason(const std::string& path) {
    // Asked before opening, since a folder opens read-only without an error and would pass as
    // readable.
    std::string reason = irregularFileReason(path);
    if (!reason.empty()) {
        return reason;
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::close(descriptor);
        return {};
    }
    // Saved at once, before building the string can change errno.
    const int cause = errno;
    return cause == ENOENT ? "does not exist" : std::string("cannot be read: ") + std::strerror(cause);
}

}  // namespace lumik

// BinaryFile: binary reading and writing at a byte position, and the program's single file slot.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

namespace lumik {

// A file that cannot be opened, read or written, or whose content does not hold what its header claims.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryFile {
public:
    enum class Mode { read, create };

    BinaryFile(const std::string& path, Mode mode);
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    ~BinaryFile();

    const std::string& path() const { return path_; }
    std::int64_t size() const { return size_; }

    void seek(std::int64_t offset);
    // Reads exactly count bytes; throws FileError when the file ends first.
    void read(void* buffer, std::size_t count);
    // Reads up to count bytes and returns how many were read.
    std::size_t readSome(void* buffer, std::size_t count);
    // Reads exactly count bytes at offset straight from the file, past the stream's buffer, so that
    // picking a few bytes out of each of many rows costs no more than those bytes; the stream's own
    // position is left alone. Throws FileError when the file ends first.
    void readAt(std::int64_t offset, void* buffer, std::size_t count);
    void write(const void* buffer, std::size_t count);
    // Sets the file's length; new bytes read as zero.
    void resize(std::int64_t length);
    void close();

    std::uint16_t readU16At(std::int64_t offset);
    std::int16_t readI16At(std::int64_t offset);
    std::int32_t readI32At(std::int64_t offset);

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::int64_t size_ = 0;
};

// Why path cannot be read as a picture file: it names a folder, a FIFO, a socket or a device. Such a
// path must never be opened for reading (opening a FIFO waits for a writer that may never come), so
// this looks at it without opening it. Empty for a plain file or a link to one, and for a path that
// cannot be looked at (a missing file): opening it then tells why.
std::string irregularFileReason(const std::string& path);

// Why a file cannot be opened for reading, as the user should hear it: "does not exist", "is a
// folder, not a picture file", "cannot be read: Permission denied"; empty when it can be read.
std::string unreadableFileReason(const std::string& path);

// The one file slot: every operation opens its file here, and every failure path closes it.
struct FileSlot {
    std::optional<BinaryFile> file;
    void close() { file.reset(); }
};

// Closes the slot when the operation leaves, whichever way it leaves.
class SlotGuard {
public:
    explicit SlotGuard(FileSlot& slot) : slot_(slot) {}
    ~SlotGuard() { slot_.close(); }
    SlotGuard(const SlotGuard&) = delete;
    SlotGuard& operator=(const SlotGuard&) = delete;

private:
    FileSlot& slot_;
};

}  // namespace lumik

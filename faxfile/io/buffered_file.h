// BufferedFile: a thin owner of a POSIX file descriptor with a read and
// write buffer, so that the many small reads of record lengths and the many
// small writes of records cost memory copies instead of system calls. Reads and writes may be
// mixed; the buffer is flushed or dropped whenever the direction changes or
// the position is moved. Every operation reports a shortfall instead of
// hiding it: callers compare what was transferred with what they asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class BufferedFile {
public:
    BufferedFile() = default;
    explicit BufferedFile(int descriptor);
    ~BufferedFile();
    BufferedFile(BufferedFile&& other) noexcept;
    BufferedFile& operator=(BufferedFile&& other) noexcept;
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    // Closes the file held and takes descriptor in its stead, keeping the
    // buffer's memory: a file opened anew for every pass of a picture then
    // costs no fresh pages. False when closing the file held fell short.
    bool reopen(int descriptor);

    bool isOpen() const { return descriptor_ >= 0; }
    int descriptor() const { return descriptor_; }

    // Reads up to out.size() bytes; fewer only at the end of the file or on
    // a read error.
    size_t read(std::span<uint8_t> out);
    // The next `size` bytes without moving past them (skip does), read into
    // the buffer as far as needed; fewer only at the end of the file or on a
    // read error. Valid until the next operation on the file.
    std::span<const uint8_t> peek(size_t size);
    // Appends at the current position; false when any byte could not be
    // written (now or in an earlier buffered write).
    bool write(std::span<const uint8_t> data);
    // Moves the position by distance bytes (relative seek, the bytes are not
    // read). Moving past the end of the file succeeds, as lseek does.
    bool skip(int64_t distance);
    // Moves to an absolute position; false when the position reached differs.
    bool seek(int64_t offset);
    int64_t position() const;
    // Writes out buffered bytes; false when any write fell short.
    bool flush();
    // Flushes and closes; false when any write fell short or close failed.
    bool close();

private:
    void dropReadBuffer();

    int descriptor_ = -1;
    std::vector<uint8_t> buffer_;
    size_t readBegin_ = 0;      // next unread byte of the read buffer
    size_t readEnd_ = 0;        // end of the valid read data
    size_t writeEnd_ = 0;       // bytes waiting to be written
    int64_t bufferPosition_ = 0;  // file position of buffer_[0]
    bool writeFailed_ = false;
};

// BufferedFile: buffered reads and writes over one file descriptor.
#include "buffered_file.h"

#include "write_all.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {
// One buffer serves both directions but holds read data or pending writes, not both at once:
// reading flushes first, and writing drops the read data. It is also the size from which transfers
// bypass the buffer.
constexpr size_t kBufferSize = 64 * 1024;

}  // namespace

BufferedFile::BufferedFile(int descriptor) : descriptor_(descriptor) {
    if (descriptor_ >= 0) {
        // The descriptor may arrive mid-file, so counting starts at its present offset, or at 0
        // where lseek fails, as on a pipe.
        off_t here = ::lseek(descriptor_, 0, SEEK_CUR);
        bufferPosition_ = here < 0 ? 0 : here;
    }
}

// The result of close() is lost here; a caller that must know whether the last bytes arrived calls
// close() itself first.
BufferedFile::~BufferedFile() { close(); }

bool BufferedFile::reopen(int descriptor) {
    bool closed = close();
    descriptor_ = descriptor;
    // Cleared only after close(), whose result still needs the old file's failure.
    writeFailed_ = false;
    writeEnd_ = 0;
    off_t here = descriptor_ < 0 ? 0 : ::lseek(descriptor_, 0, SEEK_CUR);
    bufferPosition_ = here < 0 ? 0 : here;
    return closed;
}

// The member initialisers leave descriptor_ at -1, so the close() inside the assignment finds
// nothing to close.
BufferedFile::BufferedFile(BufferedFile&& other) noexcept { *this = std::move(other); }

BufferedFile& BufferedFile::operator=(BufferedFile&& other) noexcept {
    if (this != &other) {
        close();
        // With -1 left behind, the source's destructor does not close the descriptor now owned
        // here.
        descriptor_ = std::exchange(other.descriptor_, -1);
        buffer_ = std::move(other.buffer_);
        readBegin_ = std::exchange(other.readBegin_, 0);
        readEnd_ = std::exchange(other.readEnd_, 0);
        writeEnd_ = std::exchange(other.writeEnd_, 0);
        bufferPosition_ = std::exchange(other.bufferPosition_, 0);
        writeFailed_ = std::exchange(other.writeFailed_, false);
    }
    return *this;
}

void BufferedFile::dropReadBuffer() {
    bufferPosition_ += static_cast<int64_t>(readBegin_);
    // The kernel's position stands at the end of the read data; put it back
    // where the reader is.
    if (readEnd_ != readBegin_) ::lseek(descriptor_, bufferPosition_, SEEK_SET);
    readBegin_ = readEnd_ = 0;
}

size_t BufferedFile::read(std::span<uint8_t> out) {
    if (descriptor_ < 0 || !flush()) return 0;
    if (buffer_.size() < kBufferSize) buffer_.resize(kBufferSize);
    size_t done = 0;
    while (done < out.size()) {
        if (readBegin_ == readEnd_) {
            // The buffer is used up here, so this moves bufferPosition_ to where the kernel's
            // position already stands.
            bufferPosition_ += static_cast<int64_t>(readEnd_);
            readBegin_ = readEnd_ = 0;
            size_t wanted = out.size() - done;
            // With 1000 bytes buffered, a read of 200000 copies those first, then asks for the
            // other 199000 directly.
            if (wanted >= kBufferSize) {
                // Large reads go straight into the caller's memory.
                ssize_t got = ::read(descriptor_, out.data() + done, wanted);
                if (got < 0 && errno == EINTR) continue;
                if (got <= 0) break;
                done += static_cast<size_t>(got);
                bufferPosition_ += got;
                continue;
            }
            ssize_t got = ::read(descriptor_, buffer_.data(), kBufferSize);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            readEnd_ = static_cast<size_t>(got);
        }
        size_t take = std::min(out.size() - done, readEnd_ - readBegin_);
        std::memcpy(out.data() + done, buffer_.data() + readBegin_, take);
        readBegin_ += take;
        done += take;
    }
    return done;
}

std::span<const uint8_t> BufferedFile::peek(size_t size) {
    if (descriptor_ < 0 || !flush()) return {};
    if (readEnd_ - readBegin_ < size) {
        // What is left moves to the front, and the rest is read behind it.
        bufferPosition_ += static_cast<int64_t>(readBegin_);
        // With readBegin_ 65530 and readEnd_ 65536, peek(10) moves 6 bytes to the front and adds
        // 65530 to bufferPosition_, so position() stays the same.
        if (readEnd_ > readBegin_) std::memmove(buffer_.data(), buffer_.data() + readBegin_, readEnd_ - readBegin_);
        readEnd_ -= readBegin_;
        readBegin_ = 0;
        if (buffer_.size() < std::max(size, kBufferSize)) buffer_.resize(std::max(size, kBufferSize));
        while (readEnd_ < size) {
            // Asks for all the free room, not just the missing bytes, so that later small reads
            // find their data here.
            ssize_t got = ::read(descriptor_, buffer_.data() + readEnd_, buffer_.size() - readEnd_);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            readEnd_ += static_cast<size_t>(got);
        }
    }
    return {buffer_.data() + readBegin_, std::min(size, readEnd_ - readBegin_)};
}

bool BufferedFile::write(std::span<const uint8_t> data) {
    if (descriptor_ < 0) return false;
    if (readEnd_ != 0) dropReadBuffer();
    if (buffer_.size() < kBufferSize) buffer_.resize(kBufferSize);
    // With 65000 bytes waiting, 1000 more would make 66000, over 65536: the 65000 go out first and
    // the 1000 start the buffer again.
    if (writeEnd_ + data.size() > kBufferSize) {
        if (!flush()) return false;
        if (data.size() >= kBufferSize) {
            if (!writeAll(descriptor_, data)) writeFailed_ = true;
            else bufferPosition_ += static_cast<int64_t>(data.size());
            return !writeFailed_;
        }
    }
    std::memcpy(buffer_.data() + writeEnd_, data.data(), data.size());
    writeEnd_ += data.size();
    return !writeFailed_;
}

bool BufferedFile::flush() {
    if (writeEnd_ == 0) return !writeFailed_;
    if (!writeAll(descriptor_, std::span(buffer_).first(writeEnd_))) writeFailed_ = true;
    else bufferPosition_ += static_cast<int64_t>(writeEnd_);
    // Emptied even after a failure, so close() does not write the same bytes again; writeFailed_
    // keeps the loss known.
    writeEnd_ = 0;
    return !writeFailed_;
}

bool BufferedFile::skip(int64_t distance) {
    if (descriptor_ < 0) return false;
    // Within the read buffer a skip is only a step of the read index.
    if (distance >= 0 && static_cast<uint64_t>(distance) <= readEnd_ - readBegin_) {
        readBegin_ += static_cast<size_t>(distance);
        return true;
    }
    // position() counts unwritten bytes: at bufferPosition_ 100 with 20 waiting, skip(5) seeks to
    // 125.
    return seek(position() + distance);
}

bool BufferedFile::seek(int64_t offset) {
    // Pending bytes must go out before lseek, since they belong at the old position.
    if (descriptor_ < 0 || offset < 0 || !flush()) return false;
    readBegin_ = readEnd_ = 0;
    off_t reached = ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET);
    if (reached < 0) {
        off_t here = ::lseek(descriptor_, 0, SEEK_CUR);
        bufferPosition_ = here < 0 ? 0 : here;
        return false;
    }
    bufferPosition_ = reached;
    // Differs when off_t is too narrow for offset and the cast changed it.
    return reached == offset;
}

int64_t BufferedFile::position() const {
    // At least one of the two indices is 0, so the sum serves both directions.
    return bufferPosition_ + static_cast<int64_t>(readBegin_) + static_cast<int64_t>(writeEnd_);
}

bool BufferedFile::close() {
    if (descriptor_ < 0) return !writeFailed_;
    bool ok = flush();
    // Closed even when the flush failed, so the descriptor is not leaked.
    if (::close(descriptor_) != 0) ok = false;
    descriptor_ = -1;
    readBegin_ = readEnd_ = 0;
    return ok;
}

// "TORVA.CFG": the eight settings as 18 little-endian bytes, no header.
// Loading checks every field by itself against its range, so one bad field
// never discards the others, and a missing or short file is no error.
#include "settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "write_all.h"

namespace {

// The file descriptor of one settings file access, closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }
    // A FIFO or a device is opened without waiting (O_NONBLOCK) and then
    // refused here: only a regular file holds settings.
    bool regularFile() const {
        struct stat st {};
        return descriptor_ >= 0 && ::fstat(descriptor_, &st) == 0 && S_ISREG(st.st_mode);
    }
    bool close() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return ::close(descriptor) == 0;
    }

private:
    int descriptor_;
};

// Reads as many bytes as the file holds, up to the full 18.
size_t readAll(int descriptor, SettingsBytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(descriptor, bytes.data() + done, bytes.size() - done);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}


// Reads the fields in file order; a field the file does not reach in full
// keeps what it held.
class FieldReader {
public:
    FieldReader(const SettingsBytes& bytes, size_t available) : bytes_(bytes), available_(available) {}
    void take(int32_t& field) {
        if (offset_ + 4 <= available_) {
            field = static_cast<int32_t>(static_cast<uint32_t>(bytes_[offset_]) |
                                         static_cast<uint32_t>(bytes_[offset_ + 1]) << 8 |
                                         static_cast<uint32_t>(bytes_[offset_ + 2]) << 16 |
                                         static_cast<uint32_t>(bytes_[offset_ + 3]) << 24);
        }
        offset_ += 4;
    }
    void take(uint16_t& field) {
        if (offset_ + 2 <= available_) {
            field = static_cast<uint16_t>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
        }
        offset_ += 2;
    }

private:
    const SettingsBytes& bytes_;
    size_t available_;
    size_t offset_ = 0;
};

class FieldWriter {
public:
    explicit FieldWriter(SettingsBytes& bytes) : bytes_(bytes) {}
    void put(int32_t field) {
        const auto value = static_cast<uint32_t>(field);
        for (int shift = 0; shift < 32; shift += 8) bytes_[offset_++] = static_cast<uint8_t>(value >> shift);
    }
    void put(uint16_t field) {
        bytes_[offset_++] = static_cast<uint8_t>(field);
        bytes_[offset_++] = static_cast<uint8_t>(field >> 8);
    }

private:
    SettingsBytes& bytes_;
    size_t offset_ = 0;
};

// Hands every field to `visit` in file order; loading and saving share it.
template <typename Hardware, typename Transmit, typename Visit>
void inFileOrder(Hardware& hardware, Transmit& transmit, Visit&& visit) {
    visit(hardware.timerClock);
    visit(hardware.modemPort);
    visit(hardware.pttPort);
    visit(transmit.aptStart);
    visit(transmit.aptStop);
    visit(transmit.linesPerMinute);
    visit(transmit.whiteFrequency);
    visit(transmit.frequencySwing);
}

// The transmit fields are 16-bit words compared as signed values.
void checkSigned(uint16_t& field, int low, int high, uint16_t fallback) {
    const int value = static_cast<int16_t>(field);
    if (value < low || value > high) field = fallback;
}

void checkPort(uint16_t& field) {
    if (field < 0x200 || field > 0x3FF) field = 0;
}

}  // namespace

void loadSettings(const std::string& path, HardwareSettings& hardware,
                  TransmitParameters& transmit) {
    // Reading needs no write access: a settings file the operator may not
    // change (an installation shared by several users) still counts.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.regularFile()) {
        SettingsBytes bytes{};
        FieldReader reader(bytes, readAll(file.get(), bytes));
        inFileOrder(hardware, transmit, [&](auto& field) { reader.take(field); });
    }

    if (hardware.timerClock < 1000000 || hardware.timerClock > 1400000) hardware.timerClock = kPcInputClock;
    checkPort(hardware.modemPort);
    checkPort(hardware.pttPort);
    checkSigned(transmit.aptStart, 20, 700, 200);
    checkSigned(transmit.aptStop, 20, 700, 300);
    // Loading keeps its own limit of 240 lines per minute, below the P
    // dialog's 480: TORVA.CFG has always been read so. A faster rate lasts
    // for the session it is set in; saved, it comes back as 120 at the next
    // start, and every file read before reads the same now.
    checkSigned(transmit.linesPerMinute, 30, 240, 120);
    checkSigned(transmit.whiteFrequency, 1000, 5000, 2300);
    checkSigned(transmit.frequencySwing, 100, 900, 600);
}

int loadExistingSettings(const std::string& path, HardwareSettings& hardware, TransmitParameters& transmit,
                         std::string& error) {
    // loadSettings takes a missing file for the defaults; a file named on
    // the command line must be there.
    // O_NONBLOCK: a FIFO of that name must not hold the program up waiting
    // for a writer; it is no settings file.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) {
        error = path + ": cannot open: " + std::strerror(errno);
        return -1;
    }
    if (!file.regularFile()) {
        error = path + ": not a settings file (a folder, a FIFO or a device)";
        return -1;
    }
    loadSettings(path, hardware, transmit);
    return 0;
}

SettingsBytes encodeSettings(const HardwareSettings& hardware, const TransmitParameters& transmit) {
    SettingsBytes bytes{};
    FieldWriter writer(bytes);
    inFileOrder(hardware, transmit, [&](const auto& field) { writer.put(field); });
    return bytes;
}

bool saveSettings(const std::string& path, const HardwareSettings& hardware,
                  const TransmitParameters& transmit) {
    const SettingsBytes bytes = encodeSettings(hardware, transmit);

    // The 18 bytes go over the start of the file, then anything longer is
    // cut off, so the file always holds exactly the settings.
    // The folder of a per-user settings file (~/.config/olmar) may not exist yet.
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
    if (!file.regularFile()) return false;
    const bool written = writeAll(file.get(), bytes) &&
                         ::ftruncate(file.get(), static_cast<off_t>(kSettingsFileSize)) == 0;
    return file.close() && written;
}

// Staged outputs and the signal handler that removes them.
#include "staged_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ending_signals.h"

namespace {

// The temporary names the handler removes. A handler can only reach plain
// global state, so each name is a copy of its own in a fixed slot.
constexpr size_t kSlots = 32;
std::array<std::atomic<char*>, kSlots> gPending{};
int gInUse = 0;

EndingHandlers gHandlers;

void onEndingSignal(int signal) {
    const int savedErrno = errno;
    for (auto& slot : gPending)
        if (char* name = slot.load()) ::unlink(name);
    // Whatever was there before takes the signal now: another handler, or
    // the default action that ends the program. The signal stays blocked
    // until this handler returns.
    for (size_t i = 0; i < kEndingSignals.size(); ++i)
        if (kEndingSignals[i] == signal) ::sigaction(signal, &gHandlers.previous[i], nullptr);
    ::raise(signal);
    errno = savedErrno;
}

int registerName(const std::string& name) {
    for (size_t i = 0; i < kSlots; ++i) {
        if (gPending[i].load() != nullptr) continue;
        char* copy = ::strdup(name.c_str());
        if (!copy) return -1;
        if (gInUse++ == 0) installEndingHandlers(gHandlers, onEndingSignal, 0);
        gPending[i].store(copy);
        return static_cast<int>(i);
    }
    return -1;
}

void unregisterName(int slot) {
    if (slot < 0) return;
    char* name = gPending[static_cast<size_t>(slot)].exchange(nullptr);
    std::free(name);
    if (--gInUse == 0) removeEndingHandlers(gHandlers);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A temporary name of ours: "." + the final file name + "." + PID + "-" + N.
struct TemporaryName {
    std::string entry;     // its name in the folder
    std::string fileName;  // the name of the output it stands for
    pid_t owner = 0;
};

bool allDigits(std::string_view digits) {
    return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// entry as a temporary name of ours, or nothing for any other name.
std::optional<TemporaryName> parseTemporaryName(std::string_view entry) {
    const size_t dash = entry.rfind('-');
    if (entry.empty() || entry[0] != '.' || dash == std::string_view::npos || !allDigits(entry.substr(dash + 1)))
        return std::nullopt;
    const size_t dot = entry.rfind('.', dash);
    if (dot == std::string_view::npos || dot < 2) return std::nullopt;
    const std::string_view pidDigits = entry.substr(dot + 1, dash - dot - 1);
    pid_t owner = 0;
    if (!allDigits(pidDigits) ||
        std::from_chars(pidDigits.data(), pidDigits.data() + pidDigits.size(), owner).ec != std::errc() || owner <= 0)
        return std::nullopt;
    return TemporaryName{std::string(entry), std::string(entry.substr(1, dot - 1)), owner};
}

// The temporaries that ended runs have left in one folder: regular files of
// this user, whose process is gone. Each folder is listed once in a run, so
// that writing several outputs into a folder of many files costs one listing.
struct FolderTemporaries {
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<TemporaryName> stale;
};
std::mutex gFoldersLock;
std::vector<FolderTemporaries> gFolders;  // the folders listed so far

FolderTemporaries listStaleTemporaries(int folderDescriptor, const struct stat& folder) {
    FolderTemporaries found{folder.st_dev, folder.st_ino, {}};
    const int listed = ::dup(folderDescriptor);
    DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!listing) {
        if (listed >= 0) ::close(listed);
        return found;
    }
    while (const struct dirent* entry = ::readdir(listing)) {
        std::optional<TemporaryName> name = parseTemporaryName(entry->d_name);
        if (!name || name->owner == ::getpid()) continue;
        struct stat file {};
        if (::fstatat(folderDescriptor, entry->d_name, &file, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(file.st_mode) ||
            file.st_uid != ::geteuid())
            continue;
        if (::kill(name->owner, 0) == 0 || errno != ESRCH) continue;
        found.stale.push_back(std::move(*name));
    }
    ::closedir(listing);
    return found;
}

// Removes the temporaries of fileName in folder that a run killed before it
// could remove them has left (a whole WAV's size, maybe): only regular
// files of this user, never through a symbolic link, and only those whose
// process is gone. A process of another user or still running keeps its
// file; so do the temporaries of other outputs, and every name that is not
// exactly of our pattern.
void removeStaleTemporaries(const std::string& folder, const std::string& fileName) {
    const int folderDescriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0) return;
    struct stat identity {};
    if (::fstat(folderDescriptor, &identity) == 0) {
        const std::lock_guard<std::mutex> lock(gFoldersLock);
        auto listed = std::find_if(gFolders.begin(), gFolders.end(), [&](const FolderTemporaries& f) {
            return f.device == identity.st_dev && f.inode == identity.st_ino;
        });
        if (listed == gFolders.end()) {
            gFolders.push_back(listStaleTemporaries(folderDescriptor, identity));
            listed = gFolders.end() - 1;
        }
        std::erase_if(listed->stale, [&](const TemporaryName& name) {
            if (name.fileName != fileName) return false;
            struct stat file {};
            if (::fstatat(folderDescriptor, name.entry.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(file.st_mode) && file.st_uid == ::geteuid())
                ::unlinkat(folderDescriptor, name.entry.c_str(), 0);
            return true;
        });
    }
    ::close(folderDescriptor);
}

}  // namespace

StagedFile::~StagedFile() { discard(); }

StagedFile::StagedFile(StagedFile&& other) noexcept { *this = std::move(other); }

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
    if (this != &other) {
        discard();
        temporary_ = std::exchange(other.temporary_, {});
        final_ = std::exchange(other.final_, {});
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

bool StagedFile::begin(const std::string& finalName, OnSignal onSignal) {
    discard();
    final_ = finalName;
    struct stat existing {};
    if (::stat(finalName.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) return false;
        if (!S_ISREG(existing.st_mode)) return true;
    }
    removeStaleTemporaries(folderOf(finalName), fileNameOf(finalName));
    const std::string stem = folderOf(finalName) + "." + fileNameOf(finalName) + ".";
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%d-%u", static_cast<int>(::getpid()), counter++);
        std::string name = stem + suffix;
        // Known to the signal handler before it exists, so that no signal
        // can come between its creation and its registration.
        const int slot = onSignal == OnSignal::remove ? registerName(name) : -1;
        // O_EXCL: never a file that is already there; 0666 and the umask give
        // the mode an output file gets.
        int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            const int error = errno;
            unregisterName(slot);
            if (error == EEXIST) continue;
            return false;
        }
        ::close(descriptor);
        slot_ = slot;
        temporary_ = std::move(name);
        return true;
    }
    return false;
}

bool StagedFile::commit() {
    if (temporary_.empty()) return true;  // written directly, or nothing staged
    const bool renamed = ::rename(temporary_.c_str(), final_.c_str()) == 0;
    if (renamed) {
        unregisterName(slot_);
        slot_ = -1;
        temporary_.clear();
        return true;
    }
    const int error = errno;  // the rename's failure is the one to tell
    discard();
    errno = error;
    return false;
}

void StagedFile::discard() {
    if (temporary_.empty()) return;
    ::unlink(temporary_.c_str());
    unregisterName(slot_);
    slot_ = -1;
    temporary_.clear();
}

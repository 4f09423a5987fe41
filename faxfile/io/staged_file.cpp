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
#include <string_view>
#include <utility>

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

// The process number of a temporary name of ours for fileName,
// "." + fileName + "." + PID + "-" + N, or 0 for any other name.
pid_t temporaryOwner(std::string_view entry, std::string_view fileName) {
    if (entry.size() < fileName.size() + 5 || entry[0] != '.' || entry.substr(1, fileName.size()) != fileName ||
        entry[fileName.size() + 1] != '.')
        return 0;
    const std::string_view suffix = entry.substr(fileName.size() + 2);
    const size_t dash = suffix.find('-');
    if (dash == std::string_view::npos) return 0;
    const auto allDigits = [](std::string_view digits) {
        return !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view pidDigits = suffix.substr(0, dash);
    if (!allDigits(pidDigits) || !allDigits(suffix.substr(dash + 1))) return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(pidDigits.data(), pidDigits.data() + pidDigits.size(), pid);
    return error == std::errc() && pid > 0 ? pid : 0;
}

// Removes the temporaries of fileName in folder that a run killed before it
// could remove them has left (a whole WAV's size, maybe): only regular
// files of this user, never through a symbolic link, and only those whose
// process is gone. A process of another user or still running keeps its
// file; so does every name that is not exactly of our pattern.
void removeStaleTemporaries(const std::string& folder, const std::string& fileName) {
    const int folderDescriptor =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0) return;
    DIR* listing = ::fdopendir(folderDescriptor);
    if (!listing) {
        ::close(folderDescriptor);
        return;
    }
    while (const struct dirent* entry = ::readdir(listing)) {
        const pid_t owner = temporaryOwner(entry->d_name, fileName);
        if (owner == 0 || owner == ::getpid()) continue;
        struct stat found {};
        if (::fstatat(folderDescriptor, entry->d_name, &found, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(found.st_mode) || found.st_uid != ::geteuid())
            continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(folderDescriptor, entry->d_name, 0);
    }
    ::closedir(listing);  // closes folderDescriptor too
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

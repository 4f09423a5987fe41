// StagedFile: an output written under a temporary name in the folder of its
// final name and renamed into place only when it is complete.
//
// An interrupted or failed run therefore never leaves a half-written file
// under the final name, two runs writing the same output never mix their
// bytes, and an existing file is replaced whole instead of being written
// over without shortening. While any staged file exists, SIGINT, SIGTERM,
// SIGHUP, SIGQUIT and SIGXFSZ (a write past the file size limit) first
// remove the temporary files and then end the program as they would have
// (through whatever handler was there before), unless the owner of a file
// completes it itself on those signals (a WAV whose transmission an
// operator interrupted is still a finished file).
#pragma once

#include <string>

class StagedFile {
public:
    StagedFile() = default;
    ~StagedFile();  // a file never committed is removed
    StagedFile(StagedFile&& other) noexcept;
    StagedFile& operator=(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates an empty temporary file beside finalName (a hidden name in the
    // same folder, "." + its file name + "." + PID + "-" + N) for the caller
    // to open and write. First the temporaries of the same name that runs
    // killed before they could clean up have left there are removed: regular
    // files of this user whose process is gone. False when the folder
    // refuses it, or finalName is a folder and so cannot be replaced. A
    // finalName that exists and is no regular file (a device such as
    // /dev/null, a pipe) is written directly: it cannot be replaced.
    enum class OnSignal { remove, ownerCompletes };
    bool begin(const std::string& finalName, OnSignal onSignal = OnSignal::remove);

    // The name to open and write: the temporary file, or the final name
    // itself when it is written directly.
    const std::string& writeName() const { return temporary_.empty() ? final_ : temporary_; }
    const std::string& finalName() const { return final_; }
    // True while a temporary file waits for commit(); false for a file
    // written directly under its final name.
    bool staged() const { return !temporary_.empty(); }

    // Renames the complete file into place; false when that fails (the
    // temporary file is then removed). Nothing to do for a file written
    // directly.
    bool commit();
    // Removes the temporary file.
    void discard();

private:
    std::string temporary_;
    std::string final_;
    int slot_ = -1;  // its entry in the list the signal handler removes
};

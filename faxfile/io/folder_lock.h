// FolderLock: the lock a program holds on an output folder while it puts a
// set of files there in place (the red, green and blue files of a picture,
// say), so that two runs writing the same set one after the other never
// interleave their renames: every set that appears is one run's.
//
// The lock is the folder's own (flock on the folder itself), so no lock
// file is left behind. A second run waits for the first to finish putting
// its files in place, which takes no longer than a few renames. A folder
// that cannot be locked (no read permission, a file system without locks)
// is published into without the lock, as before there was one.
#pragma once

#include <string>

class FolderLock {
public:
    // Locks the folder that holds the file at path (the current folder for
    // a name without one), waiting while another run holds it.
    explicit FolderLock(const std::string& path);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

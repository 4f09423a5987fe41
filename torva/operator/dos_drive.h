// The one drive of torva on Linux. Drive A: has the file system root as its
// root, and the process's working directory is its current directory.
// Typed directories may use backslashes or slashes, and a directory whose
// exact spelling does not exist is found without regard to case, as the
// operator of a DOS program types FAX for a directory called fax.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr int kDriveCount = 1;  // A: only

// Changes the current directory to one typed at the prompt; on failure it
// stays where it was.
bool changeDirectory(std::string_view directory);
// Changes into a subdirectory listed by readCurrentDirectory, by its exact
// name (which on Linux may hold a backslash).
bool enterDirectory(const std::string& name);

// The current directory in DOS form ("A:\" for the root, "A:\home\fax"),
// the name bytes as the file system has them; false when it cannot be read.
bool currentDosDirectory(std::string& path);

// A DOS path cut to at most `limit` characters for a title: the drive and a
// mark of what was left out, then as many trailing directories as fit.
std::string shortenedDirectory(std::string_view dosPath, size_t limit);

struct DirectoryItem {
    std::string name;
    bool directory = false;
};

// The current directory's subdirectories and ordinary files, hidden ones
// (names beginning with a dot) left out; "." and ".." are listed except at
// the root, which has neither on a PC disk. Items come sorted by name, the
// dot entries first, without regard to case.
bool readCurrentDirectory(std::vector<DirectoryItem>& items);

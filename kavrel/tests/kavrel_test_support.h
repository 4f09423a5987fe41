// Running kavrel in a scratch folder and reading back what it wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fax_header.h"
#include "picture_rows.h"
#include "run_program.h"
#include "temporary_folder.h"

// runKavrel in this process, its messages captured.
RunResult runInProcess(const std::vector<std::string>& arguments);

// The kavrel executable with the given arguments (each passed as one
// argument), in the current folder, after the shell commands in setUp.
RunResult runProgram(const std::vector<std::string>& arguments, const std::string& setUp = "");

// A fax picture file decoded: its description and its lines of pixel values.
struct FaxPicture {
    int opened = -1;  // the result of openFaxFile
    FaxFileInfo info;
    std::vector<std::vector<uint8_t>> lines;
};
FaxPicture readFaxPicture(const std::string& path);

// PictureRows that keep the red, green and blue bytes of each row as they
// are, so that tests see the pixels decoders deliver.
RowLevels rgbUnchanged();

// The file names in the current folder, sorted.
std::vector<std::string> folderContents();

// Every test runs in a fresh scratch folder of its own, the current folder
// while it runs, so that the names kavrel derives stay short and dot-free.
class ScratchFolderTest : public InTemporaryFolder {};

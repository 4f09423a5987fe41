// The D command: the operator names a drive, directory and pattern, walks
// the browser to a picture file, and the chosen file is opened and described
// in the file panel of the main screen.
#pragma once

#include "torva_session.h"

// The file panel of the main screen, frame (8, 9) to (72, 14).
constexpr int kFilePanelLeft = 8, kFilePanelTop = 9, kFilePanelRight = 72, kFilePanelBottom = 14;

void selectPictureFile(TorvaSession& session);

// Writes the description of an opened picture file into the file panel and
// leaves the whole screen the active window.
void describePictureFile(TextConsole& console, const std::string& name, const FaxFileInfo& info);

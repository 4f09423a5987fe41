// The one fixed screen of torva: the timer figure, the title lines, the
// command line, the file panel and the parameter panel.
#pragma once

#include "torva_session.h"

// Clears the screen and draws it, measuring the timer speed on the way;
// keys pressed meanwhile are thrown away.
void drawMainScreen(TorvaSession& session);

// Writes the command line at (8, 7) in the main screen's colours.
void writeCommandLine(TextConsole& console);

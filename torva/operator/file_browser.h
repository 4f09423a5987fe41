// The file browser: the browse list in 40 cells (4 columns, 10 rows) of the
// browser box, moved through with the cursor keys and PgUp/PgDn.
#pragma once

#include "browse_list.h"
#include "text_console.h"

// Runs inside the box (left, top, right, bottom), which is the active
// window, border included. Returns the entry chosen with Enter, or none for Esc.
const BrowseEntry* browseEntries(TextConsole& console, const BrowseList& list, int left, int top,
                                 int right, int bottom);

// The summary at the end of a run: its headline beside the icon of its kind, its details in a box
// that scrolls (the window fits the screen however many warnings there are), a button that opens the
// folder of the file saved with the file selected, and one that saves the details as a text file.
#pragma once

#include "desktop/SummaryContent.h"
#include "winapp/WinHeaders.h"

namespace genioconv {

// Shows the summary modally over `owner` (none: a window of its own).
void ShowSummaryWindow(HWND owner, const SummaryContent& summary);

} // namespace genioconv

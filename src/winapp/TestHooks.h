// Messages through which a test program outside the process asks the windows what the user sees
// and cannot read through the controls' own messages (which do not cross processes).
#pragma once

#include "winapp/WinHeaders.h"

namespace genioconv {

// To the model selection window: the colour that item `wParam` (in the file's order of models)
// was last drawn in, as a COLORREF, with ModelItemBold added when it was drawn in bold; -1 when it
// has not been drawn.
inline constexpr UINT ModelItemLook = WM_APP + 101;
inline constexpr LRESULT ModelItemBold = 0x1000000;

// To the plan: the colour of the picture last painted where the plan point (x, y) lies, the
// coordinates in hundredths of a plan unit in `wParam` and `lParam` (as 32-bit signed numbers); -1
// while no drawing of the latest ticks is painted, or when the point lies off the picture.
inline constexpr UINT PlanColourAt = WM_APP + 102;

// To the plan: the view it is asked to show, as its transform: `wParam` 0 its scale in millionths
// of a pixel per plan unit, 1 and 2 the plan point at its top-left corner (OriginX, OriginY) in
// hundredths of a plan unit; -1 while it has no drawing.
inline constexpr UINT PlanViewQuery = WM_APP + 103;

} // namespace genioconv

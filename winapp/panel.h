#pragma once

#include <windows.h>

// A panel: a child window that paints itself in the highlight colour with a raised bevel one
// pixel wide, and passes its children's commands and notifications on to its own parent. Tab and
// the arrows move into its children.
HWND CreatePanel(HWND parent);

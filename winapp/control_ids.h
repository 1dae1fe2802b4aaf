#pragma once

// The identifiers of the main window's controls and of the export entry, by which the window
// tells their commands apart and other programs (tests) find them.
enum TControlId { idBroadcast = 100, idFilter, idDetect, idList, idExport };

#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

// Owners of the system's handles, each released the way the system requires.

struct TGdiObjectRelease {
    void operator()(HGDIOBJ object) const { ::DeleteObject(object); }
};
struct TIconRelease {
    void operator()(HICON icon) const { ::DestroyIcon(icon); }
};
struct TMenuRelease {
    void operator()(HMENU menu) const { ::DestroyMenu(menu); }
};

using TFontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, TGdiObjectRelease>;
using TBitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, TGdiObjectRelease>;
using TIconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, TIconRelease>;
using TMenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, TMenuRelease>;

// A window whose procedure finds its object in GWLP_USERDATA: detached from it first, so that the
// messages of its destruction reach no half-destroyed object.
struct TWindowRelease {
    void operator()(HWND window) const {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        ::DestroyWindow(window);
    }
};
using TWindowHandle = std::unique_ptr<std::remove_pointer_t<HWND>, TWindowRelease>;

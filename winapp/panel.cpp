/*
 * Registers a window class for panels and creates them as child windows. A panel fills its client
 * area with the highlight colour under a raised edge, colours its static children to match, and
 * forwards its children's commands and notifications to its parent.
 */
#include "winapp/panel.h"

namespace {

constexpr wchar_t kPanelClass[] = L"TPanel";

void Paint(HWND panel) {
    PAINTSTRUCT paint;
    const HDC context = ::BeginPaint(panel, &paint);
    RECT bounds;
    ::GetClientRect(panel, &bounds);
    ::FillRect(context, &bounds, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::DrawEdge(context, &bounds, BDR_RAISEDINNER, BF_RECT);
    ::EndPaint(panel, &paint);
}

LRESULT CALLBACK PanelProc(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint(panel);
            return 0;
        case WM_ERASEBKGND:
            // Returning 1 reports the background as erased: WM_PAINT fills the whole client area,
            // so the default erase would only paint it twice.
            return 1;
        // The labels show on the panel's colour, in the window-text colour.
        case WM_CTLCOLORSTATIC: {
            const HDC context = reinterpret_cast<HDC>(wParam);
            ::SetTextColor(context, ::GetSysColor(COLOR_WINDOWTEXT));
            ::SetBkColor(context, ::GetSysColor(COLOR_HIGHLIGHT));
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        case WM_COMMAND:
        case WM_NOTIFY:
            // Forwarding means the parent handles clicks and notifications from controls that sit
            // inside the panel.
            return ::SendMessageW(::GetParent(panel), message, wParam, lParam);
        default:
            return ::DefWindowProcW(panel, message, wParam, lParam);
    }
}

}  // namespace

HWND CreatePanel(HWND parent) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = PanelProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kPanelClass;
    // Registering again, for a second window, fails harmlessly.
    ::RegisterClassExW(&windowClass);
    // WS_EX_CONTROLPARENT lets Tab and the arrow keys move into the panel's children. The panel
    // starts at zero size, so the caller must position it.
    return ::CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"",
                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent, nullptr,
                             windowClass.hInstance, nullptr);
}

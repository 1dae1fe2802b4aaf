/*
 * Builds an edit box and a static caption label as two children of one parent, and keeps the label
 * sized to its caption and placed left of the box. Every change that can move the box or alter the
 * caption's width (a new caption, new bounds, a new font) ends in PlaceLabel, which measures the
 * caption in the label's own font and moves the label. Texts are read back from the windows
 * themselves; no copy is kept.
 */
#include "winapp/adv_edit.h"

namespace {

// Room between the label's right edge and the box, at 96 pixels per inch.
constexpr int kLabelMargin = 4;

}  // namespace

// The box carries `id` as its control identifier, so the parent's commands tell it apart. Both
// windows start with no size until SetBounds places them.
TAdvEdit::TAdvEdit(HWND parent, int id)
    : FLabel(::CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0,
                               0, 0, 0, parent, nullptr, nullptr, nullptr)),
      FBox(::CreateWindowExW(
          WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0,
          0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr)) {}

std::wstring TAdvEdit::Text() const {
    return WindowText(FBox);
}

void TAdvEdit::SetText(const std::wstring& text) {
    ::SetWindowTextW(FBox, text.c_str());
}

std::wstring TAdvEdit::LabelCaption() const {
    return WindowText(FLabel);
}

void TAdvEdit::SetLabelCaption(const std::wstring& caption) {
    ::SetWindowTextW(FLabel, caption.c_str());
    PlaceLabel();
}

void TAdvEdit::SetBounds(const RECT& bounds) {
    ::MoveWindow(FBox, bounds.left, bounds.top, bounds.right - bounds.left,
                 bounds.bottom - bounds.top, TRUE);
    PlaceLabel();
}

void TAdvEdit::SetFont(HFONT font, int dpi) {
    FDpi = dpi;
    ::SendMessageW(FBox, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    ::SendMessageW(FLabel, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    PlaceLabel();
}

void TAdvEdit::PlaceLabel() {
    const HWND parent = ::GetParent(FBox);
    RECT box;
    ::GetWindowRect(FBox, &box);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&box), 2);

    const std::wstring caption = LabelCaption();
    const HDC context = ::GetDC(FLabel);
    const HGDIOBJ previous =
        ::SelectObject(context, reinterpret_cast<HFONT>(::SendMessageW(FLabel, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(context, caption.c_str(), static_cast<int>(caption.size()), &size);
    ::SelectObject(context, previous);
    ::ReleaseDC(FLabel, context);

    // At 144 pixels per inch the margin is MulDiv(4, 144, 96) = 6 pixels. A 21-pixel box with a
    // 13-pixel caption puts the label (21 - 13) / 2 = 4 pixels below the box's top.
    const int margin = ::MulDiv(kLabelMargin, FDpi, USER_DEFAULT_SCREEN_DPI);
    ::MoveWindow(FLabel, box.left - margin - size.cx,
                 box.top + (box.bottom - box.top - size.cy) / 2, size.cx, size.cy, TRUE);
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

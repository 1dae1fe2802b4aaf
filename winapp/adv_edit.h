#pragma once

#include <windows.h>

#include <string>

// A one-line edit box carrying its own caption label, placed left of the box and centred
// vertically on it. Both are children of the same parent, which destroys them.
class TAdvEdit {
  public:
    TAdvEdit(HWND parent, int id);

    HWND Box() const { return FBox; }
    HWND Label() const { return FLabel; }

    // The box's text as typed.
    std::wstring Text() const;
    void SetText(const std::wstring& text);
    std::wstring LabelCaption() const;
    void SetLabelCaption(const std::wstring& caption);

    // Places the box at `bounds`, in its parent's pixels, and its label beside it.
    void SetBounds(const RECT& bounds);
    // The font of the box and of its label, made for `dpi` pixels per inch; the label is placed
    // again for it.
    void SetFont(HFONT font, int dpi);

  private:
    void PlaceLabel();

    HWND FLabel;
    HWND FBox;
    int FDpi = USER_DEFAULT_SCREEN_DPI;
};

// The text of any window: an edit box's contents, a button's caption.
std::wstring WindowText(HWND window);

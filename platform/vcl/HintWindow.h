#pragma once

// The hint window and the hint information: THintWindow is the small top-level popup that shows
// a control's hint (our own widget, not a native tool tip); skinned hint windows derive from it
// and replace CalcHintRect and Paint. THintInfo is what the application hands a control in
// CM_HINTSHOW before a hint appears, so the control can change the text, place or timing.
// All calls belong on the user-interface thread.

#include "platform/vcl/Controls.h"

#include <functional>

class THintWindow;

// Sent to the control under the mouse just before its hint shows; LParam points to a THintInfo
// the control may change. A non-zero Result shows no hint.
#ifndef CM_HINTSHOW
#define CM_HINTSHOW (CM_BASE + 48)
#endif

// A hint window class: makes a hint window owned by AOwner. `HintWindowClassOf<T>()` names one.
using THintWindowClass = THintWindow* (*)(TComponent* AOwner);
template <class T> THintWindowClass HintWindowClassOf()
{
    return [](TComponent* AOwner) -> THintWindow* { return new T(AOwner); };
}

struct THintInfo
{
    TControl* HintControl = nullptr;
    THintWindowClass HintWindowClass = nullptr;
    // Top-left of the hint window, in screen coordinates.
    TPoint HintPos;
    int HintMaxWidth = 0;
    TColor HintColor = clInfoBk;
    // While the mouse stays inside this rectangle (HintControl's client coordinates) the hint
    // stays; leaving it hides the hint and looks for the next one.
    TRect CursorRect;
    // The mouse, in HintControl's client coordinates.
    TPoint CursorPos;
    // Milliseconds after which the hint is looked for again while the mouse rests; 0 never.
    int ReshowTimeout = 0;
    // Milliseconds the hint stays up; -1 until the mouse moves away.
    int HideTimeout = 0;
    UnicodeString HintStr;
    void* HintData = nullptr;
};

using TShowHintEvent = std::function<void(UnicodeString& HintStr, bool& CanShow, THintInfo& HintInfo)>;

// The part of a hint before "|" (all of it when there is none) and the part after it.
PLATFORM_API UnicodeString GetShortHint(const UnicodeString& Hint);
PLATFORM_API UnicodeString GetLongHint(const UnicodeString& Hint);

class PLATFORM_API THintWindow : public TCustomControl
{
public:
    explicit THintWindow(TComponent* AOwner);
    ~THintWindow() override;

    // The window's rectangle for AHint at (0, 0): the text wrapped at MaxWidth with a margin.
    virtual TRect CalcHintRect(int MaxWidth, const UnicodeString& AHint, void* AData);
    // Shows AHint in Rect (screen coordinates) without taking the focus; a rectangle that leaves
    // the screen is moved back onto it.
    virtual void ActivateHint(TRect Rect, const UnicodeString& AHint);
    virtual void ActivateHintData(TRect Rect, const UnicodeString& AHint, void* AData);
    // Takes the window off the screen; ActivateHint shows it again.
    virtual void ReleaseHandle();
    // Whether the window is on the screen.
    bool IsHintShowing() const;

protected:
    // Draws the caption inside a one-pixel frame on the hint colour.
    void Paint() override;
};

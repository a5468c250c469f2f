#pragma once

// The rich edit: read-only rich text with clickable links and size requests.

#include "platform/vcl/Controls.h"

#include <memory>

class TRichEdit;

using TRichEditResizeEvent = std::function<void(TObject* Sender, TRect& Rect)>;
// Link: the link's text and its 1-based character range in Text.
using TRichEditLinkEvent =
    std::function<void(TObject* Sender, const UnicodeString& Link, int Start, int Length)>;

// Rich edit messages and notices the system's code sends and handles.
#define EM_GETSEL 0x00B0u
#define EM_SETSEL 0x00B1u
#define EM_GETLINECOUNT 0x00BAu
#define EM_EXSETSEL (WM_USER + 55)
#define EM_GETSELTEXT (WM_USER + 62)
#define EM_REQUESTRESIZE (WM_USER + 65)
#define EM_GETEVENTMASK (WM_USER + 59)
#define EM_SETEVENTMASK (WM_USER + 69)
#define EM_AUTOURLDETECT (WM_USER + 91)
#define EM_SETLANGOPTIONS (WM_USER + 120)
#define EM_GETLANGOPTIONS (WM_USER + 121)
#define ENM_REQUESTRESIZE 0x00040000u
#define ENM_LINK 0x04000000u
#define EN_REQUESTRESIZE 0x0701u
#define EN_LINK 0x070Bu
#define IMF_AUTOFONT 0x0002u

struct CHARRANGE
{
    LONG cpMin;
    LONG cpMax;
};

// The WM_NOTIFY notice of a clicked link, sent to the rich edit's parent when the event mask
// has ENM_LINK. chrg is 0-based, as on Windows.
struct ENLINK
{
    NMHDR nmhdr;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CHARRANGE chrg;
};

// The WM_NOTIFY notice of a size request (ENM_REQUESTRESIZE).
struct REQRESIZE
{
    NMHDR nmhdr;
    RECT rc;
};

// Text with web and mail addresses shown as links (with automatic link detection on, the
// default). A click on a link runs OnLink and, when the event mask asks for it, sends EN_LINK
// to the parent. RequestSize (or EM_REQUESTRESIZE) runs OnResizeRequest with the rectangle the
// whole text needs at the present width.
class PLATFORM_API TRichEdit : public TWinControl
{
public:
    explicit TRichEdit(TComponent* AOwner);
    ~TRichEdit() override;

    UnicodeString Text() const override;
    void SetText(const UnicodeString& Value) override;
    TStrings* Lines() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool Value);
    bool AutoURLDetect() const { return autoUrl_; }
    void SetAutoURLDetect(bool Value);
    // The number of lines the text takes at the present width (wrapped lines count).
    int LineCount() const;
    // The text's selection, 0-based as SelStart is in the class library.
    int SelStart() const { return selStart_; }
    void SetSelStart(int Value);
    int SelLength() const { return selLength_; }
    void SetSelLength(int Value);
    UnicodeString SelText() const;
    void RequestSize();

    TRichEditResizeEvent OnResizeRequest;
    TRichEditLinkEvent OnLink;
    TNotifyEvent OnChange;

protected:
    void Dispatch(TMessage& Message) override;
    void FontChanged() override;
    void ColorChanged() override;
    void BoundsChanged(bool SizeChanged) override;

private:
    friend struct RichEditAccess;
    void Render();
    void LinkClicked(const UnicodeString& Link, int Start, int Length);

    std::unique_ptr<TStringList> lines_;
    bool readOnly_ = false;
    bool wordWrap_ = true;
    bool autoUrl_ = true;
    TBorderStyle borderStyle_ = bsSingle;
    DWORD eventMask_ = 0;
    DWORD langOptions_ = IMF_AUTOFONT;
    int selStart_ = 0;
    int selLength_ = 0;
    bool rendering_ = false;
};

// ---- Header sections --------------------------------------------------------------------------

// How the drag of a header section's divider goes on.
enum TSectionTrackState
{
    tsTrackBegin,
    tsTrackMove,
    tsTrackEnd
};

// ---- Track bars, up-down buttons and page controls -------------------------------------------

#include <vector>

enum TTrackBarOrientation : uint8_t
{
    trHorizontal,
    trVertical
};
enum TTickMark : uint8_t
{
    tmBottomRight,
    tmTopLeft,
    tmBoth
};
enum TTickStyle : uint8_t
{
    tsNone,
    tsAuto,
    tsManual
};

// A slider. Min and Max keep Min <= Max (a Min above Max, or a Max below Min, is ignored);
// Position is clamped to Min..Max. A vertical bar has Min at the top. Dragging the thumb or
// clicking the channel picks the nearest position (halves rounded up); arrows move LineSize,
// Page Up/Down PageSize. OnChange runs whenever Position changes, also by code.
class PLATFORM_API TTrackBar : public TCustomControl
{
public:
    explicit TTrackBar(TComponent* AOwner);

    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation Value);
    int Min() const { return min_; }
    void SetMin(int Value);
    int Max() const { return max_; }
    void SetMax(int Value);
    int Position() const { return position_; }
    void SetPosition(int Value);
    int Frequency() const { return frequency_; }
    void SetFrequency(int Value);
    int PageSize() const { return pageSize_; }
    void SetPageSize(int Value) { pageSize_ = Value; }
    int LineSize() const { return lineSize_; }
    void SetLineSize(int Value) { lineSize_ = Value; }
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle Value);
    TTickMark TickMarks() const { return tickMarks_; }
    void SetTickMarks(TTickMark Value);
    int SelStart() const { return selStart_; }
    void SetSelStart(int Value);
    int SelEnd() const { return selEnd_; }
    void SetSelEnd(int Value);
    int ThumbLength() const { return thumbLength_; }
    void SetThumbLength(int Value);
    // The position a thumb centred at pixel Pixel (along the bar) stands for.
    int PositionAt(int Pixel) const;
    // The pixel along the bar where the thumb's centre is for Value.
    int PixelOf(int Value) const;

    TNotifyEvent OnChange;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    bool WantsKey(WORD Key) const override;
    virtual void Changed();

private:
    int Along() const { return orientation_ == trHorizontal ? Width() : Height(); }
    // The first and last pixel the thumb's centre can take.
    int ChannelStart() const;
    int ChannelEnd() const;

    TTrackBarOrientation orientation_ = trHorizontal;
    int min_ = 0, max_ = 10, position_ = 0;
    int frequency_ = 1, pageSize_ = 2, lineSize_ = 1;
    TTickStyle tickStyle_ = tsAuto;
    TTickMark tickMarks_ = tmBottomRight;
    int selStart_ = 0, selEnd_ = 0;
    int thumbLength_ = 20;
    bool dragging_ = false;
};

enum TUDAlignButton : uint8_t
{
    udLeft,
    udRight
};
enum TUDOrientation : uint8_t
{
    udHorizontal,
    udVertical
};
enum TUDBtnType : uint8_t
{
    btNext,
    btPrev
};
using TUDClickEvent = std::function<void(TObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// A pair of arrow buttons that steps Position by Increment within Min..Max (Min may exceed Max:
// the arrows then count the other way). At an end Position stays, or with Wrap jumps to the
// other end. Each press runs OnChanging (which may veto the step) when the position would
// change, then OnClick. Associate shows Position as its text and gets the up-down placed at its
// side, taking its width from the associate's.
class PLATFORM_API TUpDown : public TCustomControl
{
public:
    explicit TUpDown(TComponent* AOwner);

    TWinControl* Associate() const { return associate_; }
    void SetAssociate(TWinControl* Value);
    TUDAlignButton AlignButton() const { return alignButton_; }
    void SetAlignButton(TUDAlignButton Value);
    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation Value);
    int Min() const { return min_; }
    void SetMin(int Value);
    int Max() const { return max_; }
    void SetMax(int Value);
    int Position() const { return position_; }
    // Clamped to the range; runs no event.
    void SetPosition(int Value);
    int Increment() const { return increment_; }
    void SetIncrement(int Value) { increment_ = Value; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool Value) { wrap_ = Value; }
    bool Thousands() const { return thousands_; }
    void SetThousands(bool Value);
    bool ArrowKeys() const { return arrowKeys_; }
    void SetArrowKeys(bool Value) { arrowKeys_ = Value; }
    // One press of a button, as the mouse gives it.
    void Press(TUDBtnType Button);

    TUDClickEvent OnClick;
    TUDChangingEvent OnChanging;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    bool WantsKey(WORD Key) const override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    int Low() const { return std::min(min_, max_); }
    int High() const { return std::max(min_, max_); }
    void UpdateAssociate();
    void PlaceBesideAssociate();

    TWinControl* associate_ = nullptr;
    TUDAlignButton alignButton_ = udRight;
    TUDOrientation orientation_ = udVertical;
    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    bool wrap_ = false, thousands_ = true, arrowKeys_ = true;
    int pressed_ = -1;
};

class TPageControl;

// A page of a page control; its children are shown while it is the active page.
class PLATFORM_API TTabSheet : public TCustomControl
{
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* Value);
    // The page's place among the page control's pages.
    int PageIndex() const;
    void SetPageIndex(int Value);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool Value);
    // The place among the visible tabs, -1 when the tab is hidden.
    int TabIndex() const;
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value) { imageIndex_ = Value; }

protected:
    void TextChanged() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    bool tabVisible_ = true;
    int imageIndex_ = -1;
};

enum TTabPosition : uint8_t
{
    tpTop,
    tpBottom,
    tpLeft,
    tpRight
};
using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

// Tabs over pages. A tab chosen by the user (mouse, Ctrl+Tab, Ctrl+Shift+Tab) runs OnChanging,
// which may veto the switch, then shows the page and runs OnChange; ActivePage set by code runs
// neither. Tabs are drawn along the top or the bottom (tpLeft and tpRight draw them at the top).
class PLATFORM_API TPageControl : public TCustomControl
{
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int Index) const;
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* Value);
    int ActivePageIndex() const;
    void SetActivePageIndex(int Value);
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition Value);
    int TabHeight() const { return tabHeight_; }
    void SetTabHeight(int Value);
    // The visible tab under the point, -1 for none.
    int IndexOfTabAt(int X, int Y) const;
    TRect TabRect(int TabIndex) const;
    // The next visible page after (GoForward) or before CurrentPage, wrapping round.
    TTabSheet* FindNextPage(TTabSheet* CurrentPage, bool GoForward, bool CheckTabVisible) const;
    // Switches to the page as the user does: OnChanging, then the page, then OnChange.
    void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
    // The area the pages fill.
    TRect DisplayRect() const;

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void BoundsChanged(bool SizeChanged) override;
    virtual bool CanChange();
    virtual void Change();

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* Page);
    void RemovePage(TTabSheet* Page);
    void LayoutPages();
    bool UserSwitch(TTabSheet* Page);
    std::vector<TTabSheet*> VisibleTabs() const;

    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    TTabPosition tabPosition_ = tpTop;
    int tabHeight_ = 0;
};

// ---- Status bars and progress bars -----------------------------------------------------------

class TStatusBar;

enum TStatusPanelStyle : uint8_t
{
    psText,
    psOwnerDraw
};
enum TStatusPanelBevel : uint8_t
{
    pbNone,
    pbLowered,
    pbRaised
};

class PLATFORM_API TStatusPanel : public TCollectionItem
{
public:
    explicit TStatusPanel(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
    void Assign(TPersistent* Source) override;

    int Width() const { return width_; }
    void SetWidth(int Value);
    UnicodeString Text() const { return text_; }
    void SetText(const UnicodeString& Value);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle Value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment Value);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel Value);

private:
    int width_ = 50;
    UnicodeString text_;
    TStatusPanelStyle style_ = psText;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
};

class PLATFORM_API TStatusPanels : public TOwnedCollection
{
public:
    explicit TStatusPanels(TStatusBar* StatusBar);
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    TStatusPanel* Items(int Index) const { return static_cast<TStatusPanel*>(TCollection::Items(Index)); }
    TStatusPanel* operator[](int Index) const { return Items(Index); }

protected:
    void Update(TCollectionItem* Item) override;

private:
    TStatusBar* statusBar_;
};

using TDrawPanelEvent = std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

// A bar of panels at the bottom of its parent, left to right in their widths (the last one
// reaching the right edge), or one simple panel with SimpleText. Owner-drawn panels are painted
// by OnDrawPanel on Canvas.
class PLATFORM_API TStatusBar : public TCustomControl
{
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;

    TStatusPanels* Panels() const { return panels_.get(); }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool Value);
    UnicodeString SimpleText() const { return simpleText_; }
    void SetSimpleText(const UnicodeString& Value);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool Value);
    // Where panel Index is drawn (inside its bevel).
    TRect PanelRect(int Index) const;

    TDrawPanelEvent OnDrawPanel;

protected:
    void Paint() override;
    virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);

private:
    std::unique_ptr<TStatusPanels> panels_;
    bool simplePanel_ = false;
    UnicodeString simpleText_;
    bool sizeGrip_ = true;
};

enum TProgressBarOrientation : uint8_t
{
    pbHorizontal,
    pbVertical
};

// A bar filled in proportion to Position within Min..Max (blocks, or continuous when Smooth).
// StepIt past Max starts over from Min, as the common control does.
class PLATFORM_API TProgressBar : public TCustomControl
{
public:
    explicit TProgressBar(TComponent* AOwner);

    int Min() const { return min_; }
    void SetMin(int Value);
    int Max() const { return max_; }
    void SetMax(int Value);
    int Position() const { return position_; }
    void SetPosition(int Value);
    int Step() const { return step_; }
    void SetStep(int Value) { step_ = Value; }
    void StepIt() { StepBy(step_); }
    void StepBy(int Delta);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool Value);
    TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation Value);

protected:
    void Paint() override;

private:
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
    bool smooth_ = false;
    TProgressBarOrientation orientation_ = pbHorizontal;
};

// ---------------------------------------------------------------------------------------------
// List and tree views.

#include "platform/vcl/ComCtrlsListView.h"
#include "platform/vcl/ComCtrlsTreeView.h"

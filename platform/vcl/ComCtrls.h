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

// ---------------------------------------------------------------------------------------------
// List and tree views.

#include "platform/vcl/ComCtrlsListView.h"
#include "platform/vcl/ComCtrlsTreeView.h"

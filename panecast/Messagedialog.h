#pragma once

// The screen recorder's one message box: a skinned modal dialog that sizes itself to its text,
// shows a 48 x 48 icon of one of four kinds, plays the sound of that kind once shortly after it
// shows, closes with Cancel's result on Escape and copies itself as text on Ctrl+C.
//
//   Messagedialog::TMessageButtons buttons(2, &ButtonCaptionYes, mrYes, &ButtonCaptionNo, mrNo);
//   Messagedialog::TMessageOptions options;
//   int result = ShowMessageDialog(this, text, 3, buttons, options, DefaultDialogCaption).ModalResult;

#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinLabel.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Messagedialog {

// Placement codes of TMessageOptions::Position; any other value is a screen point (X in the low
// 16 bits, Y in the high 16 bits, both signed) the dialog is centred on.
inline constexpr uint32_t PositionDesktopCenter = 0x8000FFFC;
inline constexpr uint32_t PositionScreenCenter = 0x8000FFFD;
inline constexpr uint32_t PositionMainFormCenter = 0x8000FFFE;
inline constexpr uint32_t PositionOwnerFormCenter = 0x8000FFFF;

// Called when the link is clicked; the dialog closes with the value left in *result (preset 1).
using TLinkClickEvent = std::function<void(TObject* Sender, int* result)>;

enum TTextEllipsis : uint8_t
{
    teWrap = 0,
    teEndEllipsis = 1,
    tePathEllipsis = 2,
};

struct TMessageOptions
{
    TMessageOptions(int defaultButton = 0, const UnicodeString& checkText = UnicodeString(),
                    bool checkState = true, const UnicodeString& linkText = UnicodeString(),
                    TLinkClickEvent onLinkClick = nullptr, bool showInput = false,
                    const UnicodeString& inputText = UnicodeString(), char16_t passwordChar = 0,
                    TTextEllipsis textEllipsis = teWrap, uint32_t position = PositionOwnerFormCenter,
                    TFormStyle formStyle = fsNormal, HWND parentWindow = nullptr);

    int DefaultButton;
    UnicodeString CheckText;
    bool CheckState;
    UnicodeString LinkText;
    TLinkClickEvent OnLinkClick;
    bool ShowInput;
    UnicodeString InputText;
    char16_t PasswordChar;
    TTextEllipsis TextEllipsis;
    uint32_t Position;
    TFormStyle FormStyle;
    HWND ParentWindow;
};

// The buttons: each string of Items a caption, its object slot the result value. The list is
// null for a count of 0 or less.
class TMessageButtons
{
public:
    // count pairs follow: a pointer to a caption string, then the result value (int).
    explicit TMessageButtons(int count, ...);
    ~TMessageButtons();
    TMessageButtons(const TMessageButtons&) = delete;
    TMessageButtons& operator=(const TMessageButtons&) = delete;

    TStringList* Items = nullptr;
};

struct TMessageResult
{
    int ModalResult = 0;
    bool CheckState = false;
    UnicodeString InputText;

    TMessageResult SetModalResult(int value) const;
    TMessageResult SetCheckState(bool value) const;
    TMessageResult SetInputText(const UnicodeString& value) const;
};

} // namespace Messagedialog

// Button captions the callers build their lists from; the main window translates all but OK.
extern UnicodeString ButtonCaptionOK, ButtonCaptionYes, ButtonCaptionYesToAll, ButtonCaptionNo,
    ButtonCaptionNoToAll, ButtonCaptionCancel, ButtonCaptionRetry, ButtonCaptionAbort, ButtonCaptionTryAgain,
    ButtonCaptionIgnore, ButtonCaptionContinue;
// The caption callers pass for every box: the application title.
extern UnicodeString DefaultDialogCaption;
// The four icons (info, warning, error, question) and their size; null: the system's icons.
extern TCustomImageList* MessageIconImages;
extern int MessageIconWidth, MessageIconHeight;
// The sound call: MessageBeep unless replaced (tests listen to it).
extern std::function<void(UINT sound)> MessageDialogSound;

// The system sound of an icon kind: MB_ICONINFORMATION, MB_ICONWARNING, MB_ICONERROR,
// MB_ICONQUESTION, and MB_OK for a negative kind.
UINT MessageDialogSoundOf(int iconKind);
// The box as text in the layout of the system's message box, lines ended by CR LF.
UnicodeString MessageDialogText(const UnicodeString& caption, const UnicodeString& text,
                                const std::vector<UnicodeString>& buttonCaptions);

class TFormMessageDialog : public TForm
{
public:
    explicit TFormMessageDialog(TComponent* AOwner);
    ~TFormMessageDialog() override;

    TPanel* CshpText;
    TspSkinBevel* CbvlText;
    TImage* CimgIcon;
    TspSkinStdLabel* ClblText;
    TspSkinStdLabel* ClblLink;
    TspSkinEdit* CedtInput;
    TspSkinCheckRadioBox* CchbCheck;
    TspSkinButton* Cbtn0;
    TTimer* CtmrBeep;
    TspDynamicSkinForm* CsknForm;

    const std::vector<TspSkinButton*>& Buttons() const { return buttons_; }
    // The screen point the dialog is centred on with designed placement.
    TPoint CentrePoint;
    bool UseCentrePoint = false;
    int IconKind = -1;
    Messagedialog::TLinkClickEvent OnLinkClick;

    void FormShow(TObject* Sender);
    void FormHide(TObject* Sender);
    void FormShortCut(TWMKey& Msg, bool& Handled);
    void CtmrBeepTimer(TObject* Sender);
    void ClblLinkClick(TObject* Sender);

    // Lays the dialog out for the text, icon, buttons and options (steps of ShowMessageDialog).
    void Prepare(const UnicodeString& text, int iconKind, const Messagedialog::TMessageButtons& buttons,
                 const Messagedialog::TMessageOptions& options, const UnicodeString& caption);
    // The text Ctrl+C puts on the clipboard.
    UnicodeString CopyText() const;

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    int TextWidth(const UnicodeString& text) const;
    int WrappedHeight(const UnicodeString& text, int width) const;
    UnicodeString EllipsisText(const UnicodeString& text, bool path, int width) const;

    std::vector<TspSkinButton*> buttons_;
};

Messagedialog::TMessageResult ShowMessageDialog(TCustomForm* owner, const UnicodeString& text, int iconKind,
                                                const Messagedialog::TMessageButtons& buttons,
                                                const Messagedialog::TMessageOptions& options,
                                                const UnicodeString& caption);

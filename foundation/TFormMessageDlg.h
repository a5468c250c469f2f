#pragma once

// The programs' own modal message box: an icon by kind, a read-only rich-text message that sizes
// the box to the text, an optional "don't show again" check box, an optional countdown that closes
// the box by itself, clickable links opened by the shell, and a row of skinned buttons.
// ShowMessageDlg takes the class library's standard button set, ShowMessageDlgEx an extended set
// with file-related buttons and custom captions.

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"

#include <cstdint>
#include <vector>

// Button bits: the standard set (16 bits) uses bits 0 to 10, the extended set adds 11 to 16.
using MsgDlgStdButtons = uint16_t;
using MsgDlgExButtons = uint32_t;
enum TQivMsgDlgButton : uint8_t
{
    qmbYes = 0,
    qmbNo = 1,
    qmbOK = 2,
    qmbCancel = 3,
    qmbAbort = 4,
    qmbRetry = 5,
    qmbIgnore = 6,
    qmbAll = 7,
    qmbNoToAll = 8,
    qmbYesToAll = 9,
    qmbHelp = 10,
    qmbSave = 11,
    qmbSaveAll = 12,
    qmbSaveAs = 13,
    qmbNotSave = 14,
    qmbOpen = 15,
    qmbOpenFolder = 16
};
constexpr uint32_t MsgDlgBit(TQivMsgDlgButton Button)
{
    return 1u << Button;
}

// Options of ShowMessageDlgEx; the caller's. The box reads it and writes back CheckBoxChecked.
struct tagTQivMsgDlgParams
{
    tagTQivMsgDlgParams();
    ~tagTQivMsgDlgParams();
    tagTQivMsgDlgParams(const tagTQivMsgDlgParams&) = delete;
    tagTQivMsgDlgParams& operator=(const tagTQivMsgDlgParams&) = delete;

    bool ShowCheckBox = false;
    bool CheckBoxChecked = false;
    // Empty keeps the form's caption.
    UnicodeString CheckBoxCaption;
    bool AutoClose = false;
    int32_t AutoCloseSeconds = 10;
    // Custom buttons, one per line; their results are 20, 21 ...
    TStringList* ButtonCaptions = nullptr;
    // Index, in order of creation, of the button that has the focus.
    int32_t DefaultButton = 0;
    // Index of the custom button that Escape clicks; -1: Escape clicks the standard Cancel
    // button if there is one.
    int32_t CancelButton = -1;
    // Written back: the countdown closed the box (its result is then 2, as from the close box).
    bool TimedOut = false;
};

// Width in pixels of each custom button, 80 at start (a caption that needs more widens its
// button); a caller may change it around one call and restore it afterwards.
extern uint16_t MsgDlgCustomButtonWidth;

class TFormMessageDlg : public TForm
{
public:
    explicit TFormMessageDlg(TComponent* AOwner);
    ~TFormMessageDlg() override;

    void SetMessage(const UnicodeString& Text);
    // 0 warning, 1 error, 2 information, 3 confirmation; anything else: no icon (kind 4).
    void SetKind(int Kind, bool English);
    void AddStandardButtons(MsgDlgStdButtons Buttons, bool English);
    void AddExtendedButtons(MsgDlgExButtons Buttons, TStrings* Captions, bool English, int DefaultButton,
                            int CancelButton = -1);
    TspSkinButton* AddButton(const UnicodeString& Caption, int Result, bool IsCancel, int Width = 80);
    void SetCountdown(int Seconds);
    void UpdateCaption(bool English);

    uint8_t Kind() const { return kind_; }
    int Countdown() const { return countdown_; }
    // The countdown ran out and closed the box.
    bool TimedOut() const { return timedOut_; }
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TspSkinButton* Buttons(int Index) const { return buttons_[static_cast<size_t>(Index)]; }

    // Escape clicks the cancel-marked button; without one it does nothing.
    bool DialogKey(WORD Key, TShiftState Shift) override;

    TspSkinBevel* Bevel = nullptr;
    TPanel* pnlMain = nullptr;
    TImage* imgConfirmation = nullptr;
    TImage* imgError = nullptr;
    TImage* imgInformation = nullptr;
    TImage* imgWarning = nullptr;
    TRichEdit* edMsg = nullptr;
    TspSkinCheckRadioBox* chbCheck = nullptr;
    TspSkinPanel* pnlBtns = nullptr;
    TspDynamicSkinForm* DynamicSkinForm = nullptr;
    TTimer* Timer = nullptr;
    TsiLang* siLang1 = nullptr;

    void FormShow(TObject* Sender);
    void TimerTimer(TObject* Sender);
    void edMsgResizeRequest(TObject* Sender, TRect& Rect);
    void pnlMainResize(TObject* Sender);
    void edMsgEnter(TObject* Sender);
    void pnlBtnsResize(TObject* Sender);
    void ButtonClick(TObject* Sender);

    BEGIN_MESSAGE_MAP
    VCL_MESSAGE_HANDLER(WM_NOTIFY, TMessage, WMNotify)
    END_MESSAGE_MAP(TForm)

private:
    void WMNotify(TMessage& Message);
    // The store's text, or the fixed English one.
    UnicodeString Text(const char16_t* Key, const char16_t* English, bool UseEnglish) const;
    TImage* KindImage(int Kind) const;

    uint8_t kind_ = 4;
    int32_t countdown_ = 0;
    bool timedOut_ = false;
    bool english_ = false;
    std::vector<TspSkinButton*> buttons_;
    TspSkinButton* focusButton_ = nullptr;
};

int ShowMessageDlg(const UnicodeString& Text, int Kind, MsgDlgStdButtons Buttons,
                   HWND* WindowHandle = nullptr, bool EnglishCaptions = false);
int ShowMessageDlgEx(const UnicodeString& Text, int Kind, MsgDlgExButtons Buttons,
                     tagTQivMsgDlgParams* Params = nullptr, HWND* WindowHandle = nullptr,
                     bool EnglishCaptions = false);

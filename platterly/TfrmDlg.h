#pragma once

// The burner's own message box: a picture by kind, the message beside it on a white strip, and up
// to three skinned buttons whose captions and results follow from a button set. Every message of
// the burner window goes through ShowMessageBox.

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"

// Icon kinds of ShowMessageBox; any other value shows the information picture.
constexpr int DlgIconError = 2;
constexpr int DlgIconQuestion = 3;
constexpr int DlgIconWarning = 4;
constexpr int DlgIconWarning2 = 5;
constexpr int DlgIconInformation = 6;

class TfrmDlg : public TForm
{
public:
    explicit TfrmDlg(TComponent* AOwner);
    ~TfrmDlg() override;

    // The translated button texts, from the dialog's store.
    void LoadButtonTexts();
    void SetDialogIcon(int Kind);
    // Captions of the three buttons (an empty one hides its button), their results and places.
    void SetDialogButtons(const UnicodeString& C1, const UnicodeString& C2, const UnicodeString& C3);
    // The captions of a button set (1 ... 9); an unknown set is set 4 (one OK button).
    void SetButtonSet(int Set);

    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void MyButton1Click(TObject* Sender);
    void MyButton2Click(TObject* Sender);
    void MyButton3Click(TObject* Sender);
    void spDynamicSkinForm1ShortCut(TWMKey& Msg, bool& Handled);
    // One second of the countdown: the caption shows the seconds left; at 0 the dialog ends with
    // the result of button 1.
    void tmSkipTimer(TObject* Sender);

    TPanel* pnlTop = nullptr;
    TImage* imgIcon = nullptr;
    TLabel* Label1 = nullptr;
    TspSkinBevel* spSkinBevel1 = nullptr;
    TspSkinButton* MyButton1 = nullptr;
    TspSkinButton* MyButton2 = nullptr;
    TspSkinButton* MyButton3 = nullptr;
    TspSkinBevel* bRequeried = nullptr;
    TspSkinCheckRadioBox* chInFuture = nullptr;
    TImageList* ilIcons = nullptr;
    TTimer* tmSkip = nullptr;
    TspDynamicSkinForm* spDynamicSkinForm1 = nullptr;
    TsiLang* siLang1 = nullptr;

    // The results of buttons 1 and 2; button 3 always gives 2.
    int Result1 = 0;
    int Result2 = 0;
    // The countdown that ends the dialog by itself; no call of this program starts it.
    bool Countdown = false;
    int CountdownSeconds = 20;
    UnicodeString BaseCaption;

    UnicodeString msgInfoCancel;
    UnicodeString msgInfoNo;
    UnicodeString msgInfoContinue;
    UnicodeString msgInfoRetry;
    UnicodeString msgOK;
    UnicodeString msgInfoYes;
    UnicodeString msgSkip;
    UnicodeString msgSkipAll;
    UnicodeString msgHelp;

private:
    void DrawIcons();
};

// Shows the dialog modally over the main window and returns the result of the pressed button
// (2 for Esc).
int ShowMessageBox(const UnicodeString& Caption, const UnicodeString& Text, int IconKind, int ButtonSet);

// The full form of ShowMessageBox. ShowInFuture not 0 shows the check box "Show this dialog in
// future" with BoxCaption (an empty one keeps the designed text), ticked unless ShowInFuture is
// 1; afterwards ShowInFuture is 2 when the box was ticked, else 1. CountdownSeconds above 0 ends
// the dialog by itself after that many seconds with the result of button 1, the seconds left
// shown in the caption. ShowMessageBox passes 0, an empty caption and 0.
int ShowMessageBox(const UnicodeString& Caption, const UnicodeString& Text, int IconKind, int ButtonSet,
                   int& ShowInFuture, const UnicodeString& BoxCaption, int CountdownSeconds = 0);

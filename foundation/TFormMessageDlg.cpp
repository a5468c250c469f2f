#include "foundation/TFormMessageDlg.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinShell.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kMargin = 7;
// Free space on each side of a custom button's caption.
constexpr int kCaptionMargin = 8;
constexpr double kAspect = 1.96875;

struct ButtonInfo
{
    TQivMsgDlgButton bit;
    int result;
    const char16_t* key;
    const char16_t* english;
};

const ButtonInfo kOK{qmbOK, 1, u"IDS_1", u"Ok"};
const ButtonInfo kYes{qmbYes, 6, u"IDS_2", u"Yes"};
const ButtonInfo kYesToAll{qmbYesToAll, 10, u"IDS_3", u"Yes to all"};
const ButtonInfo kNo{qmbNo, 7, u"IDS_4", u"No"};
const ButtonInfo kNoToAll{qmbNoToAll, 9, u"IDS_5", u"No to all"};
const ButtonInfo kCancel{qmbCancel, 2, u"IDS_6", u"Cancel"};
const ButtonInfo kAbort{qmbAbort, 3, u"IDS_7", u"Abort"};
const ButtonInfo kRetryStd{qmbRetry, 4, u"IDS_8", u"Retry"};
const ButtonInfo kRetryEx{qmbRetry, 4, u"IDS_25", u"Retry"};
const ButtonInfo kIgnore{qmbIgnore, 5, u"IDS_9", u"Ignore"};
const ButtonInfo kHelp{qmbHelp, 11, u"IDS_10", u"Help"};
const ButtonInfo kAll{qmbAll, 8, u"IDS_11", u"All"};
const ButtonInfo kSave{qmbSave, 12, u"IDS_18", u"Save"};
const ButtonInfo kSaveAll{qmbSaveAll, 13, u"IDS_19", u"Save all"};
const ButtonInfo kSaveAs{qmbSaveAs, 14, u"IDS_20", u"Save as..."};
const ButtonInfo kNotSave{qmbNotSave, 15, u"IDS_21", u"Not save"};
const ButtonInfo kOpen{qmbOpen, 16, u"IDS_22", u"Open"};
const ButtonInfo kOpenFolder{qmbOpenFolder, 17, u"IDS_23", u"Open folder"};

const ButtonInfo* const kStandardOrder[] = {&kOK,    &kYes,      &kYesToAll, &kNo,   &kNoToAll, &kCancel,
                                            &kAbort, &kRetryStd, &kIgnore,   &kHelp, &kAll};
const ButtonInfo* const kExtendedOrder[] = {&kOK,      &kYes,    &kYesToAll, &kNo,   &kNoToAll,    &kSave,
                                            &kSaveAll, &kSaveAs, &kNotSave,  &kOpen, &kOpenFolder, &kAbort,
                                            &kRetryEx, &kIgnore, &kHelp,     &kAll,  &kCancel};

struct KindTitle
{
    const char16_t* key;
    const char16_t* english;
};
const KindTitle kTitles[] = {{u"IDS_33", u"Warning"},
                             {u"IDS_34", u"Error"},
                             {u"IDS_35", u"Information"},
                             {u"IDS_36", u"Confirmation"}};

// The 48 x 48 icon of a kind: a triangle with "!" (warning), a circle with a cross (error), with
// "i" (information) or with "?" (confirmation), on a transparent (magenta) ground.
void DrawKindIcon(TImage* image, int kind)
{
    TBitmap* bitmap = image->Picture()->Bitmap();
    bitmap->SetSize(48, 48);
    TCanvas* c = bitmap->Canvas();
    const TColor ground = 0xFF00FF;
    c->Brush()->SetColor(ground);
    c->FillRect(TRect(0, 0, 48, 48));
    const TColor colors[] = {0x00C0FF, 0x2020D0, 0xD07820, 0x20A040};
    c->Pen()->SetColor(colors[kind]);
    c->Brush()->SetColor(colors[kind]);
    if (kind == 0) {
        const TPoint points[] = {TPoint(24, 3), TPoint(46, 44), TPoint(2, 44)};
        c->Polygon(points, 2);
    } else {
        c->Ellipse(3, 3, 45, 45);
    }
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetName(u"Tahoma");
    c->Font()->SetHeight(-30);
    c->Font()->SetStyle(TFontStyles{fsBold});
    c->Font()->SetColor(kind == 0 ? 0 : 0xFFFFFF);
    const char16_t* glyphs[] = {u"!", u"\u00D7", u"i", u"?"};
    const TSize size = c->TextExtent(glyphs[kind]);
    c->TextOut((48 - size.cx) / 2, kind == 0 ? 42 - size.cy : (48 - size.cy) / 2, glyphs[kind]);
    image->SetTransparent(true);
}

} // namespace

uint16_t MsgDlgCustomButtonWidth = kButtonWidth;

tagTQivMsgDlgParams::tagTQivMsgDlgParams() : ButtonCaptions(new TStringList) {}

tagTQivMsgDlgParams::~tagTQivMsgDlgParams()
{
    delete ButtonCaptions;
}

TFormMessageDlg::TFormMessageDlg(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"FormMessageDlg");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{});
    SetCaption(u"MessageDlg");
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    // Centred on the owner form, which is the active form when the box is made; without one, on
    // the screen.
    SetPosition(Screen->ActiveForm() ? poOwnerFormCenter : poScreenCenter);
    SetClientWidth(307);
    SetClientHeight(136);
    Constraints()->SetMinWidth(280);
    Constraints()->SetMaxWidth(640);
    Constraints()->SetMinHeight(140);
    Constraints()->SetMaxHeight(480);

    TspSkinData* skin = GlobalSkin();
    const TspSkinColors colors = skin ? skin->SkinColors() : TspSkinColors();

    DynamicSkinForm = Make<TspDynamicSkinForm>(this, u"DynamicSkinForm");
    DynamicSkinForm->ShowCaptionButtons = false;
    DynamicSkinForm->ShowSystemMenu = false;
    DynamicSkinForm->Sizeable = false;
    DynamicSkinForm->SetSkinData(skin);

    pnlBtns = Make<TspSkinPanel>(this, this, u"pnlBtns", 0, 94, 307, 42)
                  .Set(&TspSkinPanel::SetSkinDataName, u"panel")
                  .Set(&TspSkinPanel::SetSkinData, skin)
                  .Align(alBottom);
    Bevel = Make<TspSkinBevel>(this, this, u"Bevel", 0, 90, 307, 4)
                .Set(&TspSkinBevel::SetSkinDataName, u"bevel")
                .Set(&TspSkinBevel::SetSkinData, skin)
                .Set(&TspSkinBevel::SetShape, bsTopLine)
                .Align(alBottom);
    pnlMain = Make<TPanel>(this, this, u"pnlMain", 0, 0, 307, 90)
                  .Set(&TPanel::SetBevelOuter, bvNone)
                  .Set(&TPanel::SetShowCaption, false)
                  .Align(alClient)
                  .Color(colors.cWindow);

    TImage** images[] = {&imgWarning, &imgError, &imgInformation, &imgConfirmation};
    const char16_t* names[] = {u"imgWarning", u"imgError", u"imgInformation", u"imgConfirmation"};
    for (int kind = 0; kind < 4; ++kind) {
        *images[kind] = Make<TImage>(this, pnlMain, names[kind], 7, 21, 48, 48).Visible(false);
        DrawKindIcon(*images[kind], kind);
    }

    edMsg = Make<TRichEdit>(this, pnlMain, u"edMsg", 64, 8, 235, 57)
                .Set(&TRichEdit::SetReadOnly, true)
                .Set(&TRichEdit::SetBorderStyle, bsNone)
                .TabStop(false)
                .Anchors({akLeft, akTop, akRight})
                .Color(colors.cWindow)
                .Cursor(crArrow);
    edMsg->Font()->SetColor(colors.cBtnText);
    edMsg->OnEnter = [this](TObject* Sender) { edMsgEnter(Sender); };
    edMsg->OnResizeRequest = [this](TObject* Sender, TRect& Rect) { edMsgResizeRequest(Sender, Rect); };
    // Link and size-request notices reach the form (WM_NOTIFY); links are detected by themselves,
    // and the rich edit keeps the form's font for every script.
    const auto mask = static_cast<DWORD>(edMsg->Perform(EM_GETEVENTMASK, 0, 0));
    edMsg->Perform(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask | ENM_LINK | ENM_REQUESTRESIZE));
    edMsg->Perform(EM_AUTOURLDETECT, 1, 0);
    const auto options = static_cast<DWORD>(edMsg->Perform(EM_GETLANGOPTIONS, 0, 0));
    edMsg->Perform(EM_SETLANGOPTIONS, 0, static_cast<LPARAM>(options & ~IMF_AUTOFONT));

    chbCheck = Make<TspSkinCheckRadioBox>(this, pnlMain, u"chbCheck", 64, 71, 235, 18)
                   .Set(&TspSkinCheckRadioBox::SetSkinDataName, u"checkbox")
                   .Set(&TspSkinCheckRadioBox::SetSkinData, skin)
                   .Visible(false)
                   .Set(&TspSkinCheckRadioBox::SetChecked, false)
                   .Anchors({akLeft, akRight, akBottom})
                   .Caption(u"Don't show this message again");

    Timer = Make<TTimer>(this, u"Timer")
                .Set(&TTimer::SetEnabled, false)
                .Set(&TTimer::SetInterval, 1000u)
                .Set(&TTimer::SetOnTimer, [this](TObject* Sender) { TimerTimer(Sender); });

    // The store translates the check box and holds the texts by key; the form's caption is set
    // by code.
    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"FormMessageDlg.siLang1");

    pnlMain->OnResize = [this](TObject* Sender) { pnlMainResize(Sender); };
    pnlBtns->OnResize = [this](TObject* Sender) { pnlBtnsResize(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    pnlMainResize(pnlMain);
}

TFormMessageDlg::~TFormMessageDlg() = default;

UnicodeString TFormMessageDlg::Text(const char16_t* Key, const char16_t* English, bool UseEnglish) const
{
    if (UseEnglish) {
        return English;
    }
    const UnicodeString text = siLang1->GetText(Key);
    return text.IsEmpty() ? UnicodeString(English) : text;
}

TImage* TFormMessageDlg::KindImage(int Kind) const
{
    switch (Kind) {
    case 0:
        return imgWarning;
    case 1:
        return imgError;
    case 2:
        return imgInformation;
    case 3:
        return imgConfirmation;
    default:
        return nullptr;
    }
}

void TFormMessageDlg::SetMessage(const UnicodeString& Text)
{
    edMsg->SetText(Text);
    if (edMsg->LineCount() == 1) {
        std::unique_ptr<TBitmap> measure = std::make_unique<TBitmap>(1, 1);
        measure->Canvas()->SetFont(Font());
        const int w =
            measure->Canvas()->TextWidth(edMsg->Lines()->Count() > 0 ? edMsg->Lines()->Strings(0) : Text);
        const int delta = w + kMargin - edMsg->ClientWidth();
        const int height = static_cast<int>(Height() + delta / kAspect);
        SetBounds(Left(), Top(), Width() + delta, height);
    }
    edMsg->Perform(EM_REQUESTRESIZE, 0, 0);
}

void TFormMessageDlg::edMsgResizeRequest(TObject* /*Sender*/, TRect& /*Rect*/)
{
    std::unique_ptr<TBitmap> measure = std::make_unique<TBitmap>(1, 1);
    measure->Canvas()->SetFont(Font());
    const UnicodeString first = edMsg->Lines()->Count() > 0 ? edMsg->Lines()->Strings(0) : UnicodeString();
    const int h = measure->Canvas()->TextHeight(first.IsEmpty() ? UnicodeString(u"W") : first);
    const int checkHeight = chbCheck->Visible() ? chbCheck->Height() : 0;
    const int oldHeight = edMsg->ClientHeight();
    const int newHeight = (h + 2) * edMsg->LineCount();
    edMsg->SetClientHeight(newHeight);
    const int growth = newHeight - oldHeight - checkHeight - 20;
    if (growth > 0) {
        const int before = Height();
        SetHeight(before + growth);
        SetWidth(std::max(Width(), static_cast<int>(before * kAspect)));
    }
    edMsg->SetTop((pnlMain->Height() - checkHeight - edMsg->Height()) / 2);
}

void TFormMessageDlg::SetKind(int Kind, bool English)
{
    if (TImage* image = KindImage(Kind)) {
        kind_ = static_cast<uint8_t>(Kind);
        image->SetVisible(true);
        image->SetTop((pnlMain->Height() - image->Height()) / 2);
    } else {
        kind_ = 4;
        edMsg->SetLeft(2 * kMargin);
        edMsg->SetWidth(pnlMain->Width() - 4 * kMargin);
    }
    UpdateCaption(English);
}

void TFormMessageDlg::UpdateCaption(bool English)
{
    english_ = English;
    UnicodeString title =
        kind_ < 4 ? Text(kTitles[kind_].key, kTitles[kind_].english, English) : Application->Title();
    if (countdown_ > 0) {
        title += u" (" + IntToStr(countdown_) + u")";
    }
    SetCaption(title);
}

void TFormMessageDlg::AddStandardButtons(MsgDlgStdButtons Buttons, bool English)
{
    const bool okAlone = Buttons == MsgDlgBit(qmbOK);
    for (const ButtonInfo* b : kStandardOrder) {
        if (Buttons & MsgDlgBit(b->bit)) {
            AddButton(Text(b->key, b->english, English), b->result,
                      b->bit == qmbCancel || (b->bit == qmbOK && okAlone));
        }
    }
    if (!buttons_.empty()) {
        focusButton_ = buttons_.front();
        SetActiveControl(focusButton_);
    }
    pnlBtnsResize(pnlBtns);
}

void TFormMessageDlg::AddExtendedButtons(MsgDlgExButtons Buttons, TStrings* Captions, bool English,
                                         int DefaultButton, int CancelButton)
{
    const bool okAlone = Buttons == MsgDlgBit(qmbOK);
    // A custom button named to answer Escape takes that from the standard ones.
    const bool customCancel = Captions && CancelButton >= 0 && CancelButton < Captions->Count();
    for (const ButtonInfo* b : kExtendedOrder) {
        if (Buttons & MsgDlgBit(b->bit)) {
            AddButton(Text(b->key, b->english, English), b->result,
                      !customCancel && (b->bit == qmbCancel || (b->bit == qmbOK && okAlone)));
        }
    }
    if (Captions) {
        for (int i = 0; i < Captions->Count(); ++i) {
            TspSkinButton* button =
                AddButton(Captions->Strings(i), 20 + i, i == CancelButton, MsgDlgCustomButtonWidth);
            // The set width is the least: a caption that needs more widens its button, so it
            // reads whole.
            button->SetWidth(std::max(button->Width(), button->CaptionWidth() + 2 * kCaptionMargin));
        }
    }
    if (!buttons_.empty()) {
        const bool valid = DefaultButton >= 0 && DefaultButton < ButtonCount();
        focusButton_ = buttons_[static_cast<size_t>(valid ? DefaultButton : 0)];
        SetActiveControl(focusButton_);
    }
    pnlBtnsResize(pnlBtns);
}

TspSkinButton* TFormMessageDlg::AddButton(const UnicodeString& Caption, int Result, bool IsCancel, int Width)
{
    TspSkinButton* button = Make<TspSkinButton>(this, pnlBtns, UnicodeString(), 0,
                                                (pnlBtns->Height() - kButtonHeight) / 2, Width, kButtonHeight)
                                .Set(&TspSkinButton::SetSkinDataName, u"resizebutton")
                                .Set(&TspSkinButton::SetSkinData, GlobalSkin())
                                .TabStop(true)
                                .Tag(Result)
                                .Set(&TspSkinButton::SetCancel, IsCancel)
                                .Caption(Caption);
    button->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
    buttons_.push_back(button);
    return button;
}

void TFormMessageDlg::pnlBtnsResize(TObject* /*Sender*/)
{
    int total = kMargin;
    for (TspSkinButton* button : buttons_) {
        total += button->Width() + kMargin;
    }
    if (ClientWidth() < total) {
        SetClientWidth(total);
    }
    int left = (ClientWidth() - total) / 2 + kMargin;
    for (TspSkinButton* button : buttons_) {
        button->SetLeft(left);
        left += button->Width() + kMargin;
    }
}

void TFormMessageDlg::pnlMainResize(TObject* /*Sender*/)
{
    for (TImage* image : {imgConfirmation, imgError, imgInformation, imgWarning}) {
        image->SetTop((pnlMain->Height() - image->Height()) / 2);
    }
    edMsg->Invalidate();
}

void TFormMessageDlg::edMsgEnter(TObject* /*Sender*/)
{
    if (pnlMain->CanFocus()) {
        pnlMain->SetFocus();
    }
}

void TFormMessageDlg::SetCountdown(int Seconds)
{
    countdown_ = Seconds;
    UpdateCaption(english_);
}

void TFormMessageDlg::FormShow(TObject* /*Sender*/)
{
    if (countdown_ > 0) {
        Timer->SetEnabled(true);
    }
    // The window system may have given the focus to the first control when the window appeared.
    if (focusButton_ && focusButton_->CanFocus()) {
        SetActiveControl(focusButton_);
        focusButton_->SetFocus();
    }
    edMsg->Invalidate();
}

void TFormMessageDlg::TimerTimer(TObject* /*Sender*/)
{
    --countdown_;
    if (countdown_ <= 0) {
        Timer->SetEnabled(false);
        timedOut_ = true;
        SetModalResult(mrCancel);
    }
    UpdateCaption(english_);
}

void TFormMessageDlg::ButtonClick(TObject* Sender)
{
    if (auto* button = dynamic_cast<TspSkinButton*>(Sender)) {
        SetModalResult(static_cast<TModalResult>(button->Tag()));
    }
}

bool TFormMessageDlg::DialogKey(WORD Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE && Shift.Empty()) {
        for (TspSkinButton* button : buttons_) {
            if (button->Cancel()) {
                ButtonClick(button);
                return true;
            }
        }
        return true;
    }
    // The box's buttons are not marked default: Enter with the focus off the buttons (on the
    // panel after a click on the text, on the check box) answers with the button given the focus.
    if (Key == VK_RETURN && Shift.Empty() && focusButton_ && focusButton_->CanFocus() &&
        std::none_of(buttons_.begin(), buttons_.end(), [](TspSkinButton* b) { return b->Focused(); })) {
        ButtonClick(focusButton_);
        return true;
    }
    return TForm::DialogKey(Key, Shift);
}

void TFormMessageDlg::WMNotify(TMessage& Message)
{
    auto* header = reinterpret_cast<NMHDR*>(Message.LParam);
    if (header && header->code == EN_LINK && header->hwndFrom == edMsg->Handle()) {
        auto* link = reinterpret_cast<ENLINK*>(Message.LParam);
        if (link->msg == WM_LBUTTONDOWN) {
            CHARRANGE range = link->chrg;
            edMsg->Perform(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
            // Room for any selection of the text, whatever range the notice names.
            std::u16string buffer(static_cast<size_t>(edMsg->Text().Length()) + 1, u'\0');
            edMsg->Perform(EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(buffer.data()));
            if (buffer[0] != u'\0') {
                ShellExecuteW(Handle(), u"open", buffer.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            }
        }
    }
    TForm::Dispatch(Message);
}

int ShowMessageDlg(const UnicodeString& Text, int Kind, MsgDlgStdButtons Buttons, HWND* WindowHandle,
                   bool EnglishCaptions)
{
    std::unique_ptr<TFormMessageDlg> form = std::make_unique<TFormMessageDlg>(nullptr);
    form->SetMessage(Text);
    form->SetKind(Kind, EnglishCaptions);
    form->AddStandardButtons(Buttons, EnglishCaptions);
    if (WindowHandle) {
        *WindowHandle = form->Handle();
    }
    return form->ShowModal();
}

int ShowMessageDlgEx(const UnicodeString& Text, int Kind, MsgDlgExButtons Buttons,
                     tagTQivMsgDlgParams* Params, HWND* WindowHandle, bool EnglishCaptions)
{
    std::unique_ptr<TFormMessageDlg> form = std::make_unique<TFormMessageDlg>(nullptr);
    if (Params) {
        if (Params->ShowCheckBox) {
            if (!Params->CheckBoxCaption.IsEmpty()) {
                form->chbCheck->SetCaption(Params->CheckBoxCaption);
            }
            form->chbCheck->SetChecked(Params->CheckBoxChecked);
            form->chbCheck->SetVisible(true);
        }
        if (Params->AutoClose) {
            form->SetCountdown(Params->AutoCloseSeconds);
        }
    }
    form->SetMessage(Text);
    form->SetKind(Kind, EnglishCaptions);
    form->AddExtendedButtons(Buttons, Params ? Params->ButtonCaptions : nullptr, EnglishCaptions,
                             Params ? Params->DefaultButton : 0, Params ? Params->CancelButton : -1);
    if (WindowHandle) {
        *WindowHandle = form->Handle();
    }
    const int result = form->ShowModal();
    if (Params) {
        Params->CheckBoxChecked = form->chbCheck->Checked();
        Params->TimedOut = form->TimedOut();
    }
    return result;
}

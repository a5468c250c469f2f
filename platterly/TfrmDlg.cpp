#include "platterly/TfrmDlg.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinUser.h"
#include "platterly/LangText.h"

#include <algorithm>
#include <memory>

namespace {

constexpr TColor kMaskColor = 0xFF00FF;

// The pictures of ilIcons, in order: 0 error (a red stop sign), 1 question (a blue "?"), 2 and 3
// information (a blue "i"), 4 and 5 warning (a yellow triangle with "!").
enum class Shape
{
    StopSign,
    Circle,
    Triangle
};

struct IconLook
{
    Shape shape;
    TColor fill;
    TColor glyphColor;
    const char16_t* glyph;
};

const IconLook kIconLooks[] = {
    {Shape::StopSign, 0x1C1CD8, 0xFFFFFF, u"\u00D7"}, {Shape::Circle, 0xC86E1E, 0xFFFFFF, u"?"},
    {Shape::Circle, 0xC86E1E, 0xFFFFFF, u"i"},        {Shape::Circle, 0xC86E1E, 0xFFFFFF, u"i"},
    {Shape::Triangle, 0x10C8F8, 0x000000, u"!"},      {Shape::Triangle, 0x10C8F8, 0x000000, u"!"},
};

void PaintIcon(TCanvas* c, const IconLook& look)
{
    c->Brush()->SetColor(kMaskColor);
    c->FillRect(TRect(0, 0, 48, 48));
    c->Pen()->SetColor(look.shape == Shape::Triangle ? 0x0890C0 : look.fill);
    c->Brush()->SetColor(look.fill);
    switch (look.shape) {
    case Shape::StopSign: {
        const TPoint octagon[] = {TPoint(16, 2),  TPoint(32, 2),  TPoint(46, 16), TPoint(46, 32),
                                  TPoint(32, 46), TPoint(16, 46), TPoint(2, 32),  TPoint(2, 16)};
        c->Polygon(octagon, 7);
        break;
    }
    case Shape::Circle:
        c->Ellipse(2, 2, 46, 46);
        break;
    case Shape::Triangle: {
        const TPoint triangle[] = {TPoint(24, 2), TPoint(46, 45), TPoint(2, 45)};
        c->Polygon(triangle, 2);
        break;
    }
    }
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetName(u"Tahoma");
    c->Font()->SetHeight(look.shape == Shape::Triangle ? -26 : -32);
    c->Font()->SetStyle(TFontStyles{fsBold});
    c->Font()->SetColor(look.glyphColor);
    const TSize size = c->TextExtent(look.glyph);
    const int top = look.shape == Shape::Triangle ? 44 - size.cy : (48 - size.cy) / 2;
    c->TextOut((48 - size.cx) / 2, top, look.glyph);
}

int PictureOfKind(int Kind)
{
    switch (Kind) {
    case DlgIconError:
        return 0;
    case DlgIconQuestion:
        return 1;
    case DlgIconWarning:
        return 5;
    case DlgIconWarning2:
        return 4;
    case DlgIconInformation:
        return 3;
    default:
        return 2;
    }
}

} // namespace

TfrmDlg::TfrmDlg(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"frmDlg");
    SetBorderStyle(bsSingle);
    SetBorderIcons(TBorderIcons{});
    SetCaption(u"Information");
    SetPosition(poScreenCenter);
    SetClientWidth(353);
    SetClientHeight(121);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);

    TspSkinData* skin = GlobalSkin();

    pnlTop = Make<TPanel>(this, this, u"pnlTop", 0, 0, 353, 76)
                 .Set(&TPanel::SetBevelOuter, bvNone)
                 .Set(&TPanel::SetBorderWidth, 3)
                 .Set(&TPanel::SetShowCaption, false)
                 .Set(&TPanel::SetParentBackground, false)
                 .Align(alTop)
                 .Color(clWhite);
    imgIcon = Make<TImage>(this, pnlTop, u"imgIcon", 10, 10, 48, 48).Set(&TImage::SetTransparent, true);
    Label1 = Make<TLabel>(this, pnlTop, u"Label1", 68, 10, 275, 48)
                 .Set(&TLabel::SetWordWrap, true)
                 .Set(&TLabel::SetLayout, tlCenter)
                 .Set(&TLabel::SetTransparent, true);
    // Dark text on the white strip, whatever the skin gives the form's text.
    Label1->Font()->SetColor(clBlack);
    // At least the designed size; taller as its text wraps onto more lines.
    Label1->Constraints()->SetMinWidth(275);
    Label1->Constraints()->SetMinHeight(48);
    Label1->SetAutoSize(true);
    spSkinBevel1 = Make<TspSkinBevel>(this, pnlTop, u"spSkinBevel1", 3, 71, 347, 2)
                       .Set(&TspSkinBevel::SetSkinDataName, u"bevel")
                       .Set(&TspSkinBevel::SetSkinData, skin)
                       .Set(&TspSkinBevel::SetShape, bsBottomLine)
                       .Align(alBottom);

    const char16_t* names[] = {u"MyButton1", u"MyButton2", u"MyButton3"};
    const char16_t* captions[] = {u"Yes", u"No", u"Cancel"};
    const int lefts[] = {20, 127, 235};
    TspSkinButton** buttons[] = {&MyButton1, &MyButton2, &MyButton3};
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = Make<TspSkinButton>(this, this, names[i], lefts[i], 87, 100, 25)
                          .Set(&TspSkinButton::SetSkinDataName, u"button")
                          .Set(&TspSkinButton::SetSkinData, skin)
                          .Anchors({akLeft, akBottom})
                          .Caption(captions[i]);
    }
    MyButton1->OnClick = [this](TObject* Sender) { MyButton1Click(Sender); };
    MyButton2->OnClick = [this](TObject* Sender) { MyButton2Click(Sender); };
    MyButton3->OnClick = [this](TObject* Sender) { MyButton3Click(Sender); };

    bRequeried = Make<TspSkinBevel>(this, this, u"bRequeried", 0, 99, 353, 2)
                     .Set(&TspSkinBevel::SetSkinDataName, u"bevel")
                     .Set(&TspSkinBevel::SetSkinData, skin)
                     .Set(&TspSkinBevel::SetShape, bsTopLine)
                     .Visible(false);
    chInFuture = Make<TspSkinCheckRadioBox>(this, this, u"chInFuture", 10, 80, 333, 17)
                     .Set(&TspSkinCheckRadioBox::SetSkinDataName, u"checkbox")
                     .Set(&TspSkinCheckRadioBox::SetSkinData, skin)
                     .Set(&TspSkinCheckRadioBox::SetChecked, true)
                     .Visible(false)
                     .Caption(u"Show this dialog in future");

    ilIcons = Make<TImageList>(this, u"ilIcons");
    ilIcons->SetSize(48, 48);
    DrawIcons();
    tmSkip = Make<TTimer>(this, u"tmSkip").Set(&TTimer::SetEnabled, false).Set(&TTimer::SetInterval, 1000u);
    tmSkip->SetOnTimer([this](TObject* Sender) { tmSkipTimer(Sender); });

    spDynamicSkinForm1 = Make<TspDynamicSkinForm>(this, u"spDynamicSkinForm1");
    spDynamicSkinForm1->ShowCaptionButtons = false;
    spDynamicSkinForm1->ShowSystemMenu = false;
    spDynamicSkinForm1->Sizeable = false;
    spDynamicSkinForm1->MinimizeButton = false;
    spDynamicSkinForm1->MaximizeButton = false;
    spDynamicSkinForm1->SetSkinData(skin);
    spDynamicSkinForm1->OnShortCut = [this](TWMKey& Msg, bool& Handled) {
        spDynamicSkinForm1ShortCut(Msg, Handled);
    };

    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"frmDlg.siLang1");

    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnClose = [this](TObject* Sender, TCloseAction& Action) { FormClose(Sender, Action); };
}

TfrmDlg::~TfrmDlg() = default;

void TfrmDlg::DrawIcons()
{
    for (const IconLook& look : kIconLooks) {
        auto picture = std::make_unique<TBitmap>(48, 48);
        PaintIcon(picture->Canvas(), look);
        ilIcons->AddMasked(picture.get(), kMaskColor);
    }
}

void TfrmDlg::LoadButtonTexts()
{
    msgInfoCancel = LangText(siLang1, u"msgInfoCancel", u"Cancel");
    msgInfoNo = LangText(siLang1, u"msgInfoNo", u"No");
    msgInfoContinue = LangText(siLang1, u"msgInfoContinue", u"Continue");
    msgInfoRetry = LangText(siLang1, u"msgInfoRetry", u"Retry");
    msgOK = LangText(siLang1, u"msgOK", u"OK");
    msgInfoYes = LangText(siLang1, u"msgInfoYes", u"Yes");
    msgSkip = LangText(siLang1, u"msgSkip", u"Skip");
    msgSkipAll = LangText(siLang1, u"msgSkipAll", u"Skip all");
    msgHelp = LangText(siLang1, u"msgHelp", u"Help");
}

void TfrmDlg::SetDialogIcon(int Kind)
{
    TBitmap* picture = imgIcon->Picture()->Bitmap();
    picture->SetSize(48, 48);
    ilIcons->GetBitmap(PictureOfKind(Kind), picture);
    imgIcon->Invalidate();
}

void TfrmDlg::SetButtonSet(int Set)
{
    switch (Set) {
    case 1:
        SetDialogButtons(msgOK, msgInfoCancel, u"");
        break;
    case 2:
        SetDialogButtons(msgInfoYes, msgInfoNo, u"");
        break;
    case 3:
        SetDialogButtons(msgInfoYes, msgInfoNo, msgInfoCancel);
        break;
    case 5:
        SetDialogButtons(u"", u"", msgInfoContinue);
        break;
    case 6:
        SetDialogButtons(msgInfoRetry, msgInfoCancel, u"");
        break;
    case 7:
        SetDialogButtons(msgSkip, msgSkipAll, msgInfoCancel);
        break;
    case 8:
        SetDialogButtons(msgInfoContinue, msgInfoCancel, u"");
        break;
    case 9:
        SetDialogButtons(msgOK, msgHelp, u"");
        break;
    default:
        SetDialogButtons(msgOK, u"", u"");
        break;
    }
}

void TfrmDlg::SetDialogButtons(const UnicodeString& C1, const UnicodeString& C2, const UnicodeString& C3)
{
    if (bRequeried->Visible()) {
        const int top = bRequeried->Top() + 9;
        MyButton1->SetTop(top);
        MyButton2->SetTop(top);
        MyButton3->SetTop(top);
        SetClientHeight(ClientHeight() + 13);
    }
    MyButton1->SetCaption(C1);
    MyButton2->SetCaption(C2);
    MyButton3->SetCaption(C3);

    if (C1 == msgInfoYes) {
        Result1 = 6;
        Result2 = 7;
    } else if (C1 == msgOK && C2 == msgHelp) {
        Result1 = 1;
        Result2 = 4;
    } else if (C1 == msgOK || C1 == msgInfoRetry || C1 == msgInfoContinue) {
        Result1 = 1;
        Result2 = 2;
    } else if (C1 == msgSkip) {
        Result1 = 6;
        Result2 = 10;
    }

    const int middle = ClientWidth() / 2;
    if (C2.IsEmpty()) {
        if (!C1.IsEmpty()) {
            MyButton2->SetVisible(false);
            MyButton3->SetVisible(false);
            MyButton1->SetLeft((ClientWidth() - MyButton1->Width()) / 2);
        } else {
            MyButton1->SetVisible(false);
            MyButton2->SetVisible(false);
            MyButton3->SetLeft((ClientWidth() - MyButton3->Width()) / 2);
        }
    } else if (C3.IsEmpty()) {
        MyButton3->SetVisible(false);
        MyButton1->SetLeft(middle - MyButton1->Width() - 3);
        MyButton2->SetLeft(middle + 3);
    }
}

void TfrmDlg::FormShow(TObject* /*Sender*/)
{
    imgIcon->SetTop(Label1->Top() + (Label1->Height() - imgIcon->Height()) / 2);
    pnlTop->SetHeight(Label1->Top() + Label1->Height() + 18);
    chInFuture->SetTop(pnlTop->Height() + 4);
    bRequeried->SetTop(chInFuture->Top() + chInFuture->Height() + 4);
    const int above = chInFuture->Visible() ? bRequeried->Top() + bRequeried->Height() : pnlTop->Height();
    SetClientHeight(above + MyButton1->Height() + 20);
    if (Countdown) {
        SetCaption(BaseCaption + u" (" + IntToStr(CountdownSeconds) + u")");
    }
    tmSkip->SetEnabled(Countdown);
}

void TfrmDlg::tmSkipTimer(TObject* /*Sender*/)
{
    CountdownSeconds = std::max(0, CountdownSeconds - 1);
    SetCaption(BaseCaption + u" (" + IntToStr(CountdownSeconds) + u")");
    if (CountdownSeconds == 0) {
        tmSkip->SetEnabled(false);
        // A set without button 1 (only "Continue") has no result of its own: it ends as its one
        // button does.
        SetModalResult(Result1 != 0 ? Result1 : mrCancel);
    }
}

void TfrmDlg::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/)
{
    tmSkip->SetEnabled(false);
}

void TfrmDlg::MyButton1Click(TObject* /*Sender*/)
{
    SetModalResult(Result1);
}

void TfrmDlg::MyButton2Click(TObject* /*Sender*/)
{
    SetModalResult(Result2);
}

void TfrmDlg::MyButton3Click(TObject* /*Sender*/)
{
    SetModalResult(mrCancel);
}

void TfrmDlg::spDynamicSkinForm1ShortCut(TWMKey& Msg, bool& Handled)
{
    if (Msg.CharCode == VK_ESCAPE) {
        SetModalResult(mrCancel);
        Handled = true;
    }
}

int ShowMessageBox(const UnicodeString& Caption, const UnicodeString& Text, int IconKind, int ButtonSet)
{
    int showInFuture = 0;
    return ShowMessageBox(Caption, Text, IconKind, ButtonSet, showInFuture, UnicodeString());
}

int ShowMessageBox(const UnicodeString& Caption, const UnicodeString& Text, int IconKind, int ButtonSet,
                   int& ShowInFuture, const UnicodeString& BoxCaption, int CountdownSeconds)
{
    TComponent* owner = Application->MainForm();
    if (!owner) {
        owner = Application;
    }
    auto dialog = std::unique_ptr<TfrmDlg>(new TfrmDlg(owner));
    dialog->LoadButtonTexts();
    dialog->BaseCaption = Caption;
    dialog->SetCaption(Caption);
    dialog->Label1->SetCaption(Text);
    dialog->SetDialogIcon(IconKind);
    const bool askFuture = ShowInFuture != 0;
    dialog->chInFuture->SetVisible(askFuture);
    dialog->bRequeried->SetVisible(askFuture);
    if (askFuture) {
        dialog->chInFuture->SetChecked(ShowInFuture != 1);
        if (!BoxCaption.IsEmpty()) {
            dialog->chInFuture->SetCaption(BoxCaption);
        }
    }
    dialog->Countdown = CountdownSeconds > 0;
    if (dialog->Countdown) {
        dialog->CountdownSeconds = CountdownSeconds;
    }
    dialog->SetButtonSet(ButtonSet);
    const int result = dialog->ShowModal();
    if (askFuture) {
        ShowInFuture = dialog->chInFuture->Checked() ? 2 : 1;
    }
    return result;
}

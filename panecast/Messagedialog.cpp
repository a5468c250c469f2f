#include "panecast/Messagedialog.h"

#include "foundation/TSkinData.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinCursorInfo.h"
#include "platform/vcl/WinSound.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>
#include <cstdarg>
#include <memory>

UnicodeString ButtonCaptionOK = u"OK";
UnicodeString ButtonCaptionYes = u"Yes";
UnicodeString ButtonCaptionYesToAll = u"Yes To All";
UnicodeString ButtonCaptionNo = u"No";
UnicodeString ButtonCaptionNoToAll = u"No To All";
UnicodeString ButtonCaptionCancel = u"Cancel";
UnicodeString ButtonCaptionRetry = u"Retry";
UnicodeString ButtonCaptionAbort = u"Abort";
UnicodeString ButtonCaptionTryAgain = u"Try Again";
UnicodeString ButtonCaptionIgnore = u"Ignore";
UnicodeString ButtonCaptionContinue = u"Continue";
UnicodeString DefaultDialogCaption;
TCustomImageList* MessageIconImages = nullptr;
// The system's icon size.
int MessageIconWidth = 32;
int MessageIconHeight = 32;
std::function<void(UINT sound)> MessageDialogSound = [](UINT sound) { MessageBeep(sound); };

namespace {

constexpr int FormMaxWidth = 600;
constexpr int FormMinWidth = 266;
constexpr int ButtonGap = 6;
constexpr TColor BandColor = 0x00FFFFFF;
const UnicodeString DashLine = u"---------------------------";

// The owner window the dialog's window is made with; set only while ShowMessageDialog lays out.
HWND gParentWindow = nullptr;

} // namespace

namespace Messagedialog {

TMessageOptions::TMessageOptions(int defaultButton, const UnicodeString& checkText, bool checkState,
                                 const UnicodeString& linkText, TLinkClickEvent onLinkClick, bool showInput,
                                 const UnicodeString& inputText, char16_t passwordChar,
                                 TTextEllipsis textEllipsis, uint32_t position, TFormStyle formStyle,
                                 HWND parentWindow)
    : DefaultButton(defaultButton), CheckText(checkText), CheckState(checkState), LinkText(linkText),
      OnLinkClick(std::move(onLinkClick)), ShowInput(showInput), InputText(inputText),
      PasswordChar(passwordChar), TextEllipsis(textEllipsis), Position(position), FormStyle(formStyle),
      ParentWindow(parentWindow)
{
}

TMessageButtons::TMessageButtons(int count, ...)
{
    if (count <= 0) {
        return;
    }
    va_list args;
    va_start(args, count);
    try {
        Items = new TStringList;
        for (int i = 0; i < count; ++i) {
            const UnicodeString* caption = va_arg(args, const UnicodeString*);
            const int result = va_arg(args, int);
            Items->AddObject(caption ? *caption : UnicodeString(),
                             reinterpret_cast<TObject*>(static_cast<intptr_t>(result)));
        }
    } catch (...) {
        delete Items;
        Items = nullptr;
    }
    va_end(args);
}

TMessageButtons::~TMessageButtons()
{
    delete Items;
}

TMessageResult TMessageResult::SetModalResult(int value) const
{
    TMessageResult r = *this;
    r.ModalResult = value;
    return r;
}

TMessageResult TMessageResult::SetCheckState(bool value) const
{
    TMessageResult r = *this;
    r.CheckState = value;
    return r;
}

TMessageResult TMessageResult::SetInputText(const UnicodeString& value) const
{
    TMessageResult r = *this;
    r.InputText = value;
    return r;
}

} // namespace Messagedialog

UINT MessageDialogSoundOf(int iconKind)
{
    switch (iconKind) {
    case 0:
        return MB_ICONINFORMATION;
    case 1:
        return MB_ICONWARNING;
    case 2:
        return MB_ICONERROR;
    case 3:
        return MB_ICONQUESTION;
    default:
        return MB_OK;
    }
}

UnicodeString MessageDialogText(const UnicodeString& caption, const UnicodeString& text,
                                const std::vector<UnicodeString>& buttonCaptions)
{
    UnicodeString out =
        DashLine + u"\r\n" + caption + u"\r\n" + DashLine + u"\r\n" + text + u"\r\n" + DashLine + u"\r\n";
    for (const UnicodeString& b : buttonCaptions) {
        out += b + u"   ";
    }
    out += UnicodeString(u"\r\n") + DashLine + u"\r\n";
    // Every bare LF gets its CR.
    UnicodeString fixed;
    for (int i = 1; i <= out.Length(); ++i) {
        if (out[i] == u'\n' && (i == 1 || out[i - 1] != u'\r')) {
            fixed += u'\r';
        }
        fixed += out[i];
    }
    return fixed;
}

TFormMessageDialog::TFormMessageDialog(TComponent* AOwner) : TForm(AOwner)
{
    SetName(u"FormMessageDialog");
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{});
    SetKeyPreview(true);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(260);
    SetClientHeight(110);
    Constraints()->SetMaxWidth(FormMaxWidth);
    Constraints()->SetMinWidth(FormMinWidth);

    TspSkinData* skin = GlobalSkin();
    CsknForm = Make<TspDynamicSkinForm>(this, u"CsknForm");
    CsknForm->Sizeable = false;
    CsknForm->ShowCaptionButtons = false;
    CsknForm->ShowSystemMenu = false;
    CsknForm->SetSkinData(skin);
    CsknForm->OnShortCut = [this](TWMKey& Msg, bool& Handled) { FormShortCut(Msg, Handled); };

    // A white panel stands in for the band's shape: the class library has no shape control. Under
    // a skin the band takes the skin's window colour, the ground the skin's text colours are made for.
    const TColor band = skin && !skin->Empty() ? skin->SkinColors().cWindow : BandColor;
    CshpText = Make<TPanel>(this, this, u"CshpText", 0, 0, 261, 61)
                   .Set(&TPanel::SetBevelOuter, bvNone)
                   .Set(&TPanel::SetShowCaption, false)
                   .Anchors({akLeft, akTop, akRight})
                   .Color(band);
    CbvlText = Make<TspSkinBevel>(this, this, u"CbvlText", 0, 60, 260, 2)
                   .Set(&TspSkinBevel::SetSkinData, skin)
                   .Set(&TspSkinBevel::SetShape, bsBottomLine);
    CimgIcon = Make<TImage>(this, CshpText, u"CimgIcon", 11, 11, MessageIconWidth, MessageIconHeight);
    TBitmap* icon = CimgIcon->Picture()->Bitmap();
    icon->SetSize(MessageIconWidth, MessageIconHeight);
    icon->Canvas()->Brush()->SetColor(band);
    icon->Canvas()->FillRect(TRect(0, 0, MessageIconWidth, MessageIconHeight));
    ClblText = Make<TspSkinStdLabel>(this, CshpText, u"ClblText", 11 + MessageIconWidth + 19, 11, 100,
                                     std::max(48, MessageIconHeight))
                   .Set(&TspSkinStdLabel::SetLayout, tlCenter)
                   .Set(&TspGraphicSkinControl::SetSkinData, skin);
    ClblLink = Make<TspSkinStdLabel>(this, this, u"ClblLink", 246, 48, 0, 13)
                   .Set(&TspSkinStdLabel::SetAlignment, taRightJustify)
                   .Set(&TspGraphicSkinControl::SetSkinData, skin)
                   .Anchors({akTop, akRight})
                   .Cursor(crHandPoint)
                   .Visible(false);
    ClblLink->Font()->SetColor(0x00FF0000);
    ClblLink->OnClick = [this](TObject* Sender) { ClblLinkClick(Sender); };
    CedtInput = Make<TspSkinEdit>(this, this, u"CedtInput", 11, 64, 238, 21)
                    .Set(&TspSkinEdit::SetSkinData, skin)
                    .Anchors({akLeft, akTop, akRight})
                    .Visible(false);
    CchbCheck = Make<TspSkinCheckRadioBox>(this, this, u"CchbCheck", 11, 89, 238, 17)
                    .Set(&TspSkinCheckRadioBox::SetSkinData, skin)
                    .Anchors({akLeft, akTop, akRight})
                    .Visible(false);
    Cbtn0 =
        Make<TspSkinButton>(this, this, u"Cbtn0", (ClientWidth() - 75) / 2, ClientHeight() - 11 - 23, 75, 23)
            .Set(&TspSkinButton::SetSkinData, skin)
            .Set(&TspSkinButton::SetModalResult, TModalResult(mrOk))
            .Caption(u"OK");
    buttons_.push_back(Cbtn0);
    CtmrBeep = Make<TTimer>(this, u"CtmrBeep")
                   .Set(&TTimer::SetEnabled, false)
                   .Set(&TTimer::SetInterval, 50u)
                   .Set(&TTimer::SetOnTimer, [this](TObject* Sender) { CtmrBeepTimer(Sender); });
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnHide = [this](TObject* Sender) { FormHide(Sender); };
}

TFormMessageDialog::~TFormMessageDialog() = default;

void TFormMessageDialog::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    if (gParentWindow != nullptr) {
        Params.WndParent = gParentWindow;
    }
}

int TFormMessageDialog::TextWidth(const UnicodeString& text) const
{
    auto measure = std::make_unique<TBitmap>(1, 1);
    measure->Canvas()->SetFont(Font());
    int widest = 0;
    int start = 1;
    for (int i = 1; i <= text.Length() + 1; ++i) {
        if (i > text.Length() || text[i] == u'\n') {
            UnicodeString line = text.SubString(start, i - start);
            if (!line.IsEmpty() && line[line.Length()] == u'\r') {
                line = line.SubString(1, line.Length() - 1);
            }
            widest = std::max(widest, measure->Canvas()->TextWidth(line));
            start = i + 1;
        }
    }
    return widest;
}

void TFormMessageDialog::Prepare(const UnicodeString& text, int iconKind,
                                 const Messagedialog::TMessageButtons& list,
                                 const Messagedialog::TMessageOptions& options, const UnicodeString& caption)
{
    using namespace Messagedialog;
    SetCaption(caption);
    switch (options.Position) {
    case PositionDesktopCenter:
        SetPosition(poDesktopCenter);
        break;
    case PositionScreenCenter:
        SetPosition(poScreenCenter);
        break;
    case PositionMainFormCenter:
        SetPosition(poMainFormCenter);
        break;
    case PositionOwnerFormCenter:
        SetPosition(poOwnerFormCenter);
        break;
    default:
        SetPosition(poDesigned);
        UseCentrePoint = true;
        CentrePoint = TPoint(static_cast<int16_t>(options.Position & 0xFFFFu),
                             static_cast<int16_t>((options.Position >> 16) & 0xFFFFu));
        break;
    }
    SetFormStyle(options.FormStyle);
    IconKind = iconKind;
    OnLinkClick = options.OnLinkClick;

    if (iconKind >= 0) {
        TBitmap* icon = CimgIcon->Picture()->Bitmap();
        if (MessageIconImages != nullptr) {
            MessageIconImages->Draw(icon->Canvas(), 0, 0, iconKind);
        } else if (iconKind <= 3) {
            LPCWSTR ids[] = {IDI_INFORMATION, IDI_WARNING, IDI_ERROR, IDI_QUESTION};
            if (HICON system = LoadIconW(nullptr, ids[iconKind])) {
                DrawIcon(icon->Canvas()->Handle(), 0, 0, system);
            }
        }
        CimgIcon->Invalidate();
    }

    int rowWidth = Cbtn0->Width();
    if (list.Items != nullptr && list.Items->Count() > 0) {
        Cbtn0->SetCaption(list.Items->Strings(0));
        Cbtn0->SetModalResult(static_cast<TModalResult>(reinterpret_cast<intptr_t>(list.Items->Objects(0))));
        for (int i = 1; i < list.Items->Count(); ++i) {
            auto* button = new TspSkinButton(this);
            button->SetName(u"Cbtn" + IntToStr(i));
            button->SetParent(this);
            button->SetSkinData(Cbtn0->SkinData());
            button->SetAnchors(Cbtn0->Anchors());
            button->SetBounds(0, Cbtn0->Top(), Cbtn0->Width(), Cbtn0->Height());
            button->SetTabOrder(Cbtn0->TabOrder() + i);
            button->SetCaption(list.Items->Strings(i));
            button->SetModalResult(
                static_cast<TModalResult>(reinterpret_cast<intptr_t>(list.Items->Objects(i))));
            buttons_.push_back(button);
            rowWidth += button->Width() + ButtonGap;
        }
        SetClientWidth(rowWidth + 22);
    }

    if (!options.LinkText.IsEmpty()) {
        ClblLink->SetCaption(options.LinkText);
        ClblLink->SetWidth(TextWidth(options.LinkText));
        ClblLink->SetVisible(true);
        if (ClientWidth() < ClblLink->Width() + 22) {
            SetClientWidth(ClblLink->Width() + 22);
        }
        if (ClientWidth() < ClblLink->Width() + 22) {
            ClblLink->SetAnchors({akLeft, akTop});
            ClblLink->SetLeft(11);
            ClblLink->SetWidth(ClientWidth() - 22);
            ClblLink->SetCaption(EllipsisText(options.LinkText, false, ClblLink->Width()));
        } else {
            ClblLink->SetLeft(ClientWidth() - 11 - ClblLink->Width());
        }
    }

    ClblText->SetCaption(text);
    ClblText->SetWidth(TextWidth(text));
    if (ClientWidth() < ClblText->Left() + ClblText->Width() + 11) {
        SetClientWidth(ClblText->Left() + ClblText->Width() + 11);
    }
    CshpText->SetWidth(ClientWidth() + 1);
    CbvlText->SetWidth(ClientWidth());
    int textHeight = std::max(ClblText->Height(), MessageIconHeight);
    if (ClientWidth() < ClblText->Left() + ClblText->Width() + 11) {
        const int room = ClientWidth() - ClblText->Left() - 11;
        ClblText->SetWidth(room);
        if (options.TextEllipsis == teWrap) {
            ClblText->SetWordWrap(true);
            textHeight = std::max(textHeight, WrappedHeight(text, room));
        } else {
            ClblText->SetCaption(EllipsisText(text, options.TextEllipsis == tePathEllipsis, room));
        }
    } else {
        textHeight = std::max(textHeight, WrappedHeight(text, ClblText->Width() + 1));
    }
    ClblText->SetHeight(std::max(textHeight, MessageIconHeight));

    const int clientWidth = ClientWidth();
    int left = (clientWidth - rowWidth) / 2;
    for (TspSkinButton* button : buttons_) {
        button->SetLeft(left);
        left += button->Width() + ButtonGap;
    }

    int y = ClblText->Top() + ClblText->Height() + 17;
    CshpText->SetHeight(y - CshpText->Top() + 1);
    CbvlText->SetTop(CshpText->Top() + CshpText->Height() - 1);
    y = CbvlText->Top() + CbvlText->Height() + 11;
    if (options.ShowInput) {
        CedtInput->SetVisible(true);
        CedtInput->SetText(options.InputText);
        CedtInput->SetPasswordChar(options.PasswordChar);
        CedtInput->SetTop(y);
        y += CedtInput->Height() + 17;
    }
    if (ClblLink->Visible()) {
        ClblLink->SetTop(y);
        y += ClblLink->Height() + 17;
    }
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->SetTop(y);
        buttons_[i]->SetDefault(static_cast<int>(i) == options.DefaultButton);
    }
    y += 23;
    if (!options.CheckText.IsEmpty()) {
        y += 17;
        CchbCheck->SetVisible(true);
        CchbCheck->SetCaption(options.CheckText);
        CchbCheck->SetChecked(options.CheckState);
        CchbCheck->SetTop(y);
        y += CchbCheck->Height();
    }
    y += 11;
    SetClientHeight(y);
}

UnicodeString TFormMessageDialog::EllipsisText(const UnicodeString& text, bool path, int width) const
{
    if (TextWidth(text) <= width) {
        return text;
    }
    const UnicodeString dots = u"...";
    if (path) {
        // Drop folders after the first part until the rest fits: "first/.../name".
        int cut = text.Pos(u"/");
        UnicodeString head = cut > 0 ? text.SubString(1, cut) : UnicodeString();
        UnicodeString tail = cut > 0 ? text.SubString(cut + 1, text.Length()) : text;
        while (true) {
            int next = tail.Pos(u"/");
            if (next == 0) {
                break;
            }
            tail = tail.SubString(next + 1, tail.Length());
            if (TextWidth(head + dots + u"/" + tail) <= width) {
                return head + dots + u"/" + tail;
            }
        }
    }
    UnicodeString shortened = text;
    while (shortened.Length() > 0 && TextWidth(shortened + dots) > width) {
        shortened = shortened.SubString(1, shortened.Length() - 1);
    }
    return shortened + dots;
}

int TFormMessageDialog::WrappedHeight(const UnicodeString& text, int width) const
{
    auto measure = std::make_unique<TBitmap>(1, 1);
    measure->Canvas()->SetFont(Font());
    const int lineHeight = measure->Canvas()->TextHeight(u"Wg");
    int lines = 0;
    int start = 1;
    for (int i = 1; i <= text.Length() + 1; ++i) {
        if (i > text.Length() || text[i] == u'\n') {
            UnicodeString line = text.SubString(start, i - start);
            start = i + 1;
            int lineWidth = measure->Canvas()->TextWidth(line);
            lines += width > 0 ? std::max(1, (lineWidth + width - 1) / width) : 1;
        }
    }
    return lines * lineHeight;
}

void TFormMessageDialog::FormShow(TObject*)
{
    if (UseCentrePoint) {
        TPoint centre = CentrePoint;
        // A point kept from another layout of the monitors (one unplugged since, or a desktop
        // smaller now) may lie on none of them, even inside the desktop's bounding rectangle:
        // the dialog would open where nobody sees it, so it opens on the primary monitor.
        bool onMonitor = false;
        for (int i = 0; i < Screen->MonitorCount() && !onMonitor; ++i) {
            const TRect bounds = Screen->Monitors(i)->BoundsRect();
            onMonitor = centre.x >= bounds.left && centre.x < bounds.right && centre.y >= bounds.top &&
                        centre.y < bounds.bottom;
        }
        if (!onMonitor && Screen->PrimaryMonitor() != nullptr) {
            const TRect primary = Screen->PrimaryMonitor()->BoundsRect();
            centre = TPoint(primary.left + primary.Width() / 2, primary.top + primary.Height() / 2);
        }
        int left = centre.x - Width() / 2;
        int top = centre.y - Height() / 2;
        const TRect desktop = Screen->DesktopRect();
        if (left + Width() > desktop.right) {
            left = desktop.right - Width();
        }
        if (left < desktop.left) {
            left = desktop.left;
        }
        if (top + Height() > desktop.bottom) {
            top = desktop.bottom - Height();
        }
        if (top < desktop.top) {
            top = desktop.top;
        }
        SetBounds(left, top, Width(), Height());
    }
    CtmrBeep->SetEnabled(true);
    for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it) {
        if ((*it)->Default() && (*it)->CanFocus()) {
            try {
                (*it)->SetFocus();
            } catch (const Exception&) {
            }
            break;
        }
    }
}

void TFormMessageDialog::FormHide(TObject*) {}

void TFormMessageDialog::CtmrBeepTimer(TObject*)
{
    CtmrBeep->SetEnabled(false);
    if (MessageDialogSound) {
        MessageDialogSound(MessageDialogSoundOf(IconKind));
    }
}

void TFormMessageDialog::ClblLinkClick(TObject* Sender)
{
    int result = mrOk;
    if (OnLinkClick) {
        OnLinkClick(Sender, &result);
    }
    SetModalResult(result);
}

UnicodeString TFormMessageDialog::CopyText() const
{
    std::vector<UnicodeString> captions;
    for (TspSkinButton* button : buttons_) {
        captions.push_back(button->Caption());
    }
    return MessageDialogText(Caption(), ClblText->Caption(), captions);
}

void TFormMessageDialog::FormShortCut(TWMKey& Msg, bool& Handled)
{
    if (Msg.CharCode == VK_ESCAPE) {
        SetModalResult(mrCancel);
    } else if (Msg.CharCode == 'C' && (GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        if (CedtInput->Visible() && CedtInput->Focused()) {
            return;
        }
        const UnicodeString text = CopyText();
        if (!text.IsEmpty()) {
            Clipboard()->SetAsText(text);
        }
    }
    // Never handled: the key also reaches the focused control.
    Handled = false;
}

Messagedialog::TMessageResult ShowMessageDialog(TCustomForm* owner, const UnicodeString& text, int iconKind,
                                                const Messagedialog::TMessageButtons& buttons,
                                                const Messagedialog::TMessageOptions& options,
                                                const UnicodeString& caption)
{
    gParentWindow = options.ParentWindow;
    std::unique_ptr<TFormMessageDialog> dialog(
        new TFormMessageDialog(owner ? static_cast<TComponent*>(owner) : Application));
    dialog->Prepare(text, iconKind, buttons, options, caption);
    gParentWindow = nullptr;
    Messagedialog::TMessageResult result;
    result.ModalResult = dialog->ShowModal();
    result.CheckState = dialog->CchbCheck->Checked();
    result.InputText = dialog->CedtInput->Text();
    dialog.reset();
    Application->ProcessMessages();
    return result;
}

#include "widgets/controls/Jexcolorlinks.h"

#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/WinUser.h"

#include <cmath>

namespace {

const UnicodeString kDefaultScheme = u"Default Color Scheme";

struct Element
{
    const char16_t* caption;
    const char16_t* valueName;
    TColor color;
};

constexpr TColor Rgb(int r, int g, int b)
{
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

// The display elements in list order: caption, registry value name, default colour.
const std::array<Element, TJEXColorLinks::ElementCount> kElements = {{
    {u"DigitalWaveform", u"DigWaveform", Rgb(28, 240, 171)},
    {u"AnalogWaveform", u"AnalogWaveform", Rgb(0, 126, 86)},
    {u"EnvelopWaveform", u"EnvWaveform", Rgb(0, 0, 160)},
    {u"EnvelopBorder", u"EnvBorder", Rgb(128, 255, 255)},
    {u"Background", u"Background", Rgb(0, 0, 0)},
    {u"CenterLine", u"CenterLine", Rgb(164, 38, 38)},
    {u"Select", u"Select", Rgb(255, 255, 255)},
    {u"Grid", u"Grid", Rgb(4, 44, 79)},
    {u"Cursor", u"Cursor", Rgb(255, 255, 0)},
    {u"Play Cursor", u"PlayCursor", Rgb(255, 255, 255)},
    {u"Boundary", u"Boundary", Rgb(111, 135, 159)},
    {u"FontMarker", u"Marker", Rgb(255, 255, 255)},
    {u"RangeMarkerBackground", u"RangeMarker", Rgb(65, 65, 65)},
    {u"Marker Border", u"MarkerBorder", Rgb(36, 188, 255)},
}};

enum ElementIndex
{
    kDigWaveform = 0,
    kAnalogWaveform = 1,
    kBackground = 4,
    kCenterLine = 5,
    kSelect = 6,
    kGrid = 7,
    kCursor = 8,
    kPlayCursor = 9,
    kBoundary = 10,
    kMarker = 11,
    kRangeMarker = 12,
    kMarkerBorder = 13
};

const UnicodeString kOverwriteQuestion =
    UnicodeString(u"The preset name already exists. ") + u"\r\n" + u"Overwrite existing preset?";

// Blends Colour into the rectangle [x0, x1] x [y0, y1] of the canvas with Alpha out of 255:
// every channel becomes old * (1 - a) + new * a, truncated.
void Blend(TCanvas* c, int x0, int x1, int y0, int y1, TColor colour, int alpha, int w, int h)
{
    const double a = alpha / 255.0;
    for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y) {
        for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x) {
            const TColor old = c->Pixels(x, y);
            TColor mixed = 0;
            for (int shift : {0, 8, 16}) {
                const int o = static_cast<int>((old >> shift) & 0xFF);
                const int n = static_cast<int>((colour >> shift) & 0xFF);
                const int v = static_cast<int>(o * (1.0 - a) + n * a);
                mixed |= static_cast<TColor>(v) << shift;
            }
            c->SetPixels(x, y, mixed);
        }
    }
}

void Line(TCanvas* c, int x0, int y0, int x1, int y1)
{
    c->MoveTo(x0, y0);
    c->LineTo(x1, y1);
}

} // namespace

TJEXColorLinks::TJEXColorLinks(TComponent* AOwner)
    : TCustomControl(AOwner), schemeNames_(std::make_unique<TStringList>()),
      registryPath_(u"Software\\Orbelle\\Common\\Colors")
{
    for (int i = 0; i < ElementCount; ++i) {
        colors_[i] = kElements[i].color;
    }
    SetBounds(Left(), Top(), 437, 257);
    BuildControls();
}

TJEXColorLinks::~TJEXColorLinks() = default;

TForm* TJEXColorLinks::MakeDialog(const UnicodeString& Name, const UnicodeString& Caption, int Width,
                                  int Height, TspDynamicSkinForm*& SkinForm)
{
    TForm* form = new TForm(this);
    form->SetName(Name);
    form->SetCaption(Caption);
    form->SetBorderStyle(bsSingle);
    form->SetPosition(poOwnerFormCenter);
    form->SetClientWidth(Width);
    form->SetClientHeight(Height);
    SkinForm = Make<TspDynamicSkinForm>(form, Name + u"Skin");
    SkinForm->Sizeable = false;
    SkinForm->ShowSystemMenu = false;
    SkinForm->MinimizeButton = false;
    SkinForm->MaximizeButton = false;
    SkinForm->SetShowTrayButton(false);
    return form;
}

void TJEXColorLinks::BuildControls()
{
    pnlMain_ = Make<TspSkinPanel>(this, this, u"pnlMain", 0, 0, Width(), Height()).Align(alClient);
    gbScheme_ = Make<TspSkinGroupBox>(this, pnlMain_, u"gbScheme", 2, 0, 428, 58).Caption(u"Color Scheme");
    cbSchemes_ = Make<TspSkinComboBox>(this, gbScheme_, u"cbSchemes", 9, 23, 236, 22);
    cbSchemes_->OnChange = [this](TObject*) { SchemeChange(); };
    btnSaveAs_ = Make<TspSkinButton>(this, gbScheme_, u"btnSaveAs", 253, 21, 80, 25).Caption(u"Save As...");
    btnSaveAs_->OnClick = [this](TObject*) {
        // Each time with an empty name, typed into at once.
        edName_->SetText(u"");
        frmSave_->SetActiveControl(edName_);
        frmSave_->ShowModal();
    };
    btnDelete_ = Make<TspSkinButton>(this, gbScheme_, u"btnDelete", 340, 21, 80, 25).Caption(u"Delete");
    btnDelete_->OnClick = [this](TObject*) { DeleteClick(); };
    btnChangeColor_ =
        Make<TspSkinButton>(this, pnlMain_, u"btnChangeColor", 1, 229, 177, 25).Caption(u"Change Color...");
    btnChangeColor_->OnClick = [this](TObject*) { ChangeColorClick(); };

    pnlList_ = Make<TspSkinPanel>(this, pnlMain_, u"pnlList", 2, 68, 176, 153)
                   .Set(&TspSkinPanel::SetSkinDataName, u"pressedpanel")
                   .Caption(u"");
    // The skinned list view carries its own vertical scroll bar at its right (skin entry
    // "vscrollbar"), bound to its rows.
    lvElements_ = Make<TspSkinListView>(this, pnlList_, u"lvElements", 0, 0, 176, 153).Align(alClient);
    lvElements_->SetShowColumnHeaders(true);
    lvElements_->VScrollBar()->SetSkinDataName(u"vscrollbar");
    TListView* list = lvElements_->ListView();
    list->SetViewStyle(vsReport);
    list->SetReadOnly(true);
    TListColumn* column = list->Columns()->Add();
    column->SetCaption(u"Display Elements");
    column->SetWidth(130);
    column->SetAutoSize(true);
    list->OnDblClick = [this](TObject*) { ChangeColorClick(); };

    imgPreview_ = Make<TImage>(this, pnlMain_, u"imgPreview", 189, 68, 241, 185);
    colorDialog_ = Make<TspSkinColorDialog>(this, u"ColorDialog");
    swatches_ = Make<TImageList>(this, u"ilSwatches");
    swatches_->SetSize(16, 16);

    // The save dialog.
    frmSave_ = MakeDialog(u"frmSave", u"Save Color Scheme", 336, 72, sfSave_);
    lblSave_ = Make<TspSkinStdLabel>(frmSave_, frmSave_, u"lblSave", 10, 7, 120, 13)
                   .Caption(u"Save Color Scheme as:");
    edName_ = Make<TspSkinEdit>(frmSave_, frmSave_, u"edName", 10, 28, 225, 21);
    edName_->OnKeyUp = [this](TObject*, WORD& Key, TShiftState) {
        if (Key == VK_RETURN) {
            SaveOkClick();
        }
    };
    btnSaveOk_ = Make<TspSkinButton>(frmSave_, frmSave_, u"btnSaveOk", 245, 9, 80, 25).Caption(u"Ok");
    btnSaveOk_->OnClick = [this](TObject*) { SaveOkClick(); };
    btnSaveCancel_ =
        Make<TspSkinButton>(frmSave_, frmSave_, u"btnSaveCancel", 245, 39, 80, 25).Caption(u"Cancel");
    btnSaveCancel_->OnClick = [this](TObject*) { frmSave_->Close(); };

    // The overwrite question.
    frmQuestion_ = MakeDialog(u"frmQuestion", u"Warning!", 200, 97, sfQuestion_);
    lblQuestion_ = Make<TspSkinStdLabel>(frmQuestion_, frmQuestion_, u"lblQuestion", 7, 5, 184, 52)
                       .Set(&TspSkinStdLabel::SetAlignment, taCenter)
                       .Set(&TspSkinStdLabel::SetLayout, tlCenter)
                       .Set(&TspSkinStdLabel::SetWordWrap, true)
                       .Caption(kOverwriteQuestion);
    btnQuestionOk_ = Make<TspSkinButton>(frmQuestion_, frmQuestion_, u"btnQuestionOk", 15, 62, 80, 25)
                         .Set(&TspSkinButton::SetModalResult, mrOk)
                         .Caption(u"Ok");
    btnQuestionCancel_ =
        Make<TspSkinButton>(frmQuestion_, frmQuestion_, u"btnQuestionCancel", 105, 62, 80, 25)
            .Set(&TspSkinButton::SetModalResult, mrCancel)
            .Caption(u"Cancel");

    // The message box.
    frmMessage_ = MakeDialog(u"frmMessage", u"Warning!", 200, 97, sfMessage_);
    lblMessage_ = Make<TspSkinStdLabel>(frmMessage_, frmMessage_, u"lblMessage", 7, 5, 184, 52)
                      .Set(&TspSkinStdLabel::SetAlignment, taCenter)
                      .Set(&TspSkinStdLabel::SetLayout, tlCenter)
                      .Set(&TspSkinStdLabel::SetWordWrap, true);
    btnMessageOk_ =
        Make<TspSkinButton>(frmMessage_, frmMessage_, u"btnMessageOk", 60, 64, 80, 25).Caption(u"Ok");
    btnMessageOk_->OnClick = [this](TObject*) { frmMessage_->Close(); };
}

void TJEXColorLinks::CreateWnd()
{
    TCustomControl::CreateWnd();
    TListItems* items = lvElements_->Items();
    if (items->Count() == 0) {
        for (int i = 0; i < ElementCount; ++i) {
            TListItem* item = items->Add();
            item->SetCaption(kElements[i].caption);
            item->SetImageIndex(i);
        }
    }
    cbSchemes_->Items()->Assign(schemeNames_.get());
    cbSchemes_->SetItemIndex(0);
    UpdateSwatches();
}

void TJEXColorLinks::SetRootKey(const UnicodeString& Value)
{
    if (Value == u"HKEY_CURRENT_USER") {
        rootKey_ = HKEY_CURRENT_USER;
    } else if (Value == u"HKEY_LOCAL_MACHINE") {
        rootKey_ = HKEY_LOCAL_MACHINE;
    } else {
        return;
    }
    rootKeyName_ = Value;
}

void TJEXColorLinks::SetRegistryPath(const UnicodeString& Value)
{
    registryPath_ = Value;
    LoadSchemes();
    UpdateSwatches();
}

void TJEXColorLinks::SetSkinData(TspSkinData* Value)
{
    if (!Value) {
        return;
    }
    skinData_ = Value;
    for (TspSkinControl* c : std::initializer_list<TspSkinControl*>{
             pnlMain_, pnlList_, lvElements_, lvElements_->VScrollBar(), btnSaveOk_, btnSaveCancel_,
             btnQuestionOk_, btnQuestionCancel_, btnMessageOk_, btnSaveAs_, btnDelete_, btnChangeColor_,
             gbScheme_}) {
        c->SetSkinData(Value);
    }
    lvElements_->VScrollBar()->SetSkinDataName(u"vscrollbar");
    cbSchemes_->SetSkinData(Value);
    edName_->SetSkinData(Value);
    for (TspSkinStdLabel* l : {lblSave_, lblQuestion_, lblMessage_}) {
        l->SetSkinData(Value);
    }
    sfSave_->SetSkinData(Value);
    sfQuestion_->SetSkinData(Value);
    sfMessage_->SetSkinData(Value);
    // Setting the skin can change the frame; the dialogs keep their designed client sizes.
    frmSave_->SetClientWidth(336);
    frmSave_->SetClientHeight(72);
    frmQuestion_->SetClientWidth(200);
    frmQuestion_->SetClientHeight(97);
    frmMessage_->SetClientWidth(200);
    frmMessage_->SetClientHeight(97);
    colorDialog_->SetSkinData(Value);
    colorDialog_->SetCtrlSkinData(Value);
}

void TJEXColorLinks::SetBorderStyle(TspSkinBorderStyle Value)
{
    borderStyle_ = Value;
    pnlMain_->SetBorderStyle(Value);
}

void TJEXColorLinks::LoadSchemes()
{
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(rootKey_);
    if (!reg.OpenKey(registryPath_, true)) {
        return;
    }
    if (!reg.OpenKey(kDefaultScheme, false)) {
        WriteColors(kDefaultScheme);
    }
    reg.CloseKey();
    if (!reg.OpenKey(registryPath_, false)) {
        return;
    }
    schemeNames_->Clear();
    reg.GetKeyNames(schemeNames_.get());
    const int at = schemeNames_->IndexOf(kDefaultScheme);
    if (schemeNames_->Count() >= 2 && at >= 0) {
        schemeNames_->Exchange(0, at);
    }
    if (HandleAllocated()) {
        cbSchemes_->Items()->Assign(schemeNames_.get());
        cbSchemes_->SetItemIndex(0);
    }
}

void TJEXColorLinks::WriteColors(const UnicodeString& Key)
{
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(rootKey_);
    if (!reg.OpenKey(registryPath_, true) || !reg.OpenKey(Key, true)) {
        return;
    }
    for (int i = 0; i < ElementCount; ++i) {
        reg.WriteInteger(kElements[i].valueName, static_cast<int>(colors_[i]));
    }
    reg.CloseKey();
}

void TJEXColorLinks::SchemeChange()
{
    const int index = cbSchemes_->ItemIndex();
    if (index < 0) {
        UpdateSwatches();
        return;
    }
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(rootKey_);
    if (!reg.OpenKey(registryPath_ + u"\\" + cbSchemes_->Items()->Strings(index), true)) {
        return;
    }
    // All 14 values are read before any colour changes, so a damaged scheme leaves the colours
    // as they were.
    std::array<TColor, ElementCount> read{};
    for (int i = 0; i < ElementCount; ++i) {
        read[i] = static_cast<TColor>(reg.ReadInteger(kElements[i].valueName));
    }
    colors_ = read;
    UpdateSwatches();
}

void TJEXColorLinks::PaintSwatch(TBitmap* Swatch, TColor Color) const
{
    Swatch->SetSize(16, 16);
    TCanvas* c = Swatch->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(TRect(0, 0, 16, 16));
    c->Brush()->SetColor(Color);
    c->FillRect(TRect(1, 1, 14, 14));
    c->Brush()->SetColor(clBlack);
    c->FrameRect(TRect(1, 1, 14, 14));
}

void TJEXColorLinks::UpdateSwatches()
{
    swatches_->Clear();
    for (int i = 0; i < ElementCount; ++i) {
        TBitmap swatch;
        PaintSwatch(&swatch, colors_[i]);
        swatches_->Add(&swatch, nullptr);
    }
    lvElements_->ListView()->SetSmallImages(swatches_);
    DrawPreview();
}

void TJEXColorLinks::ChangeColorClick()
{
    TListItem* selected = lvElements_->Selected();
    if (!selected) {
        return;
    }
    const int index = selected->Index();
    colorDialog_->SetColor(colors_[index]);
    if (!colorDialog_->Execute()) {
        return;
    }
    colors_[index] = colorDialog_->Color();
    TBitmap swatch;
    PaintSwatch(&swatch, colors_[index]);
    swatches_->Replace(index, &swatch, nullptr);
    // Selecting the row again makes the list repaint it with the new swatch.
    lvElements_->SetSelected(nullptr);
    lvElements_->SetSelected(selected);
    DrawPreview();
}

void TJEXColorLinks::ShowMessageBox(const UnicodeString& Text)
{
    lblMessage_->SetCaption(Text);
    frmMessage_->ShowModal();
}

bool TJEXColorLinks::Listed(const UnicodeString& Name) const
{
    // Compared exactly: "red" and "Red" are two schemes to the user.
    TStrings* items = cbSchemes_->Items();
    for (int i = 0; i < items->Count(); ++i) {
        if (items->Strings(i) == Name) {
            return true;
        }
    }
    return false;
}

void TJEXColorLinks::SaveOkClick()
{
    const UnicodeString name = edName_->Text();
    if (name.Trim().IsEmpty()) {
        ShowMessageBox(u"Preset name can't be empty");
        return;
    }
    if (name == kDefaultScheme) {
        ShowMessageBox(u"The Default Preset cannot be overwritten.");
        return;
    }
    if (Listed(name) && frmQuestion_->ShowModal() != mrOk) {
        return;
    }
    SaveScheme(name);
    frmSave_->Close();
}

void TJEXColorLinks::SaveScheme(const UnicodeString& Name)
{
    WriteColors(Name);
    if (!Listed(Name)) {
        schemeNames_->Add(Name);
        cbSchemes_->Items()->Add(Name);
        cbSchemes_->SetItemIndex(cbSchemes_->Items()->Count() - 1);
        UpdateSwatches();
    }
}

void TJEXColorLinks::DeleteClick()
{
    const int index = cbSchemes_->ItemIndex();
    if (index < 0) {
        return;
    }
    const UnicodeString name = cbSchemes_->Items()->Strings(index);
    if (name == kDefaultScheme) {
        ShowMessageBox(u"The default color scheme can not be deleted.");
        return;
    }
    TRegistry reg(KEY_ALL_ACCESS);
    reg.SetRootKey(rootKey_);
    if (!reg.OpenKey(registryPath_, false)) {
        return;
    }
    reg.DeleteKey(name);
    const int at = schemeNames_->IndexOf(name);
    if (at >= 0) {
        schemeNames_->Delete(at);
    }
    cbSchemes_->Items()->Delete(index);
    cbSchemes_->SetItemIndex(0);
}

void TJEXColorLinks::DrawPreview()
{
    const int W = imgPreview_->Width();
    const int H = imgPreview_->Height();
    if (W <= 0 || H <= 0) {
        return;
    }
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(W, H);
    TCanvas* c = bitmap.Canvas();
    const double a = W * 1.7 / 8, b = W * 3.5 / 8, cpos = W * 1.2 / 8, q = W * 0.5 / 8;
    const int s = W * 4 / 8, t = W * 7 / 8;
    auto solid = [&](int element) {
        c->Pen()->SetStyle(psSolid);
        c->Pen()->SetColor(colors_[element]);
    };

    c->Brush()->SetColor(colors_[kBackground]);
    c->FillRect(TRect(0, 0, W, H));

    c->Pen()->SetStyle(psDot);
    c->Pen()->SetColor(colors_[kGrid]);
    c->Brush()->SetStyle(bsClear);
    for (int k = 1; k <= 7; ++k) {
        Line(c, W * k / 8, 0, W * k / 8, H);
        Line(c, 0, k * H / 8, W, k * H / 8);
    }
    c->Brush()->SetStyle(bsSolid);

    Blend(c, static_cast<int>(a), static_cast<int>(b + 1) - 1, 5, H - 6, colors_[kRangeMarker], 245, W, H);

    solid(kMarkerBorder);
    for (int r = 0; r <= 3; ++r) {
        for (int y : {r, H - r - 1}) {
            Line(c, static_cast<int>(a), y, static_cast<int>(a + 4 - r), y);
            Line(c, static_cast<int>(b), y, static_cast<int>(b - (4 - r)), y);
        }
    }
    c->Pen()->SetStyle(psDot);
    Line(c, static_cast<int>(a), 5, static_cast<int>(a), H - 5);
    Line(c, static_cast<int>(b), 5, static_cast<int>(b), H - 5);

    solid(kCenterLine);
    Line(c, 0, H / 2, W, H / 2);

    auto wave = [&](int from, int to) {
        solid(kAnalogWaveform);
        c->MoveTo(from,
                  from == 0 ? H / 2 : static_cast<int>(std::sin(from * 6.283 * 2 / W) * (H / 3) + H / 2));
        for (int x = from; x <= to; ++x) {
            c->LineTo(x, static_cast<int>(std::sin(x * 6.283 * 2 / W) * (H / 3) + H / 2));
        }
    };
    auto squares = [&](int from, int to) {
        c->Brush()->SetColor(colors_[kDigWaveform]);
        for (int k = from; k <= to; ++k) {
            const double v = std::sin(k * 6.283 * 2 / 16) * (H / 3) + H / 2;
            c->FillRect(
                TRect(W * k / 16 - 2, static_cast<int>(v - 2), W * k / 16 + 3, static_cast<int>(v + 3)));
        }
    };
    wave(0, W - 1);
    squares(0, 15);

    solid(kCenterLine);
    Line(c, s, H / 2, t + 1, H / 2);

    solid(kBoundary);
    Line(c, 0, H / 16, W, H / 16);
    Line(c, 0, H * 15 / 16, W, H * 15 / 16);

    wave(s, t);
    squares(8, 14);

    solid(kCursor);
    for (int r = 0; r <= 3; ++r) {
        for (int y : {r, H - r - 1}) {
            Line(c, s, y, s - r + 4, y);
            Line(c, t, y, t + r - 4, y);
        }
    }
    solid(kBackground);
    for (int r = 0; r <= 2; ++r) {
        for (int y : {r, H - r - 1}) {
            Line(c, s - r + 4, y, t + r - 3, y);
        }
    }

    solid(kCursor);
    for (int r = 0; r <= 3; ++r) {
        for (int y : {r, H - r - 1}) {
            Line(c, static_cast<int>(cpos - (3 - r)), y, static_cast<int>(cpos + 4 - r), y);
        }
    }
    for (int y = 3; y < H - 3; y += 3) {
        c->SetPixels(static_cast<int>(cpos), y, colors_[kCursor]);
    }

    Blend(c, s, t, 5, H - 6, colors_[kSelect], 100, W, H);

    solid(kPlayCursor);
    Line(c, static_cast<int>(q), 1, static_cast<int>(q), H - 1);

    c->Font()->SetColor(colors_[kMarker]);
    c->Font()->SetSize(-8);
    c->Brush()->SetStyle(bsClear);
    c->TextOut(static_cast<int>(a + 1), 6, u"Marker");
    c->Brush()->SetStyle(bsSolid);

    imgPreview_->Picture()->SetBitmap(&bitmap);
}

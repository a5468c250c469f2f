#include "capstow/DVTransportPanel.h"

#include "capstow/TCapstowMainForm.h"
#include "capture/VideoCaptureDVControl.h"
#include "capture/XUQivUseful.h"

#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/SysUtils.h"

#include <cstdio>
#include <vector>

namespace {

constexpr const char16_t* kCategory = u"DVCamControls";
constexpr int kButtonSize = 24;
constexpr int kGlyphSize = 16;
constexpr int kGlyphCount = 13;

// The pictures of the transport buttons by their image index.
constexpr int kImageForward = 2;
constexpr int kImageStepForward = 5;
constexpr int kImagePause = 7;
constexpr int kImagePlay = 8;
constexpr int kImageStepRewind = 9;
constexpr int kImageRewind = 11;
constexpr int kImageStop = 12;

void Triangle(TCanvas* c, int left, int right, bool pointsRight)
{
    std::vector<TPoint> p = pointsRight
                                ? std::vector<TPoint>{TPoint(left, 3), TPoint(right, 8), TPoint(left, 13)}
                                : std::vector<TPoint>{TPoint(right, 3), TPoint(left, 8), TPoint(right, 13)};
    c->Polygon(p.data(), static_cast<int>(p.size()) - 1);
}

void DrawGlyph(TCanvas* c, int index)
{
    switch (index) {
    case kImageForward:
        Triangle(c, 1, 8, true);
        Triangle(c, 8, 15, true);
        break;
    case kImageStepForward:
        Triangle(c, 3, 10, true);
        c->FillRect(TRect(11, 3, 13, 14));
        break;
    case kImagePause:
        c->FillRect(TRect(4, 3, 7, 14));
        c->FillRect(TRect(9, 3, 12, 14));
        break;
    case kImagePlay:
        Triangle(c, 4, 13, true);
        break;
    case kImageStepRewind:
        c->FillRect(TRect(3, 3, 5, 14));
        Triangle(c, 6, 13, false);
        break;
    case kImageRewind:
        Triangle(c, 1, 8, false);
        Triangle(c, 8, 15, false);
        break;
    case kImageStop:
        c->FillRect(TRect(4, 4, 12, 12));
        break;
    default:
        break;
    }
}

void AddGlyphs(TImageList* list)
{
    list->SetSize(kGlyphSize, kGlyphSize);
    for (int i = 0; i < kGlyphCount; ++i) {
        // Dark on the buttons' light face.
        AddDrawnPicture(list, TColor(0x303030), [i](TCanvas* c) { DrawGlyph(c, i); });
    }
}

struct StatusTextId
{
    int32_t status;
    const char16_t* id;
};
constexpr StatusTextId kStatusTexts[] = {
    {0, u"StringDVCamUnknowStatus"},    {1, u"StringDVCamPlay"},           {2, u"StringDVCamStop"},
    {3, u"StringDVCamPause"},           {4, u"StringDVCamForward"},        {5, u"StringDVCamRewind"},
    {6, u"StringDVCamRecord"},          {8, u"StringDVCamStepForward"},    {9, u"StringDVCamStepRewind"},
    {10, u"StringDVCamFastestForward"}, {11, u"StringDVCamFastestRewind"}, {12, u"StringDVCamSlowestForward"},
    {13, u"StringDVCamSlowestRewind"},
};

void Log(const UnicodeString& text)
{
    if (XUQivUseful) {
        XUQivUseful->AddLog(text);
    }
}

} // namespace

DVTransportPanel::DVTransportPanel(TCapstowMainForm& Form) : form_(Form)
{
    ImageListDVControls = Make<TImageList>(&form_, u"ImageListDVControls");
    AddGlyphs(ImageListDVControls);

    const auto action = [this](TAction*& field, const char16_t* name, int32_t tag, const char16_t* caption,
                               const char16_t* hint, int image) {
        field = Make<TAction>(&form_, name);
        field->SetActionList(form_.ActionList);
        field->SetCategory(kCategory);
        field->SetTag(tag);
        field->SetCaption(caption);
        field->SetHint(hint);
        field->SetImageIndex(image);
        field->OnExecute = [this](TObject* sender) { DVCamExecute(sender); };
    };
    action(DVCamPlay, u"DVCamPlay", 1, u"Play", u"Play", kImagePlay);
    action(DVCamPause, u"DVCamPause", 3, u"Pause", u"Pause", kImagePause);
    action(DVCamStop, u"DVCamStop", 2, u"Stop", u"Stop", kImageStop);
    action(DVCamStepRewind, u"DVCamStepRewind", 9, u"Step Backward", u"Step Rewind", kImageStepRewind);
    action(DVCamStepForward, u"DVCamStepForward", 8, u"Step Forward", u"Step Forward", kImageStepForward);
    action(DVCamRewind, u"DVCamRewind", 5, u"Rewind", u"Rewind", kImageRewind);
    action(DVCamForward, u"DVCamForward", 4, u"Forward", u"Forward", kImageForward);
    action(DVCamPlayWithOutCaption, u"DVCamPlayWithOutCaption", 1, u"", u"Play", kImagePlay);
    action(DVCamPauseWithOutCaption, u"DVCamPauseWithOutCaption", 3, u"", u"Pause", kImagePause);
    action(DVCamStopWithOutCaption, u"DVCamStopWithOutCaption", 2, u"", u"Stop", kImageStop);
    action(DVCamStepRewindWithOutCaption, u"DVCamStepRewindWithOutCaption", 9, u"", u"Step Rewind",
           kImageStepRewind);
    action(DVCamStepForwardWithOutCaption, u"DVCamStepForwardWithOutCaption", 8, u"", u"Step Forward",
           kImageStepForward);
    action(DVCamRewindWithOutCaption, u"DVCamRewindWithOutCaption", 5, u"", u"Rewind", kImageRewind);
    action(DVCamForwardWithOutCaption, u"DVCamForwardWithOutCaption", 4, u"", u"Forward", kImageForward);

    // The bar: status on the left, time code on the right, the buttons centred.
    TPanel* bar = form_.PanelDVCamStatus;
    bar->SetColor(clBlack);
    bar->SetBevelOuter(bvNone);
    LabelDVCommand = Make<TLabel>(&form_, bar, u"LabelDVCommand", 8, 4, 120, 16);
    LabelDVCommand->Font()->SetColor(clWhite);
    LabelDVTime = Make<TLabel>(&form_, bar, u"LabelDVTime", bar->Width() - 80, 4, 62, 16);
    LabelDVTime->Font()->SetColor(clWhite);
    LabelDVTime->SetCaption(u"--:--:--");
    TPanel* controls = form_.PanelDVCameraControls;
    controls->SetParent(bar);
    controls->SetBevelOuter(bvNone);
    controls->SetColor(clBlack);
    const auto button = [this, controls](TspSkinButton*& field, const char16_t* name, int slot, TAction* a) {
        field = Make<TspSkinButton>(&form_, controls, name, slot * kButtonSize, 0, kButtonSize, kButtonSize);
        field->SetImageList(ImageListDVControls);
        field->SetAction(a);
    };
    // The hidden pause button: the play button takes its action while pause is the command.
    button(ButtonDVPause, u"ButtonDVPause", 0, DVCamPauseWithOutCaption);
    ButtonDVPause->SetVisible(false);
    button(ButtonDVStepRewind, u"ButtonDVStepRewind", 0, DVCamStepRewindWithOutCaption);
    button(ButtonDVRewind, u"ButtonDVRewind", 1, DVCamRewindWithOutCaption);
    button(ButtonDVPlay, u"ButtonDVPlay", 2, DVCamPlayWithOutCaption);
    button(ButtonDVStop, u"ButtonDVStop", 3, DVCamStopWithOutCaption);
    button(ButtonDVForward, u"ButtonDVForward", 4, DVCamForwardWithOutCaption);
    button(ButtonDVStepForward, u"ButtonDVStepForward", 5, DVCamStepForwardWithOutCaption);
    controls->SetBounds(0, 0, 6 * kButtonSize, kButtonSize);
    controls->SetVisible(true);
    bar->OnResize = [this](TObject*) { PanelDVCamStatusResize(); };
    PanelDVCamStatusResize();

    // The pop-up submenu, in the table's order.
    MenuDVCamControls = new TMenuItem(&form_);
    MenuDVCamControls->SetName(u"MenuDVCamControls");
    MenuDVCamControls->SetCaption(u"DV Camera Controls");
    for (TAction* a :
         {DVCamPlay, DVCamPause, DVCamStop, DVCamStepRewind, DVCamStepForward, DVCamRewind, DVCamForward}) {
        auto* item = new TMenuItem(&form_);
        item->SetAction(a);
        MenuDVCamControls->Add(item);
    }
    form_.PopupMenu->Items()->Add(MenuDVCamControls);
    UpdateDVControls(true);
}

DVTransportPanel::~DVTransportPanel()
{
    if (form_.PanelDVCamStatus) {
        form_.PanelDVCamStatus->OnResize = nullptr;
    }
}

void DVTransportPanel::DVCamExecute(TObject* Sender)
{
    auto* action = dynamic_cast<TAction*>(Sender);
    Qiv_VideoCapture::VideoCaptureDVControl* dv =
        form_.Parameters() ? form_.Parameters()->GetDVControl() : nullptr;
    if (action && dv) {
        dv->DVCamSetStatus(static_cast<int32_t>(action->Tag()));
    }
}

void DVTransportPanel::DVCamStatusChange(int32_t Status)
{
    if (form_.Capturing && Status != 1) {
        Log(u"DVCamStatusChange - DV_STATUS = " + IntToStr(Status));
        if (Status != 0) {
            form_.DVUnknownStatusSeen = false;
            Log(u"DVCamStatusChange - StopCapture(): status != DV_STATUS_PLAY");
            if (GetCapstowMainFormHooks().StopCapture) {
                GetCapstowMainFormHooks().StopCapture(form_);
            }
        } else {
            // One unknown status is tolerated (the tape may be between two states); the second in
            // a row ends the capture.
            if (form_.DVUnknownStatusSeen) {
                Log(u"DVCamStatusChange - StopCapture(): status = DV_STATUS_UNKNOWN");
                if (GetCapstowMainFormHooks().StopCapture) {
                    GetCapstowMainFormHooks().StopCapture(form_);
                }
            }
            form_.DVUnknownStatusSeen = true;
        }
    } else {
        form_.DVUnknownStatusSeen = false;
    }
    UpdateDVControls(!(form_.Parameters() && form_.Parameters()->IsCapture()));
}

void DVTransportPanel::ShowDVTime(uint32_t Hour, uint32_t Minute, uint32_t Second)
{
    if (Hour > 30 || Minute > 59 || Second > 59) {
        LabelDVTime->SetCaption(u"--:--:--");
        return;
    }
    char text[16];
    std::snprintf(text, sizeof(text), "%02u:%02u:%02u", Hour, Minute, Second);
    LabelDVTime->SetCaption(UnicodeString(std::u16string(text, text + std::char_traits<char>::length(text))));
}

void DVTransportPanel::UpdateDVControls(bool Enable)
{
    Qiv_VideoCapture::VideoCaptureDVControl* dv =
        form_.Parameters() ? form_.Parameters()->GetDVControl() : nullptr;
    if (!dv || !dv->IsConnected()) {
        return;
    }
    const bool playable = dv->CanSetStatus(1);
    TAction* middle = playable ? DVCamPlayWithOutCaption : DVCamPauseWithOutCaption;
    ButtonDVPlay->SetAction(middle);
    ButtonDVPlay->SetImageIndex(middle->ImageIndex());
    DVCamPlay->SetVisible(playable);
    DVCamPause->SetVisible(!playable);
    TActionList* list = form_.ActionList;
    for (int i = 0; i < list->ActionCount(); ++i) {
        auto* action = dynamic_cast<TCustomAction*>(list->Actions(i));
        if (action && action->Category() == kCategory) {
            action->SetEnabled(Enable && dv->CanSetStatus(static_cast<int32_t>(action->Tag())));
        }
    }
    LabelDVCommand->SetCaption(DVStatusText(dv->GetStatus()));
}

UnicodeString DVTransportPanel::DVStatusText(int32_t Status) const
{
    for (const StatusTextId& entry : kStatusTexts) {
        if (entry.status == Status) {
            return form_.siLang->GetText(entry.id);
        }
    }
    return UnicodeString();
}

void DVTransportPanel::PanelDVCamStatusResize()
{
    TPanel* bar = form_.PanelDVCamStatus;
    TPanel* controls = form_.PanelDVCameraControls;
    LabelDVTime->SetLeft(bar->Width() - LabelDVTime->Width() - 18);
    controls->SetLeft((bar->Width() - controls->Width()) / 2);
    controls->SetTop((bar->Height() - controls->Height()) / 2);
}

DVTransportPanel* DVTransportPanelOf(TCapstowMainForm& Form)
{
    return dynamic_cast<DVTransportPanel*>(Form.DVTransportPanel());
}

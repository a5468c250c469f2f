/*
 * Plays an XML-described video source in a frame: picture, position bar, status line and transport
 * buttons around one engine. Buttons run actions, actions call the transport methods, and these
 * drive the engine, refresh the controls and then tell the events dispatcher. Speed and volume go
 * the other way round: their setters only move a slider, and the slider's change handler applies
 * the value. A worker thread can search for the next scene under the engine's lock, so methods
 * that seek, step, play, stop or change the source end that search first. A new source takes two
 * calls, SetSource and then OpenSource, which sets the bar's range.
 */
#include "editor/TFramePlayer.h"

#include "editor/TPlayerScreen.h"

#include "foundation/MediaFrameHelpers.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"
#include "foundation/TimeHelpers.h"
#include "platform/com/ComRuntime.h"
#include "platform/lang/TsiLang.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinTrackBar.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"
#include "widgets/controls/Jexmultytrim.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// The speeds of the slider's positions; position 3 is normal speed.
constexpr double kSpeeds[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 4.0};
constexpr int kNormalSpeed = 3;

// The pictures of the transport buttons, in this order in the frame's image list.
enum Glyph
{
    // The value doubles as the index in the image list, because CreateGlyphs adds the pictures by
    // counting from 0 to gCount. A new picture goes before gCount and needs its case in DrawGlyph.
    gPlay,
    gPause,
    gStop,
    gPrevFrame,
    gNextFrame,
    gNextScene,
    gFullScreen,
    gSnapshot,
    gSound,
    gMuted,
    gVolume,
    gCount
};

UnicodeString SpeedText(double speed)
{
    return UnicodeString(u"x") + UnicodeString(Platform::FormatDouble(speed).c_str());
}

// The controls whose hints come from the store, by text key.
struct ControlHint
{
    // The component's name as given to Make, since UpdateState finds the control by it; a name
    // that finds no control is skipped silently.
    const char16_t* name;
    const char16_t* key;
};
constexpr ControlHint kHints[] = {
    {u"btnPlay", u"IDS_1"},      {u"btnStop", u"IDS_2"},      {u"btnPrevFrame", u"IDS_3"},
    {u"btnNextFrame", u"IDS_4"}, {u"btnNextScene", u"IDS_5"}, {u"btnFullScreen", u"IDS_6"},
    {u"btnSnapshot", u"IDS_7"},  {u"btnMute", u"IDS_8"},      {u"btnVolume", u"IDS_9"},
    {u"ssSpeed", u"IDS_10"},
};

// Mean brightness of each cell of a 16 x 9 grid: what the scene search compares.
std::vector<int> Signature(IUnknown* frame)
{
    // Stays in scope for as long as bytes is read; nothing here frees bytes itself.
    Com::ComPtr<IUnknown> holder;
    unsigned char* bytes = nullptr;
    long width = 0;
    long height = 0;
    std::vector<int> cells;
    // Below 16 x 9 pixels the grid would have cells without a pixel of their own. The empty result
    // tells the search that this picture cannot be compared.
    if (!PX3::VideoDataToByteArray(frame, holder.Put(), &bytes, width, height) || width < 16 || height < 9) {
        return cells;
    }
    cells.assign(16 * 9, 0);
    std::vector<int> counts(16 * 9, 0);
    // Every second row and column is enough for a mean and reads a quarter of the pixels.
    for (long y = 0; y < height; y += 2) {
        const unsigned char* row = bytes + static_cast<size_t>(y) * width * 4;
        // Integer scaling picks the cell: with a height of 1080, rows 0 to 119 give 0, row 120
        // gives 1 and row 1079 gives 8. Times 16 this is the index of the first cell in that grid
        // row.
        const size_t cellRow = static_cast<size_t>(y * 9 / height) * 16;
        for (long x = 0; x < width; x += 2) {
            const unsigned char* p = row + x * 4;
            const size_t cell = cellRow + static_cast<size_t>(x * 16 / width);
            // The weights of blue, green and red add up to 256, so the shift by 8 brings the sum
            // back to 0..255; a white pixel gives 255.
            cells[cell] += (p[0] * 29 + p[1] * 150 + p[2] * 77) >> 8;
            ++counts[cell];
        }
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        // A cell can stay without samples in a very small picture: with a height of 9 only rows 0,
        // 2, 4, 6 and 8 are read, so the odd grid rows count nothing and are set to 0.
        cells[i] = counts[i] ? cells[i] / counts[i] : 0;
    }
    return cells;
}

// One picture of the transport buttons, in the ink its canvas holds.
void DrawGlyph(TCanvas* c, int glyph)
{
    // The coordinates assume the 16 x 16 size that BuildControls gives the image list.
    switch (glyph) {
    case gPlay:
        c->Polygon({{4, 2}, {13, 8}, {4, 14}});
        break;
    case gPause:
        c->FillRect(TRect(4, 3, 7, 13));
        c->FillRect(TRect(9, 3, 12, 13));
        break;
    case gStop:
        c->FillRect(TRect(4, 4, 12, 12));
        break;
    case gPrevFrame:
        c->FillRect(TRect(3, 3, 5, 13));
        c->Polygon({{13, 3}, {6, 8}, {13, 13}});
        break;
    case gNextFrame:
        c->FillRect(TRect(11, 3, 13, 13));
        c->Polygon({{3, 3}, {10, 8}, {3, 13}});
        break;
    case gNextScene:
        c->Polygon({{2, 3}, {8, 8}, {2, 13}});
        c->Polygon({{8, 3}, {14, 8}, {8, 13}});
        break;
    case gFullScreen:
        // The clear brush makes Rectangle draw the outline alone; it must be solid again before
        // the inner area is filled.
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(2, 3, 14, 13);
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(TRect(4, 5, 12, 11));
        break;
    case gSnapshot:
        c->FillRect(TRect(2, 5, 14, 13));
        c->FillRect(TRect(5, 3, 10, 5));
        c->Brush()->SetColor(clWhite);
        c->Ellipse(6, 6, 11, 11);
        break;
    case gVolume:
        // Rising bars: the level.
        for (int bar = 0; bar < 4; ++bar) {
            // Each bar is 2 pixels wide and 3 higher than the one before: the first covers 2..4
            // across and 12..14 down, the last 11..13 across and 3..14 down.
            c->FillRect(TRect(2 + bar * 3, 12 - bar * 3, 4 + bar * 3, 14));
        }
        break;
    case gSound:
    case gMuted:
        // Both sound pictures share the loudspeaker; a red cross or two sound waves are added to
        // it.
        c->Polygon({{2, 6}, {5, 6}, {9, 2}, {9, 14}, {5, 10}, {2, 10}});
        if (glyph == gMuted) {
            c->Pen()->SetColor(clRed);
            c->MoveTo(10, 5);
            c->LineTo(15, 11);
            c->MoveTo(15, 5);
            c->LineTo(10, 11);
        } else {
            c->MoveTo(11, 6);
            c->LineTo(11, 10);
            c->MoveTo(13, 4);
            c->LineTo(13, 12);
        }
        break;
    }
}

} // namespace

// Looks for the next scene from the position on: the first picture whose brightness grid differs
// from the one before it by more than a cut does. Reads the source under the engine's lock and
// hands the time found (or none) to the user-interface thread.
class TFramePlayer::SceneThread : public TThread
{
public:
    // Starts suspended, so that the frame can store the thread and announce the search before
    // Execute runs.
    SceneThread(TFramePlayer* frame, double from) : TThread(true), frame_(frame), from_(from) {}

protected:
    void Execute() override
    {
        // COM is set up per thread, so the worker needs its own call, paired with CoUninitialize
        // at the end. The COM pointers held in between live in inner scopes and are released
        // before that.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        double found = -1;
        PX3::XMLSourcePlayer& engine = frame_->engine_;
        if (engine.Lock()) {
            IQivXMLVideoSource* source = engine.GetSource();
            // The player's times are a thousand times finer than the source's: 2500 here becomes
            // 2.5 there.
            if (source && SUCCEEDED(source->SetPosition(from_ / 1000.0))) {
                std::vector<int> last;
                // The flag is looked at once per picture, so a stop request waits for at most the
                // picture being read.
                while (!Terminated()) {
                    Com::ComPtr<IUnknown> frame;
                    if (source->GetNextVideoFrame(frame.Put()) != S_OK || !frame) {
                        break;
                    }
                    std::vector<int> cells = Signature(frame.Get());
                    // The first picture only serves as the reference. After one without a
                    // signature, last is empty, and the next picture becomes the new reference
                    // instead of being compared.
                    if (!last.empty() && cells.size() == last.size()) {
                        long difference = 0;
                        for (size_t i = 0; i < cells.size(); ++i) {
                            difference += std::abs(cells[i] - last[i]);
                        }
                        // Average change of a cell above 30 of 255 levels: a cut, not motion.
                        if (difference > 30 * static_cast<long>(cells.size())) {
                            Com::ComPtr<IQivMediaData> data;
                            if (SUCCEEDED(frame.As(&data))) {
                                data->get_TimeStamp(&found);
                            }
                            break;
                        }
                    }
                    last = std::move(cells);
                }
            }
            engine.Unlock();
        }
        // A stopped search queues nothing, because StopSceneDetect announces the end itself. A
        // search that could not lock the engine or found no cut still reports, with found at -1.
        if (!Terminated()) {
            TFramePlayer* frame = frame_;
            // Queue does not wait for the call to run, which matters because SceneFound waits for
            // this thread to end. The lambda copies the frame pointer rather than using this,
            // since SceneFound destroys the thread object.
            Queue([frame, found] { frame->SceneFound(found, found >= 0); });
        }
        CoUninitialize();
    }

private:
    TFramePlayer* frame_;
    double from_;
};

// The full screen: a borderless window over the whole primary monitor showing the picture.
// Escape or a double click brings the picture back into the frame.
class TFramePlayer::FullScreenForm : public TForm
{
public:
    explicit FullScreenForm(TFramePlayer* frame) : TForm(nullptr), frame_(frame)
    {
        SetBorderStyle(bsNone);
        SetColor(clBlack);
        // Lets the form see the keys before the focused control does, which may be a button of the
        // player in the advanced mode.
        SetKeyPreview(true);
        screen = new TPlayerScreen(this);
        screen->SetParent(this);
        screen->SetAlign(alClient);
        screen->PictureSource = [frame] { return frame->engine_.GetPicture(); };
        screen->OnDblClick = [frame](TObject*) { frame->SetFullScreen(false); };
        OnKeyDown = [frame](TObject*, WORD& key, TShiftState) {
            if (key == VK_ESCAPE) {
                // A key set to 0 counts as handled and goes no further, so a space does not also
                // press a focused button.
                key = 0;
                frame->SetFullScreen(false);
            } else if (key == VK_SPACE) {
                key = 0;
                frame->GetState() == 1 ? frame->Pause() : frame->Play();
            }
        };
    }

    TPlayerScreen* screen = nullptr;

private:
    TFramePlayer* frame_;
};

TFramePlayer::TFramePlayer(TComponent* AOwner) : TFrame(AOwner)
{
    // Must come first: UpdateState reads the translation store and UpdateButtons the actions, and
    // both are made there.
    BuildControls();
    engine_.OnFrame = [this] { EngineFrame(); };
    engine_.OnEnd = [this] { EngineEnd(); };
    UpdateState();
    UpdateButtons();
}

TFramePlayer::~TFramePlayer()
{
    // The search thread uses the engine through the frame, so it has to be gone before anything
    // else is taken down. The engine's callbacks are cleared before its source is, so that
    // dropping the source cannot call back into a frame being destroyed.
    StopSceneDetect();
    fullScreen_.reset();
    engine_.OnFrame = nullptr;
    engine_.OnEnd = nullptr;
    engine_.SetSource(nullptr);
}

void TFramePlayer::BuildControls()
{
    SetName(u"FramePlayer");
    SetBounds(0, 0, 400, 330);
    auto* images = Make<TImageList>(this, u"ilButtons").Get();
    images->SetWidth(16);
    images->SetHeight(16);
    // Finds the image list by its name, so the list has to exist by now.
    CreateGlyphs();

    alPlayer = Make<TActionList>(this, u"alPlayer");
    alPlayer->SetImages(images);
    auto action = [this](const char16_t* name, const char16_t* caption, int image, TNotifyEvent execute) {
        TAction* a = Make<TAction>(this, name);
        a->SetActionList(alPlayer);
        a->SetCaption(caption);
        a->SetImageIndex(image);
        a->OnExecute = std::move(execute);
        return a;
    };
    aPlay = action(u"aPlay", u"Play", gPlay, [this](TObject*) { GetState() == 1 ? Pause() : Play(); });
    aStop = action(u"aStop", u"Stop", gStop, [this](TObject*) { Stop(); });
    aPrevFrame = action(u"aPrevFrame", u"Previous Frame", gPrevFrame, [this](TObject*) { PrevFrame(); });
    aNextFrame = action(u"aNextFrame", u"Next Frame", gNextFrame, [this](TObject*) { NextFrame(); });
    aNextScene =
        action(u"aNextScene", u"Next Scene", gNextScene, [this](TObject* s) { NextSceneExecute(s); });
    aFullScreen = action(u"aFullScreen", u"Full Screen", gFullScreen,
                         [this](TObject*) { SetFullScreen(!IsFullScreen()); });
    aSnapshot = action(u"aSnapshot", u"Snapshot", gSnapshot, [this](TObject* s) { SnapshotExecute(s); });
    aMute = action(u"aMute", u"Mute", gSound, [this](TObject*) { SetMute(!engine_.GetMute()); });
    // The speed actions only move the slider by one step and stop at its ends; SpeedChange does
    // the rest.
    aIncreaseSpeed = action(u"aIncreaseSpeed", u"Increase Speed", -1, [this](TObject*) {
        ssSpeed->SetValue(std::min(ssSpeed->Value() + 1, ssSpeed->MaxValue()));
    });
    aDecreaseSpeed = action(u"aDecreaseSpeed", u"Decrease Speed", -1, [this](TObject*) {
        ssSpeed->SetValue(std::max(ssSpeed->Value() - 1, ssSpeed->MinValue()));
    });

    // Bottom up: the control panel at the foot, the status line above it, the position bar
    // above that, and the picture in the rest.
    pnlControls = Make<TspSkinPanel>(this, this, u"pnlControls", 0, 296, 400, 34).Align(alBottom);
    pnlControls->OnResize = [this](TObject* sender) { pnlControlsResize(sender); };
    pnlStatus = Make<TspSkinPanel>(this, this, u"pnlStatus", 0, 274, 400, 22).Align(alBottom);
    pnlPosition = Make<TspSkinPanel>(this, this, u"pnlPosition", 0, 240, 400, 34).Align(alBottom);
    screen_ = Make<TPlayerScreen>(this, this, u"pnlScreen", 0, 0, 400, 240).Align(alClient);
    screen_->PictureSource = [this] { return engine_.GetPicture(); };
    screen_->OnResize = [this](TObject*) { UpdateDisplaySize(); };
    screen_->OnDblClick = [this](TObject*) {
        if (screenMode_ & screenModeFullScreen) {
            SetFullScreen(true);
        }
    };

    trPosition = Make<TJEXMultyTrim>(this, pnlPosition, u"trPosition", 4, 2, 392, 30).Align(alClient);
    // Set before OnChange is connected, so building the control causes no seek. The speed and
    // volume sliders get their first values in the same way.
    trPosition->SetRange(0, 0);
    trPosition->OnChange = [this](TObject* sender) { trPositionChange(sender); };
    trPosition->OnInsertSelection = [this](TObject*, int index) {
        eventsDispatcher_.OnInsertSelection(index);
    };
    trPosition->OnDeleteSelection = [this](TObject*, int index) {
        eventsDispatcher_.OnDeleteSelection(index);
    };
    trPosition->OnChangeSelection = [this](TObject*, int index) {
        eventsDispatcher_.OnChangeSelection(index);
    };
    // accept is passed on by reference, so a receiver's answer reaches the bar.
    trPosition->OnChangingSelection = [this](TObject*, int index, TQivTLSelChanging type, long start,
                                             long end, long fadeIn, long fadeOut, bool& accept) {
        eventsDispatcher_.OnChangingSelection(index, type, start, end, fadeIn, fadeOut, accept);
    };

    lblCurrentTime = Make<TLabel>(this, pnlStatus, u"lblCurrentTime", 6, 4, 200, 14).Caption(u"00:00:00.000");
    lblSpeed = Make<TLabel>(this, pnlStatus, u"lblSpeed", 236, 4, 40, 14)
                   .Anchors({akTop, akRight})
                   .Caption(SpeedText(1));
    lblSpeed->SetAlignment(taRightJustify);
    ssSpeed = Make<TspSkinTrackBar>(this, pnlStatus, u"ssSpeed", 280, 2, 114, 18).Anchors({akTop, akRight});
    ssSpeed->SetMinValue(0);
    ssSpeed->SetMaxValue(static_cast<int>(std::size(kSpeeds)) - 1);
    ssSpeed->SetValue(kNormalSpeed);
    ssSpeed->OnChange = [this](TObject* sender) { SpeedChange(sender); };

    // This array, the names and the actions run in parallel, and a button's index also gives its
    // place in the row. The volume button has no action; it gets its picture and its click handler
    // separately below.
    TspSkinButton** buttons[] = {&btnPlay,       &btnStop,     &btnPrevFrame, &btnNextFrame, &btnNextScene,
                                 &btnFullScreen, &btnSnapshot, &btnMute,      &btnVolume};
    const char16_t* names[] = {u"btnPlay",      u"btnStop",      u"btnPrevFrame",
                               u"btnNextFrame", u"btnNextScene", u"btnFullScreen",
                               u"btnSnapshot",  u"btnMute",      u"btnVolume"};
    TAction* actions[] = {aPlay,       aStop,     aPrevFrame, aNextFrame, aNextScene,
                          aFullScreen, aSnapshot, aMute,      nullptr};
    // The row 3 pixels down the control panel, where the dialogs that lay a tool panel of their
    // own over the player's buttons put it: a button under such a panel stays wholly covered.
    for (size_t i = 0; i < std::size(buttons); ++i) {
        *buttons[i] =
            Make<TspSkinButton>(this, pnlControls, names[i], 4 + static_cast<int>(i) * 30, 3, 28, 26)
                .Set(&TspSkinButton::SetImageList, images);
        // An action hands its caption to the button, so the caption is cleared after this and not
        // before.
        if (actions[i]) {
            (*buttons[i])->SetAction(actions[i]);
        }
        (*buttons[i])->SetCaption(u"");
        (*buttons[i])->SetShowHint(true);
    }
    btnVolume->SetImageIndex(gVolume);
    tbVolume = Make<TspSkinTrackBar>(this, pnlControls, u"tbVolume", 280, 8, 110, 18).Visible(false);
    tbVolume->SetMinValue(0);
    tbVolume->SetMaxValue(100);
    tbVolume->SetValue(100);
    tbVolume->OnChange = [this](TObject* sender) { VolumeChange(sender); };
    btnVolume->OnClick = [this](TObject*) { tbVolume->SetVisible(!tbVolume->Visible()); };

    siLang1 = Make<TsiLang>(this, u"siLang1");
    SetUpTranslationStore(siLang1, u"FramePlayer.siLang1");
    dlgSnapshot = Make<TSaveDialog>(this, u"dlgSnapshot");
    dlgSnapshot->SetFilter(u"PNG pictures (*.png)|*.png");
    dlgSnapshot->SetDefaultExt(u"png");
    // Resizes that came before the volume slider existed were ignored, so the slider is placed
    // once here.
    pnlControlsResize(pnlControls);
}

void TFramePlayer::CreateGlyphs()
{
    auto* images = static_cast<TImageList*>(FindComponent(u"ilButtons"));
    for (int glyph = 0; glyph < gCount; ++glyph) {
        AddDrawnPicture(images, TColor(0x303030), [glyph](TCanvas* c) { DrawGlyph(c, glyph); });
    }
}

void TFramePlayer::pnlControlsResize(TObject*)
{
    // The panel's OnResize is connected before the buttons and the slider are made, so a resize
    // can arrive while they are still null.
    if (!tbVolume || !btnVolume) {
        return;
    }
    // The volume slider goes right of the buttons as long as there is room.
    const int left = btnVolume->Left() + btnVolume->Width() + 6;
    // Between 40 and 110 wide. With the volume button ending at 272, left is 278: a panel of 400
    // leaves 116 and gives 110, one of 340 gives 56, and one of 300 leaves only 16 and gives 40.
    tbVolume->SetBounds(left, 8, std::max(40, std::min(110, pnlControls->Width() - left - 6)), 18);
    eventsDispatcher_.OnControlsResize(this);
}

void TFramePlayer::UpdateState()
{
    for (const ControlHint& hint : kHints) {
        if (auto* control = dynamic_cast<TControl*>(FindComponent(hint.name))) {
            control->SetHint(siLang1->GetText(hint.key));
            control->SetShowHint(true);
        }
    }
    ShowPosition(false);
}

// Values other than 1 and 2 leave the button skins as they are, but are still stored and reported.
void TFramePlayer::SetButtonsLayout(int layout)
{
    buttonsLayout_ = layout;
    if (layout == 1) {
        btnPrevFrame->SetSkinDataName(u"AcorFirstButton");
        btnNextFrame->SetSkinDataName(u"AcorLastButton");
    } else if (layout == 2) {
        btnPrevFrame->SetSkinDataName(u"button");
        btnNextFrame->SetSkinDataName(u"button");
    }
    eventsDispatcher_.OnButtonsLayoutChange(this, layout);
}

void TFramePlayer::SetScreenMode(int set)
{
    screenMode_ = set;
    // Taking the permission away also ends a full screen that is showing. SetFullScreen checks the
    // permission only when switching on, so this call goes through.
    if (!(set & screenModeFullScreen) && IsFullScreen()) {
        SetFullScreen(false);
    }
    UpdateButtons();
    eventsDispatcher_.OnScreenModeChange(this, set);
}

void TFramePlayer::SetFullScreen(bool on)
{
    // Returning when nothing would change also keeps OnFullScreenChange to real switches.
    if (on == IsFullScreen() || (on && !(screenMode_ & screenModeFullScreen))) {
        return;
    }
    if (on) {
        fullScreen_ = std::make_unique<FullScreenForm>(this);
        TMonitor* monitor = Screen->PrimaryMonitor();
        const TRect area = monitor ? monitor->BoundsRect() : TRect(0, 0, 1024, 768);
        fullScreen_->SetBounds(area.left, area.top, area.Width(), area.Height());
        if (screenMode_ & screenModeAdvanced) {
            // The advanced mode keeps the transport and the position bar at the foot.
            pnlPosition->SetParent(fullScreen_.get());
            pnlControls->SetParent(fullScreen_.get());
        }
        fullScreen_->Show();
        // Connected only after Show, so the first size is passed on by the direct call that
        // follows.
        fullScreen_->screen->OnResize = [this](TObject*) { UpdateDisplaySize(); };
        UpdateDisplaySize();
    } else {
        // A parent takes its child controls with it when it is destroyed, so the panels must be
        // back on the frame before the form goes.
        if (pnlControls->Parent() != this) {
            pnlPosition->SetParent(this);
            pnlControls->SetParent(this);
        }
        // Comes before UpdateDisplaySize, which picks the full screen as long as the form exists.
        fullScreen_.reset();
        UpdateDisplaySize();
    }
    eventsDispatcher_.OnFullScreenChange(this, on);
}

// Leaves the position bar and the time label as they were; OpenSource brings them up to date.
void TFramePlayer::SetSource(IQivXMLVideoSource* source)
{
    StopSceneDetect();
    engine_.SetSource(source);
    UpdateButtons();
}

void TFramePlayer::OpenSource()
{
    StopSceneDetect();
    engine_.Open();
    // Changing the range or the value can raise the bar's OnChange, which would be taken for a
    // seek by the user; the flag makes trPositionChange ignore it.
    movingBar_ = true;
    trPosition->SetRange(0, static_cast<int>(engine_.GetDuration()));
    trPosition->SetValue(0);
    movingBar_ = false;
    ShowPosition(false);
    UpdateButtons();
    eventsDispatcher_.OnSourceChange(this);
}

IQivXMLVideoSource* TFramePlayer::GetSource() const
{
    return engine_.GetSource();
}

bool TFramePlayer::SetXMLSource(const UnicodeString& xml)
{
    // Position and play state are read before the source is replaced, to be restored on the new
    // one.
    const double position = engine_.GetPosition();
    const bool playing = engine_.GetState() == PX3::XMLSourcePlayer::psPlaying;
    // Kept even when no source can be made from it, so the overload without arguments can try the
    // same text again.
    xml_ = xml;
    Com::ComPtr<IQivXMLVideoSource> source;
    if (FAILED(PX3::XMLSourcePlayer::CreateSource(xml, source.Put()))) {
        // A failure leaves the player open without a source, so neither the old picture's range
        // nor its enabled buttons remain.
        SetSource(nullptr);
        OpenSource();
        return false;
    }
    SetSource(source.Get());
    OpenSource();
    if (position > 0) {
        // The new source may be shorter: position 8000 with a duration of 5000 ends up at 5000.
        SetPosition(std::min(position, engine_.GetDuration()));
    }
    if (playing) {
        Play();
    }
    return true;
}

bool TFramePlayer::SetXMLSource()
{
    // The copy keeps the argument separate from xml_, which the other overload assigns to.
    return SetXMLSource(UnicodeString(xml_));
}

void TFramePlayer::SetPosition(double time)
{
    // A seek ends a search for the next scene, which holds the source while it reads.
    StopSceneDetect();
    engine_.Seek(time);
    ShowPosition(true);
}

double TFramePlayer::GetCurrentTime() const
{
    return engine_.GetPosition();
}

void TFramePlayer::Play()
{
    if (!GetSource()) {
        return;
    }
    StopSceneDetect();
    engine_.Play();
    UpdateButtons();
    // The engine may not have started, so OnPlay is raised only when it really is playing.
    if (engine_.GetState() == PX3::XMLSourcePlayer::psPlaying) {
        eventsDispatcher_.OnPlay(this);
    }
}

void TFramePlayer::Pause()
{
    if (engine_.GetState() != PX3::XMLSourcePlayer::psPlaying) {
        return;
    }
    engine_.Pause();
    UpdateButtons();
    ShowPosition(true);
    eventsDispatcher_.OnPause(this);
}

void TFramePlayer::Stop()
{
    StopSceneDetect();
    engine_.Stop();
    UpdateButtons();
    ShowPosition(true);
    eventsDispatcher_.OnStop(this);
}

void TFramePlayer::PrevFrame()
{
    StopSceneDetect();
    // When the engine cannot step, nothing is refreshed or reported.
    if (engine_.StepBack()) {
        UpdateButtons();
        ShowPosition(true);
        eventsDispatcher_.OnFrameStep(this, -1);
    }
}

void TFramePlayer::NextFrame()
{
    StopSceneDetect();
    if (engine_.StepForward()) {
        UpdateButtons();
        ShowPosition(true);
        eventsDispatcher_.OnFrameStep(this, 1);
    }
}

int TFramePlayer::GetState() const
{
    return static_cast<int>(engine_.GetState());
}

bool TFramePlayer::LockSource()
{
    // Only a true result is to be paired with Unlock, as SceneThread does.
    return engine_.Lock();
}

void TFramePlayer::Unlock()
{
    engine_.Unlock();
}

void TFramePlayer::trPositionChange(TObject*)
{
    // Set while the player itself moves the bar; without this check playback would seek to its own
    // position at each update.
    if (movingBar_) {
        return;
    }
    StopSceneDetect();
    engine_.Seek(trPosition->Value());
    // Not reported from here, because OnPositionChange follows directly and would otherwise be
    // heard twice.
    ShowPosition(false);
    eventsDispatcher_.OnPositionChange(this);
}

void TFramePlayer::ShowPosition(bool report)
{
    const double position = engine_.GetPosition();
    // The bar holds whole numbers, so 1234.6 is compared and shown as 1234, and the bar is left
    // alone while the whole part stays the same.
    if (trPosition && trPosition->Value() != static_cast<int>(position)) {
        movingBar_ = true;
        trPosition->SetValue(static_cast<int>(position));
        movingBar_ = false;
    }
    if (lblCurrentTime) {
        lblCurrentTime->SetCaption(REZOVUZI::TimeToStr(static_cast<LONG>(position), 3) + u" / " +
                                   REZOVUZI::TimeToStr(static_cast<LONG>(engine_.GetDuration()), 3));
    }
    RefreshScreens();
    if (report) {
        eventsDispatcher_.OnPositionChange(this);
    }
}

void TFramePlayer::UpdateDisplaySize()
{
    // The pictures are made at the size of the screen that shows them.
    TControl* shown =
        fullScreen_ ? static_cast<TControl*>(fullScreen_->screen) : static_cast<TControl*>(screen_);
    if (shown) {
        engine_.SetDisplaySize(shown->ClientWidth(), shown->ClientHeight());
    }
    RefreshScreens();
}

void TFramePlayer::RefreshScreens()
{
    if (screen_) {
        screen_->Invalidate();
    }
    if (fullScreen_) {
        fullScreen_->screen->Invalidate();
    }
}

// Called after whatever may change the source, the play state, the mute state or the screen mode;
// it derives everything from the current state and can be repeated freely.
void TFramePlayer::UpdateButtons()
{
    const bool source = GetSource() != nullptr;
    const bool playing = engine_.GetState() == PX3::XMLSourcePlayer::psPlaying;
    // Only the picture changes: the buttons show no captions.
    aPlay->SetImageIndex(playing ? gPause : gPlay);
    for (TAction* action : {aPlay, aStop, aPrevFrame, aNextFrame, aNextScene, aSnapshot}) {
        action->SetEnabled(source);
    }
    aFullScreen->SetEnabled((screenMode_ & screenModeFullScreen) != 0);
    aMute->SetImageIndex(engine_.GetMute() ? gMuted : gSound);
}

void TFramePlayer::EngineFrame()
{
    ShowPosition(true);
}

// Runs when the engine reaches the end by itself; Stop is not involved, so receivers hear
// OnPlayEnd and not OnStop.
void TFramePlayer::EngineEnd()
{
    UpdateButtons();
    ShowPosition(true);
    eventsDispatcher_.OnPlayEnd(this);
}

void TFramePlayer::SetSpeed(double speed)
{
    // On a tie min_element keeps the first, which is the slower speed: 1.25 lies as far from 1.0
    // as from 1.5 and gives 1.0, and 3.0 gives 2.0.
    const double* nearest =
        std::min_element(std::begin(kSpeeds), std::end(kSpeeds),
                         [speed](double a, double b) { return std::fabs(a - speed) < std::fabs(b - speed); });
    ssSpeed->SetValue(static_cast<int>(nearest - std::begin(kSpeeds)));
}

void TFramePlayer::SpeedChange(TObject*)
{
    // The clamp keeps the index inside the table whatever the slider reports.
    const double speed = kSpeeds[std::clamp(ssSpeed->Value(), 0, static_cast<int>(std::size(kSpeeds)) - 1)];
    engine_.SetSpeed(speed);
    lblSpeed->SetCaption(SpeedText(speed));
    UpdateButtons();
    eventsDispatcher_.OnSpeedChange(this, speed);
}

void TFramePlayer::SetMute(bool mute)
{
    if (mute == engine_.GetMute()) {
        return;
    }
    engine_.SetMute(mute);
    UpdateButtons();
    eventsDispatcher_.OnMuteChange(this, mute);
}

void TFramePlayer::SetVolume(int volume)
{
    tbVolume->SetValue(std::clamp(volume, 0, 100));
}

void TFramePlayer::VolumeChange(TObject*)
{
    engine_.SetVolume(tbVolume->Value());
    eventsDispatcher_.OnVolumeChange(this, tbVolume->Value());
}

bool TFramePlayer::SaveSnapshot(const UnicodeString& fileName)
{
    // The snapshot has the source's own size, whatever size the picture is shown at.
    TBitmap* made = nullptr;
    if (fileName.IsEmpty() || !PX3::VideoDataToBitmap(engine_.GetFrame(), &made)) {
        return false;
    }
    // Takes ownership of the bitmap, so it is freed on each way out.
    std::unique_ptr<TBitmap> picture(made);
    TPngImage png;
    png.Assign(picture.get());
    TMemoryStream stream;
    // The PNG is completed in memory before the file is opened. OnSnapshot is raised only after
    // opening, writing and committing have all succeeded.
    png.SaveToStream(&stream);
    Platform::AtomicFile file;
    if (!file.Open(Platform::Utf16ToUtf8(fileName.c_str())) ||
        !file.Write(stream.Memory(), static_cast<size_t>(stream.Size())) || !file.Commit()) {
        return false;
    }
    eventsDispatcher_.OnSnapshot(this, fileName);
    return true;
}

void TFramePlayer::SnapshotExecute(TObject*)
{
    if (!engine_.GetFrame()) {
        return;
    }
    // Playback must rest while the dialog is open, because SaveSnapshot fetches the engine's
    // picture only after a name has been chosen.
    Pause();
    dlgSnapshot->SetFileName(u"Snapshot " + REZOVUZI::TimeToStr(static_cast<LONG>(GetCurrentTime()), 0) +
                             u".png");
    if (dlgSnapshot->Execute()) {
        if (!SaveSnapshot(dlgSnapshot->FileName())) {
            ShowMessageDlg(siLang1->GetText(u"IDS_11") + u"\r\n" + dlgSnapshot->FileName(), 1, 1u << qmbOK);
        }
    }
}

void TFramePlayer::NextSceneExecute(TObject*)
{
    // A second request during a running search is ignored.
    if (!GetSource() || sceneThread_) {
        return;
    }
    Pause();
    // Begins one picture after the current one, so searching again from a scene just found moves
    // on.
    sceneThread_ = std::make_unique<SceneThread>(this, GetCurrentTime() + engine_.GetFrameTime());
    eventsDispatcher_.OnSceneDetectChange(this, true);
    sceneThread_->Start();
}

void TFramePlayer::SceneFound(double time, bool found)
{
    if (sceneThread_) {
        // The thread has at most its last few statements left, so this wait is short.
        sceneThread_->WaitFor();
        // Must be cleared before SetPosition, whose StopSceneDetect would otherwise announce the
        // end of the search a second time.
        sceneThread_.reset();
    }
    eventsDispatcher_.OnSceneDetectChange(this, false);
    // Without a cut the search ends at the last picture.
    SetPosition(found ? time : engine_.GetDuration());
}

// Returns only when the worker has ended and given up the engine's lock, so the caller can use the
// engine straight away. It does nothing when no search is running, which lets the transport
// methods call it unconditionally.
void TFramePlayer::StopSceneDetect()
{
    if (sceneThread_) {
        sceneThread_->Terminate();
        sceneThread_->WaitFor();
        sceneThread_.reset();
        eventsDispatcher_.OnSceneDetectChange(this, false);
    }
}

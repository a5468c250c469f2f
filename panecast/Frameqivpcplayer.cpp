/*
 * Wraps a video file control in a frame with a seek bar, status line, buttons and volume pop-up.
 * OpenFile waits for the control to load and leaves it stopped; the action handlers then move
 * PlayState between playing, paused and stopped, and switch timer, cover panel and play button
 * along with it. While playing, a timer copies the position to the seek bar and carries out the
 * stop that PlayerPlayStop notes in EndReached. Dragging, Resizing and Resending tell the seek
 * bar's handlers whether a change comes from the user or from the frame itself.
 */
#include "panecast/Frameqivpcplayer.h"

#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"
#include "platform/skin/TspPngImage.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

// The least video size for which fitting the window is offered.
constexpr int FitMinWidth = 407;
// Both limits must be reached. Without an open file the frame reports a size of 0 x 0, so fitting
// is then never offered.
constexpr int FitMinHeight = 255;
// The status line's labels start this far from the left.
constexpr int StatusLeft = 6;

// The order must match the img constants, since ImageName uses them as indexes.
const char16_t* const kImageNames[] = {u"Play",     u"Pause",     u"Stop", u"Fit",     u"SoundFull",
                                       u"SoundMin", u"SoundNone", u"Mute", u"DropDown"};

// The button pictures, white on a background colour that the speed button leaves out (the
// colour of the bottom-left pixel).
constexpr TColor GlyphBack = clFuchsia;

// A triangle pointing right, filled column by column in the brush colour.
void Triangle(TCanvas* c, int left, int top, int width, int height)
{
    for (int x = 0; x < width; ++x) {
        // The column shrinks by the inset at both ends. At width 9 and height 10, column 0 is 10
        // pixels high, while column 8 has an inset of 80 / 18 = 4 and is 2 pixels high.
        const int inset = x * height / (2 * width);
        c->FillRect(TRect(left + x, top + inset, left + x + 1, top + height - inset));
    }
}

void Speaker(TCanvas* c)
{
    const TPoint points[] = {TPoint(3, 6),   TPoint(6, 6),  TPoint(10, 2),
                             TPoint(10, 14), TPoint(6, 10), TPoint(3, 10)};
    // The canvas takes the index of the last point, not the count.
    c->Polygon(points, 5);
}

void DrawGlyph(int index, TBitmap& bitmap)
{
    // The same size as the entries of imlButtons, which are filled from these bitmaps.
    bitmap.SetSize(20, 17);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(GlyphBack);
    c->FillRect(TRect(0, 0, 20, 17));
    c->Brush()->SetColor(clWhite);
    c->Pen()->SetColor(clWhite);
    switch (index) {
    case TFrameQIVPCPlayer::imgPlay:
        Triangle(c, 6, 3, 9, 10);
        break;
    case TFrameQIVPCPlayer::imgPause:
        c->FillRect(TRect(6, 3, 9, 14));
        c->FillRect(TRect(11, 3, 14, 14));
        break;
    case TFrameQIVPCPlayer::imgStop:
        c->FillRect(TRect(5, 3, 15, 13));
        break;
    case TFrameQIVPCPlayer::imgFit:
        // A clear brush makes Rectangle draw just the outline; the solid style has to return
        // before the inner block is filled.
        c->Brush()->SetStyle(bsClear);
        c->Rectangle(3, 3, 17, 14);
        c->Brush()->SetStyle(bsSolid);
        c->FillRect(TRect(6, 6, 14, 11));
        break;
    case TFrameQIVPCPlayer::imgSoundFull:
    case TFrameQIVPCPlayer::imgSoundMin:
    case TFrameQIVPCPlayer::imgSoundNone:
        Speaker(c);
        // One, two or three waves for the level.
        for (int wave = 0; wave < 3 - (index - TFrameQIVPCPlayer::imgSoundFull); ++wave) {
            // Each further wave stands two pixels to the right and reaches two pixels further up
            // and down, giving heights of 3, 7 and 11. The count relies on the constants for full,
            // minimum and none following one another.
            c->FillRect(TRect(12 + wave * 2, 7 - wave * 2, 13 + wave * 2, 10 + wave * 2));
        }
        break;
    case TFrameQIVPCPlayer::imgMute:
        Speaker(c);
        c->MoveTo(12, 5);
        c->LineTo(18, 11);
        c->MoveTo(18, 5);
        c->LineTo(12, 11);
        break;
    case TFrameQIVPCPlayer::imgDropDown: {
        const TPoint points[] = {TPoint(3, 7), TPoint(10, 7), TPoint(6, 11)};
        // Three corners, so the last index is 2.
        c->Polygon(points, 2);
        break;
    }
    default:
        break;
    }
}

// A 12 x 12 state icon of the status line: play, pause or stop in white.
void DrawStatusIcon(int index, TImage* image)
{
    TBitmap bitmap;
    bitmap.SetSize(12, 12);
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetColor(clBlack);
    c->FillRect(TRect(0, 0, 12, 12));
    c->Brush()->SetColor(clWhite);
    c->Pen()->SetColor(clWhite);
    if (index == TFrameQIVPCPlayer::imgPlay) {
        Triangle(c, 2, 1, 8, 10);
    } else if (index == TFrameQIVPCPlayer::imgPause) {
        c->FillRect(TRect(2, 1, 5, 11));
        c->FillRect(TRect(7, 1, 10, 11));
    } else {
        c->FillRect(TRect(1, 1, 11, 11));
    }
    image->Picture()->Assign(&bitmap);
}

// The status line's background: dark grey, lighter at the top.
void DrawStatusBack(TImage* image)
{
    TBitmap bitmap;
    bitmap.SetSize(1, 23);
    TCanvas* c = bitmap.Canvas();
    for (int y = 0; y < 23; ++y) {
        // Runs from 72 in the top row to 28 in the last, with the same value in red, green and
        // blue. One column is enough, because the image stretches it over the whole line.
        const int level = 72 - y * 2;
        c->Brush()->SetColor(TColor(level | (level << 8) | (level << 16)));
        c->FillRect(TRect(0, y, 1, y + 1));
    }
    image->Picture()->Assign(&bitmap);
}

TLabel* StatusLabel(TFrameQIVPCPlayer* frame, TPanel* parent, const char16_t* name, int left, int width,
                    const UnicodeString& caption, bool right)
{
    TLabel* label = Make<TLabel>(frame, parent, name, left, 5, width, 13).Caption(caption);
    label->SetTransparent(true);
    label->Font()->SetName(u"Tahoma");
    label->Font()->SetHeight(-13);
    label->Font()->SetColor(clWhite);
    label->Font()->SetStyle(TFontStyles{fsBold});
    if (right) {
        // The text fits whatever the font makes of it; the right edge stays where it was designed.
        label->SetAlignment(taRightJustify);
        label->SetAnchors(TAnchors{akTop, akRight});
        label->SetAutoSize(true);
        // Auto-sizing may have changed the width, so left is computed back from the designed right
        // edge; lblTime, for instance, ends at 397 + 48 = 445.
        label->SetLeft(left + width - label->Width());
    }
    return label;
}

} // namespace

const char16_t* TFrameQIVPCPlayer::ImageName(int index)
{
    // An index outside the table gives an empty name instead of reading past its end.
    return index >= 0 && index <= imgDropDown ? kImageNames[index] : u"";
}

UnicodeString TFrameQIVPCPlayer::TimeText(double milliseconds)
{
    // Negative values, and NaN, count as zero. 3,725,900 ms gives 1 hour and 3,725 - 3,600 = 125
    // seconds, shown as 01:02:05; the fraction of a second is dropped.
    const int64_t t = milliseconds > 0 ? static_cast<int64_t>(milliseconds) : 0;
    const int64_t hours = t / 3600000;
    const int64_t s = t / 1000 - hours * 3600;
    char text[32];
    std::snprintf(text, sizeof text, "%02i:%02i:%02i", static_cast<int>(hours), static_cast<int>(s / 60),
                  static_cast<int>(s % 60));
    return UnicodeString(text);
}

TFrameQIVPCPlayer::TFrameQIVPCPlayer(TComponent* AOwner) : TFrame(AOwner)
{
    SetName(u"CfrmPlayer");
    SetBounds(0, 0, 512, 405);
    Font()->SetName(u"Tahoma");
    Font()->SetHeight(-11);
    siLang = Make<TsiLang>(this, u"siLang");
    SetUpTranslationStore(siLang, u"FrameQIVPCPlayer.siLang");

    imlButtons = Make<TspPngImageList>(this, u"imlButtons");
    imlButtons->SetWidth(20);
    imlButtons->SetHeight(17);
    // Added in the order of the constants, so an action's ImageIndex serves both as index into
    // this list and as argument to DrawGlyph.
    for (int i = imgPlay; i <= imgDropDown; ++i) {
        TBitmap bitmap;
        DrawGlyph(i, bitmap);
        TspPngImage png;
        png.Assign(&bitmap);
        imlButtons->AddPng(&png);
    }

    pnlPlayer = Make<TPanel>(this, this, u"pnlPlayer", 0, 0, 512, 343)
                    .Anchors({akLeft, akTop, akRight, akBottom})
                    .Set(&TPanel::SetColor, clBlack)
                    .Set(&TPanel::SetBevelOuter, bvNone);
    // A disabled parent keeps mouse and keyboard input away from the video control inside it.
    pnlPlayer->SetEnabled(false);
    pnlStatus = Make<TPanel>(this, pnlPlayer, u"pnlStatus", 0, 320, 512, 23)
                    .Set(&TPanel::SetAlign, alBottom)
                    .Set(&TPanel::SetColor, clBlack)
                    .Set(&TPanel::SetBevelOuter, bvNone);
    pnlStatus->SetDoubleBuffered(true);
    Player = new TCVideoFilePlayerCtrl(this);
    Player->SetName(u"Player");
    Player->SetParent(pnlPlayer);
    Player->SetAlign(alClient);
    Player->OnParsingFile = [this](TObject* Sender, int percent) { PlayerParsingFile(Sender, percent); };
    Player->OnPlayerInitialized = [this](TObject* Sender) { PlayerInitialized(Sender); };
    Player->OnPlayStop = [this](TObject* Sender) { PlayerPlayStop(Sender); };
    // Shares the client area with the video control and hides it while nothing plays; play sends
    // this panel to the back, stop brings it to the front.
    pnlBlack = Make<TPanel>(this, pnlPlayer, u"pnlBlack", 0, 0, 512, 320)
                   .Set(&TPanel::SetAlign, alClient)
                   .Set(&TPanel::SetColor, clBlack)
                   .Set(&TPanel::SetBevelOuter, bvNone);

    imgStatus = Make<TImage>(this, pnlStatus, u"imgStatus", 0, 0, 512, 23).Set(&TImage::SetAlign, alClient);
    imgStatus->SetStretch(true);
    DrawStatusBack(imgStatus);
    shpDelimiter = Make<TPanel>(this, pnlStatus, u"shpDelimiter", 0, 0, 512, 1)
                       .Set(&TPanel::SetAlign, alTop)
                       .Set(&TPanel::SetColor, clWhite)
                       .Set(&TPanel::SetBevelOuter, bvNone);
    shpDelimiter->SetVisible(false);
    TImage* icons[] = {nullptr, nullptr, nullptr};
    const char16_t* iconNames[] = {u"imgStatusPlay", u"imgStatusPause", u"imgStatusStop"};
    // The loop index is passed on as the icon index, so it relies on play, pause and stop being
    // the constants 0, 1 and 2.
    for (int i = 0; i < 3; ++i) {
        icons[i] = Make<TImage>(this, pnlStatus, iconNames[i], StatusLeft, 7, 12, 12);
        DrawStatusIcon(i, icons[i]);
        icons[i]->SetVisible(false);
    }
    imgStatusPlay = icons[0];
    imgStatusPause = icons[1];
    imgStatusStop = icons[2];
    lblStatus = StatusLabel(this, pnlStatus, u"lblStatus", StatusLeft, 100, NoVideoText, false);
    lblStatus->SetAutoSize(true);
    lblName = StatusLabel(this, pnlStatus, u"lblName", 378, 3, u"", true);
    lblTime = StatusLabel(this, pnlStatus, u"lblTime", 397, 48, u"00:00:00", true);
    lblDelimiter = StatusLabel(this, pnlStatus, u"lblDelimiter", 449, 6, u"/", true);
    lblDuration = StatusLabel(this, pnlStatus, u"lblDuration", 459, 48, u"00:00:00", true);
    // A black copy one pixel right of and below each label, the label itself in front.
    for (TLabel* label : {lblStatus, lblTime, lblDuration, lblDelimiter, lblName}) {
        auto* shadow = new TLabel(this);
        shadow->SetParent(label->Parent());
        shadow->Font()->Assign(label->Font());
        shadow->Font()->SetColor(clBlack);
        shadow->SetTransparent(label->Transparent());
        shadow->SetAlignment(label->Alignment());
        shadow->SetAutoSize(label->AutoSize());
        shadow->SetBounds(label->Left() + 1, label->Top() + 1, label->Width(), label->Height());
        shadow->SetCaption(label->Caption());
        shadow->SetAnchors(label->Anchors());
        shadow->SetAlign(label->Align());
        label->BringToFront();
        // Later changes of text or position look the copy up here, so that both move together.
        shadows_[label] = shadow;
    }

    CpnlControls =
        Make<TspSkinPanel>(this, this, u"CpnlControls", 0, 343, 512, 62).Anchors({akLeft, akRight, akBottom});
    CpnlControls->SetSkinData(GlobalSkin());
    sldPos = Make<TspSkinTrackBar>(this, CpnlControls, u"sldPos", 0, 0, 512, 24)
                 .Anchors({akLeft, akTop, akRight})
                 .Hint(u"Seek");
    sldPos->SetSkinDataName(u"JEXMultyTrim");
    sldPos->SetSkinData(GlobalSkin());
    sldPos->SetMinValue(0);
    sldPos->SetMaxValue(1000);
    sldPos->SetJumpWhenClick(true);
    sldPos->SetCursor(crHandPoint);
    // Seeking becomes possible with the first Play and ends with Stop.
    sldPos->SetEnabled(false);
    sldPos->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        sldPosMouseDown(Sender, Button, Shift, X, Y);
    };
    sldPos->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        sldPosMouseUp(Sender, Button, Shift, X, Y);
    };
    sldPos->OnChange = [this](TObject* Sender) { sldPosChange(Sender); };
    sldPos->OnResize = [this](TObject* Sender) { sldPosResize(Sender); };

    btnPlay = Make<TspSkinSpeedButton>(this, CpnlControls, u"btnPlay", 6, 30, 42, 29);
    btnStop = Make<TspSkinSpeedButton>(this, CpnlControls, u"btnStop", 48, 30, 28, 29).Hint(u"Stop");
    btnFit =
        Make<TspSkinSpeedButton>(this, CpnlControls, u"btnFit", 79, 30, 35, 29).Hint(u"Fit to the video");
    btnSound = Make<TspSkinSpeedButton>(this, CpnlControls, u"btnSound", 117, 30, 30, 29).Hint(u"Mute");
    btnVolume = Make<TspSkinSpeedButton>(this, CpnlControls, u"btnVolume", 147, 30, 14, 29).Hint(u"Volume");
    btnVolume->SetGroupIndex(1);
    // A group of one button that may also be up turns it into a toggle: Down() tells
    // btnVolumeClick whether to show or hide the pop-up.
    btnVolume->SetAllowAllUp(true);
    for (TspSkinSpeedButton* button : {btnPlay, btnStop, btnFit, btnSound, btnVolume}) {
        button->SetSkinData(GlobalSkin());
    }
    SetButtonImage(btnStop, imgStop);
    SetButtonImage(btnFit, imgFit);
    SetButtonImage(btnSound, imgSoundFull);
    SetButtonImage(btnVolume, imgDropDown);
    // The button runs whichever action ShowPlayAction chose last. The action is looked up at click
    // time, as the actions do not exist yet at this point of the constructor.
    btnPlay->OnClick = [this](TObject*) {
        if (playButtonAction_) {
            playButtonAction_->Execute();
        }
    };
    btnStop->OnClick = [this](TObject*) { acStop->Execute(); };
    btnSound->OnClick = [this](TObject* Sender) { btnSoundClick(Sender); };
    btnVolume->OnClick = [this](TObject* Sender) { btnVolumeClick(Sender); };

    pnlVolume = Make<TspSkinPanel>(this, this, u"pnlVolume", 117, 293, 44, 80).Anchors({akLeft, akBottom});
    pnlVolume->SetSkinData(GlobalSkin());
    pnlVolume->SetVisible(false);
    trbVolume = Make<TspSkinTrackBar>(this, pnlVolume, u"trbVolume", 13, 4, 20, 72);
    trbVolume->SetSkinData(GlobalSkin());
    trbVolume->SetVertical(true);
    trbVolume->SetMinValue(0);
    trbVolume->SetMaxValue(65535);
    trbVolume->SetTabStop(true);
    // Set before OnChange is attached, so taking over the control's present volume does not run
    // trbVolumeChange and alter the mute state.
    trbVolume->SetValue(Player->GetAudioVolume());
    trbVolume->OnChange = [this](TObject* Sender) { trbVolumeChange(Sender); };
    trbVolume->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState Shift) {
        trbVolumeKeyDown(Sender, Key, Shift);
    };

    tmrTime = Make<TTimer>(this, u"tmrTime");
    tmrTime->SetEnabled(false);
    tmrTime->SetInterval(100);
    tmrTime->SetOnTimer([this](TObject* Sender) { tmrTimeTimer(Sender); });

    alActions = Make<TActionList>(this, u"alActions");
    // Builds an action whose caption doubles as its hint. It starts disabled, and
    // SetControlsEnabled switches it on once a file is ready.
    const auto action = [this](const char16_t* name, const char16_t* caption, int image,
                               void (TFrameQIVPCPlayer::*handler)(TObject*)) {
        TAction* made = Make<TAction>(this, name);
        made->SetActionList(alActions);
        made->SetCaption(caption);
        made->SetHint(caption);
        made->SetImageIndex(image);
        made->OnExecute = [this, handler](TObject* Sender) { (this->*handler)(Sender); };
        made->SetEnabled(false);
        return made;
    };
    acPlay = action(u"acPlay", u"Play", imgPlay, &TFrameQIVPCPlayer::acPlayExecute);
    acPause = action(u"acPause", u"Pause", imgPause, &TFrameQIVPCPlayer::acPauseExecute);
    acStop = action(u"acStop", u"Stop", imgStop, &TFrameQIVPCPlayer::acStopExecute);
    acStop->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    ShowPlayAction(acPlay);

    apeEvents = Make<TApplicationEvents>(this, u"apeEvents");
    apeEvents->OnMessage = [this](MSG& Msg, bool& Handled) { apeEventsMessage(Msg, Handled); };

    ShowStatus(NoVideoText, nullptr);
    SetControlsEnabled(false);
    // The seek bar's range follows its length from the start, not only after a resize.
    sldPosResize(sldPos);
}

TFrameQIVPCPlayer::~TFrameQIVPCPlayer()
{
    // The hook sees the messages of the whole application, so it is detached before the parts it
    // uses go away.
    apeEvents->OnMessage = nullptr;
    tmrTime->SetEnabled(false);
    if (Opened) {
        Player->CloseFile();
    }
}

TLabel* TFrameQIVPCPlayer::Shadow(TLabel* label) const
{
    // Labels without a copy give null, which the callers test for.
    const auto found = shadows_.find(label);
    return found == shadows_.end() ? nullptr : found->second;
}

bool TFrameQIVPCPlayer::StartOpen(const UnicodeString& path)
{
    return Player->OpenFile(path);
}

int TFrameQIVPCPlayer::LoadState() const
{
    return Player->LoadState();
}

int16_t TFrameQIVPCPlayer::OpenFile(const UnicodeString& path)
{
    // Resets state, labels and controls first, so a failed opening leaves the frame closed and not
    // showing the previous file.
    CloseFile();
    int16_t result = 0;
    if (StartOpen(path)) {
        // The control loads on its own threads; the wait processes messages so that its progress
        // and the user's input are handled, and ends at the time-out however the control stands.
        const DWORD start = GetTickCount();
        int state = LoadState();
        // Three ways out: ready, failed or timed out. The unsigned tick difference also holds
        // across a wrap of the counter. Since messages are pumped here, handlers of the owning
        // window can run before this method returns.
        while (state != QivLoadReady && state != QivLoadFailed && GetTickCount() - start < OpenTimeoutMs) {
            Sleep(1);
            Application->ProcessMessages();
            state = LoadState();
        }
        if (state == QivLoadReady) {
            // Must come before Stop(), which returns without doing anything while no file counts
            // as open. Stop() then brings up the black panel, the stopped status and PlayState 3.
            Opened = true;
            PlayState = 1;
            Stop();
            Player->SetAspectType(0);
            SetTimeLabel(lblDuration, std::trunc(Player->Duration()));
            Sleep(100);
            result = 1;
        } else {
            // A load that timed out may still be under way, so the control is told to close as
            // well.
            Player->CloseFile();
        }
    }
    // The control may have reported its initialisation while the file was still loading, before
    // the frame held it open: the controls are enabled (and Fit judged) now that it does.
    SetControlsEnabled(result == 1);
    return result;
}

void TFrameQIVPCPlayer::CloseFile()
{
    // Stopping needs Opened to be still true, hence it precedes the resets below.
    if (Opened) {
        Stop();
    }
    Initialized = false;
    // The states are 0 for no file, 1 playing, 2 paused and 3 stopped.
    PlayState = 0;
    Opened = false;
    EndReached = false;
    // Called even when Opened was false, because the control may hold a file whose loading did not
    // finish.
    Player->CloseFile();
    ShowStatus(NoVideoText, nullptr);
    SetLabelText(lblName, u"");
    SetTimeLabel(lblDuration, 0);
    SetControlsEnabled(false);
}

int TFrameQIVPCPlayer::VideoWidth() const
{
    // Stays 0 until OpenFile has accepted the file, so Fit is not offered on account of a
    // half-loaded video.
    return Opened ? Player->VideoWidth() : 0;
}

int TFrameQIVPCPlayer::VideoHeight() const
{
    return Opened ? Player->VideoHeight() : 0;
}

void TFrameQIVPCPlayer::Play()
{
    // Calls the handler directly, so code can start playback whether or not the action is enabled;
    // the handler makes its own checks.
    acPlayExecute(acPlay);
}

void TFrameQIVPCPlayer::Pause()
{
    acPauseExecute(acPause);
}

void TFrameQIVPCPlayer::Stop()
{
    acStopExecute(acStop);
}

void TFrameQIVPCPlayer::acPlayExecute(TObject*)
{
    // During a drag playback stays paused; sldPosMouseUp clears the flag before it calls Play().
    if (Dragging || !Opened) {
        return;
    }
    ShowPlayAction(acPause);
    Player->Play();
    // PlayState still holds the state before this call. From stopped, playback is taken back to
    // the start; from paused, it seeks to where it stood.
    if (PlayState == 3) {
        Player->Pause();
        Player->Seek(0);
        Player->Play();
    } else if (PlayState == 2) {
        Player->Seek(Player->CurrentTime());
    }
    PlayState = 1;
    pnlBlack->SendToBack();
    sldPos->SetEnabled(true);
    ShowStatus(PlayedText, imgStatusPlay);
    // Cleared before the timer starts, since a leftover mark would make the first tick stop
    // playback again.
    EndReached = false;
    tmrTime->SetEnabled(true);
}

void TFrameQIVPCPlayer::acPauseExecute(TObject*)
{
    if (!Opened) {
        return;
    }
    tmrTime->SetEnabled(false);
    Player->Pause();
    PlayState = 2;
    // A drag pauses only for its own duration. The button keeps showing Pause, and that is how
    // sldPosMouseUp later knows that playback was running.
    if (Dragging) {
        return;
    }
    ShowPlayAction(acPlay);
    ShowStatus(PausedText, imgStatusPause);
}

void TFrameQIVPCPlayer::acStopExecute(TObject*)
{
    if (!Opened) {
        return;
    }
    tmrTime->SetEnabled(false);
    sldPos->SetEnabled(false);
    Player->Stop();
    PlayState = 3;
    pnlBlack->BringToFront();
    // Moving the thumb raises OnChange, but without a drag sldPosChange ignores it and no seek
    // follows.
    sldPos->SetValue(sldPos->MinValue());
    SetTimeLabel(lblTime, 0);
    ShowPlayAction(acPlay);
    ShowStatus(StoppedText, imgStatusStop);
}

void TFrameQIVPCPlayer::PlayerInitialized(TObject*)
{
    // This event can arrive while OpenFile is still waiting. VideoWidth and VideoHeight are 0
    // then, so this call enables playback controls but not Fit.
    Initialized = true;
    SetControlsEnabled(true);
}

void TFrameQIVPCPlayer::PlayerPlayStop(TObject*)
{
    if (Opened) {
        // Just notes the end, and only if playback was running; the next timer tick does the
        // stopping, outside the control's own event.
        EndReached = PlayState == 1;
    }
}

void TFrameQIVPCPlayer::PlayerParsingFile(TObject*, int Percent)
{
    if (OnParsingProgress) {
        bool cancel = false;
        OnParsingProgress(this, Percent, cancel);
    }
}

void TFrameQIVPCPlayer::tmrTimeTimer(TObject*)
{
    if (EndReached) {
        // The timer is stopped first, so that this branch runs once per end of file.
        tmrTime->SetEnabled(false);
        const double duration = Player->Duration();
        sldPos->SetValue(sldPos->MaxValue());
        SetTimeLabel(lblTime, duration);
        Stop();
        // The control is left at the start of the file, ready to play again.
        Player->Play();
        Player->Stop();
        return;
    }
    // The thumb belongs to the user during a drag and must not be pulled back to the playing
    // position.
    if (Dragging) {
        return;
    }
    const double duration = Player->Duration();
    // Without a known duration the position cannot be scaled, and dividing by zero is avoided.
    if (duration <= 0) {
        sldPos->SetValue(sldPos->MinValue());
        SetTimeLabel(lblTime, 0);
        return;
    }
    const double current = Player->CurrentTime();
    // A position past the end counts as the end even if the control has not reported it. The mark
    // set here is acted on at the next tick.
    if (current > duration) {
        PlayerPlayStop(Player);
        return;
    }
    // 30,000 ms of 120,000 ms on a bar with a maximum of 480 gives 120.
    sldPos->SetValue(static_cast<int>(current * sldPos->MaxValue() / duration));
    SetTimeLabel(lblTime, current);
}

void TFrameQIVPCPlayer::sldPosResize(TObject*)
{
    // One step of the bar is one pixel of its track.
    Resizing = true;
    const TRect thumb = sldPos->ThumbRect();
    // A 512 wide bar with a 12 wide thumb gets 500 steps. The lower limit of 1 keeps the maximum
    // usable as a divisor in sldPosChange. Resizing is set around this, so a change event raised
    // by the new range does not seek.
    sldPos->SetMaxValue(std::max(1, sldPos->Width() - thumb.Width()));
    Resizing = false;
    // The old value belongs to the old range, so the thumb is placed anew at once, without waiting
    // for a tick that does not come while paused.
    if (PlayState == 1 || PlayState == 2) {
        tmrTimeTimer(tmrTime);
    }
}

void TFrameQIVPCPlayer::sldPosMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbLeft || Dragging) {
        return;
    }
    // Set before Pause(), which then leaves the play button as it is, and before the jump below,
    // since sldPosChange seeks only during a drag.
    Dragging = true;
    Pause();
    if (Resending) {
        return;
    }
    // A release at the point makes the bar jump there; a press at the same point then gives the
    // user the thumb to hold.
    Resending = true;
    // The two messages sent below call the mouse handlers again before Perform returns. Resending
    // makes sldPosMouseUp ignore the first, so Dragging stays set, and the second press ends at
    // the check at the top.
    const int before = sldPos->Value();
    const LPARAM point = MAKELPARAM(static_cast<WORD>(X), static_cast<WORD>(Y));
    sldPos->Perform(WM_LBUTTONUP, 0, point);
    // Seeks to the new place if the click moved the thumb; a press on the thumb where it stands
    // changes nothing.
    if (sldPos->Value() != before) {
        sldPosChange(sldPos);
    }
    sldPos->Perform(WM_LBUTTONDOWN, MK_LBUTTON, point);
    Resending = false;
}

void TFrameQIVPCPlayer::sldPosMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    // Skips the release sent by sldPosMouseDown as well as releases that end no drag.
    if (Resending || !Dragging) {
        return;
    }
    // Has to be cleared before Play(), which refuses to run during a drag. A file that was paused
    // before the drag stays paused at the new position.
    Dragging = false;
    // Playback that ran before the drag goes on.
    if (playButtonAction_ == acPause) {
        Play();
    }
}

void TFrameQIVPCPlayer::sldPosChange(TObject*)
{
    // Only a drag by the user seeks. The timer also moves the thumb ten times a second, and
    // without this test each of those moves would send playback to a rounded position.
    if (Resizing || !Dragging) {
        return;
    }
    // The reverse of the timer's scaling: value 120 of 480 in a file of 120,000 ms seeks to 30,000
    // ms.
    Player->Seek(Player->Duration() / sldPos->MaxValue() * sldPos->Value());
    SetTimeLabel(lblTime, Player->CurrentTime());
}

void TFrameQIVPCPlayer::btnSoundClick(TObject*)
{
    if (Player->GetAudioMute()) {
        // Unmuting with the slider at the bottom would stay silent, so it goes to full volume, and
        // the change event lifts the mute. Otherwise the value is unchanged and the handler is
        // called directly to restore sound, picture and hint.
        if (trbVolume->Value() == trbVolume->MinValue()) {
            trbVolume->SetValue(trbVolume->MaxValue());
        } else {
            trbVolumeChange(trbVolume);
        }
    } else {
        Player->SetAudioMute(true);
        SetSoundImage(imgMute);
        btnSound->SetHint(UnmuteHint);
    }
}

void TFrameQIVPCPlayer::btnVolumeClick(TObject*)
{
    // The button has already toggled when this runs, so Down() is the new state.
    if (btnVolume->Down()) {
        pnlVolume->BringToFront();
        pnlVolume->SetVisible(true);
        try {
            trbVolume->SetFocus();
        } catch (const std::exception&) {
            // A slider that cannot take the focus still works with the mouse.
        }
    } else {
        pnlVolume->SetVisible(false);
    }
}

void TFrameQIVPCPlayer::trbVolumeChange(TObject*)
{
    const int value = trbVolume->Value();
    const int percent = static_cast<int>(int64_t(value) * 100 / trbVolume->MaxValue());
    trbVolume->SetHint(UnicodeString(std::to_string(percent)) + u" %");
    Player->SetAudioVolume(value);
    // The lowest position counts as muted, with the same picture and hint as a click on the sound
    // button.
    if (value == trbVolume->MinValue()) {
        SetSoundImage(imgMute);
        Player->SetAudioMute(true);
        btnSound->SetHint(UnmuteHint);
        return;
    }
    // The percentage is rounded down: 32,768 of 65,535 gives 50 and the middle picture, 33,423
    // gives 51 and the full one. Anything up to 10 shows the weakest.
    SetSoundImage(percent <= 10 ? imgSoundNone : percent > 50 ? imgSoundFull : imgSoundMin);
    // Moving the slider up from the bottom, or at all while muted, turns the sound back on.
    if (Player->GetAudioMute()) {
        Player->SetAudioMute(false);
        btnSound->SetHint(MuteHint);
    }
}

void TFrameQIVPCPlayer::trbVolumeKeyDown(TObject*, WORD& Key, TShiftState)
{
    const int max = trbVolume->MaxValue();
    const int percent = static_cast<int>(int64_t(trbVolume->Value()) * 100 / max);
    if (Key == VK_UP) {
        trbVolume->SetValue(percent >= 100 ? max : static_cast<int>(int64_t(percent + 1) * max / 100));
    } else if (Key == VK_DOWN) {
        trbVolume->SetValue(percent <= 0 ? trbVolume->MinValue()
                                         : static_cast<int>(int64_t(percent - 1) * max / 100));
    }
}

void TFrameQIVPCPlayer::apeEventsMessage(MSG& Msg, bool& Handled)
{
    // Messages pass untouched unless the pop-up is open.
    if (!pnlVolume->Visible()) {
        return;
    }
    if (Msg.message == WM_KEYDOWN && Msg.wParam == VK_ESCAPE) {
        // Consumed here, so the same key press does not go on to the window and close that too.
        Handled = true;
        CloseVolume();
        return;
    }
    const bool client =
        Msg.message == WM_LBUTTONDOWN || Msg.message == WM_RBUTTONDOWN || Msg.message == WM_MBUTTONDOWN;
    const bool nonClient =
        Msg.message == WM_NCLBUTTONDOWN || Msg.message == WM_NCRBUTTONDOWN || Msg.message == WM_NCMBUTTONDOWN;
    if (!client && !nonClient) {
        return;
    }
    // The coordinates are signed: on a monitor left of the main one, a low word of 0xFFF6 means
    // -10 and not 65,526. Non-client messages already carry screen coordinates.
    TPoint point(static_cast<short>(LOWORD(Msg.lParam)), static_cast<short>(HIWORD(Msg.lParam)));
    if (client) {
        // Client points are the window's own; the pop-up is judged on the screen.
        TWinControl* target = FindControl(Msg.hwnd);
        // The window belongs to no known control, so its point cannot be converted and the pop-up
        // stays open.
        if (!target) {
            return;
        }
        point = target->ClientToScreen(point);
    }
    const TPoint origin = pnlVolume->ClientToScreen(TPoint(0, 0));
    const bool inside = point.x >= origin.x && point.x < origin.x + pnlVolume->Width() &&
                        point.y >= origin.y && point.y < origin.y + pnlVolume->Height();
    if (!inside) {
        // The click that closes the pop-up does nothing else. A press on btnVolume therefore
        // closes it, where passing the press on would let the button toggle as well.
        Handled = true;
        CloseVolume();
    }
}

void TFrameQIVPCPlayer::CloseVolume()
{
    // The button has to come up along with the panel, or the next click would release it and hide
    // a panel that is already hidden.
    btnVolume->SetDown(false);
    pnlVolume->SetVisible(false);
}

void TFrameQIVPCPlayer::SetControlsEnabled(bool enabled)
{
    for (TAction* action : {acPlay, acPause, acStop}) {
        action->SetEnabled(enabled);
    }
    btnPlay->SetEnabled(enabled);
    btnStop->SetEnabled(enabled);
    pnlStatus->SetEnabled(enabled);
    // Fit needs more than an open file: a video of 640 x 480 qualifies, one of 400 x 300 is too
    // narrow.
    btnFit->SetEnabled(enabled && VideoWidth() >= FitMinWidth && VideoHeight() >= FitMinHeight);
}

void TFrameQIVPCPlayer::ShowPlayAction(TAction* action)
{
    // Ctrl+P belongs to the action the button shows and is taken from the other, so the key
    // toggles just as the button does.
    acPlay->SetShortCut(action == acPlay ? ShortCut('P', TShiftState{ssCtrl}) : scNone);
    acPause->SetShortCut(action == acPause ? ShortCut('P', TShiftState{ssCtrl}) : scNone);
    playButtonAction_ = action;
    btnPlay->SetHint(action->Caption());
    SetButtonImage(btnPlay, action->ImageIndex());
}

void TFrameQIVPCPlayer::ShowStatus(const UnicodeString& text, TImage* icon)
{
    for (TImage* image : {imgStatusPlay, imgStatusPause, imgStatusStop}) {
        // A null icon matches none of the three, so all of them are hidden and the text starts at
        // the left margin.
        image->SetVisible(image == icon);
    }
    SetLabelText(lblStatus, text);
    // With an icon the text starts at 6 + 12 + 6 = 24, without one at 6.
    SetLabelLeft(lblStatus, icon ? icon->Left() + icon->Width() + 6 : StatusLeft);
}

void TFrameQIVPCPlayer::SetLabelText(TLabel* label, const UnicodeString& text)
{
    // Measured before the caption changes, because auto-sizing alters the width; right-aligned
    // labels are then shifted so that this edge stays put.
    const int right = label->Left() + label->Width();
    label->SetCaption(text);
    if (label->Alignment() == taRightJustify && label->AutoSize()) {
        label->SetLeft(right - label->Width());
    }
    if (TLabel* shadow = Shadow(label)) {
        shadow->SetCaption(text);
        shadow->SetWidth(label->Width());
    }
}

void TFrameQIVPCPlayer::SetLabelLeft(TLabel* label, int left)
{
    label->SetLeft(left);
    if (TLabel* shadow = Shadow(label)) {
        // Restores the offset of one pixel and copies the size, whatever the copy looked like
        // before.
        shadow->SetBounds(label->Left() + 1, label->Top() + 1, label->Width(), label->Height());
    }
}

void TFrameQIVPCPlayer::SetTimeLabel(TLabel* label, double milliseconds)
{
    SetLabelText(label, TimeText(milliseconds));
    // A new time can have a different width, so the neighbours to its left are placed again.
    LayoutTimes();
}

void TFrameQIVPCPlayer::LayoutTimes()
{
    // Works from right to left, as each label is placed against the one just set; the order must
    // stay. At the designed widths this gives 459 - 6 - 4 = 449 for the delimiter, 449 - 48 - 4 =
    // 397 for the time and 397 - 3 - 16 = 378 for the name.
    SetLabelLeft(lblDelimiter, lblDuration->Left() - lblDelimiter->Width() - 4);
    SetLabelLeft(lblTime, lblDelimiter->Left() - lblTime->Width() - 4);
    SetLabelLeft(lblName, lblTime->Left() - lblName->Width() - 16);
}

void TFrameQIVPCPlayer::SetButtonImage(TspSkinSpeedButton* button, int index)
{
    TBitmap bitmap;
    // Drawn afresh for each call instead of being taken from imlButtons, so the glyph keeps the
    // background colour that the button leaves out.
    DrawGlyph(index, bitmap);
    button->SetGlyph(&bitmap);
}

void TFrameQIVPCPlayer::SetSoundImage(int index)
{
    soundImage_ = index;
    SetButtonImage(btnSound, index);
}

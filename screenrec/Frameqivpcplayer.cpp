#include "screenrec/Frameqivpcplayer.h"

#include "foundation/TSkinData.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/win/WinKernel.h"

namespace {

// The least video size for which fitting the window is offered.
constexpr int FitMinWidth = 407;
constexpr int FitMinHeight = 255;

} // namespace

TFrameQIVPCPlayer::TFrameQIVPCPlayer(TComponent* AOwner) : TFrame(AOwner)
{
    SetName(u"CfrmPlayer");
    SetBounds(0, 0, 512, 405);
    pnlPlayer = Make<TPanel>(this, this, u"pnlPlayer", 0, 0, 512, 343)
                    .Anchors({akLeft, akTop, akRight, akBottom})
                    .Set(&TPanel::SetColor, clBlack)
                    .Set(&TPanel::SetBevelOuter, bvNone);
    pnlStatus = Make<TPanel>(this, pnlPlayer, u"pnlStatus", 0, 320, 512, 23)
                    .Set(&TPanel::SetAlign, alBottom)
                    .Set(&TPanel::SetColor, clBlack)
                    .Set(&TPanel::SetBevelOuter, bvNone);
    lblStatus = Make<TLabel>(this, pnlStatus, u"lblStatus", 6, 5, 100, 13).Caption(NoVideoText);
    lblStatus->Font()->SetColor(clWhite);
    lblStatus->Font()->SetStyle(TFontStyles{fsBold});
    Player = new TCVideoFilePlayerCtrl(this);
    Player->SetName(u"Player");
    Player->SetParent(pnlPlayer);
    Player->SetAlign(alClient);
    Player->OnParsingFile = [this](TObject*, int percent) {
        if (OnParsingProgress) {
            bool cancel = false;
            OnParsingProgress(this, percent, cancel);
        }
    };
    Player->OnPlayerInitialized = [this](TObject*) { SetControlsEnabled(Opened); };

    CpnlControls =
        Make<TspSkinPanel>(this, this, u"CpnlControls", 0, 343, 512, 62).Anchors({akLeft, akRight, akBottom});
    CpnlControls->SetSkinData(GlobalSkin());
    btnPlay = Make<TspSkinSpeedButton>(this, CpnlControls, u"btnPlay", 6, 30, 42, 29).Hint(u"Play");
    btnStop = Make<TspSkinSpeedButton>(this, CpnlControls, u"btnStop", 48, 30, 28, 29).Hint(u"Stop");
    btnFit =
        Make<TspSkinSpeedButton>(this, CpnlControls, u"btnFit", 79, 30, 35, 29).Hint(u"Fit to the video");
    btnPlay->OnClick = [this](TObject*) {
        if (PlayState == 1) {
            Pause();
        } else {
            Play();
        }
    };
    btnStop->OnClick = [this](TObject*) { Stop(); };
    SetControlsEnabled(false);
}

TFrameQIVPCPlayer::~TFrameQIVPCPlayer()
{
    if (Opened) {
        Player->CloseFile();
    }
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
    CloseFile();
    int16_t result = 0;
    if (StartOpen(path)) {
        // The control loads on its own threads; the wait processes messages so that its progress
        // and the user's input are handled, and ends at the time-out however the control stands.
        const DWORD start = GetTickCount();
        int state = LoadState();
        while (state != QivLoadReady && state != QivLoadFailed && GetTickCount() - start < OpenTimeoutMs) {
            Sleep(1);
            Application->ProcessMessages();
            state = LoadState();
        }
        if (state == QivLoadReady) {
            Opened = true;
            PlayState = 1;
            Stop();
            result = 1;
        } else {
            Player->CloseFile();
        }
    }
    SetControlsEnabled(result == 1);
    return result;
}

void TFrameQIVPCPlayer::CloseFile()
{
    if (Opened) {
        Stop();
    }
    PlayState = 0;
    Opened = false;
    Player->CloseFile();
    ShowStatus(NoVideoText);
    SetControlsEnabled(false);
}

int TFrameQIVPCPlayer::VideoWidth() const
{
    return Opened ? Player->VideoWidth() : 0;
}

int TFrameQIVPCPlayer::VideoHeight() const
{
    return Opened ? Player->VideoHeight() : 0;
}

void TFrameQIVPCPlayer::Play()
{
    if (!Opened) {
        return;
    }
    if (PlayState == 3) {
        Player->Seek(0);
    }
    Player->Play();
    PlayState = 1;
    ShowStatus(PlayedText);
}

void TFrameQIVPCPlayer::Pause()
{
    if (!Opened) {
        return;
    }
    Player->Pause();
    PlayState = 2;
    ShowStatus(PausedText);
}

void TFrameQIVPCPlayer::Stop()
{
    if (!Opened) {
        return;
    }
    Player->Stop();
    PlayState = 3;
    ShowStatus(StoppedText);
}

void TFrameQIVPCPlayer::SetControlsEnabled(bool enabled)
{
    btnPlay->SetEnabled(enabled);
    btnStop->SetEnabled(enabled);
    btnFit->SetEnabled(enabled && VideoWidth() >= FitMinWidth && VideoHeight() >= FitMinHeight);
}

void TFrameQIVPCPlayer::ShowStatus(const UnicodeString& text)
{
    lblStatus->SetCaption(text);
}

#include "editor/TPlayerScreen.h"

#include "platform/vcl/Graphics.h"

TPlayerScreen::TPlayerScreen(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(clBlack);
}

TRect TPlayerScreen::PictureRect() const
{
    TBitmap* picture = PictureSource ? PictureSource() : nullptr;
    const int width = ClientWidth();
    const int height = ClientHeight();
    if (!picture || picture->Width() <= 0 || picture->Height() <= 0 || width <= 0 || height <= 0) {
        return TRect(0, 0, 0, 0);
    }
    // The largest rectangle of the picture's proportion that fits, centred.
    int w = width;
    int h = static_cast<int>(static_cast<long long>(picture->Height()) * width / picture->Width());
    if (h > height) {
        h = height;
        w = static_cast<int>(static_cast<long long>(picture->Width()) * height / picture->Height());
    }
    const int left = (width - w) / 2;
    const int top = (height - h) / 2;
    return TRect(left, top, left + w, top + h);
}

void TPlayerScreen::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(ClientRect());
    TBitmap* picture = PictureSource ? PictureSource() : nullptr;
    const TRect at = PictureRect();
    if (picture && at.Width() > 0 && at.Height() > 0) {
        canvas->StretchDraw(at, picture);
    }
}

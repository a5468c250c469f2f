// The trim bar's painting: strips, selections, hover line, zoom area, markers and thumb, from the
// skin section of the bar or, without one, in the system colours.

#include "widgets/controls/Jexmultytrim.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/skin/SkinCopy.h"
#include "platform/skin/SkinImage.h"

#include <algorithm>

namespace {

Gdiplus::Color GdiColor(TColor c)
{
    const int rgb = ColorToRGB(c);
    return Gdiplus::Color(255, rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

void FillFramed(TCanvas* C, const TRect& r, TColor frame, TColor fill)
{
    C->Brush()->SetColor(fill);
    C->FillRect(r);
    C->Brush()->SetColor(frame);
    C->FrameRect(r);
}

} // namespace

// The platform's resource and GDI+ headers do not go into one unit, so GDI+ is started here.
void TJEXMultyTrim::StartGdiPlus()
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplusToken_, &input, nullptr);
}

void TJEXMultyTrim::StopGdiPlus()
{
    Gdiplus::GdiplusShutdown(gdiplusToken_);
}

bool TJEXMultyTrim::FireCustomDraw(MTTypeDraw type, int index, bool upScale, TCanvas* cnv, const TRect& rc)
{
    bool defaultDraw = true;
    if (OnCustomDraw) {
        OnCustomDraw(this, type, index, upScale, cnv, rc, defaultDraw);
    }
    return defaultDraw;
}

void TJEXMultyTrim::CreateControlDefaultImage(TBitmap* B)
{
    DrawAll(B);
}

void TJEXMultyTrim::CreateControlSkinImage(TBitmap* B)
{
    DrawAll(B);
}

void TJEXMultyTrim::DrawSkinPart(TCanvas* C, const TRect& dest, const TRect& source)
{
    if (!Picture || source.IsEmpty() || dest.IsEmpty()) {
        return;
    }
    CopyTransparent(C, dest, Picture, source, sd_ ? sd_->TransparentColor : clNone);
}

void TJEXMultyTrim::DrawAll(TBitmap* B)
{
    TCanvas* C = B->Canvas();
    if (showZoom_) {
        TBitmap parent;
        GetParentImageRect(this, ClientRect(), &parent);
        C->Draw(0, 0, &parent);
    }
    DrawStrip(C, B, TJEXMTStrip::Main, m_);
    if (showZoom_) {
        DrawZoomArea(C);
        DrawStrip(C, B, TJEXMTStrip::Zoom, z_);
    }
    DrawMarkers(C, TJEXMTStrip::Main, m_);
    if (showThumb_) {
        DrawThumb(C, TJEXMTStrip::Main, m_);
    }
    if (showZoom_) {
        DrawMarkers(C, TJEXMTStrip::Zoom, z_);
        if (showThumb_) {
            DrawThumb(C, TJEXMTStrip::Zoom, z_);
        }
    }
}

void TJEXMultyTrim::DrawStrip(TCanvas* C, TBitmap* /*B*/, TJEXMTStrip strip, const TRect& R)
{
    const bool main = strip == TJEXMTStrip::Main;
    const bool defaultDraw = FireCustomDraw(mtdBackground, 0, main, C, R);
    if (defaultDraw) {
        if (!HasSkinImage() || !Picture) {
            FillFramed(C, R, clBtnShadow, clBtnFace);
            const int c = R.top + R.Height() / 2;
            C->Pen()->SetColor(clBtnShadow);
            C->MoveTo(4, c - 1);
            C->LineTo(Width() - 4, c - 1);
            C->Pen()->SetColor(clBtnHighlight);
            C->MoveTo(4, c);
            C->LineTo(Width() - 4, c);
        } else {
            if (!background_ && main) {
                background_ = std::make_unique<TBitmap>();
                if (!CreateTrackBarSkinImage(sd_, Picture, background_.get(), Width(),
                                             std::max(1, m_.Height()))) {
                    background_->SetSize(Width(), std::max(1, m_.Height()));
                }
            }
            if (background_) {
                const int bw = background_->Width(), bh = background_->Height();
                if (!showZoom_) {
                    C->Draw(0, R.top, background_.get());
                } else if (main) {
                    const int rows = std::min(bh, sd_->TrackArea.bottom);
                    C->CopyRect(TRect(0, R.top, bw, R.top + rows), background_->Canvas(),
                                TRect(0, 0, bw, rows));
                } else {
                    const int k = sd_->SkinRect.Height() - sd_->TrackArea.top;
                    const int from = sd_->TrackArea.top;
                    const int rows = std::min(k, bh - from);
                    if (rows > 0) {
                        C->CopyRect(TRect(0, Height() - k, bw, Height() - k + rows), background_->Canvas(),
                                    TRect(0, from, bw, from + rows));
                    }
                }
            }
        }
    }
    DrawSelections(C, strip, R);
    if (defaultDraw) {
        DrawHoverLine(C, strip, R);
    }
}

void TJEXMultyTrim::DrawSelections(TCanvas* C, TJEXMTStrip strip, const TRect& R)
{
    const int n = Selections->GetCount();
    if (n == 0) {
        return;
    }
    const bool main = strip == TJEXMTStrip::Main;
    auto px = [&](int v) { return ValueToPixel(v, strip, true); };
    if (!SkinUsable()) {
        const int H = R.Height();
        const int S = static_cast<int>(sizeSelectBar_);
        const int top = R.top + (H - S) / 2, bottom = R.top + (H + S) / 2;
        auto bar = [&](MTTypeDraw type, int i, int from, int to, TColor colour) {
            const TRect rc(px(from), top, px(to), bottom);
            if (FireCustomDraw(type, i, main, C, rc)) {
                C->Brush()->SetColor(colour);
                C->FillRect(rc);
            }
        };
        for (int i = 0; i < n; ++i) {
            const TJEXMTSelection* s = Selections->GetSelection(i);
            if (s->UseFade) {
                bar(mtdFadeIn, i, s->Start, s->FadeIn, clRed);
                bar(mtdFadeOut, i, s->FadeOut, s->End, clRed);
                bar(mtdSelection, i, s->FadeIn, s->FadeOut, clGreen);
            } else {
                bar(mtdSelection, i, s->Start, s->End, clRed);
            }
        }
        if (showBoundaryThumb_) {
            const int w = ThumbWidth() / 2;
            for (int i = 0; i < n; ++i) {
                const TJEXMTSelection* s = Selections->GetSelection(i);
                const int xs = px(s->Start), xe = px(s->End);
                C->Brush()->SetColor(clBtnFace);
                C->Pen()->SetColor(clBtnShadow);
                if (FireCustomDraw(mtdLeftBoundary, i, main, C, TRect(xs - w, R.top, xs, R.top + H))) {
                    const TPoint p[] = {
                        {xs, R.top}, {xs - w, R.top}, {xs - w, R.top + H / 2}, {xs, R.top + H}, {xs, R.top}};
                    C->Polygon(p, 4); // the index of the last point
                }
                if (FireCustomDraw(mtdRightBoundary, i, main, C, TRect(xe, R.top, xe + w, R.top + H))) {
                    const TPoint p[] = {
                        {xe, R.top}, {xe + w, R.top}, {xe + w, R.top + H / 2}, {xe, R.top + H}, {xe, R.top}};
                    C->Polygon(p, 4); // the index of the last point
                }
            }
        }
        return;
    }

    // Skinned: the zoomed strip's rows stand for the main strip's, moved up by the track's top.
    const int rTop = main ? R.top : R.top - t_.top;
    const int cy = sd_->TrackArea.top + sd_->TrackArea.Height() / 2;
    const int fadeH = sd_->FadeRect.Height(), selH = sd_->SelectionRect.Height();
    const bool zoom = !main;
    for (int i = 0; i < n; ++i) {
        const TJEXMTSelection* s = Selections->GetSelection(i);
        auto piece = [&](int from, int to, int h) {
            return TRect(px(from), rTop + cy - h / 2, px(to), rTop + cy - h / 2 + h);
        };
        if (s->UseFade) {
            TRect rc = piece(s->Start, s->FadeIn, fadeH);
            if (FireCustomDraw(mtdFadeIn, i, main, C, rc)) {
                DrawSelectionImage(C, rc, false, zoom && s->Start < startView_, zoom && s->FadeIn > endView_);
            }
            rc = piece(s->FadeOut, s->End, fadeH);
            if (FireCustomDraw(mtdFadeOut, i, main, C, rc)) {
                DrawSelectionImage(C, rc, false, zoom && s->FadeOut < startView_, zoom && s->End > endView_);
            }
            rc = piece(s->FadeIn, s->FadeOut, selH);
            if (FireCustomDraw(mtdSelection, i, main, C, rc)) {
                DrawSelectionImage(C, rc, true, true, true);
            }
        } else {
            const TRect rc = piece(s->Start, s->End, selH);
            if (FireCustomDraw(mtdSelection, i, main, C, rc)) {
                DrawSelectionImage(C, rc, true, zoom && s->Start < startView_, zoom && s->End > endView_);
            }
        }
        if (showBoundaryThumb_) {
            const int xs = px(s->Start), xe = px(s->End);
            const int by = rTop + sd_->YForBoundaryRect;
            const TRect& lb = sd_->LeftBoundaryRect;
            const TRect& rb = sd_->RightBoundaryRect;
            if (!s->FixedStart) {
                const TRect rc(xs - lb.Width(), by, xs, by + lb.Height());
                if (FireCustomDraw(mtdLeftBoundary, i, main, C, rc)) {
                    DrawSkinPart(C, rc, lb);
                }
            }
            if (!s->FixedEnd) {
                const TRect rc(xe, by, xe + rb.Width(), by + rb.Height());
                if (FireCustomDraw(mtdRightBoundary, i, main, C, rc)) {
                    DrawSkinPart(C, rc, rb);
                }
            }
            if (s->UseFade) {
                const int fy = rTop + sd_->YForFadeRect;
                const TRect& lf = sd_->LeftFadeRect;
                const TRect& rf = sd_->RightFadeRect;
                if (!s->FixedFadeIn) {
                    const int x = px(s->FadeIn) - lf.Width() / 2;
                    DrawSkinPart(C, TRect(x, fy, x + lf.Width(), fy + lf.Height()), lf);
                }
                if (!s->FixedFadeOut) {
                    const int x = px(s->FadeOut) - rf.Width() / 2;
                    DrawSkinPart(C, TRect(x, fy, x + rf.Width(), fy + rf.Height()), rf);
                }
            }
        }
    }
}

void TJEXMultyTrim::DrawSelectionImage(TCanvas* C, const TRect& piece, bool fadeImage, bool leftCap,
                                       bool rightCap)
{
    if (piece.right <= 0 || piece.left > Width() || !Picture) {
        return;
    }
    const TRect& src = fadeImage ? sd_->FadeRect : sd_->SelectionRect;
    if (src.IsEmpty() || piece.IsEmpty()) {
        return;
    }
    TRect cl = fadeImage ? sd_->ClFadeRect : sd_->ClSelRect;
    TPoint lt = fadeImage ? sd_->LTFadePoint : sd_->LTSelPoint;
    TPoint rt = fadeImage ? sd_->RTFadePoint : sd_->RTSelPoint;
    TPoint lb = fadeImage ? sd_->LBFadePoint : sd_->LBSelPoint;
    TPoint rb = fadeImage ? sd_->RBFadePoint : sd_->RBSelPoint;
    const int dw = piece.Width() - src.Width(), dh = piece.Height() - src.Height();
    TPoint nlt = lt, nrt(rt.x + dw, rt.y), nlb(lb.x, lb.y + dh), nrb(rb.x + dw, rb.y + dh);
    TRect ncl(cl.left, cl.top, cl.right + dw, cl.bottom + dh);
    // An open end is cut where the view cuts the piece: its corner points and client edge go to
    // the piece's edge, so that no end cap is drawn there.
    if (leftCap) {
        nlt.x = 0;
        nlb.x = 0;
        ncl.left = 0;
    }
    if (rightCap) {
        nrt.x = piece.Width();
        nrb.x = piece.Width();
        ncl.right = piece.Width();
    }
    TBitmap image;
    if (CreateSkinImage(lt, rt, lb, rb, cl, nlt, nrt, nlb, nrb, ncl, &image, Picture, src, piece.Width(),
                        piece.Height(), true, true, true, true, true, true, spstFull)) {
        CopyTransparent(C, piece, &image, TRect(0, 0, piece.Width(), piece.Height()), sd_->TransparentColor);
    }
}

void TJEXMultyTrim::DrawHoverLine(TCanvas* C, TJEXMTStrip strip, const TRect& R)
{
    const bool main = strip == TJEXMTStrip::Main;
    if (hoverValue_ < (main ? minValue_ : startView_)) {
        return;
    }
    const int x = ValueToPixel(hoverValue_, strip);
    if (!sd_) {
        const int c = R.top + R.Height() / 2;
        const int S = static_cast<int>(sizeSelectBar_);
        C->Brush()->SetColor(clRed);
        C->FillRect(TRect(x - 1, c - S / 2 + 1, x + 1, c + S / 2));
    } else {
        const int y = main ? R.top + t_.top : R.top;
        DrawSkinPart(C, TRect(x - 1, y, x + 1, y + t_.Height()), sd_->ResizeBorderRect);
    }
}

void TJEXMultyTrim::DrawZoomArea(TCanvas* C)
{
    const int x1 = ValueToPixel(startView_, TJEXMTStrip::Main);
    const int x2 = ValueToPixel(endView_, TJEXMTStrip::Main);
    if (FireCustomDraw(mtdFunnel, 0, true, C, TRect(t_.left, a_.top, t_.right, z_.top))) {
        const TColor fill = sd_ ? sd_->TriangleColor : clBtnFace;
        const TColor border = sd_ ? sd_->TriangleBorderColor : clBtnFace;
        Gdiplus::Graphics g(C->Handle());
        g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        const Gdiplus::Point p[] = {
            {a_.left, a_.top}, {t_.left, z_.top}, {t_.right, z_.top}, {a_.right, a_.top}};
        Gdiplus::SolidBrush brush(GdiColor(fill));
        g.FillPolygon(&brush, p, 4);
        Gdiplus::Pen pen(GdiColor(border), 1.0f);
        g.DrawLine(&pen, p[0].X, p[0].Y, p[1].X, p[1].Y);
        g.DrawLine(&pen, p[3].X, p[3].Y, p[2].X, p[2].Y);
    }
    const TColor face = SkinColors().cBtnFace;
    if (HasSkinImage() && Picture) {
        const TRect& zl = sd_->ZoomRectLeft;
        const TRect& zr = sd_->ZoomRectRight;
        const int cy = sd_->YForChangeZoomArea;
        TRect rc(x1 - zl.Width(), cy - zl.Height() / 2, x1, cy - zl.Height() / 2 + zl.Height());
        if (FireCustomDraw(mtdZoomLeft, 0, true, C, rc)) {
            DrawSkinPart(C, rc, zl);
        }
        rc = TRect(x2, cy - zr.Height() / 2, x2 + zr.Width(), cy - zr.Height() / 2 + zr.Height());
        if (FireCustomDraw(mtdZoomRight, 0, true, C, rc)) {
            DrawSkinPart(C, rc, zr);
        }
        if (FireCustomDraw(mtdZoomBody, 0, true, C, a_)) {
            const TRect& zm = sd_->ZoomMoveRect;
            const int fixedWidth = sd_->LTZMPoint.x + (zm.Width() - sd_->RTZMPoint.x);
            if (a_.Width() >= fixedWidth && !zm.IsEmpty() && !a_.IsEmpty()) {
                const int dw = a_.Width() - zm.Width(), dh = a_.Height() - zm.Height();
                TBitmap image;
                const TRect& cl = sd_->ClZMRect;
                if (CreateSkinImage(sd_->LTZMPoint, sd_->RTZMPoint, sd_->LBZMPoint, sd_->RBZMPoint, cl,
                                    sd_->LTZMPoint, TPoint(sd_->RTZMPoint.x + dw, sd_->RTZMPoint.y),
                                    TPoint(sd_->LBZMPoint.x, sd_->LBZMPoint.y + dh),
                                    TPoint(sd_->RBZMPoint.x + dw, sd_->RBZMPoint.y + dh),
                                    TRect(cl.left, cl.top, cl.right + dw, cl.bottom + dh), &image, Picture,
                                    zm, a_.Width(), a_.Height(), true, true, true, true, true, true,
                                    spstFull)) {
                    CopyTransparent(C, a_, &image, TRect(0, 0, a_.Width(), a_.Height()),
                                    sd_->TransparentColor);
                }
            } else if (!zm.IsEmpty()) {
                const int half = a_.Width() / 2;
                DrawSkinPart(C, TRect(a_.left, a_.top, a_.left + half, a_.bottom),
                             TRect(zm.left, zm.top, zm.left + half, zm.bottom));
                DrawSkinPart(C, TRect(a_.left + half, a_.top, a_.right, a_.bottom),
                             TRect(zm.right - (a_.Width() - half), zm.top, zm.right, zm.bottom));
            }
        }
        return;
    }
    const int w = ThumbWidth() / 2;
    const int mh = m_.Height();
    C->Brush()->SetColor(face);
    C->Pen()->SetColor(face);
    if (FireCustomDraw(mtdZoomLeft, 0, true, C, TRect(x1 - w, 0, x1, mh))) {
        const TPoint p[] = {{x1, 0}, {x1 - w, mh / 2}, {x1 - w, mh}, {x1, mh}, {x1, 0}};
        C->Polygon(p, 4); // the index of the last point
    }
    if (FireCustomDraw(mtdZoomRight, 0, true, C, TRect(x2, 0, x2 + w, mh))) {
        const TPoint p[] = {{x2, 0}, {x2 + w, mh / 2}, {x2 + w, mh}, {x2, mh}, {x2, 0}};
        C->Polygon(p, 4); // the index of the last point
    }
    if (FireCustomDraw(mtdZoomBody, 0, true, C, a_)) {
        C->FillRect(a_);
    }
}

void TJEXMultyTrim::DrawMarkers(TCanvas* C, TJEXMTStrip strip, const TRect& R)
{
    const bool main = strip == TJEXMTStrip::Main;
    const TColor face = SkinColors().cBtnFace;
    for (int i = 0; i < Markers->GetCount(); ++i) {
        const TJEXMTMarker* mk = Markers->GetMarker(i);
        if (!main && (mk->Value < minValue_ || mk->Value > maxValue_)) {
            continue;
        }
        const int x = ValueToPixel(mk->Value, strip);
        if (HasSkinImage() && Picture) {
            const TRect& src = mk->Fixed             ? sd_->FixedMarkerRect
                               : i == SelectedMarker ? sd_->ActiveMarkerRect
                                                     : sd_->MarkerRect;
            const int cy = main ? R.top + sd_->YForMarker : R.top + sd_->YForMarker - sd_->TrackArea.top;
            const TRect rc(x - src.Width() / 2, cy - src.Height() / 2, x - src.Width() / 2 + src.Width(),
                           cy - src.Height() / 2 + src.Height());
            if (FireCustomDraw(mtdMarker, i, main, C, rc)) {
                DrawSkinPart(C, rc, src);
            }
        } else {
            const int S = static_cast<int>(sizeSelectBar_);
            const int top = R.top + (R.Height() - S) / 2, bottom = R.top + (R.Height() + S) / 2;
            const int middle = (top + bottom) / 2;
            const TRect rc(x - S / 2, top, x + S / 2, bottom);
            if (FireCustomDraw(mtdMarker, i, main, C, rc)) {
                C->Brush()->SetColor(face);
                C->Pen()->SetColor(face);
                const TPoint p[] = {{x, top}, {x - S / 2, middle}, {x, bottom}, {x + S / 2, middle}};
                C->Polygon(p, 3); // the index of the last point
            }
        }
    }
}

void TJEXMultyTrim::DrawThumb(TCanvas* C, TJEXMTStrip strip, const TRect& /*R*/)
{
    if (!showThumb_) {
        return;
    }
    const bool main = strip == TJEXMTStrip::Main;
    const int pos = ThumbPosition(strip);
    if (!main && (pos < t_.left || pos > t_.right)) {
        return;
    }
    const int w = ThumbWidth();
    const int shift = main ? 0 : z_.top - t_.top;
    const TRect rc(pos - w / 2, thumbTop_ + shift, pos - w / 2 + w, thumbBottom_ + shift);
    const bool active = thumbPressed_ || ShowsFocus();
    if (!HasSkinImage() || !Picture) {
        if (!FireCustomDraw(mtdThumb, 0, main, C, rc)) {
            return;
        }
        if (thumbPressed_) {
            FillFramed(C, rc, clNavy, RGB(133, 147, 181));
        } else if (ShowsFocus()) {
            FillFramed(C, rc, clNavy, RGB(182, 189, 210));
        } else {
            FillFramed(C, rc, clBtnShadow, clBtnFace);
        }
        return;
    }
    if (rc.IsEmpty()) {
        return;
    }
    TBitmap thumb(rc.Width(), rc.Height());
    thumb.Canvas()->CopyRect(TRect(0, 0, rc.Width(), rc.Height()), C, rc);
    if (!FireCustomDraw(mtdThumb, 0, main, thumb.Canvas(), TRect(0, 0, rc.Width(), rc.Height()))) {
        return;
    }
    const TRect& src = thumbType_ == ttCenter ? (active ? sd_->ActiveButtonRect : sd_->ButtonRect)
                                              : (active ? sd_->ActiveSmallButtonRect : sd_->SmallButtonRect);
    if (src.IsEmpty()) {
        return;
    }
    CopyTransparent(thumb.Canvas(), TRect(0, 0, rc.Width(), rc.Height()), Picture, src,
                    sd_->TransparentColor);
    // With the skin's alpha blending on for the bar, the thumb is laid over the strip with the
    // bar's opacity instead of covering it.
    if (AlphaBlend()) {
        C->Draw(rc.left, rc.top, &thumb, static_cast<uint8_t>(AlphaBlendValue()));
    } else {
        C->Draw(rc.left, rc.top, &thumb);
    }
}

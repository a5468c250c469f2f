// The trim bar's layout, value-to-pixel mapping, hit test and mouse gestures.

#include "widgets/controls/Jexmultytrim.h"

#include "platform/vcl/Messages.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// To the nearest integer, halves toward zero.
int RoundHalfTowardZero(double x)
{
    const double t = std::trunc(x);
    if (std::fabs(x - t) == 0.5) {
        return static_cast<int>(t);
    }
    return static_cast<int>(std::lround(x));
}

bool Between(int v, int lo, int hi)
{
    return lo <= v && v <= hi;
}

} // namespace

bool TJEXMultyTrim::HasSkinImage() const
{
    return sd_ && !sd_->SkinRect.IsEmpty();
}

bool TJEXMultyTrim::SkinUsable() const
{
    return sd_ && SkinData() && !SkinData()->Empty() && !(ComponentState() & csDesigning);
}

void TJEXMultyTrim::GetSkinData()
{
    if (inGetSkinData_) {
        return;
    }
    inGetSkinData_ = true;
    TspSkinCustomControl::GetSkinData();
    sd_ = FIndex >= 0 ? SkinEntry<TJEXMultyTrimSkinData>() : nullptr;
    if (sd_) {
        int w = Width(), h = Height();
        CalcSize(w, h);
        if (h != Height()) {
            SetBounds(Left(), Top(), Width(), h);
        }
    }
    inGetSkinData_ = false;
}

void TJEXMultyTrim::CalcSize(int& W, int& H)
{
    if (showZoom_ && sd_) {
        H = sd_->SkinRect.Height() + sd_->TrackArea.Height() + sd_->YBetweenScale;
        return;
    }
    TspSkinCustomControl::CalcSize(W, H);
}

void TJEXMultyTrim::SetSkinData(TspSkinData* Value)
{
    TspSkinCustomControl::SetSkinData(Value);
    UpdateLayout();
}

void TJEXMultyTrim::ChangeSkinData()
{
    background_.reset();
    TspSkinCustomControl::ChangeSkinData();
    UpdateLayout();
}

void TJEXMultyTrim::Resize()
{
    background_.reset();
    UpdateLayout();
    TspSkinCustomControl::Resize();
}

int TJEXMultyTrim::ThumbWidth() const
{
    if (sd_) {
        return thumbType_ == ttCenter ? sd_->ButtonRect.Width() : sd_->SmallButtonRect.Width();
    }
    return showZoom_ ? Height() / 6 : Height() / 2;
}

void TJEXMultyTrim::UpdateLayout()
{
    const int w = Width(), h = Height();
    z_ = TRect();
    a_ = TRect();
    if (!showZoom_) {
        m_ = TRect(0, 0, w, h);
    } else if (sd_) {
        m_ = TRect(0, 0, w, sd_->TrackArea.bottom);
        z_ = TRect(0, h - (sd_->SkinRect.Height() - sd_->TrackArea.top), w, h);
    } else {
        m_ = TRect(0, 0, w, h / 3);
        z_ = TRect(0, h * 2 / 3, w, h);
    }
    CalcTrackRect();
    CalcThumbRect();
    CalcMarkerRect();
    if (showZoom_) {
        const int bottom = sd_ ? m_.bottom + sd_->ZoomMoveRect.Height() : 4 * m_.Height() / 3;
        a_ = TRect(ValueToPixel(startView_, TJEXMTStrip::Main), m_.bottom,
                   ValueToPixel(endView_, TJEXMTStrip::Main), bottom);
    }
    Invalidate();
}

void TJEXMultyTrim::CalcTrackRect()
{
    const int s = static_cast<int>(sizeSelectBar_);
    if (sd_) {
        const TRect& ta = sd_->TrackArea;
        t_ = TRect(ta.left, ta.top, Width() - (sd_->SkinRect.Width() - ta.Width()) / 2, ta.bottom);
    } else {
        const int w = ThumbWidth();
        t_ = TRect(w / 2 + 2, (m_.Height() - s) / 2, Width() - w / 2 - 2, (m_.Height() + s) / 2);
    }
}

void TJEXMultyTrim::CalcThumbRect()
{
    const bool skinThumb = SkinUsable() && !sd_->SmallButtonRect.IsEmpty();
    if (thumbType_ == ttCenter) {
        if (skinThumb) {
            const int hh = sd_->ButtonRect.Height();
            thumbBottom_ = t_.top + t_.Height() / 2 + hh / 2;
            thumbTop_ = thumbBottom_ - hh;
        } else {
            thumbTop_ = 2;
            thumbBottom_ = m_.Height() - 2;
        }
    } else if (skinThumb) {
        const int hh = sd_->SmallButtonRect.Height();
        thumbTop_ = sd_->YForThumb - hh / 2;
        thumbBottom_ = thumbTop_ + hh;
    } else {
        thumbTop_ = 2;
        thumbBottom_ = m_.Height() / 2;
    }
}

void TJEXMultyTrim::CalcMarkerRect()
{
    if (sd_ && !sd_->MarkerRect.IsEmpty()) {
        const int hh = sd_->MarkerRect.Height();
        markerTop_ = sd_->YForMarker - hh / 2;
        markerBottom_ = markerTop_ + hh;
    } else {
        markerTop_ = t_.top;
        markerBottom_ = t_.bottom;
    }
}

void TJEXMultyTrim::StripRange(TJEXMTStrip strip, int& lo, int& hi) const
{
    if (strip == TJEXMTStrip::Main || startView_ == endView_) {
        lo = minValue_;
        hi = maxValue_;
    } else {
        lo = std::min(startView_, endView_);
        hi = std::max(startView_, endView_);
    }
}

int TJEXMultyTrim::ThumbPosition(TJEXMTStrip strip) const
{
    return ValueToPixel(value_, strip);
}

int TJEXMultyTrim::ValueToPixel(int v, TJEXMTStrip strip, bool clamp, bool position) const
{
    int lo, hi;
    StripRange(strip, lo, hi);
    if (lo == hi) {
        return v;
    }
    if (maxValue_ == 0) {
        return 0;
    }
    if (clamp) {
        v = std::clamp(v, std::min(lo, hi), std::max(lo, hi));
    }
    const double W = t_.right - t_.left;
    const double range = static_cast<double>(hi) - lo;
    double p;
    if (W <= 1) {
        // A track of one pixel or less has no room for a scale: everything sits at its left end.
        p = 0;
    } else if (!logariphmic_ || v <= 0) {
        p = position ? W * (static_cast<double>(v) - lo) / range : W * v / range;
    } else {
        const double h = (static_cast<double>(v) - lo) / range;
        p = hi <= 0 ? W * std::pow(h, power_) : W * (1 - std::pow(1 - h, power_));
    }
    int r = RoundHalfTowardZero(p);
    if (position) {
        r += t_.left;
    }
    return r;
}

int TJEXMultyTrim::PixelToValue(int x, int y, bool position) const
{
    const TJEXMTStrip strip = showZoom_ && y >= Height() / 2 ? TJEXMTStrip::Zoom : TJEXMTStrip::Main;
    int lo, hi;
    StripRange(strip, lo, hi);
    if (position) {
        x -= t_.left;
    }
    if (Width() == 0) {
        return x;
    }
    const double W = t_.right - t_.left;
    const double range = static_cast<double>(hi) - lo;
    double h;
    if (W <= 1) {
        // No scale to read: every pixel stands for the left end (no division by the width).
        h = 0;
    } else if (!logariphmic_) {
        h = x * range / W;
    } else if (x > W) {
        h = range;
    } else if (x < 0) {
        h = 0;
    } else {
        const double l = x / W;
        h = hi <= 0 ? range * std::pow(l, 1.0 / power_) : range * (1 - std::pow(1 - l, 1.0 / power_));
    }
    const double value = position ? lo + h : h;
    if (maxValue_ == minValue_) {
        return 0;
    }
    if (ThumbWidth() == Width()) {
        return maxValue_ / 2;
    }
    return RoundHalfTowardZero(value);
}

bool TJEXMultyTrim::ShowsFocus() const
{
    return Focused() && canFocused_;
}

int TJEXMultyTrim::HitTest(int x, int y, int& Index) const
{
    Index = 0;
    const bool inZoom = showZoom_ && y >= m_.bottom && y >= markerBottom_;
    const TJEXMTStrip strip = inZoom ? TJEXMTStrip::Zoom : TJEXMTStrip::Main;
    const int sign = inZoom ? -1 : 1;
    const int yy = inZoom ? y + t_.top - z_.top : y;

    int d = PixelToValue(x, y);
    if (d > maxValue_) {
        d = maxValue_ - 1;
    } else if (d < minValue_) {
        d = minValue_ + 1;
    }
    const int e = std::min(PixelToValue(x - kHitTolerance, y), d - 1);
    const int f = std::max(PixelToValue(x + kHitTolerance, y), d + 1);

    if (showThumb_ && Between(yy, thumbTop_, thumbBottom_) &&
        std::abs(ThumbPosition(strip) - x) <= ThumbWidth() / 2) {
        return sign * mtpThumb;
    }

    if (Between(yy, t_.top, t_.bottom)) {
        const int m = sd_ ? sd_->InternalSelectionMouseInterval : 10;
        const int o = sd_ ? sd_->ExternalSelectionMouseInterval : 1;
        for (int i = 0; i < Selections->GetCount(); ++i) {
            const TJEXMTSelection* s = Selections->GetSelection(i);
            int code = 0;
            if (useFade_) {
                const int gi = ValueToPixel(s->FadeIn, strip);
                const int go = ValueToPixel(s->FadeOut, strip);
                const int mm = go - gi < 2 * m ? (go - gi) / 2 - 1 : m;
                if (!s->FixedFadeIn && Between(x, gi - o, gi + mm)) {
                    code = mtpFadeIn;
                } else if (!s->FixedFadeOut && Between(x, go - mm, go + o)) {
                    code = mtpFadeOut;
                }
            }
            if (!code) {
                const int ps = ValueToPixel(s->Start, strip);
                const int pe = ValueToPixel(s->End, strip);
                const int mm = pe - ps < 2 * m ? (pe - ps) / 2 - 1 : m;
                if (!s->FixedStart && Between(x, ps - o, ps + mm)) {
                    code = mtpStart;
                } else if (!s->FixedEnd && Between(x, pe - mm, pe + o)) {
                    code = mtpEnd;
                }
            }
            if (code) {
                Index = i;
                return sign * code;
            }
        }
    }

    if (Between(yy, markerTop_, markerBottom_)) {
        for (int i = 0; i < Markers->GetCount(); ++i) {
            const TJEXMTMarker* mk = Markers->GetMarker(i);
            const int p = ValueToPixel(mk->Value, strip);
            if (Between(x, p - kHitTolerance, p + kHitTolerance)) {
                Index = i;
                return sign * (mk->Fixed ? mtpFixedMarker : mtpMarker);
            }
        }
    }

    if (showZoom_ && !inZoom) {
        const bool left = e < startView_ && startView_ <= f && d < endView_;
        const bool right = e < endView_ && endView_ <= f;
        if (sd_) {
            const int cy = sd_->YForChangeZoomArea;
            if (left && std::abs(y - cy) <= sd_->ZoomRectLeft.Height() / 2) {
                return mtpZoomLeft;
            }
            if (right && std::abs(y - cy) <= sd_->ZoomRectRight.Height() / 2) {
                return mtpZoomRight;
            }
        } else {
            if (left && y <= Height() / 2) {
                return mtpZoomLeft;
            }
            if (right && y > Height() / 2) {
                return mtpZoomRight;
            }
        }
    }

    if (showZoom_ && mouseSupport_ && moveZoomAreaByMouse_ && Between(x, a_.left, a_.right - 1) &&
        Between(y, a_.top, a_.bottom - 1)) {
        return mtpZoomBody;
    }
    return mtpNone;
}

void TJEXMultyTrim::ApplyCursor(TCursor c)
{
    SetCursor(c);
}

void TJEXMultyTrim::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (mouseSupport_) {
        int index = 0;
        const int code = HitTest(X, Y, index);
        const int a = std::abs(code);
        const TJEXMTStrip strip = code < 0 ? TJEXMTStrip::Zoom : TJEXMTStrip::Main;
        if (a >= mtpStart && a <= mtpFadeOut) {
            DragIndex = index;
            activePart_ = DragPart = code;
        } else if (a == mtpMarker) {
            SelectMarker(index);
            if (moveMarkerByMouse_) {
                activePart_ = DragPart = code;
                ApplyCursor(26);
            } else {
                ApplyCursor(crHandPoint);
            }
        } else if (a == mtpThumb) {
            activePart_ = DragPart = code;
            dragOffset_ = X - ThumbPosition(strip);
            thumbPressed_ = true;
            ApplyCursor(26);
            if (OnStartDragButton) {
                OnStartDragButton(this);
            }
        } else if (a == mtpZoomBody && moveZoomAreaByMouse_) {
            activePart_ = DragPart = code;
            dragOffset_ = X - a_.left;
            ApplyCursor(26);
        } else if (((a == mtpZoomLeft || a == mtpZoomRight) && moveZoomAreaByMouse_) || a == mtpFixedMarker) {
            activePart_ = DragPart = code;
        }
        if (canFocused_ && CanFocus()) {
            SetFocus();
        }
    }
    TspSkinCustomControl::MouseDown(Button, Shift, X, Y);
    Invalidate();
    valueAtPress_ = value_;
}

void TJEXMultyTrim::MouseMove(TShiftState Shift, int X, int Y)
{
    hoverValue_ = minValue_ - 1;
    const int a = std::abs(activePart_);
    if (activePart_ != 0 && a != mtpFixedMarker) {
        const bool zoom = activePart_ < 0;
        const int y = zoom ? Height() - 1 : 1;
        const int lo = zoom ? startView_ : minValue_;
        const int hi = zoom ? endView_ : maxValue_;
        auto clampValue = [&](int v) { return std::max(lo, std::min(v, hi)); };
        int v = clampValue(PixelToValue(X, y));
        const int i = DragIndex;
        TJEXMTSelection* s = Selections->GetSelection(i);
        const TJEXMTSelection* prev = Selections->GetSelection(i - 1);
        const TJEXMTSelection* next = Selections->GetSelection(i + 1);
        auto follow = [&](bool accepted, int target) {
            if (moveThumbIfMoveSelection_ && accepted) {
                SetValue(target);
            }
        };
        auto changing = [&](TQivTLSelChanging kind, int sp, int ep, int fi, int fo) {
            bool acept = true;
            if (OnChangingSelection) {
                OnChangingSelection(this, i, kind, sp, ep, fi, fo, acept);
            }
            return acept;
        };
        switch (a) {
        case mtpThumb:
            SetValue(clampValue(PixelToValue(X - dragOffset_, y)));
            Invalidate();
            break;
        case mtpFadeIn:
            if (s) {
                v = std::max(v, prev ? prev->End : minValue_);
                if (checkSelectionLength_) {
                    v = std::max(std::min(v, s->FadeOut), s->Start);
                }
                if (v != s->FadeIn) {
                    moved_ = true;
                    if (v >= minValue_) {
                        const bool ok = changing(tscFadeIn, s->Start, s->End, v, s->FadeOut);
                        if (ok) {
                            s->SetFadeIn(v);
                        }
                        follow(ok, v);
                    }
                }
            }
            break;
        case mtpFadeOut:
            if (s) {
                v = std::min(v, next ? next->Start : maxValue_);
                if (checkSelectionLength_) {
                    v = std::min(std::max(v, s->FadeIn), s->End);
                }
                if (v != s->FadeOut && v >= minValue_) {
                    moved_ = true;
                    const bool ok = changing(tscFadeOut, s->Start, s->End, s->FadeIn, v);
                    if (ok) {
                        s->SetFadeOut(v);
                    }
                    follow(ok, v);
                }
            }
            break;
        case mtpStart:
            if (s) {
                v = std::max(v, prev ? prev->End : minValue_);
                if (checkSelectionLength_) {
                    v = useFade_ ? std::min(v, s->FadeOut) : std::min(v, s->End - 1);
                }
                if (v != s->Start) {
                    moved_ = true;
                    if (v >= minValue_) {
                        const int k = s->FadeIn - s->Start;
                        if (useFade_ && v + k > s->FadeOut) {
                            v = s->FadeOut - k;
                        }
                        const bool ok = changing(tscStart, v, s->End, v + k, s->FadeOut);
                        if (ok) {
                            s->SetFadeIn(v + k);
                            s->SetStart(v);
                        }
                        follow(ok, v);
                    }
                }
            }
            break;
        case mtpEnd:
            if (s) {
                v = std::min(v, next ? next->Start : maxValue_);
                if (checkSelectionLength_) {
                    v = useFade_ ? std::max(v, s->FadeIn) : std::max(v, s->Start + 1);
                }
                if (v != s->End) {
                    moved_ = true;
                    if (v >= minValue_) {
                        const int k = s->FadeOut - s->End;
                        if (useFade_ && v + k < s->FadeIn) {
                            v = s->FadeIn - k;
                        }
                        const bool ok = changing(tscEnd, s->Start, v, s->FadeIn, v + k);
                        if (ok) {
                            s->SetFadeOut(v + k);
                            s->SetEnd(v);
                        }
                        follow(ok, v);
                    }
                }
            }
            break;
        case mtpMarker:
            if (moveMarkerByMouse_) {
                if (OnChangingMarker) {
                    OnChangingMarker(this, SelectedMarker, v);
                }
                DragIndex = 1;
                if (TJEXMTMarker* mk = Markers->GetMarker(SelectedMarker)) {
                    mk->SetValue(v);
                }
                if (moveThumbIfMoveMarker_) {
                    SetValue(v);
                }
                moved_ = true;
            }
            break;
        case mtpZoomLeft:
            if (moveZoomAreaByMouse_) {
                SetStartView(PixelToValue(X, 0));
                moved_ = true;
            }
            break;
        case mtpZoomRight:
            if (moveZoomAreaByMouse_) {
                SetEndView(PixelToValue(X, 0));
                moved_ = true;
            }
            break;
        case mtpZoomBody:
            if (moveZoomAreaByMouse_) {
                const int left = X - dragOffset_;
                const int shift = left - a_.left;
                if (left < t_.left || a_.right + shift > t_.right) {
                    // Against the end of the track: the grab point moves, the area stays.
                    dragOffset_ = X - a_.left;
                } else {
                    a_.Offset(shift, 0);
                    startView_ = PixelToValue(a_.left, 0);
                    endView_ = PixelToValue(a_.right, 0);
                    moved_ = true;
                    Invalidate();
                }
            }
            break;
        default:
            break;
        }
    } else if (mouseSupport_) {
        int index = 0;
        const int code = std::abs(HitTest(X, Y, index));
        const TJEXMTSelection* s = Selections->GetSelection(index);
        switch (code) {
        case mtpThumb:
            ApplyCursor(15);
            break;
        case mtpZoomBody:
            ApplyCursor(moveZoomAreaByMouse_ ? 15 : crDefault);
            break;
        case mtpStart:
            hoverValue_ = s->Start;
            ApplyCursor(27);
            break;
        case mtpEnd:
            hoverValue_ = s->End;
            ApplyCursor(28);
            break;
        case mtpFadeIn:
            hoverValue_ = s->FadeIn;
            ApplyCursor(23);
            break;
        case mtpFadeOut:
            hoverValue_ = s->FadeOut;
            ApplyCursor(24);
            break;
        case mtpZoomLeft:
            ApplyCursor(moveZoomAreaByMouse_ ? 27 : crDefault);
            break;
        case mtpZoomRight:
            ApplyCursor(moveZoomAreaByMouse_ ? 28 : crDefault);
            break;
        case mtpMarker:
            ApplyCursor(moveMarkerByMouse_ ? 15 : crHandPoint);
            break;
        case mtpFixedMarker:
            activePart_ = mtpFixedMarker;
            ApplyCursor(crHandPoint);
            break;
        default:
            if (std::abs(activePart_) == mtpFixedMarker) {
                activePart_ = 0;
                DragPart = 0;
            }
            ApplyCursor(crDefault);
            break;
        }
    }
    Invalidate();
    TspSkinCustomControl::MouseMove(Shift, X, Y);
}

void TJEXMultyTrim::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const int a = std::abs(activePart_);
    activePart_ = 0;
    thumbPressed_ = false;
    dragOffset_ = 0;
    if (a == mtpThumb && mouseSupport_) {
        if (OnLastChange) {
            OnLastChange(this);
        }
    } else {
        if (mouseSupport_ && jumpWhenClick_ && a != mtpZoomBody && !moved_) {
            int target = PixelToValue(X, Y);
            const TJEXMTSelection* s = Selections->GetSelection(DragIndex);
            if (a >= mtpStart && a <= mtpFadeOut && s) {
                target = a == mtpStart    ? s->Start
                         : a == mtpEnd    ? s->End
                         : a == mtpFadeIn ? s->FadeIn
                                          : s->FadeOut;
            } else if (a == mtpMarker && moveMarkerByMouse_) {
                if (const TJEXMTMarker* mk = Markers->GetMarker(SelectedMarker)) {
                    target = mk->Value;
                }
            } else if (a == mtpFixedMarker || a == mtpMarker) {
                int index = 0;
                const int hit = std::abs(HitTest(X, Y, index));
                if (hit == mtpMarker || hit == mtpFixedMarker) {
                    target = Markers->GetMarker(index)->Value;
                }
            }
            SetValue(target);
        }
        if (a >= mtpStart && a <= mtpFadeOut) {
            if (OnChangeSelection) {
                OnChangeSelection(this, DragIndex);
            }
            DragIndex = 0;
        } else if (a == mtpMarker && DragIndex > 0) {
            if (OnChangeMarker) {
                OnChangeMarker(this, SelectedMarker);
            }
            DragIndex = 0;
        }
    }
    moved_ = false;
    TspSkinCustomControl::MouseUp(Button, Shift, X, Y);
    Invalidate();
    if (value_ != valueAtPress_ && OnEndChangingValue) {
        OnEndChangingValue(this);
    }
    DragPart = 0;
}

void TJEXMultyTrim::MouseLeave()
{
    hoverValue_ = minValue_ - 1;
    ApplyCursor(crDefault);
    Invalidate();
    TspSkinCustomControl::MouseLeave();
}

bool TJEXMultyTrim::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (!ShowsFocus()) {
        return TspSkinCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    }
    SetValue(WheelDelta < 0 ? value_ + 1 : value_ - 1);
    if (OnLastChange) {
        OnLastChange(this);
    }
    return true;
}

void TJEXMultyTrim::WndProc(TMessage& Message)
{
    TspSkinCustomControl::WndProc(Message);
    if (Message.Msg == WM_KILLFOCUS) {
        Invalidate();
    }
}

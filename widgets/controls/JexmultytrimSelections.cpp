// The trim bar's selections and markers and their lists.

#include "widgets/controls/Jexmultytrim.h"

#include <algorithm>

void TJEXMTSelection::Changed()
{
    if (OnChange) {
        OnChange();
    }
}

void TJEXMTSelection::SetStart(int v)
{
    if (v == Start || (UseFade && v > FadeIn) || (!UseFade && v > End)) {
        return;
    }
    Start = v;
    if (!UseFade) {
        FadeIn = v;
    }
    Changed();
}

void TJEXMTSelection::SetEnd(int v)
{
    if (v == End || (UseFade && v < FadeOut) || (!UseFade && v < Start)) {
        return;
    }
    End = v;
    if (!UseFade) {
        FadeOut = v;
    }
    Changed();
}

void TJEXMTSelection::SetFadeIn(int v)
{
    if (v == FadeIn || v > FadeOut || !UseFade) {
        return;
    }
    FadeIn = v;
    Changed();
}

void TJEXMTSelection::SetFadeOut(int v)
{
    if (v == FadeOut || v < FadeIn || !UseFade) {
        return;
    }
    FadeOut = v;
    Changed();
}

void TJEXMTSelection::SetPoints(int start, int end, int fadeIn, int fadeOut)
{
    if (start > fadeIn || fadeIn > fadeOut || fadeOut > end) {
        return;
    }
    Start = start;
    End = end;
    FadeIn = fadeIn;
    FadeOut = fadeOut;
    Changed();
}

void TJEXMTSelection::SetRange(int start, int end)
{
    if (end < start) {
        return;
    }
    Start = start;
    End = end;
    FadeIn = start;
    FadeOut = end;
    Changed();
}

TJEXMTSelections::~TJEXMTSelections()
{
    for (TJEXMTSelection* s : items_) {
        delete s;
    }
}

void TJEXMTSelections::Notify()
{
    if (OnChange) {
        OnChange();
    }
}

TJEXMTSelection* TJEXMTSelections::GetSelection(int i) const
{
    return i >= 0 && i < GetCount() ? items_[static_cast<size_t>(i)] : nullptr;
}

TJEXMTSelection* TJEXMTSelections::Insert(int i)
{
    i = std::clamp(i, 0, GetCount());
    auto s = std::make_unique<TJEXMTSelection>();
    s->UseFade = useFade_;
    s->OnChange = OnChange;
    TJEXMTSelection* raw = s.get();
    items_.insert(items_.begin() + i, raw);
    s.release();
    Notify();
    return raw;
}

void TJEXMTSelections::Delete(int i)
{
    if (i < 0 || i >= GetCount()) {
        return;
    }
    delete items_[static_cast<size_t>(i)];
    items_.erase(items_.begin() + i);
    Notify();
}

void TJEXMTSelections::Clear()
{
    for (TJEXMTSelection* s : items_) {
        delete s;
    }
    items_.clear();
    Notify();
}

void TJEXMTSelections::SetUseFade(bool b)
{
    if (b == useFade_) {
        return;
    }
    useFade_ = b;
    for (auto& s : items_) {
        s->UseFade = b;
    }
}

bool TJEXMTSelections::Split(int i, int pos)
{
    TJEXMTSelection* p = GetSelection(i);
    if (!p || pos <= p->Start || pos >= p->End) {
        return false;
    }
    TJEXMTSelection* q = Insert(i);
    if (pos >= p->FadeIn) {
        if (pos >= p->FadeOut) {
            // The cut lies in the fade-out ramp.
            q->SetPoints(p->Start, pos, p->FadeIn, p->FadeOut);
            p->SetPoints(pos, p->End, pos, pos);
        } else {
            // Between the ramps.
            q->SetPoints(p->Start, pos, p->FadeIn, pos);
            p->SetPoints(pos, p->End, pos, p->FadeOut);
        }
    } else {
        // In the fade-in ramp.
        q->SetPoints(p->Start, pos, pos, pos);
        p->SetStart(pos);
    }
    Notify();
    return true;
}

void TJEXMTMarker::SetValue(int v)
{
    if (v == Value) {
        return;
    }
    Value = v;
    if (OnChange) {
        OnChange();
    }
}

void TJEXMTMarker::SetFixed(bool b)
{
    if (b == Fixed) {
        return;
    }
    Fixed = b;
    if (OnChange) {
        OnChange();
    }
}

void TJEXMTMarkers::Notify()
{
    if (OnChange) {
        OnChange();
    }
}

TJEXMTMarker* TJEXMTMarkers::GetMarker(int i) const
{
    return i >= 0 && i < GetCount() ? items_[static_cast<size_t>(i)].get() : nullptr;
}

TJEXMTMarker* TJEXMTMarkers::Insert(int i)
{
    i = std::clamp(i, 0, GetCount());
    auto m = std::make_unique<TJEXMTMarker>();
    m->OnChange = OnChange;
    TJEXMTMarker* raw = m.get();
    items_.insert(items_.begin() + i, std::move(m));
    Notify();
    return raw;
}

void TJEXMTMarkers::Delete(int i)
{
    if (i < 0 || i >= GetCount()) {
        return;
    }
    items_.erase(items_.begin() + i);
    Notify();
}

void TJEXMTMarkers::Clear()
{
    items_.clear();
    Notify();
}

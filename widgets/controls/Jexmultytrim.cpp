#include "widgets/controls/Jexmultytrim.h"

#include "platform/vcl/Cursors.h"
#include "platform/vcl/Forms.h"
#include "widgets/controls/ControlsProperties.h"

#include <algorithm>

namespace {

// The program's cursors the bar shows, in the screen's cursor table under fixed numbers.
struct CursorSlot
{
    int index;
    const char16_t* name;
};
constexpr CursorSlot kCursors[] = {
    {15, u"IDC_HAND"},      {22, u"IDC_MOVEV"},  {23, u"IDC_MOVER"},  {24, u"IDC_MOVEL"}, {25, u"IDC_MOVEH"},
    {26, u"IDC_CLOSEHAND"}, {27, u"IDC_MOVELB"}, {28, u"IDC_MOVERB"}, {29, u"IDC_MOVE"},  {30, u"IDC_MOVE2"},
};

} // namespace

TJEXMultyTrim::TJEXMultyTrim(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"JEXMultyTrim")
{
    RegisterControlsProperties();
    StartGdiPlus();
    Selections = std::make_unique<TJEXMTSelections>();
    Markers = std::make_unique<TJEXMTMarkers>();
    Selections->OnChange = [this] { Invalidate(); };
    Markers->OnChange = [this] { Invalidate(); };
    hoverValue_ = minValue_ - 1;
    for (const CursorSlot& c : kCursors) {
        if (HCURSOR h = LoadCursor(HInstance, c.name)) {
            Screen->SetCursors(c.index, h);
        }
    }
    UpdateLayout();
}

TJEXMultyTrim::~TJEXMultyTrim()
{
    Selections->Clear();
    Markers->Clear();
    background_.reset();
    StopGdiPlus();
}

// ---- Properties ----

void TJEXMultyTrim::SetSizeSelectBar(unsigned Value)
{
    if (Value != sizeSelectBar_) {
        sizeSelectBar_ = Value;
        Invalidate();
    }
}

void TJEXMultyTrim::SetUseFade(bool Value)
{
    if (Value != useFade_) {
        useFade_ = Value;
        Selections->SetUseFade(Value);
        Invalidate();
    }
}

void TJEXMultyTrim::SetShowThumb(bool Value)
{
    if (Value != showThumb_) {
        showThumb_ = Value;
        Invalidate();
    }
}

void TJEXMultyTrim::SetShowBoundaryThumb(bool Value)
{
    if (Value != showBoundaryThumb_) {
        showBoundaryThumb_ = Value;
        Invalidate();
    }
}

void TJEXMultyTrim::SetShowZoom(bool Value)
{
    if (Value == showZoom_) {
        return;
    }
    showZoom_ = Value;
    // The height with the zoomed strip comes from the skin section.
    GetSkinData();
    UpdateLayout();
    if (OnChangeLinesCount) {
        OnChangeLinesCount(this);
    }
}

void TJEXMultyTrim::SetCanFocused(bool Value)
{
    canFocused_ = Value;
    SetTabStop(Value);
}

void TJEXMultyTrim::SetLogariphmic(bool Value)
{
    if (Value != logariphmic_) {
        logariphmic_ = Value;
        Resize();
    }
}

void TJEXMultyTrim::SetMinValue(int Value)
{
    if (Value == minValue_) {
        return;
    }
    minValue_ = Value;
    if (value_ < minValue_) {
        SetValue(minValue_);
    }
    hoverValue_ = minValue_ - 1;
    Invalidate();
}

void TJEXMultyTrim::SetMaxValue(int Value)
{
    if (Value == maxValue_) {
        return;
    }
    maxValue_ = Value;
    if (value_ > maxValue_) {
        SetValue(maxValue_);
    }
    Invalidate();
}

void TJEXMultyTrim::SetStartView(int Value)
{
    if (Value != startView_) {
        SetViewRange(Value, endView_);
        UpdateLayout();
    }
}

void TJEXMultyTrim::SetEndView(int Value)
{
    if (Value != endView_) {
        SetViewRange(startView_, Value);
        UpdateLayout();
    }
}

void TJEXMultyTrim::SetValue(int Value)
{
    // With a reversed range (MinValue above MaxValue) the lower bound wins, as the comparisons fall.
    int v = Value;
    if (v > maxValue_) {
        v = maxValue_;
    }
    if (v < minValue_) {
        v = minValue_;
    }
    if (v == value_) {
        return;
    }
    value_ = v;
    Invalidate();
    if (OnChange) {
        OnChange(this);
    }
}

void TJEXMultyTrim::SetPower(int Value)
{
    power_ = Value;
    Invalidate();
}

void TJEXMultyTrim::SetThumbType(TJEXMTThumbType Value)
{
    if (Value != thumbType_) {
        thumbType_ = Value;
        UpdateLayout();
    }
}

// ---- Ranges and selections ----

void TJEXMultyTrim::SetRange(int min, int max)
{
    if (max < min) {
        std::swap(min, max);
    }
    minValue_ = min;
    maxValue_ = max;
    SetValue(value_);
    startView_ = std::clamp(startView_, minValue_, maxValue_);
    endView_ = std::clamp(endView_, minValue_, maxValue_);
    UpdateLayout();
}

void TJEXMultyTrim::SetViewRange(int start, int end)
{
    start = std::clamp(start, minValue_, std::max(minValue_, maxValue_));
    end = std::clamp(end, minValue_, std::max(minValue_, maxValue_));
    if (end < start) {
        std::swap(start, end);
    }
    startView_ = start;
    endView_ = end;
    UpdateLayout();
}

void TJEXMultyTrim::SelectMarker(int i)
{
    if (i == SelectedMarker) {
        return;
    }
    SelectedMarker = i;
    if (OnSelectMarker) {
        OnSelectMarker(this, i);
    }
    Invalidate();
}

TJEXMTSelection* TJEXMultyTrim::AddSelection(int start, int end)
{
    for (int i = Selections->GetCount() - 1; i >= 0; --i) {
        const TJEXMTSelection* s = Selections->GetSelection(i);
        if (s->End > start && s->Start < end) {
            Selections->Delete(i);
            if (OnDeleteSelection) {
                OnDeleteSelection(this, i);
            }
        }
    }
    int index = Selections->GetCount();
    for (int i = 0; i < Selections->GetCount(); ++i) {
        if (Selections->GetSelection(i)->Start >= start) {
            index = i;
            break;
        }
    }
    TJEXMTSelection* s = Selections->Insert(index);
    s->SetPoints(start, end, start, end);
    if (OnInsertSelection) {
        OnInsertSelection(this, index);
    }
    Invalidate();
    return s;
}

int TJEXMultyTrim::FindSelectionAt(int pos, bool forward) const
{
    const int n = Selections->GetCount();
    for (int k = 0; k < n; ++k) {
        const int i = forward ? k : n - 1 - k;
        const TJEXMTSelection* s = Selections->GetSelection(i);
        if (s->Start <= pos && pos <= s->End) {
            return i;
        }
    }
    return -1;
}

int TJEXMultyTrim::FindSelectionIntersecting(int a, int b, bool forward) const
{
    const int n = Selections->GetCount();
    for (int k = 0; k < n; ++k) {
        const int i = forward ? k : n - 1 - k;
        const TJEXMTSelection* s = Selections->GetSelection(i);
        if (s->End > a && s->Start < b) {
            return i;
        }
    }
    return -1;
}

bool TJEXMultyTrim::IsValueInSelection() const
{
    return FindSelectionAt(value_, true) >= 0;
}

bool TJEXMultyTrim::CanBeginSelection() const
{
    return StartMark < 0 && value_ < maxValue_;
}

bool TJEXMultyTrim::BeginSelection()
{
    if (!CanBeginSelection()) {
        return false;
    }
    StartMark = value_;
    Invalidate();
    return true;
}

bool TJEXMultyTrim::CanEndSelection() const
{
    return StartMark >= 0 && StartMark < value_;
}

TJEXMTSelection* TJEXMultyTrim::EndSelection()
{
    if (!CanEndSelection()) {
        return nullptr;
    }
    TJEXMTSelection* s = AddSelection(StartMark, value_);
    StartMark = -1;
    return s;
}

void TJEXMultyTrim::CancelSelectionStart()
{
    StartMark = -1;
    Invalidate();
}

int TJEXMultyTrim::SplitSelectionAtValue()
{
    const int i = FindSelectionAt(value_, true);
    if (Selections->Split(i, value_)) {
        if (OnChangeSelection) {
            OnChangeSelection(this, i);
        }
        if (OnInsertSelection) {
            OnInsertSelection(this, i + 1);
        }
    }
    return i;
}

void TJEXMultyTrim::DeleteSelection(int i)
{
    Selections->Delete(i);
    if (OnDeleteSelection) {
        OnDeleteSelection(this, i);
    }
    Invalidate();
}

void TJEXMultyTrim::SetFocus()
{
    TWinControl::SetFocus();
    Invalidate();
}

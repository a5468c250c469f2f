/*
 * Keeps a list of markers in the order they were added, with one mutex guarding each access.
 * Strings are copied on the way in and on the way out, so callers and the list never share memory.
 */
#include "suite/QivFrameKit3/CQivExtraData.h"

#include "platform/com/ComBstr.h"
#include "platform/com/OleAuto.h"

#include <cmath>
#include <limits>

namespace {

// A null BSTR counts as empty text. The stored length is used, so null characters inside the text
// survive.
std::u16string ToText(BSTR text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text))
                : std::u16string();
}

// A new string for an out-parameter; false when memory runs out.
bool GiveText(const std::u16string& text, BSTR* out)
{
    // A null `out` means the caller does not want this text, which counts as success.
    if (!out) {
        return true;
    }
    *out = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size()));
    return *out != nullptr;
}

} // namespace

HRESULT CQivExtraData::get_MarkerCount(LONG* pVal)
{
    if (!pVal) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *pVal = static_cast<LONG>(markers_.size());
    return S_OK;
}

// Each out-parameter may be null.
HRESULT CQivExtraData::GetMarker(LONG index, DOUBLE* time, DOUBLE* duration, BSTR* name, BSTR* description)
{
    if (name) {
        *name = nullptr;
    }
    if (description) {
        *description = nullptr;
    }
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= markers_.size()) {
        return E_INVALIDARG;
    }
    const Marker& marker = markers_[static_cast<size_t>(index)];
    // Both strings are made before any result is handed over, so running out of memory gives the
    // caller no half-filled set and leaks nothing.
    Com::Bstr nameText, descriptionText;
    if (!GiveText(marker.name, name ? nameText.Out() : nullptr) ||
        !GiveText(marker.description, description ? descriptionText.Out() : nullptr)) {
        return E_OUTOFMEMORY;
    }
    if (time) {
        *time = marker.time;
    }
    if (duration) {
        *duration = marker.duration;
    }
    if (name) {
        *name = nameText.Detach();
    }
    if (description) {
        *description = descriptionText.Detach();
    }
    return S_OK;
}

HRESULT CQivExtraData::AddMarker(DOUBLE time, DOUBLE duration, BSTR name, BSTR description)
{
    if (!std::isfinite(time) || !std::isfinite(duration) || time < 0 || duration < 0) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    // Keeps the count within a LONG, which get_MarkerCount and GetMarker's index rely on.
    if (markers_.size() >= static_cast<size_t>(std::numeric_limits<LONG>::max())) {
        return E_OUTOFMEMORY;
    }
    markers_.push_back({time, duration, ToText(name), ToText(description)});
    return S_OK;
}

HRESULT CQivExtraData::ClearMarkers()
{
    std::lock_guard lock(mutex_);
    markers_.clear();
    return S_OK;
}

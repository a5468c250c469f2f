#pragma once

// The enumerators of connections and connection points: each enumerates a snapshot taken when it
// was made (or cloned), so connections made or dropped meanwhile do not disturb it. Private to
// this folder.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Com::Detail {

template <class Enumerator, class Item, class Held> class CSnapshotEnum : public ComObject<Enumerator>
{
public:
    explicit CSnapshotEnum(std::vector<Held> items, size_t position = 0)
        : items_(std::move(items)), position_(position)
    {
    }

    HRESULT STDMETHODCALLTYPE Next(ULONG count, Item* out, ULONG* fetched) override
    {
        if (!out || (count > 1 && !fetched)) {
            return E_POINTER;
        }
        ULONG n = 0;
        while (n < count && position_ < items_.size()) {
            Hand(items_[position_++], &out[n++]);
        }
        if (fetched) {
            *fetched = n;
        }
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        size_t left = items_.size() - position_;
        position_ += std::min<size_t>(count, left);
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(Enumerator** copy) override
    {
        if (!copy) {
            return E_POINTER;
        }
        auto* clone = new (std::nothrow) CSnapshotEnum(items_, position_);
        *copy = clone;
        return clone ? S_OK : E_OUTOFMEMORY;
    }

private:
    static void Hand(const CONNECTDATA& item, CONNECTDATA* out)
    {
        *out = item;
        if (out->pUnk) {
            out->pUnk->AddRef();
        }
    }
    static void Hand(const ComPtr<IConnectionPoint>& item, IConnectionPoint** out)
    {
        *out = item.Get();
        if (*out) {
            (*out)->AddRef();
        }
    }

    std::vector<Held> items_;
    size_t position_;
};

// CONNECTDATA items hold a reference each while in the snapshot.
struct HeldConnection : CONNECTDATA
{
    HeldConnection(IUnknown* unknown, DWORD cookie) : CONNECTDATA{unknown, cookie}
    {
        if (pUnk) {
            pUnk->AddRef();
        }
    }
    HeldConnection(const HeldConnection& other) : HeldConnection(other.pUnk, other.dwCookie) {}
    HeldConnection& operator=(const HeldConnection&) = delete;
    ~HeldConnection()
    {
        if (pUnk) {
            pUnk->Release();
        }
    }
};

} // namespace Com::Detail

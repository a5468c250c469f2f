/*
 * Answers a client's questions about an object's event interfaces from points_, a list of pointers
 * to the object's own connection points. The list is read without a lock, so it must be complete
 * before other threads can see the object.
 */
#include "platform/com/ConnectionPointContainer.h"

#include "platform/com/SnapshotEnum.h"

namespace Com {

namespace {
using CEnumConnectionPoints =
    Detail::CSnapshotEnum<IEnumConnectionPoints, IConnectionPoint*, ComPtr<IConnectionPoint>>;
} // namespace

HRESULT ConnectionPointContainer::EnumConnectionPoints(IEnumConnectionPoints** points)
{
    if (!points) {
        return E_POINTER;
    }
    std::vector<ComPtr<IConnectionPoint>> snapshot;
    for (ConnectionPoint* point : points_) {
        snapshot.emplace_back(point);
    }
    auto* enumerator = new (std::nothrow) CEnumConnectionPoints(std::move(snapshot));
    *points = enumerator;
    return enumerator ? S_OK : E_OUTOFMEMORY;
}

HRESULT ConnectionPointContainer::FindConnectionPoint(REFIID riid, IConnectionPoint** point)
{
    if (!point) {
        return E_POINTER;
    }
    *point = nullptr;
    for (ConnectionPoint* candidate : points_) {
        if (candidate->Events() == riid) {
            // The point forwards this to its container, so the caller's reference holds the whole
            // object.
            candidate->AddRef();
            *point = candidate;
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

} // namespace Com

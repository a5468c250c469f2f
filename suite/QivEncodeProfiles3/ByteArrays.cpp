/*
 * Copies bytes between vectors and safe arrays. Both directions lock the array only for the copy
 * and leave the two sides independent of each other. An empty vector becomes a null array, and a
 * null array reads back as an empty vector.
 */
#include "suite/QivEncodeProfiles3/ByteArrays.h"

#include <cstring>

namespace Qiv {

HRESULT BytesToSafeArray(const std::vector<uint8_t>& bytes, SAFEARRAY** array)
{
    if (!array) {
        return E_POINTER;
    }
    *array = nullptr;
    if (bytes.empty()) {
        return S_OK;
    }
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!a) {
        return E_OUTOFMEMORY;
    }
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(a, &data)) || !data) {
        // The caller has not received the array yet, so it must be destroyed here.
        SafeArrayDestroy(a);
        return E_OUTOFMEMORY;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    // Unlocked before it is handed over, because SafeArrayDestroy refuses a locked array.
    SafeArrayUnaccessData(a);
    *array = a;
    return S_OK;
}

HRESULT SafeArrayToBytes(SAFEARRAY* array, size_t maxBytes, std::vector<uint8_t>& bytes)
{
    // Cleared first, so a null, empty or refused array never leaves old bytes behind.
    bytes.clear();
    if (!array) {
        return S_OK;
    }
    // The element size is tested, not the element type.
    if (array->cDims != 1 || array->cbElements != 1) {
        return E_INVALIDARG;
    }
    size_t count = array->rgsabound[0].cElements;
    if (count > maxBytes) {
        return E_INVALIDARG;
    }
    if (count == 0) {
        return S_OK;
    }
    void* data = nullptr;
    HRESULT hr = SafeArrayAccessData(array, &data);
    if (FAILED(hr)) {
        return hr;
    }
    if (!data) {
        SafeArrayUnaccessData(array);
        return E_INVALIDARG;
    }
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.assign(p, p + count);
    SafeArrayUnaccessData(array);
    return S_OK;
}

} // namespace Qiv

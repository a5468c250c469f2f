/*
 * Implements BSTR, SAFEARRAY and VARIANT on the C heap, and on top of them the variant conversions
 * and the lookup of Invoke arguments. What a value owns is decided by its type tag or by the
 * array's feature flags, so tag and value must change together. A conversion runs from
 * DispGetParam to VariantChangeTypeEx, which looks through a reference, builds a separate result
 * and replaces the destination last. Array lock counts make resizing and destruction fail while a
 * caller holds a data pointer.
 */
#include "platform/com/OleAuto.h"

#include "platform/com/ComInterfaces.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

// ---------------------------------------------------------------------------------------------
// BSTR: [32-bit byte length][text][zero character]. The block starts at the length, so the text
// that callers see is 4 bytes into a malloc'ed block (and thus 4-byte aligned, as on Windows).

namespace {

// The largest byte length of a text. Functions that count characters divide this limit by the
// character size before they multiply: 0x80000001 characters times 2 would wrap to 2 in 32 bits
// and pass as a tiny text.
constexpr UINT kMaxBstrBytes = 0x7FFFFFF0u;

// For the text "abc" bytes is 6, so 4 + 6 + 2 = 12 bytes are requested, the length field holds 6
// and the caller gets block + 4. A null source gives zeroed content of the wanted length. Too
// large a size or a failed malloc gives null.
BSTR AllocateBstrBytes(const void* source, UINT bytes)
{
    if (bytes > kMaxBstrBytes) {
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block) {
        return nullptr;
    }
    uint32_t length = bytes;
    std::memcpy(block, &length, sizeof length);
    if (source) {
        std::memcpy(block + sizeof(uint32_t), source, bytes);
    } else {
        std::memset(block + sizeof(uint32_t), 0, bytes);
    }
    // The terminating zero character; two bytes so an odd byte length is also terminated.
    block[sizeof(uint32_t) + bytes] = 0;
    block[sizeof(uint32_t) + bytes + 1] = 0;
    return reinterpret_cast<BSTR>(block + sizeof(uint32_t));
}

// Steps back from the text to the pointer malloc returned. The text must be non-null and come from
// AllocateBstrBytes; with an ordinary character pointer the callers would read or free memory that
// is not theirs.
unsigned char* BstrBlock(BSTR text)
{
    return reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t);
}

// Null counts as length 0, so callers for which null and empty differ have to test for null
// themselves.
size_t TextLength(const OLECHAR* text)
{
    size_t n = 0;
    if (text) {
        while (text[n]) {
            ++n;
        }
    }
    return n;
}

} // namespace

// The text ends at its first zero character. Null stays null, while an empty text gives a non-null
// BSTR of length 0.
BSTR SysAllocString(const OLECHAR* text)
{
    if (!text) {
        return nullptr;
    }
    size_t n = TextLength(text);
    if (n > kMaxBstrBytes / sizeof(OLECHAR)) {
        return nullptr;
    }
    return AllocateBstrBytes(text, static_cast<UINT>(n * sizeof(OLECHAR)));
}

// Length counts characters, and zeros among them are copied like the rest. With a null text the
// result is a zeroed buffer for the caller to fill.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    if (length > kMaxBstrBytes / sizeof(OLECHAR)) {
        return nullptr;
    }
    return AllocateBstrBytes(text, length * static_cast<UINT>(sizeof(OLECHAR)));
}

// Takes a byte count, so binary content and odd lengths are kept. The array and variant copies
// below use it for that reason: a 5-byte text stays 5 bytes, where a copy by characters would keep
// 4.
BSTR SysAllocStringByteLen(const char* bytes, UINT length)
{
    return AllocateBstrBytes(bytes, length);
}

void SysFreeString(BSTR text)
{
    if (text) {
        std::free(BstrBlock(text));
    }
}

UINT SysStringByteLen(BSTR text)
{
    if (!text) {
        return 0;
    }
    uint32_t length;
    // The length is read from the block and not found by a scan, so zeros inside the text are
    // counted.
    std::memcpy(&length, BstrBlock(text), sizeof length);
    return length;
}

UINT SysStringLen(BSTR text)
{
    // The division drops an odd last byte: 5 bytes count as 2 characters.
    return SysStringByteLen(text) / sizeof(OLECHAR);
}

INT SysReAllocStringLen(BSTR* text, const OLECHAR* source, UINT length)
{
    if (!text) {
        return FALSE;
    }
    // The source may be part of the old text, so the new one is made before the old one goes.
    BSTR fresh = SysAllocStringLen(source, length);
    // On failure the old text is still in place and still the caller's. On success the old pointer
    // has been freed, so other copies of it must no longer be used.
    if (!fresh) {
        return FALSE;
    }
    SysFreeString(*text);
    *text = fresh;
    return TRUE;
}

INT SysReAllocString(BSTR* text, const OLECHAR* source)
{
    if (!text) {
        return FALSE;
    }
    size_t n = TextLength(source);
    if (n > kMaxBstrBytes / sizeof(OLECHAR)) {
        return FALSE;
    }
    // A null source is a success that leaves *text null. That is why a null result counts as a
    // failure only when there was a source.
    BSTR fresh = source ? SysAllocStringLen(source, static_cast<UINT>(n)) : nullptr;
    if (source && !fresh) {
        return FALSE;
    }
    SysFreeString(*text);
    *text = fresh;
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// SAFEARRAY. The descriptor is preceded by a 16-byte prefix whose last four bytes hold the element
// VARTYPE (FADF_HAVEVARTYPE), as on Windows. Bounds are stored with the first dimension last; the
// first index varies fastest in memory.

namespace {

constexpr size_t kDescriptorPrefix = 16;

// SAFEARRAY already contains one bound, so dims - 1 are added. With dims 0 the unsigned
// subtraction would wrap; AllocateDescriptor refuses 0 before it calls this.
size_t DescriptorSize(UINT dims)
{
    return sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
}

// Gives the pointer calloc returned, which is the one free needs. It is valid for arrays from
// AllocateDescriptor; a descriptor built elsewhere has no prefix in front of it.
unsigned char* DescriptorBlock(SAFEARRAY* array)
{
    return reinterpret_cast<unsigned char*>(array) - kDescriptorPrefix;
}

// Byte size of one cell, or 0 for a type that cannot be an element here, in which case
// SafeArrayCreate returns null.
ULONG ElementSizeOf(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(void*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// These flags tell ReleaseCells and CopyCell what a cell owns. Types that give 0 are treated as
// plain bytes, copied with memcpy and not released.
USHORT FeaturesOf(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR:
        return FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_DISPATCH;
    case VT_VARIANT:
        return FADF_VARIANT;
    default:
        return 0;
    }
}

// Element count of all dimensions; false on overflow of the address space.
bool CellCount(const SAFEARRAY* array, size_t* cells)
{
    size_t n = 1;
    for (USHORT i = 0; i < array->cDims; ++i) {
        size_t e = array->rgsabound[i].cElements;
        // Dividing the limit by e tests the product without computing it, and e == 0 is left out
        // to avoid a division by zero. One empty dimension makes the total 0: 3 x 0 x 5 has no
        // cells.
        if (e != 0 && n > std::numeric_limits<size_t>::max() / e) {
            return false;
        }
        n *= e;
    }
    *cells = n;
    return true;
}

bool DataBytes(const SAFEARRAY* array, size_t* bytes)
{
    size_t cells;
    if (!CellCount(array, &cells)) {
        return false;
    }
    // The cell count may fit while the byte size does not, so the second multiplication has a test
    // of its own.
    if (array->cbElements != 0 && cells > std::numeric_limits<size_t>::max() / array->cbElements) {
        return false;
    }
    *bytes = cells * array->cbElements;
    return true;
}

// Frees what the cells from `first` on own (texts, references, variants) and zeroes them.
void ReleaseCells(SAFEARRAY* array, size_t first, size_t last)
{
    auto* data = static_cast<unsigned char*>(array->pvData);
    if (!data) {
        return;
    }
    // The range is half-open: `last` itself is not touched. Owned cells end up null or VT_EMPTY,
    // so releasing them twice does no harm, while numbers keep their bytes.
    for (size_t i = first; i < last; ++i) {
        void* cell = data + i * array->cbElements;
        if (array->fFeatures & FADF_BSTR) {
            BSTR* b = static_cast<BSTR*>(cell);
            SysFreeString(*b);
            *b = nullptr;
        } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            // IDispatch derives from IUnknown, so both kinds of reference can be released through
            // IUnknown.
            IUnknown** u = static_cast<IUnknown**>(cell);
            if (*u) {
                (*u)->Release();
                *u = nullptr;
            }
        } else if (array->fFeatures & FADF_VARIANT) {
            VariantClear(static_cast<VARIANT*>(cell));
        }
    }
}

// Copies one cell with the element semantics of the array's features into an empty cell.
HRESULT CopyCell(const SAFEARRAY* array, const void* from, void* to)
{
    // A text cell gets its own BSTR, an interface cell one more reference and a VARIANT cell a
    // full copy. What `to` held before is overwritten without being released.
    if (array->fFeatures & FADF_BSTR) {
        BSTR source = *static_cast<const BSTR*>(from);
        BSTR copy = nullptr;
        if (source) {
            copy = SysAllocStringByteLen(reinterpret_cast<const char*>(source), SysStringByteLen(source));
            if (!copy) {
                return E_OUTOFMEMORY;
            }
        }
        *static_cast<BSTR*>(to) = copy;
    } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* u = *static_cast<IUnknown* const*>(from);
        if (u) {
            u->AddRef();
        }
        *static_cast<IUnknown**>(to) = u;
    } else if (array->fFeatures & FADF_VARIANT) {
        VARIANT* dest = static_cast<VARIANT*>(to);
        VariantInit(dest);
        return VariantCopy(dest, static_cast<const VARIANT*>(from));
    } else {
        std::memcpy(to, from, array->cbElements);
    }
    return S_OK;
}

SAFEARRAY* AllocateDescriptor(UINT dims)
{
    // cDims has 16 bits; 0x10000 dimensions would be stored as 0.
    if (dims == 0 || dims > 0xFFFF) {
        return nullptr;
    }
    // calloc also starts cLocks, fFeatures and pvData at zero, which the lock tests and the
    // clean-up paths depend on.
    auto* block = static_cast<unsigned char*>(std::calloc(1, kDescriptorPrefix + DescriptorSize(dims)));
    if (!block) {
        return nullptr;
    }
    auto* array = reinterpret_cast<SAFEARRAY*>(block + kDescriptorPrefix);
    array->cDims = static_cast<USHORT>(dims);
    return array;
}

void SetVartype(SAFEARRAY* array, VARTYPE vt)
{
    // The type takes bytes 12 to 15 of the prefix (16 - 4 = 12), directly before the descriptor.
    // SafeArrayGetVartype reads it there when the flag is set, so the two must be written
    // together.
    uint32_t stored = vt;
    std::memcpy(DescriptorBlock(array) + kDescriptorPrefix - sizeof stored, &stored, sizeof stored);
    array->fFeatures |= FADF_HAVEVARTYPE;
}

} // namespace

HRESULT SafeArrayAllocDescriptor(UINT dims, SAFEARRAY** array)
{
    if (!array) {
        return E_POINTER;
    }
    *array = AllocateDescriptor(dims);
    if (!*array) {
        // AllocateDescriptor answers null for both causes, so the range is tested again to tell a
        // bad argument from lack of memory.
        return dims == 0 || dims > 0xFFFF ? E_INVALIDARG : E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT dims, SAFEARRAY** array)
{
    HRESULT hr = SafeArrayAllocDescriptor(dims, array);
    if (SUCCEEDED(hr)) {
        (*array)->fFeatures = FeaturesOf(vt);
        SetVartype(*array, vt);
    }
    return hr;
}

HRESULT SafeArrayAllocData(SAFEARRAY* array)
{
    if (!array) {
        return E_INVALIDARG;
    }
    size_t bytes;
    if (!DataBytes(array, &bytes)) {
        return E_OUTOFMEMORY;
    }
    // calloc may return null for size 0, which would look like a failure; one byte keeps pvData
    // non-null for an empty array. Zeroed cells are null texts, null references or VT_EMPTY
    // variants, so they can be released before they are filled.
    array->pvData = std::calloc(1, bytes ? bytes : 1);
    return array->pvData ? S_OK : E_OUTOFMEMORY;
}

HRESULT SafeArrayDestroyData(SAFEARRAY* array)
{
    if (!array) {
        return E_INVALIDARG;
    }
    // A count above 0 means that a caller may still hold a pointer into the data, so nothing is
    // released.
    if (__atomic_load_n(&array->cLocks, __ATOMIC_ACQUIRE) != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    size_t cells = 0;
    CellCount(array, &cells);
    ReleaseCells(array, 0, cells);
    // The cells' contents are released either way, but a block marked static, automatic or
    // embedded is not a heap block of its own and must not reach free.
    if (!(array->fFeatures & (FADF_STATIC | FADF_AUTO | FADF_EMBEDDED))) {
        std::free(array->pvData);
        array->pvData = nullptr;
    }
    return S_OK;
}

HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* array)
{
    if (!array) {
        return E_INVALIDARG;
    }
    if (__atomic_load_n(&array->cLocks, __ATOMIC_ACQUIRE) != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    // pvData is not looked at here. The data has to be destroyed first, as SafeArrayDestroy does,
    // because its address is lost with the descriptor.
    std::free(DescriptorBlock(array));
    return S_OK;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds)
{
    ULONG size = ElementSizeOf(vt);
    if (!bounds || size == 0) {
        return nullptr;
    }
    SAFEARRAY* array = AllocateDescriptor(dims);
    if (!array) {
        return nullptr;
    }
    array->cbElements = size;
    array->fFeatures = FeaturesOf(vt);
    SetVartype(array, vt);
    // Callers list the first dimension first, the descriptor keeps it last: for 2 x 3 elements
    // rgsabound[0] holds 3 and rgsabound[1] holds 2. The functions that take a dimension or
    // indices turn this round again.
    for (UINT i = 0; i < dims; ++i) {
        array->rgsabound[dims - 1 - i] = bounds[i];
    }
    if (FAILED(SafeArrayAllocData(array))) {
        SafeArrayDestroyDescriptor(array);
        return nullptr;
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements)
{
    SAFEARRAYBOUND bound{elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    // Null is a success, so VariantClear can handle a VT_ARRAY variant whose parray is null.
    if (!array) {
        return S_OK;
    }
    if (__atomic_load_n(&array->cLocks, __ATOMIC_ACQUIRE) != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    // The data goes before the descriptor, since releasing the cells needs the bounds and flags
    // kept there.
    HRESULT hr = SafeArrayDestroyData(array);
    if (FAILED(hr)) {
        return hr;
    }
    return SafeArrayDestroyDescriptor(array);
}

UINT SafeArrayGetDim(SAFEARRAY* array)
{
    return array ? array->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt)
{
    if (!array || !vt) {
        return E_INVALIDARG;
    }
    // The stored type is exact, while the flags tell just texts, references and variants apart. An
    // array of numbers without a stored type therefore gives E_INVALIDARG.
    if (array->fFeatures & FADF_HAVEVARTYPE) {
        uint32_t stored;
        std::memcpy(&stored, DescriptorBlock(array) + kDescriptorPrefix - sizeof stored, sizeof stored);
        *vt = static_cast<VARTYPE>(stored);
    } else if (array->fFeatures & FADF_BSTR) {
        *vt = VT_BSTR;
    } else if (array->fFeatures & FADF_UNKNOWN) {
        *vt = VT_UNKNOWN;
    } else if (array->fFeatures & FADF_DISPATCH) {
        *vt = VT_DISPATCH;
    } else if (array->fFeatures & FADF_VARIANT) {
        *vt = VT_VARIANT;
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lowerBound)
{
    if (!array || !lowerBound) {
        return E_INVALIDARG;
    }
    // Dimensions count from 1. In a 2 x 3 array dim 1 reads rgsabound[2 - 1] and dim 2 reads
    // rgsabound[2 - 2].
    if (dim < 1 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    *lowerBound = array->rgsabound[array->cDims - dim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upperBound)
{
    if (!array || !upperBound) {
        return E_INVALIDARG;
    }
    if (dim < 1 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    // The sum is made in 64 bits because it may leave the range of LONG before 1 is taken off:
    // lower bound 1 with 0x7FFFFFFF elements passes through 0x80000000 and ends at 0x7FFFFFFF. An
    // empty dimension gives the lower bound minus 1, so -1 for a lower bound of 0.
    const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dim];
    *upperBound = static_cast<LONG>(static_cast<int64_t>(b.lLbound) + static_cast<int64_t>(b.cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (!array) {
        return E_INVALIDARG;
    }
    // The count is raised first and taken back if it passes 0xFFFF. Testing beforehand would let
    // two threads pass the test together and both add.
    ULONG locks = __atomic_add_fetch(&array->cLocks, 1, __ATOMIC_ACQ_REL);
    if (locks > 0xFFFF) {
        __atomic_sub_fetch(&array->cLocks, 1, __ATOMIC_ACQ_REL);
        return E_UNEXPECTED;
    }
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    if (!array) {
        return E_INVALIDARG;
    }
    // The exchange succeeds when the count still is the value tested; otherwise it reloads
    // `current` and the zero test runs again. A plain subtraction could take an unlocked array
    // from 0 to 0xFFFFFFFF, and it would then count as locked.
    ULONG current = __atomic_load_n(&array->cLocks, __ATOMIC_ACQUIRE);
    do {
        if (current == 0) {
            return E_UNEXPECTED;
        }
    } while (!__atomic_compare_exchange_n(&array->cLocks, &current, current - 1, false, __ATOMIC_ACQ_REL,
                                          __ATOMIC_ACQUIRE));
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (!array || !data) {
        return E_INVALIDARG;
    }
    // The lock keeps the returned pointer usable until SafeArrayUnaccessData gives it back. When
    // locking fails, *data is null and there is nothing to give back.
    HRESULT hr = SafeArrayLock(array);
    *data = SUCCEEDED(hr) ? array->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
    return SafeArrayUnlock(array);
}

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, LONG* indices, void** element)
{
    if (!array || !indices || !element) {
        return E_INVALIDARG;
    }
    *element = nullptr;
    // Turns the indices into one cell number. In a 2 x 3 array with lower bounds 0, indices {1, 2}
    // give 1 * 1 + 2 * 2 = 5, the last of the six cells.
    size_t cell = 0;
    size_t multiplier = 1;
    for (UINT d = 0; d < array->cDims; ++d) {
        const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - 1 - d];
        // The difference of two LONG values may not fit a LONG, hence 64 bits. With lower bound -5
        // the index -3 gives offset 2.
        int64_t offset = static_cast<int64_t>(indices[d]) - b.lLbound;
        if (offset < 0 || offset >= static_cast<int64_t>(b.cElements)) {
            return DISP_E_BADINDEX;
        }
        cell += static_cast<size_t>(offset) * multiplier;
        multiplier *= b.cElements;
    }
    if (!array->pvData) {
        return E_UNEXPECTED;
    }
    *element = static_cast<unsigned char*>(array->pvData) + cell * array->cbElements;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value)
{
    if (!array || !indices || !value) {
        return E_INVALIDARG;
    }
    // While the lock is held, SafeArrayRedim and SafeArrayDestroy refuse the array, so the cell
    // stays where it is. The copy in `value` belongs to the caller, and whatever was there is
    // overwritten without release.
    HRESULT hr = SafeArrayLock(array);
    if (FAILED(hr)) {
        return hr;
    }
    void* cell;
    hr = SafeArrayPtrOfIndex(array, indices, &cell);
    if (SUCCEEDED(hr)) {
        hr = CopyCell(array, cell, value);
    }
    SafeArrayUnlock(array);
    return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value)
{
    if (!array || !indices) {
        return E_INVALIDARG;
    }
    // For texts and references `value` is the pointer to store, so null is a legal value. For
    // other types it points at the data and would be read through.
    if (!value && !(array->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH))) {
        return E_INVALIDARG;
    }
    HRESULT hr = SafeArrayLock(array);
    if (FAILED(hr)) {
        return hr;
    }
    void* cell;
    hr = SafeArrayPtrOfIndex(array, indices, &cell);
    if (SUCCEEDED(hr)) {
        if (array->fFeatures & FADF_BSTR) {
            // Texts are passed as the BSTR itself; a null value stores the empty text.
            BSTR source = static_cast<BSTR>(value);
            BSTR copy = nullptr;
            if (source) {
                copy = SysAllocStringByteLen(reinterpret_cast<const char*>(source), SysStringByteLen(source));
            }
            // The new text exists before the old one is freed. A failed copy thus leaves the cell
            // as it was, and `value` may even be the BSTR now in the cell.
            if (source && !copy) {
                hr = E_OUTOFMEMORY;
            } else {
                SysFreeString(*static_cast<BSTR*>(cell));
                *static_cast<BSTR*>(cell) = copy;
            }
        } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            // References are passed as the interface pointer itself.
            IUnknown* fresh = static_cast<IUnknown*>(value);
            // AddRef comes before the Release of the old pointer; storing the object that is
            // already in the cell could otherwise destroy it in between.
            if (fresh) {
                fresh->AddRef();
            }
            IUnknown** slot = static_cast<IUnknown**>(cell);
            if (*slot) {
                (*slot)->Release();
            }
            *slot = fresh;
        } else if (array->fFeatures & FADF_VARIANT) {
            hr = VariantCopy(static_cast<VARIANT*>(cell), static_cast<const VARIANT*>(value));
        } else {
            std::memcpy(cell, value, array->cbElements);
        }
    }
    SafeArrayUnlock(array);
    return hr;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy)
{
    if (!copy) {
        return E_INVALIDARG;
    }
    *copy = nullptr;
    // A null array copies to null with S_OK, so a VT_ARRAY variant without an array can be copied
    // as well.
    if (!source) {
        return S_OK;
    }
    SAFEARRAY* array = AllocateDescriptor(source->cDims);
    if (!array) {
        return E_OUTOFMEMORY;
    }
    // The dropped flags describe where the source's memory lies. The copy's data comes from
    // calloc, and with one of them set SafeArrayDestroyData would not free it. The lock count is
    // not taken over and starts at 0.
    array->fFeatures = source->fFeatures & ~(FADF_AUTO | FADF_STATIC | FADF_EMBEDDED);
    array->cbElements = source->cbElements;
    std::memcpy(array->rgsabound, source->rgsabound, source->cDims * sizeof(SAFEARRAYBOUND));
    if (source->fFeatures & FADF_HAVEVARTYPE) {
        // Only descriptors made here carry the prefix; others may sit anywhere.
        VARTYPE vt = 0;
        SafeArrayGetVartype(source, &vt);
        SetVartype(array, vt);
    }
    HRESULT hr = SafeArrayAllocData(array);
    if (FAILED(hr)) {
        SafeArrayDestroyDescriptor(array);
        return hr;
    }
    size_t cells = 0;
    CellCount(source, &cells);
    if (source->pvData) {
        for (size_t i = 0; i < cells && SUCCEEDED(hr); ++i) {
            hr = CopyCell(source, static_cast<unsigned char*>(source->pvData) + i * source->cbElements,
                          static_cast<unsigned char*>(array->pvData) + i * array->cbElements);
        }
    }
    // Cells not reached yet are still zero, so destroying the half-filled copy releases what was
    // copied and nothing else.
    if (FAILED(hr)) {
        SafeArrayDestroy(array);
        return hr;
    }
    *copy = array;
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* lastBound)
{
    if (!array || !lastBound) {
        return E_INVALIDARG;
    }
    if (__atomic_load_n(&array->cLocks, __ATOMIC_ACQUIRE) != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    if (array->fFeatures & FADF_FIXEDSIZE) {
        return E_INVALIDARG;
    }
    size_t oldCells = 0;
    CellCount(array, &oldCells);
    // The last dimension (rgsabound[0]) varies slowest, so only the end of the data changes.
    SAFEARRAYBOUND previous = array->rgsabound[0];
    // The new bound goes in first because CellCount and DataBytes read it from the descriptor; the
    // old one is put back if the size overflows. Going from 2 x 3 to 2 x 2 lowers the count from 6
    // to 4, which drops cells 4 and 5.
    array->rgsabound[0] = *lastBound;
    size_t newCells = 0;
    size_t newBytes = 0;
    if (!CellCount(array, &newCells) || !DataBytes(array, &newBytes)) {
        array->rgsabound[0] = previous;
        return E_OUTOFMEMORY;
    }
    // Texts and references past the new end must be released before realloc cuts off the cells
    // that point to them.
    if (newCells < oldCells) {
        ReleaseCells(array, newCells, oldCells);
    }
    void* data = std::realloc(array->pvData, newBytes ? newBytes : 1);
    if (!data) {
        array->rgsabound[0] = previous;
        return E_OUTOFMEMORY;
    }
    array->pvData = data;
    // realloc leaves the added bytes undefined. Zeroing turns them into empty cells that can later
    // be copied, replaced or released.
    if (newCells > oldCells) {
        std::memset(static_cast<unsigned char*>(data) + oldCells * array->cbElements, 0,
                    (newCells - oldCells) * array->cbElements);
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// VARIANT

void VariantInit(VARIANTARG* v)
{
    if (!v) {
        return;
    }
    // Overwrites without releasing, so it is meant for memory that owns nothing yet; VariantClear
    // is the one that frees. Zeroing llVal also zeroes the pointers that share the union, so a
    // variant whose tag is set before its value starts with a null pointer.
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->llVal = 0;
}

namespace {

bool IsKnownScalar(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
        return true;
    default:
        return false;
    }
}

bool IsValidVartype(VARTYPE vt)
{
    VARTYPE base = vt & VT_TYPEMASK;
    // Modifier bits other than array and by-reference are refused before the base type is looked
    // at.
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) {
        return false;
    }
    if (!IsKnownScalar(base)) {
        return false;
    }
    // VT_VARIANT only by reference or in arrays; VT_EMPTY and VT_NULL never by reference.
    if (base == VT_VARIANT && !(vt & (VT_BYREF | VT_ARRAY))) {
        return false;
    }
    if ((base == VT_EMPTY || base == VT_NULL) && (vt & (VT_BYREF | VT_ARRAY))) {
        return false;
    }
    return true;
}

} // namespace

HRESULT VariantClear(VARIANTARG* v)
{
    if (!v) {
        return E_INVALIDARG;
    }
    // What is freed depends on vt, so the variant must have been initialised. An unknown tag is
    // reported and the variant left as it is.
    if (!IsValidVartype(v->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // A by-reference variant points at memory that belongs to somebody else; it is reset and
    // nothing is freed.
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(v->parray);
            // A locked array cannot be destroyed. The variant then keeps its tag and array, so it
            // can be cleared after the unlock.
            if (FAILED(hr)) {
                return hr;
            }
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
            if (v->punkVal) {
                v->punkVal->Release();
            }
        }
    }
    VariantInit(v);
    return S_OK;
}

namespace {

// Copies source into dest, which must be free (its old content is not released).
HRESULT CopyInto(VARIANT* dest, const VARIANT* source)
{
    if (!IsValidVartype(source->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // The plain copy is enough for numbers and for by-reference variants, which go on sharing
    // their target. Owned members are given a copy or a reference below, and *dest is written
    // last, so a failure leaves it untouched.
    VARIANT copy = *source;
    if (!(source->vt & VT_BYREF)) {
        if (source->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayCopy(source->parray, &copy.parray);
            if (FAILED(hr)) {
                return hr;
            }
        } else if (source->vt == VT_BSTR) {
            // Copying by byte length keeps zeros inside the text and an odd last byte. A null BSTR
            // stays null.
            if (source->bstrVal) {
                copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(source->bstrVal),
                                                     SysStringByteLen(source->bstrVal));
                if (!copy.bstrVal) {
                    return E_OUTOFMEMORY;
                }
            }
        } else if (source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) {
            if (source->punkVal) {
                source->punkVal->AddRef();
            }
        }
    }
    *dest = copy;
    return S_OK;
}

// The value a VT_BYREF variant points at, as a variant of its own (not yet copied).
HRESULT Dereference(const VARIANT* source, VARIANT* view)
{
    // The view borrows: its texts, arrays and references still belong to the source. It must not
    // be cleared, and it is usable just as long as the source is unchanged.
    VariantInit(view);
    if (!(source->vt & VT_BYREF)) {
        *view = *source;
        return S_OK;
    }
    if (!source->byref) {
        return E_INVALIDARG;
    }
    VARTYPE vt = source->vt & ~VT_BYREF;
    if (vt == VT_VARIANT) {
        const VARIANT* inner = source->pvarVal;
        // One level of reference is followed. A VT_BYREF | VT_VARIANT that leads to a VT_BYREF |
        // VT_I4 gives E_INVALIDARG.
        if (inner->vt & VT_BYREF) {
            return E_INVALIDARG;
        }
        *view = *inner;
        return S_OK;
    }
    view->vt = vt;
    if (vt & VT_ARRAY) {
        view->parray = *source->pparray;
        return S_OK;
    }
    // Types of equal size share a case because the union members overlap: a VT_UI4 read through
    // plVal keeps its 32 bits.
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        view->bVal = *source->pbVal;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        view->iVal = *source->piVal;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        view->lVal = *source->plVal;
        break;
    case VT_R4:
        view->fltVal = *source->pfltVal;
        break;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        view->llVal = *source->pllVal;
        break;
    case VT_BSTR:
        view->bstrVal = *source->pbstrVal;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        view->punkVal = *source->ppunkVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

} // namespace

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source)
{
    if (!dest || !source) {
        return E_INVALIDARG;
    }
    if (dest == source) {
        return IsValidVartype(source->vt) ? S_OK : DISP_E_BADVARTYPE;
    }
    // The copy is complete before dest is cleared. A failed copy thus leaves dest unchanged, and
    // source may lie inside an array that dest owns.
    VARIANT copy;
    HRESULT hr = CopyInto(&copy, source);
    if (FAILED(hr)) {
        return hr;
    }
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        // dest could not be cleared, for example because its array is locked, so it keeps its
        // value and the new copy has to be freed here.
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* source)
{
    if (!dest || !source) {
        return E_INVALIDARG;
    }
    if (!IsValidVartype(source->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // A VT_BYREF | VT_I4 that points at 7 arrives in dest as a VT_I4 of 7, independent of the
    // variable it came from.
    VARIANT view;
    HRESULT hr = Dereference(source, &view);
    if (FAILED(hr)) {
        return hr;
    }
    VARIANT copy;
    // Gives the borrowed view texts and references of its own. It also checks the tag of an inner
    // variant, which Dereference passes on unchecked.
    hr = CopyInto(&copy, &view);
    if (FAILED(hr)) {
        return hr;
    }
    // dest may be source itself; the copy no longer depends on it.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// VariantChangeType. Numbers pass through one of three forms (signed, unsigned, double);
// texts are written and read locale-free with a point.

namespace {

// Holds a number in the widest form of its kind, so that a conversion is one step in (NumberOf or
// ScanNumberText) and one step out (NumberToType) instead of a routine for each pair of types.
// `kind` says which of s, u and d counts; a new Number is a signed 0.
struct Number
{
    enum Kind
    {
        Signed,
        Unsigned,
        Real
    } kind = Signed;
    int64_t s = 0;
    uint64_t u = 0;
    double d = 0;
};

// VT_CY, VT_DATE and VT_ERROR are not included, so they do not convert to or from numbers.
// VT_EMPTY is missing too; callers that accept it as 0 name it separately.
bool IsNumericType(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
        return true;
    default:
        return false;
    }
}

Number NumberOf(const VARIANT& v)
{
    Number n;
    switch (v.vt) {
    case VT_EMPTY:
        break;
    case VT_I1:
        // CHAR may be unsigned on some platforms; the cast makes the byte 0xFF mean -1 there as
        // well.
        n.s = static_cast<signed char>(v.cVal);
        break;
    case VT_I2:
        n.s = v.iVal;
        break;
    case VT_BOOL:
        // Automation's true is -1, and other non-zero values are brought to it, so a true VT_BOOL
        // becomes -1 as VT_I4 and not 1.
        n.s = v.boolVal ? -1 : 0;
        break;
    case VT_I4:
        n.s = v.lVal;
        break;
    case VT_INT:
        n.s = v.intVal;
        break;
    case VT_I8:
        n.s = v.llVal;
        break;
    case VT_UI1:
        n.kind = Number::Unsigned;
        n.u = v.bVal;
        break;
    case VT_UI2:
        n.kind = Number::Unsigned;
        n.u = v.uiVal;
        break;
    case VT_UI4:
        n.kind = Number::Unsigned;
        n.u = v.ulVal;
        break;
    case VT_UINT:
        n.kind = Number::Unsigned;
        n.u = v.uintVal;
        break;
    case VT_UI8:
        n.kind = Number::Unsigned;
        n.u = v.ullVal;
        break;
    case VT_R4:
        n.kind = Number::Real;
        n.d = v.fltVal;
        break;
    case VT_R8:
        n.kind = Number::Real;
        n.d = v.dblVal;
        break;
    default:
        break;
    }
    return n;
}

// Reads a decimal number: optional white space, sign, digits with an optional point and
// fraction, an optional exponent, optional white space. Nothing else.
bool ScanNumberText(const OLECHAR* text, UINT length, Number* out)
{
    // std::from_chars reads char, so the trimmed text is first narrowed. After trimming, a
    // character above 0x7F refuses the text.
    std::string ascii;
    ascii.reserve(length);
    UINT i = 0;
    auto isSpace = [](OLECHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; };
    while (i < length && isSpace(text[i])) {
        ++i;
    }
    UINT end = length;
    while (end > i && isSpace(text[end - 1])) {
        --end;
    }
    for (; i < end; ++i) {
        OLECHAR c = text[i];
        if (c > 0x7F) {
            return false;
        }
        ascii.push_back(static_cast<char>(c));
    }
    size_t p = 0;
    bool negative = false;
    if (p < ascii.size() && (ascii[p] == '+' || ascii[p] == '-')) {
        negative = ascii[p] == '-';
        ++p;
    }
    // The digits start behind the sign, because from_chars accepts no plus sign; a minus is
    // applied by hand at the end.
    size_t digitsStart = p;
    size_t intDigits = 0;
    while (p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9') {
        ++p;
        ++intDigits;
    }
    size_t fracDigits = 0;
    bool real = false;
    if (p < ascii.size() && ascii[p] == '.') {
        real = true;
        ++p;
        while (p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9') {
            ++p;
            ++fracDigits;
        }
    }
    // Digits on one side of the point are enough: ".5" and "5." pass, while an empty text, a lone
    // sign or a lone point does not.
    if (intDigits + fracDigits == 0) {
        return false;
    }
    if (p < ascii.size() && (ascii[p] == 'e' || ascii[p] == 'E')) {
        real = true;
        ++p;
        if (p < ascii.size() && (ascii[p] == '+' || ascii[p] == '-')) {
            ++p;
        }
        size_t expDigits = 0;
        while (p < ascii.size() && ascii[p] >= '0' && ascii[p] <= '9') {
            ++p;
            ++expDigits;
        }
        // "5e" and "5e+" are refused rather than read as 5.
        if (expDigits == 0) {
            return false;
        }
    }
    if (p != ascii.size()) {
        return false;
    }
    const char* first = ascii.data() + digitsStart;
    const char* last = ascii.data() + ascii.size();
    // Whole numbers stay out of double, which has 53 bits of precision: 9007199254740993 keeps its
    // last digit here and would become 9007199254740992 as a double.
    if (!real) {
        uint64_t magnitude = 0;
        auto r = std::from_chars(first, last, magnitude);
        if (r.ec == std::errc() && r.ptr == last) {
            if (!negative) {
                // 9223372036854775807 still is Signed; 9223372036854775808 becomes Unsigned and
                // can go into a VT_UI8.
                if (magnitude <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                    out->kind = Number::Signed;
                    out->s = static_cast<int64_t>(magnitude);
                } else {
                    out->kind = Number::Unsigned;
                    out->u = magnitude;
                }
                return true;
            }
            // The negative range reaches one further. For -9223372036854775808 the magnitude is
            // 2^63, and 0 - magnitude in unsigned arithmetic yields the bits of the smallest int64
            // without a signed overflow.
            if (magnitude <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1) {
                out->kind = Number::Signed;
                out->s = static_cast<int64_t>(0 - magnitude);
                return true;
            }
        }
        // Too large for 64 bits: read as a double, which the range checks then judge.
    }
    double d = 0;
    auto r = std::from_chars(first, last, d);
    if (r.ptr != last || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
        return false;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves d untouched; tell huge values (overflow later) from tiny ones (zero).
        size_t e = ascii.find_first_of("eE");
        bool tiny = e != std::string::npos && ascii.find('-', e) != std::string::npos;
        d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    out->kind = Number::Real;
    out->d = negative ? -d : d;
    return true;
}

bool EqualsNoCaseAscii(const OLECHAR* text, UINT length, const char* word)
{
    // `word` must be lower-case ASCII, since the text alone is folded: " TRUE " matches "true",
    // but nothing would match "True".
    size_t n = std::strlen(word);
    // Surrounding white space is allowed, as for numbers.
    UINT i = 0;
    while (i < length && text[i] == u' ') {
        ++i;
    }
    UINT end = length;
    while (end > i && text[end - 1] == u' ') {
        --end;
    }
    if (end - i != n) {
        return false;
    }
    for (size_t k = 0; k < n; ++k) {
        OLECHAR c = text[i + k];
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<OLECHAR>(c - u'A' + u'a');
        }
        if (c != static_cast<OLECHAR>(word[k])) {
            return false;
        }
    }
    return true;
}

// Round half to even, as OLE Automation rounds doubles to integers.
double RoundHalfEven(double d)
{
    // nearbyint follows the current rounding mode, which by default is to nearest even: 2.5 gives
    // 2 and 3.5 gives 4. Code that changes the mode changes these conversions too.
    return std::nearbyint(d);
}

template <class T> HRESULT ToSigned(const Number& n, T* out)
{
    constexpr int64_t lo = std::numeric_limits<T>::min();
    constexpr int64_t hi = std::numeric_limits<T>::max();
    switch (n.kind) {
    case Number::Signed:
        if (n.s < lo || n.s > hi) {
            return DISP_E_OVERFLOW;
        }
        *out = static_cast<T>(n.s);
        return S_OK;
    case Number::Unsigned:
        // The limit is cast to unsigned and not n.u to signed, because a large n.u would turn
        // negative and slip under the limit.
        if (n.u > static_cast<uint64_t>(hi)) {
            return DISP_E_OVERFLOW;
        }
        *out = static_cast<T>(n.u);
        return S_OK;
    case Number::Real: {
        // Rounding comes before the range test: for a signed char 127.4 becomes 127 and fits,
        // 127.5 becomes 128 and overflows. The test is a negated "inside the range", so NaN, for
        // which comparisons are false, also ends as an overflow.
        double r = RoundHalfEven(n.d);
        // 2^63 is exactly representable; anything at or above it does not fit int64.
        if (!(r >= static_cast<double>(lo) && r < static_cast<double>(hi) + 1.0)) {
            return DISP_E_OVERFLOW;
        }
        if (r >= 9223372036854775807.0) {
            return DISP_E_OVERFLOW;
        }
        *out = static_cast<T>(static_cast<int64_t>(r));
        return S_OK;
    }
    }
    return E_UNEXPECTED;
}

template <class T> HRESULT ToUnsigned(const Number& n, T* out)
{
    constexpr uint64_t hi = std::numeric_limits<T>::max();
    switch (n.kind) {
    case Number::Signed:
        // The sign is tested first; -1 cast to uint64_t would be 18446744073709551615 and would
        // fit a VT_UI8.
        if (n.s < 0 || static_cast<uint64_t>(n.s) > hi) {
            return DISP_E_OVERFLOW;
        }
        *out = static_cast<T>(n.s);
        return S_OK;
    case Number::Unsigned:
        if (n.u > hi) {
            return DISP_E_OVERFLOW;
        }
        *out = static_cast<T>(n.u);
        return S_OK;
    case Number::Real: {
        // -0.4 rounds to -0.0, which passes r >= 0.0 and gives 0, while -0.6 rounds to -1 and
        // overflows. For 64 bits both upper limits are 2^64 as doubles, so 2^64 itself is refused.
        double r = RoundHalfEven(n.d);
        if (!(r >= 0.0 && r < static_cast<double>(hi) + 1.0) || r >= 18446744073709551615.0) {
            return DISP_E_OVERFLOW;
        }
        *out = static_cast<T>(static_cast<uint64_t>(r));
        return S_OK;
    }
    }
    return E_UNEXPECTED;
}

double ToDouble(const Number& n)
{
    switch (n.kind) {
    case Number::Signed:
        // Beyond 2^53 the nearest double is taken, so the last digits of a large integer may
        // change without an error.
        return static_cast<double>(n.s);
    case Number::Unsigned:
        return static_cast<double>(n.u);
    case Number::Real:
        return n.d;
    }
    return 0;
}

// Nothing is rounded here, so 0.4 is true as VT_BOOL although it gives 0 as VT_I4. NaN does not
// equal 0 and counts as true.
bool IsZero(const Number& n)
{
    switch (n.kind) {
    case Number::Signed:
        return n.s == 0;
    case Number::Unsigned:
        return n.u == 0;
    case Number::Real:
        return n.d == 0;
    }
    return true;
}

// Shortest text that reads back to the same value; "E" exponents as OLE Automation writes them.
template <class F> std::string FormatReal(F value)
{
    if (value == 0) {
        return "0"; // also for -0
    }
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char buffer[64];
    // The overload for F matters: 0.1 as a float is written "0.1" and not with the digits of its
    // double value, 0.10000000149011612. 1e20 comes out as "1e+20" and becomes "1E+20" below.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, r.ptr);
    size_t e = text.find('e');
    if (e != std::string::npos) {
        text[e] = 'E';
    }
    return text;
}

BSTR AsciiToBstr(const std::string& text)
{
    // Widening char by char is enough because the texts made here are ASCII.
    std::u16string wide(text.begin(), text.end());
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

HRESULT NumberToText(const VARIANT& v, USHORT flags, BSTR* out)
{
    std::string text;
    switch (v.vt) {
    case VT_EMPTY:
        // The text stays empty, so VT_EMPTY becomes a non-null BSTR of length 0.
        break;
    case VT_BOOL:
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL)) {
            text = v.boolVal ? "True" : "False";
        } else {
            text = v.boolVal ? "-1" : "0";
        }
        break;
    case VT_R4:
        text = FormatReal(v.fltVal);
        break;
    case VT_R8:
        text = FormatReal(v.dblVal);
        break;
    default: {
        // The types left over are integers, which NumberOf returns as Signed or Unsigned, so no
        // Real has to be considered.
        Number n = NumberOf(v);
        text = n.kind == Number::Signed ? std::to_string(n.s) : std::to_string(n.u);
        break;
    }
    }
    *out = AsciiToBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT TextToNumber(BSTR text, VARTYPE target, Number* n)
{
    UINT length = SysStringLen(text);
    // The words count for a VT_BOOL target alone; "true" to VT_I4 is a type mismatch. Other texts
    // go on to the number scan, so "2" also converts to a true boolean.
    if (target == VT_BOOL) {
        if (EqualsNoCaseAscii(text, length, "true")) {
            n->kind = Number::Signed;
            n->s = -1;
            return S_OK;
        }
        if (EqualsNoCaseAscii(text, length, "false")) {
            n->kind = Number::Signed;
            n->s = 0;
            return S_OK;
        }
    }
    return ScanNumberText(text, length, n) ? S_OK : DISP_E_TYPEMISMATCH;
}

HRESULT NumberToType(const Number& n, VARTYPE vt, VARIANT* out)
{
    HRESULT hr = S_OK;
    switch (vt) {
    case VT_I1: {
        // A signed char gives the range -128 to 127 even where CHAR is unsigned.
        signed char c = 0;
        hr = ToSigned(n, &c);
        out->cVal = static_cast<CHAR>(c);
        break;
    }
    case VT_I2:
        hr = ToSigned(n, &out->iVal);
        break;
    case VT_I4:
        hr = ToSigned(n, &out->lVal);
        break;
    case VT_INT:
        hr = ToSigned(n, &out->intVal);
        break;
    case VT_I8:
        hr = ToSigned(n, &out->llVal);
        break;
    case VT_UI1:
        hr = ToUnsigned(n, &out->bVal);
        break;
    case VT_UI2:
        hr = ToUnsigned(n, &out->uiVal);
        break;
    case VT_UI4:
        hr = ToUnsigned(n, &out->ulVal);
        break;
    case VT_UINT:
        hr = ToUnsigned(n, &out->uintVal);
        break;
    case VT_UI8:
        hr = ToUnsigned(n, &out->ullVal);
        break;
    case VT_R4: {
        double d = ToDouble(n);
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) {
            hr = DISP_E_OVERFLOW;
        } else {
            out->fltVal = static_cast<float>(d);
        }
        break;
    }
    case VT_R8: {
        double d = ToDouble(n);
        if (std::isinf(d) && n.kind == Number::Real) {
            hr = DISP_E_OVERFLOW;
        } else {
            out->dblVal = d;
        }
        break;
    }
    case VT_BOOL:
        out->boolVal = IsZero(n) ? VARIANT_FALSE : VARIANT_TRUE;
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    // The tag is set after success, so on overflow `out` stays VT_EMPTY and there is nothing to
    // release.
    if (SUCCEEDED(hr)) {
        out->vt = vt;
    }
    return hr;
}

HRESULT BytesToText(SAFEARRAY* array, BSTR* out)
{
    // The bytes become the storage of the text unchanged, without decoding: 3 bytes give a BSTR of
    // byte length 3, for which SysStringLen answers 1.
    if (!array || array->cDims != 1 || array->cbElements != 1) {
        return DISP_E_TYPEMISMATCH;
    }
    void* data;
    HRESULT hr = SafeArrayAccessData(array, &data);
    if (FAILED(hr)) {
        return hr;
    }
    *out = SysAllocStringByteLen(static_cast<const char*>(data), array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT TextToBytes(BSTR text, SAFEARRAY** out)
{
    // The reverse of BytesToText: the text "ab" gives 4 bytes, without the terminator. A null text
    // gives an array of 0 elements.
    UINT bytes = SysStringByteLen(text);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, bytes);
    if (!array) {
        return E_OUTOFMEMORY;
    }
    if (bytes) {
        std::memcpy(array->pvData, text, bytes);
    }
    *out = array;
    return S_OK;
}

// Converts a dereferenced source into result (which is empty on entry).
HRESULT Convert(const VARIANT& source, USHORT flags, VARTYPE vt, VARIANT* result)
{
    // Equal types are copied without a round trip through Number or text. The branches below can
    // therefore assume that source and target differ.
    if (source.vt == vt) {
        return CopyInto(result, &source);
    }
    if (vt == VT_EMPTY) {
        // Any value may be dropped.
        return S_OK;
    }
    if (vt == VT_NULL) {
        if (source.vt != VT_EMPTY) {
            return DISP_E_TYPEMISMATCH;
        }
        result->vt = VT_NULL;
        return S_OK;
    }
    // VT_NULL converts to itself and to VT_EMPTY and otherwise fails, unlike VT_EMPTY, which
    // becomes 0 or an empty text further down.
    if (source.vt == VT_NULL) {
        return DISP_E_TYPEMISMATCH;
    }
    if (vt == (VT_ARRAY | VT_UI1)) {
        if (source.vt != VT_BSTR) {
            return DISP_E_TYPEMISMATCH;
        }
        // The tag may be set ahead of the value: if TextToBytes fails, parray is still null and
        // the caller's VariantClear handles that.
        result->vt = vt;
        return TextToBytes(source.bstrVal, &result->parray);
    }
    if (source.vt & VT_ARRAY) {
        if (vt == VT_BSTR && source.vt == (VT_ARRAY | VT_UI1)) {
            result->vt = VT_BSTR;
            return BytesToText(source.parray, &result->bstrVal);
        }
        return DISP_E_TYPEMISMATCH;
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (source.vt != VT_UNKNOWN && source.vt != VT_DISPATCH) {
            return DISP_E_TYPEMISMATCH;
        }
        result->vt = vt;
        result->punkVal = nullptr;
        if (!source.punkVal) {
            return S_OK;
        }
        const IID& iid = vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown;
        // QueryInterface brings the reference that the result will own. An object without the
        // wanted interface passes its own error code on, and the result goes back to VT_EMPTY.
        HRESULT hr = source.punkVal->QueryInterface(iid, reinterpret_cast<void**>(&result->punkVal));
        if (FAILED(hr)) {
            result->vt = VT_EMPTY;
            result->punkVal = nullptr;
        }
        return hr;
    }
    // An object is not asked for a default value; turning it into a text or a number is a
    // mismatch.
    if (source.vt == VT_UNKNOWN || source.vt == VT_DISPATCH) {
        return DISP_E_TYPEMISMATCH;
    }
    if (vt == VT_BSTR) {
        if (source.vt != VT_EMPTY && !IsNumericType(source.vt)) {
            return DISP_E_TYPEMISMATCH;
        }
        result->vt = VT_BSTR;
        HRESULT hr = NumberToText(source, flags, &result->bstrVal);
        if (FAILED(hr)) {
            result->vt = VT_EMPTY;
        }
        return hr;
    }
    if (!IsNumericType(vt)) {
        return DISP_E_BADVARTYPE;
    }
    Number n;
    if (source.vt == VT_BSTR) {
        HRESULT hr = TextToNumber(source.bstrVal, vt, &n);
        if (FAILED(hr)) {
            return hr;
        }
    } else if (source.vt == VT_EMPTY || IsNumericType(source.vt)) {
        n = NumberOf(source);
    } else {
        return DISP_E_TYPEMISMATCH;
    }
    return NumberToType(n, vt, result);
}

bool IsSupportedTarget(VARTYPE vt)
{
    return vt == VT_EMPTY || vt == VT_NULL || vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH ||
           vt == (VT_ARRAY | VT_UI1) || IsNumericType(vt);
}

} // namespace

HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* source, LCID, USHORT flags, VARTYPE vt)
{
    if (!dest || !source) {
        return E_INVALIDARG;
    }
    if (!IsValidVartype(source->vt)) {
        return DISP_E_BADVARTYPE;
    }
    if (!IsSupportedTarget(vt)) {
        return (vt & VT_BYREF) ? DISP_E_TYPEMISMATCH : DISP_E_BADVARTYPE;
    }
    // `view` borrows from source and is not cleared on any path. `result` owns its value and is
    // cleared whenever it cannot be handed to dest.
    VARIANT view;
    HRESULT hr = Dereference(source, &view);
    if (FAILED(hr)) {
        return hr;
    }
    VARIANT result;
    VariantInit(&result);
    hr = Convert(view, flags, vt, &result);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // dest may be source: the result is complete before the old value goes.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *dest = result;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* source, USHORT flags, VARTYPE vt)
{
    // The locale has no effect on the outcome, since VariantChangeTypeEx ignores that argument.
    return VariantChangeTypeEx(dest, source, LOCALE_USER_DEFAULT, flags, vt);
}

// ---------------------------------------------------------------------------------------------

HRESULT DispGetParam(DISPPARAMS* params, UINT position, VARTYPE vt, VARIANT* result, UINT* argError)
{
    if (!params || !result) {
        return E_INVALIDARG;
    }
    VariantInit(result);
    UINT index = params->cArgs; // none
    // Named arguments fill the first cNamedArgs slots of rgvarg and are found by their DISPID.
    // Passing DISPID_PROPERTYPUT as the position therefore finds the value of a property put.
    for (UINT i = 0; i < params->cNamedArgs && i < params->cArgs; ++i) {
        if (params->rgdispidNamedArgs && params->rgdispidNamedArgs[i] == static_cast<DISPID>(position)) {
            index = i;
            break;
        }
    }
    if (index == params->cArgs) {
        // Positional arguments lie behind the named ones, last argument first. With cArgs 3 and
        // cNamedArgs 1, position 0 is rgvarg[2], position 1 is rgvarg[1] and position 2 is not
        // found.
        UINT positional = params->cArgs - std::min(params->cNamedArgs, params->cArgs);
        if (position >= positional) {
            return DISP_E_PARAMNOTFOUND;
        }
        index = params->cArgs - 1 - position;
    }
    if (!params->rgvarg) {
        return DISP_E_PARAMNOTFOUND;
    }
    HRESULT hr = VariantChangeType(result, &params->rgvarg[index], 0, vt);
    if (FAILED(hr)) {
        // *argError receives the index in rgvarg and not the position: for the first of three
        // unnamed arguments it is 2. On other failures it is not written.
        if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) && argError) {
            *argError = index;
        }
        return hr;
    }
    return S_OK;
}

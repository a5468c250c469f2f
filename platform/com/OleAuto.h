#pragma once

// OLE Automation data: BSTR, VARIANT, SAFEARRAY, DISPPARAMS and their functions.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

struct IUnknown;
struct IDispatch;

// A BSTR points at the first character of a UTF-16 text; the 32-bit byte length sits in the four
// bytes before it and a zero character follows the text. It may hold embedded zeros. A null BSTR
// is the empty text for every function here.
using BSTR = OLECHAR*;
using LPBSTR = BSTR*;

using VARTYPE = unsigned short;
using VARIANT_BOOL = short;
using DATE = double;
using DISPID = LONG;
using MEMBERID = DISPID;

#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

union CY {
    struct
    {
        ULONG Lo;
        LONG Hi;
    } s;
    LONGLONG int64;
};

enum VARENUM : VARTYPE
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_TYPEMASK = 0x0fff,
};

struct SAFEARRAYBOUND
{
    ULONG cElements;
    LONG lLbound;
};
using LPSAFEARRAYBOUND = SAFEARRAYBOUND*;

struct SAFEARRAY
{
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    PVOID pvData;
    SAFEARRAYBOUND rgsabound[1]; // cDims bounds, the first dimension's last (as on Windows)
};
using LPSAFEARRAY = SAFEARRAY*;

#define FADF_AUTO 0x0001
#define FADF_STATIC 0x0002
#define FADF_EMBEDDED 0x0004
#define FADF_FIXEDSIZE 0x0010
#define FADF_BSTR 0x0100
#define FADF_UNKNOWN 0x0200
#define FADF_DISPATCH 0x0400
#define FADF_VARIANT 0x0800
#define FADF_HAVEVARTYPE 0x0080

struct VARIANT
{
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
        PVOID byref;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
    };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;
using LPVARIANTARG = VARIANT*;

#define V_VT(v) ((v)->vt)
#define V_BSTR(v) ((v)->bstrVal)
#define V_I4(v) ((v)->lVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_R8(v) ((v)->dblVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_ARRAY(v) ((v)->parray)

struct DISPPARAMS
{
    VARIANTARG* rgvarg; // arguments in reverse order: the last argument first
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO
{
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8
#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)
#define DISPID_NEWENUM (-4)
#define DISPID_EVALUATE (-5)

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_INVARIANT 0x007f
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

// BSTR. Allocation failures give null. SysAllocStringLen copies `length` characters (embedded
// zeros kept); a null source leaves them uninitialised but zero-terminated.
PLATFORM_API BSTR SysAllocString(const OLECHAR* text);
PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
PLATFORM_API BSTR SysAllocStringByteLen(const char* bytes, UINT length);
PLATFORM_API void SysFreeString(BSTR text);
PLATFORM_API UINT SysStringLen(BSTR text);
PLATFORM_API UINT SysStringByteLen(BSTR text);
PLATFORM_API INT SysReAllocString(BSTR* text, const OLECHAR* source);
PLATFORM_API INT SysReAllocStringLen(BSTR* text, const OLECHAR* source, UINT length);

// VARIANT. VariantChangeType(Ex) converts between VT_EMPTY, VT_NULL, VT_I1 ... VT_UI8, VT_INT,
// VT_UINT, VT_R4, VT_R8, VT_BOOL, VT_BSTR, VT_UNKNOWN, VT_DISPATCH and VT_ARRAY|VT_UI1; a VT_BYREF
// source is read through its reference. dest may be source; on failure dest is left as it was.
// - Numbers to text are locale-free with a point: integers in decimal, doubles (and floats, in
//   their own precision) in the shortest form that reads back to the same value, exponents as
//   "1E+21". Booleans become "True"/"False" with VARIANT_ALPHABOOL (or VARIANT_LOCALBOOL) and
//   "-1"/"0" otherwise; VT_EMPTY becomes "".
// - Text to number accepts white space around an optional sign, digits, a point and an exponent,
//   and nothing else ("1,5" is not a number): DISP_E_TYPEMISMATCH. Values outside the target's
//   range give DISP_E_OVERFLOW; reals round half to even into integers. Text to VT_BOOL also
//   accepts "True" and "False" in any case; any non-zero number is true (-1).
// - VT_UNKNOWN and VT_DISPATCH convert into each other by QueryInterface (E_NOINTERFACE when
//   the object refuses), and into nothing else. VT_NULL converts only to itself and VT_EMPTY.
// - VT_BSTR and VT_ARRAY|VT_UI1 convert into each other byte for byte.
PLATFORM_API void VariantInit(VARIANTARG* v);
PLATFORM_API HRESULT VariantClear(VARIANTARG* v);
PLATFORM_API HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* source);
PLATFORM_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* source);
PLATFORM_API HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* source, USHORT flags, VARTYPE vt);
PLATFORM_API HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* source, LCID lcid, USHORT flags,
                                         VARTYPE vt);

// SAFEARRAY.
PLATFORM_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds);
PLATFORM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
PLATFORM_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
PLATFORM_API UINT SafeArrayGetDim(SAFEARRAY* array);
PLATFORM_API UINT SafeArrayGetElemsize(SAFEARRAY* array);
PLATFORM_API HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
// Dimensions are numbered from 1; DISP_E_BADINDEX outside 1..cDims.
PLATFORM_API HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lowerBound);
PLATFORM_API HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upperBound);
PLATFORM_API HRESULT SafeArrayLock(SAFEARRAY* array);
PLATFORM_API HRESULT SafeArrayUnlock(SAFEARRAY* array);
PLATFORM_API HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
PLATFORM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// Indices are given first dimension first; DISP_E_BADINDEX when one is outside its bounds.
PLATFORM_API HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, LONG* indices, void** element);
// GetElement copies the element out: a new BSTR, an added reference, a VariantCopy into an empty
// VARIANT. PutElement takes a BSTR or interface pointer itself as value (not its address) and
// stores a copy / reference, releasing the previous one; other types are copied from *value.
PLATFORM_API HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value);
PLATFORM_API HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);
PLATFORM_API HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
// Changes the last dimension (rgsabound[0]); cells that go are released, new cells are zero.
PLATFORM_API HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* lastBound);
// Arrays of any element size: allocate the descriptor, set cbElements and the bounds
// (rgsabound, first dimension last), then allocate the data (zeroed).
PLATFORM_API HRESULT SafeArrayAllocDescriptor(UINT dims, SAFEARRAY** array);
PLATFORM_API HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT dims, SAFEARRAY** array);
PLATFORM_API HRESULT SafeArrayAllocData(SAFEARRAY* array);
PLATFORM_API HRESULT SafeArrayDestroyData(SAFEARRAY* array);
PLATFORM_API HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* array);

// Reads argument `position` (0 = the first argument, counted from the end of rgvarg; a named
// argument whose DISPID equals position is taken first) converted to vt; DISP_E_PARAMNOTFOUND
// when there is none, DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when it cannot convert (argError
// then receives the argument's index in rgvarg, as Invoke reports it).
PLATFORM_API HRESULT DispGetParam(DISPPARAMS* params, UINT position, VARTYPE vt, VARIANT* result,
                                  UINT* argError);

#include "platform/com/OleAuto.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::u16string Text(BSTR b)
{
    return b ? std::u16string(b, SysStringLen(b)) : std::u16string();
}

// A VARIANT that clears itself.
struct Var : VARIANT
{
    Var() { VariantInit(this); }
    ~Var() { VariantClear(this); }
    Var(const Var&) = delete;
};

Var* MakeText(Var* v, const std::u16string& text)
{
    v->vt = VT_BSTR;
    v->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return v;
}

TEST(BstrTest, LengthsCountEmbeddedZerosAndNullIsEmpty)
{
    const char16_t withZeros[] = {u'a', 0, u'b', 0, 0, u'c'};
    BSTR b = SysAllocStringLen(withZeros, 6);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 6u);
    EXPECT_EQ(SysStringByteLen(b), 12u);
    EXPECT_EQ(b[6], u'\0'); // terminated after the text
    EXPECT_EQ(Text(b), std::u16string(withZeros, 6));
    uint32_t prefix;
    std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
    EXPECT_EQ(prefix, 12u) << "byte length sits in the four bytes before the text";

    // SysAllocString stops at the first zero; a null BSTR is the empty text everywhere.
    BSTR c = SysAllocString(withZeros);
    EXPECT_EQ(SysStringLen(c), 1u);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);

    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    EXPECT_EQ(SysStringLen(odd), 1u);

    // Reallocation from a part of the old text itself.
    EXPECT_TRUE(SysReAllocStringLen(&b, b + 2, 4));
    EXPECT_EQ(Text(b), std::u16string(withZeros + 2, 4));
    EXPECT_TRUE(SysReAllocString(&c, u"longer text"));
    EXPECT_EQ(Text(c), u"longer text");
    SysFreeString(b);
    SysFreeString(c);
    SysFreeString(odd);

    BSTR blank = SysAllocStringLen(nullptr, 3);
    EXPECT_EQ(SysStringLen(blank), 3u);
    EXPECT_EQ(blank[3], u'\0');
    SysFreeString(blank);
}

TEST(VariantTest, CopyKeepsEmbeddedZerosAndClearFrees)
{
    Var source;
    MakeText(&source, std::u16string(u"x\0y", 3));
    Var copy;
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(copy.vt, VT_BSTR);
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(Text(copy.bstrVal), std::u16string(u"x\0y", 3));

    // By reference: VariantCopyInd copies the value the reference points at.
    LONG target = 41;
    VARIANT ref;
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &target;
    Var value;
    ASSERT_EQ(VariantCopyInd(&value, &ref), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 41);

    VARIANT bad;
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

struct NumberToTextCase
{
    VARTYPE vt;
    double value; // stored into the variant as vt
    USHORT flags;
    const char16_t* expected;
};

void Store(VARIANT* v, VARTYPE vt, double value)
{
    VariantInit(v);
    v->vt = vt;
    switch (vt) {
    case VT_I1:
        v->cVal = static_cast<CHAR>(value);
        break;
    case VT_UI1:
        v->bVal = static_cast<BYTE>(value);
        break;
    case VT_I2:
        v->iVal = static_cast<SHORT>(value);
        break;
    case VT_UI2:
        v->uiVal = static_cast<USHORT>(value);
        break;
    case VT_I4:
        v->lVal = static_cast<LONG>(value);
        break;
    case VT_UI4:
        v->ulVal = static_cast<ULONG>(value);
        break;
    case VT_INT:
        v->intVal = static_cast<INT>(value);
        break;
    case VT_UINT:
        v->uintVal = static_cast<UINT>(value);
        break;
    case VT_I8:
        v->llVal = static_cast<LONGLONG>(value);
        break;
    case VT_UI8:
        v->ullVal = static_cast<ULONGLONG>(value);
        break;
    case VT_R4:
        v->fltVal = static_cast<float>(value);
        break;
    case VT_R8:
        v->dblVal = value;
        break;
    case VT_BOOL:
        v->boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        break;
    }
}

TEST(VariantChangeTypeTest, NumbersBecomeTextWithAPointWhateverTheLocale)
{
    // A decimal comma locale must not leak into the texts.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");

    const NumberToTextCase cases[] = {
        {VT_I1, -128, 0, u"-128"},
        {VT_UI1, 255, 0, u"255"},
        {VT_I2, -32768, 0, u"-32768"},
        {VT_UI2, 65535, 0, u"65535"},
        {VT_I4, -2147483648.0, 0, u"-2147483648"},
        {VT_UI4, 4294967295.0, 0, u"4294967295"},
        {VT_INT, 42, 0, u"42"},
        {VT_UINT, 7, 0, u"7"},
        {VT_I8, -9007199254740992.0, 0, u"-9007199254740992"},
        {VT_UI8, 9007199254740993.0, 0, u"9007199254740992"},
        {VT_R8, 1.5, 0, u"1.5"},
        {VT_R8, -0.25, 0, u"-0.25"},
        {VT_R8, 0.1, 0, u"0.1"}, // shortest text that reads back
        {VT_R8, 1.0 / 3.0, 0, u"0.3333333333333333"},
        {VT_R8, 2.0, 0, u"2"},
        {VT_R8, -0.0, 0, u"0"},
        {VT_R8, 1e21, 0, u"1E+21"},
        {VT_R4, 0.1, 0, u"0.1"}, // the float's own shortest form, not the double's
        {VT_R4, 3.25, 0, u"3.25"},
        {VT_BOOL, 1, 0, u"-1"},
        {VT_BOOL, 0, 0, u"0"},
        {VT_BOOL, 1, VARIANT_ALPHABOOL, u"True"},
        {VT_BOOL, 0, VARIANT_ALPHABOOL, u"False"},
        {VT_EMPTY, 0, 0, u""},
    };
    for (const NumberToTextCase& c : cases) {
        VARIANT source;
        Store(&source, c.vt, c.value);
        Var result;
        ASSERT_EQ(VariantChangeType(&result, &source, c.flags, VT_BSTR), S_OK) << "vt " << c.vt;
        EXPECT_EQ(result.vt, VT_BSTR);
        EXPECT_EQ(Text(result.bstrVal), c.expected) << "vt " << c.vt << " value " << c.value;
    }
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(VariantChangeTypeTest, DoubleTextsReadBackToTheSameDouble)
{
    const double values[] = {
        0.1, 1e-7, 123456.789, 5e-324, 1.7976931348623157e308, -2.5e-10, 3.141592653589793};
    for (double d : values) {
        VARIANT source;
        Store(&source, VT_R8, d);
        Var text;
        ASSERT_EQ(VariantChangeType(&text, &source, 0, VT_BSTR), S_OK);
        Var back;
        ASSERT_EQ(VariantChangeType(&back, &text, 0, VT_R8), S_OK)
            << std::string(text.bstrVal, text.bstrVal + SysStringLen(text.bstrVal));
        EXPECT_EQ(back.dblVal, d);
    }
}

struct TextToNumberCase
{
    const char16_t* text;
    VARTYPE vt;
    HRESULT hr;
    double expected; // compared after conversion back to double
};

double ValueOf(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I1:
        return static_cast<signed char>(v.cVal);
    case VT_UI1:
        return v.bVal;
    case VT_I2:
        return v.iVal;
    case VT_UI2:
        return v.uiVal;
    case VT_I4:
        return v.lVal;
    case VT_UI4:
        return v.ulVal;
    case VT_INT:
        return v.intVal;
    case VT_UINT:
        return v.uintVal;
    case VT_I8:
        return static_cast<double>(v.llVal);
    case VT_UI8:
        return static_cast<double>(v.ullVal);
    case VT_R4:
        return v.fltVal;
    case VT_R8:
        return v.dblVal;
    case VT_BOOL:
        return v.boolVal;
    default:
        return std::nan("");
    }
}

TEST(VariantChangeTypeTest, TextBecomesNumberWithRangeAndSyntaxErrors)
{
    const TextToNumberCase cases[] = {
        {u"42", VT_I4, S_OK, 42},
        {u"  -17 ", VT_I4, S_OK, -17},
        {u"+5", VT_I2, S_OK, 5},
        {u"1.5", VT_R8, S_OK, 1.5},
        {u"-0.125", VT_R4, S_OK, -0.125},
        {u"1e3", VT_R8, S_OK, 1000},
        {u".5", VT_R8, S_OK, 0.5},
        {u"2.5", VT_I4, S_OK, 2}, // halves round to even
        {u"3.5", VT_I4, S_OK, 4},
        {u"-2.5", VT_I4, S_OK, -2},
        {u"127", VT_I1, S_OK, 127},
        {u"128", VT_I1, DISP_E_OVERFLOW, 0},
        {u"255", VT_UI1, S_OK, 255},
        {u"256", VT_UI1, DISP_E_OVERFLOW, 0},
        {u"-1", VT_UI1, DISP_E_OVERFLOW, 0},
        {u"32768", VT_I2, DISP_E_OVERFLOW, 0},
        {u"65535", VT_UI2, S_OK, 65535},
        {u"2147483647", VT_I4, S_OK, 2147483647.0},
        {u"2147483648", VT_I4, DISP_E_OVERFLOW, 0},
        {u"-2147483649", VT_INT, DISP_E_OVERFLOW, 0},
        {u"4294967295", VT_UI4, S_OK, 4294967295.0},
        {u"4294967296", VT_UINT, DISP_E_OVERFLOW, 0},
        {u"9223372036854775807", VT_I8, S_OK, 9223372036854775807.0},
        {u"9223372036854775808", VT_I8, DISP_E_OVERFLOW, 0},
        {u"18446744073709551615", VT_UI8, S_OK, 18446744073709551615.0},
        {u"18446744073709551616", VT_UI8, DISP_E_OVERFLOW, 0},
        {u"1e39", VT_R4, DISP_E_OVERFLOW, 0},
        {u"1e400", VT_R8, DISP_E_OVERFLOW, 0},
        {u"1,5", VT_R8, DISP_E_TYPEMISMATCH, 0}, // only a point separates the fraction
        {u"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {u"nan", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {u"1e", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {u"-", VT_I4, DISP_E_TYPEMISMATCH, 0},
    };
    for (const TextToNumberCase& c : cases) {
        Var source;
        MakeText(&source, c.text);
        Var result;
        HRESULT hr = VariantChangeType(&result, &source, 0, c.vt);
        std::string shown(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(hr, c.hr) << "\"" << shown << "\" to vt " << c.vt;
        if (SUCCEEDED(hr) && hr == c.hr) {
            EXPECT_EQ(result.vt, c.vt);
            EXPECT_EQ(ValueOf(result), c.expected) << "\"" << shown << "\"";
        } else {
            EXPECT_EQ(result.vt, VT_EMPTY) << "a failed conversion leaves the destination alone";
        }
    }
}

TEST(VariantChangeTypeTest, BooleansFromTextAndNumbers)
{
    struct Case
    {
        const char16_t* text;
        HRESULT hr;
        VARIANT_BOOL expected;
    } cases[] = {
        {u"True", S_OK, VARIANT_TRUE},    {u"false", S_OK, VARIANT_FALSE}, {u"TRUE", S_OK, VARIANT_TRUE},
        {u"-1", S_OK, VARIANT_TRUE},      {u"0", S_OK, VARIANT_FALSE},     {u"2", S_OK, VARIANT_TRUE},
        {u"yes", DISP_E_TYPEMISMATCH, 0}, {u"", DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        Var source;
        MakeText(&source, c.text);
        Var result;
        EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_BOOL), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(result.vt, VT_BOOL);
            EXPECT_EQ(result.boolVal, c.expected);
        }
    }
    // Numbers: any non-zero is true; true is -1 as a number.
    VARIANT number;
    Store(&number, VT_R8, 0.5);
    Var b;
    ASSERT_EQ(VariantChangeType(&b, &number, 0, VT_BOOL), S_OK);
    EXPECT_EQ(b.boolVal, VARIANT_TRUE);
    Var i;
    ASSERT_EQ(VariantChangeType(&i, &b, 0, VT_I4), S_OK);
    EXPECT_EQ(i.lVal, -1);
}

TEST(VariantChangeTypeTest, NumbersBetweenTypesCheckTheRange)
{
    struct Case
    {
        VARTYPE from;
        double value;
        VARTYPE to;
        HRESULT hr;
        double expected;
    } cases[] = {
        {VT_I4, 300, VT_UI1, DISP_E_OVERFLOW, 0},
        {VT_I4, -1, VT_UI4, DISP_E_OVERFLOW, 0},
        {VT_I4, 200, VT_UI1, S_OK, 200},
        {VT_R8, 1e10, VT_I4, DISP_E_OVERFLOW, 0},
        {VT_R8, -1.5, VT_I2, S_OK, -2},
        {VT_UI4, 4294967295.0, VT_I4, DISP_E_OVERFLOW, 0},
        {VT_UI4, 4294967295.0, VT_I8, S_OK, 4294967295.0},
        {VT_R8, 3.4e38, VT_R4, S_OK, 3.4e38f},
        {VT_R8, 1e300, VT_R4, DISP_E_OVERFLOW, 0},
        {VT_EMPTY, 0, VT_I4, S_OK, 0},
        {VT_BOOL, 1, VT_I2, S_OK, -1},
        {VT_I2, -5, VT_R8, S_OK, -5},
    };
    for (const Case& c : cases) {
        VARIANT source;
        Store(&source, c.from, c.value);
        Var result;
        HRESULT hr = VariantChangeType(&result, &source, 0, c.to);
        EXPECT_EQ(hr, c.hr) << c.from << " " << c.value << " to " << c.to;
        if (SUCCEEDED(hr) && hr == c.hr) {
            EXPECT_EQ(ValueOf(result), c.expected);
        }
    }
}

class CProbe : public Com::ComObject<IDispatch>
{
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                     UINT*) override
    {
        return E_NOTIMPL;
    }
};

class CPlain : public Com::ComObject<IClassFactory>
{
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

TEST(VariantChangeTypeTest, ObjectsConvertByQueryInterface)
{
    auto probe = Com::ComPtr<IDispatch>::Adopt(new CProbe());
    Var unknown;
    unknown.vt = VT_UNKNOWN;
    probe->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown.punkVal));
    Var dispatch;
    ASSERT_EQ(VariantChangeType(&dispatch, &unknown, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(dispatch.vt, VT_DISPATCH);
    EXPECT_EQ(dispatch.pdispVal, probe.Get());
    Var back;
    ASSERT_EQ(VariantChangeType(&back, &dispatch, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(back.punkVal, unknown.punkVal);

    auto plain = Com::ComPtr<IClassFactory>::Adopt(new CPlain());
    Var noDispatch;
    noDispatch.vt = VT_UNKNOWN;
    noDispatch.punkVal = plain.Get();
    plain->AddRef();
    Var result;
    EXPECT_EQ(VariantChangeType(&result, &noDispatch, 0, VT_DISPATCH), E_NOINTERFACE);
    EXPECT_EQ(result.vt, VT_EMPTY);
    EXPECT_EQ(VariantChangeType(&result, &noDispatch, 0, VT_I4), DISP_E_TYPEMISMATCH);

    // References are counted: each variant holds its own.
    EXPECT_EQ(probe->AddRef(), 5u); // probe, unknown, dispatch, back + this one
    probe->Release();
}

TEST(VariantChangeTypeTest, ByRefSourcesInPlaceAndByteArrays)
{
    double target = 2.75;
    VARIANT ref;
    ref.vt = VT_BYREF | VT_R8;
    ref.pdblVal = &target;
    Var text;
    ASSERT_EQ(VariantChangeType(&text, &ref, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Text(text.bstrVal), u"2.75");

    // In place: dest == source.
    Var v;
    MakeText(&v, u"12");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 12);

    // Text to bytes and back keeps every byte.
    Var s;
    MakeText(&s, std::u16string(u"A\0B", 3));
    Var bytes;
    ASSERT_EQ(VariantChangeType(&bytes, &s, 0, VT_ARRAY | VT_UI1), S_OK);
    EXPECT_EQ(bytes.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(bytes.parray->rgsabound[0].cElements, 6u);
    Var again;
    ASSERT_EQ(VariantChangeType(&again, &bytes, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Text(again.bstrVal), std::u16string(u"A\0B", 3));

    Var null;
    null.vt = VT_NULL;
    Var out;
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_NULL), S_OK);
    EXPECT_EQ(out.vt, VT_NULL);
}

// ---------------------------------------------------------------------------------------------

TEST(SafeArrayTest, BoundsOfOneToThreeDimensions)
{
    struct Case
    {
        std::vector<SAFEARRAYBOUND> bounds; // first dimension first
    } cases[] = {
        {{{10, 0}}},
        {{{4, -2}}},
        {{{3, 1}, {5, -1}}},
        {{{2, 0}, {3, 10}, {4, -5}}},
    };
    for (const Case& c : cases) {
        std::vector<SAFEARRAYBOUND> bounds = c.bounds;
        SAFEARRAY* array = SafeArrayCreate(VT_UI1, static_cast<UINT>(bounds.size()), bounds.data());
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(SafeArrayGetDim(array), bounds.size());
        EXPECT_EQ(SafeArrayGetElemsize(array), 1u);
        for (UINT d = 1; d <= bounds.size(); ++d) {
            LONG lower = 0;
            LONG upper = 0;
            ASSERT_EQ(SafeArrayGetLBound(array, d, &lower), S_OK);
            ASSERT_EQ(SafeArrayGetUBound(array, d, &upper), S_OK);
            EXPECT_EQ(lower, bounds[d - 1].lLbound);
            EXPECT_EQ(upper, bounds[d - 1].lLbound + static_cast<LONG>(bounds[d - 1].cElements) - 1);
        }
        LONG ignored;
        EXPECT_EQ(SafeArrayGetLBound(array, 0, &ignored), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetUBound(array, static_cast<UINT>(bounds.size()) + 1, &ignored), DISP_E_BADINDEX);

        // Every cell by index: the first index varies fastest in memory; outside the bounds fails.
        std::vector<LONG> index(bounds.size());
        size_t cells = 1;
        for (auto& b : bounds) {
            cells *= b.cElements;
        }
        for (size_t cell = 0; cell < cells; ++cell) {
            size_t rest = cell;
            for (size_t d = 0; d < bounds.size(); ++d) {
                index[d] = bounds[d].lLbound + static_cast<LONG>(rest % bounds[d].cElements);
                rest /= bounds[d].cElements;
            }
            BYTE value = static_cast<BYTE>(cell);
            ASSERT_EQ(SafeArrayPutElement(array, index.data(), &value), S_OK);
        }
        BYTE* data = nullptr;
        ASSERT_EQ(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)), S_OK);
        for (size_t cell = 0; cell < cells; ++cell) {
            EXPECT_EQ(data[cell], static_cast<BYTE>(cell));
        }
        EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED) << "locked while its data is accessed";
        EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
        EXPECT_EQ(SafeArrayUnlock(array), E_UNEXPECTED);

        for (size_t d = 0; d < bounds.size(); ++d) {
            index[d] = bounds[d].lLbound;
        }
        index.back() = bounds.back().lLbound + static_cast<LONG>(bounds.back().cElements);
        BYTE value = 0;
        EXPECT_EQ(SafeArrayGetElement(array, index.data(), &value), DISP_E_BADINDEX);
        index.back() = bounds.back().lLbound - 1;
        EXPECT_EQ(SafeArrayPutElement(array, index.data(), &value), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    }
}

TEST(SafeArrayTest, TextAndObjectElementsAreOwnedByTheArray)
{
    SAFEARRAY* texts = SafeArrayCreateVector(VT_BSTR, 1, 2);
    ASSERT_NE(texts, nullptr);
    BSTR original = SysAllocStringLen(u"a\0b", 3);
    LONG at = 1;
    ASSERT_EQ(SafeArrayPutElement(texts, &at, original), S_OK);
    SysFreeString(original); // the array keeps its own copy
    BSTR out = nullptr;
    ASSERT_EQ(SafeArrayGetElement(texts, &at, &out), S_OK);
    EXPECT_EQ(Text(out), std::u16string(u"a\0b", 3));
    SysFreeString(out);
    VARTYPE vt = 0;
    ASSERT_EQ(SafeArrayGetVartype(texts, &vt), S_OK);
    EXPECT_EQ(vt, VT_BSTR);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(texts, &copy), S_OK);
    SafeArrayDestroy(texts);
    ASSERT_EQ(SafeArrayGetElement(copy, &at, &out), S_OK);
    EXPECT_EQ(Text(out), std::u16string(u"a\0b", 3));
    SysFreeString(out);
    SafeArrayDestroy(copy);

    auto probe = Com::ComPtr<IDispatch>::Adopt(new CProbe());
    SAFEARRAY* objects = SafeArrayCreateVector(VT_DISPATCH, 0, 3);
    at = 2;
    ASSERT_EQ(SafeArrayPutElement(objects, &at, probe.Get()), S_OK);
    IDispatch* got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(objects, &at, &got), S_OK);
    EXPECT_EQ(got, probe.Get());
    got->Release();
    EXPECT_EQ(probe->AddRef(), 3u); // probe + the array's
    probe->Release();
    // Shrinking releases the elements that go.
    SAFEARRAYBOUND smaller{1, 0};
    ASSERT_EQ(SafeArrayRedim(objects, &smaller), S_OK);
    EXPECT_EQ(probe->AddRef(), 2u);
    probe->Release();
    LONG upper = 0;
    SafeArrayGetUBound(objects, 1, &upper);
    EXPECT_EQ(upper, 0);
    SafeArrayDestroy(objects);

    SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    Var v;
    MakeText(&v, u"inside");
    at = 0;
    ASSERT_EQ(SafeArrayPutElement(variants, &at, &v), S_OK);
    Var back;
    ASSERT_EQ(SafeArrayGetElement(variants, &at, &back), S_OK);
    EXPECT_EQ(Text(back.bstrVal), u"inside");
    EXPECT_NE(back.bstrVal, v.bstrVal);
    SafeArrayDestroy(variants);
}

TEST(SafeArrayTest, AnyElementSizeAndRedimKeepsData)
{
    struct Pixel
    {
        BYTE r, g, b;
    };
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(SafeArrayAllocDescriptor(2, &array), S_OK);
    array->cbElements = sizeof(Pixel);
    array->rgsabound[0] = {2, 0}; // second dimension
    array->rgsabound[1] = {3, 0}; // first dimension
    ASSERT_EQ(SafeArrayAllocData(array), S_OK);
    LONG index[2] = {2, 1};
    Pixel p{1, 2, 3};
    ASSERT_EQ(SafeArrayPutElement(array, index, &p), S_OK);
    void* cell = nullptr;
    ASSERT_EQ(SafeArrayPtrOfIndex(array, index, &cell), S_OK);
    EXPECT_EQ(static_cast<BYTE*>(cell) - static_cast<BYTE*>(array->pvData), (1 * 3 + 2) * 3);

    SAFEARRAYBOUND more{4, 0};
    ASSERT_EQ(SafeArrayRedim(array, &more), S_OK);
    Pixel q{};
    ASSERT_EQ(SafeArrayGetElement(array, index, &q), S_OK);
    EXPECT_EQ(q.b, 3);
    LONG fresh[2] = {0, 3};
    ASSERT_EQ(SafeArrayGetElement(array, fresh, &q), S_OK);
    EXPECT_EQ(q.r, 0) << "new cells are zero";
    ASSERT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(DispGetParamTest, ReadsPositionsFromTheEndAndReportsTheBadArgument)
{
    // Call f(10, "2.5", true): rgvarg holds the last argument first.
    Var args[3];
    args[0].vt = VT_BOOL;
    args[0].boolVal = VARIANT_TRUE;
    MakeText(&args[1], u"x");
    args[2].vt = VT_I4;
    args[2].lVal = 10;
    DISPPARAMS params{args, nullptr, 3, 0};
    Var v;
    ASSERT_EQ(DispGetParam(&params, 0, VT_BSTR, &v, nullptr), S_OK);
    EXPECT_EQ(Text(v.bstrVal), u"10");
    Var b;
    ASSERT_EQ(DispGetParam(&params, 2, VT_I2, &b, nullptr), S_OK);
    EXPECT_EQ(b.iVal, -1);
    Var none;
    EXPECT_EQ(DispGetParam(&params, 3, VT_I4, &none, nullptr), DISP_E_PARAMNOTFOUND);
    UINT bad = 99;
    Var wrong;
    EXPECT_EQ(DispGetParam(&params, 1, VT_I4, &wrong, &bad), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(bad, 1u);
}

} // namespace

/*
 * Loads the test module's type library and checks it from three sides: its type descriptions, name
 * lookup and invocation, and registration under HKEY_CLASSES_ROOT. The expected names, ids, counts
 * and order mirror the tables in TypeLibModule.cpp, so both must change together. CBuilder is the
 * instance that ITypeInfo::Invoke calls, and Classes reads back what registration wrote. The
 * registration test expects the library to be unregistered when it starts, and its steps depend on
 * one another.
 */
#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/tests/typelib/TypeLibModule.h"
#include "platform/testing/HResultText.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Com::ComPtr;
using namespace TestTypeLib;

const std::u16string kModule =
    Platform::Utf8ToUtf16(std::string(ORBELLE_BUILD_DIR) + "/lib/orbelle_test_typelib.so");

// The default (or named) value of a HKEY_CLASSES_ROOT key; "<none>" when it is missing.
std::u16string Classes(const std::u16string& path, const char16_t* name = nullptr)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return u"<none>";
    }
    char16_t buffer[512] = {};
    // Two bytes are held back so that the zeroed buffer ends in a terminator even if the stored
    // string has none: 1024 - 2 leaves room for 511 characters. A longer value makes the query
    // fail and reads like a missing one.
    DWORD bytes = sizeof buffer - 2, type = 0;
    const LSTATUS status =
        RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? std::u16string(buffer) : u"<none>";
}

// A dual-interface object whose Invoke records what reached it.
class CBuilder : public Com::ComObject<Com::DispatchImpl<IDispatch>>
{
public:
    DISPID invoked = 0;
    HRESULT OnInvoke(DISPID member, WORD, DISPPARAMS&, VARIANT* result, UINT*) override
    {
        invoked = member;
        // The result is null when the caller wants no value.
        if (result) {
            result->vt = VT_I4;
            result->lVal = 42;
        }
        return S_OK;
    }
};

TEST(TypeLibTest, AModulesLibraryDescribesItsTypes)
{
    ComPtr<ITypeLib> lib;
    ASSERT_HRESULT(S_OK, LoadTypeLib(kModule.c_str(), lib.Put()));
    TLIBATTR* attr = nullptr;
    ASSERT_HRESULT(S_OK, lib->GetLibAttr(&attr));
    EXPECT_EQ(attr->guid, LIBID_TestLib);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    // The attributes belong to the library and go back through its own release call; attr must not
    // be read afterwards.
    lib->ReleaseTLibAttr(attr);
    ASSERT_EQ(lib->GetTypeInfoCount(), 3u);
    Com::Bstr name, doc;
    ASSERT_HRESULT(S_OK, lib->GetDocumentation(-1, name.Out(), doc.Out(), nullptr, nullptr));
    EXPECT_EQ(name.Str(), u"TestLib");
    EXPECT_EQ(doc.Str(), u"Test 1.0 Type Library");

    struct TypeCase
    {
        const GUID* guid;
        TYPEKIND kind;
        const char16_t* name;
        // Property accessors count as functions: IBuilder has two methods, one getter and one
        // setter, hence 4.
        WORD funcs;
        WORD implemented;
    };
    const TypeCase types[] = {
        {&DIID_IBuilderEvents, TKIND_DISPATCH, u"IBuilderEvents", 0, 0},
        {&CLSID_Builder, TKIND_COCLASS, u"Builder", 0, 2},
        {&IID_IBuilder, TKIND_DISPATCH, u"IBuilder", 4, 0},
    };
    for (UINT i = 0; i < 3; ++i) {
        const TypeCase& c = types[i];
        SCOPED_TRACE(Platform::Utf16ToUtf8(c.name));
        TYPEKIND kind;
        ASSERT_HRESULT(S_OK, lib->GetTypeInfoType(i, &kind));
        EXPECT_EQ(kind, c.kind) << "in the library's order";
        ComPtr<ITypeInfo> info;
        ASSERT_HRESULT(S_OK, lib->GetTypeInfoOfGuid(*c.guid, info.Put()));
        TYPEATTR* type = nullptr;
        ASSERT_HRESULT(S_OK, info->GetTypeAttr(&type));
        EXPECT_EQ(type->guid, *c.guid);
        EXPECT_EQ(type->typekind, c.kind);
        EXPECT_EQ(type->cFuncs, c.funcs);
        EXPECT_EQ(type->cImplTypes, c.implemented);
        info->ReleaseTypeAttr(type);
        ASSERT_HRESULT(S_OK, info->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr));
        EXPECT_EQ(name.Str(), c.name);
        ComPtr<ITypeLib> container;
        // Outside the valid 0 to 2, so the check passes only if the call writes it.
        UINT index = 99;
        ASSERT_HRESULT(S_OK, info->GetContainingTypeLib(container.Put(), &index));
        EXPECT_EQ(index, i);
    }
    ComPtr<ITypeInfo> missing;
    EXPECT_HRESULT(TYPE_E_ELEMENTNOTFOUND, lib->GetTypeInfoOfGuid(LIBID_TestLib, missing.Put()));
    EXPECT_HRESULT(TYPE_E_ELEMENTNOTFOUND, lib->GetTypeInfo(3, missing.Put()));

    // The class names its interfaces, the event interface as its default source.
    ComPtr<ITypeInfo> coclass;
    ASSERT_HRESULT(S_OK, lib->GetTypeInfoOfGuid(CLSID_Builder, coclass.Put()));
    for (UINT i = 0; i < 2; ++i) {
        HREFTYPE ref = 0;
        INT flags = 0;
        // The handle is only meaningful to the type info that issued it, so coclass itself turns
        // it into an ITypeInfo.
        ASSERT_HRESULT(S_OK, coclass->GetRefTypeOfImplType(i, &ref));
        ASSERT_HRESULT(S_OK, coclass->GetImplTypeFlags(i, &flags));
        ComPtr<ITypeInfo> implemented;
        ASSERT_HRESULT(S_OK, coclass->GetRefTypeInfo(ref, implemented.Put()));
        TYPEATTR* type = nullptr;
        implemented->GetTypeAttr(&type);
        EXPECT_EQ(type->guid, i == 0 ? IID_IBuilder : DIID_IBuilderEvents);
        EXPECT_EQ(flags, i == 0 ? IMPLTYPEFLAG_FDEFAULT : IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
        implemented->ReleaseTypeAttr(type);
    }
    HREFTYPE ref = 0;
    EXPECT_HRESULT(TYPE_E_ELEMENTNOTFOUND, coclass->GetRefTypeOfImplType(2, &ref));

    // lib still holds the loaded library here, so the next check shows that a failed load leaves
    // no old pointer behind.
    EXPECT_HRESULT(TYPE_E_CANTLOADLIBRARY, LoadTypeLib(u"/nonexistent/lib.so", lib.Put()));
    EXPECT_FALSE(lib);
}

TEST(TypeLibTest, MembersAreFoundByNameAndInvokedThroughTheInstance)
{
    ComPtr<ITypeLib> lib;
    ASSERT_HRESULT(S_OK, LoadTypeLib(kModule.c_str(), lib.Put()));
    ComPtr<ITypeInfo> info;
    ASSERT_HRESULT(S_OK, lib->GetTypeInfoOfGuid(IID_IBuilder, info.Put()));

    struct NameCase
    {
        std::vector<const char16_t*> names;
        HRESULT result;
        std::vector<MEMBERID> ids;
    };
    // The first name selects the member and the rest its parameters by position, ignoring case:
    // "flags" is the second parameter of WriteVideo and gives 1. An unknown name yields
    // MEMBERID_NIL in its own slot, while the ones that matched are still filled in.
    const NameCase cases[] = {
        {{u"createvideofile"}, S_OK, {300003}},
        {{u"WriteVideo", u"flags", u"pVideo"}, S_OK, {300011, 1, 0}},
        {{u"WriteVideo", u"nothing"}, DISP_E_UNKNOWNNAME, {300011, MEMBERID_NIL}},
        {{u"Missing"}, DISP_E_UNKNOWNNAME, {MEMBERID_NIL}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(c.names[0]));
        std::vector<LPOLESTR> names;
        for (const char16_t* n : c.names) {
            names.push_back(const_cast<LPOLESTR>(n));
        }
        // A start value that no case expects, so a slot left unwritten fails the comparison.
        std::vector<MEMBERID> ids(names.size(), 12345);
        EXPECT_HRESULT(c.result,
                       info->GetIDsOfNames(names.data(), static_cast<UINT>(names.size()), ids.data()));
        EXPECT_EQ(ids, c.ids);
    }

    // One slot for the member and one for each of its two parameters, which come in declared order
    // and spelling. The caller owns the returned strings.
    BSTR names[3] = {};
    UINT count = 0;
    ASSERT_HRESULT(S_OK, info->GetNames(300011, names, 3, &count));
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(Com::TakeBstr(names[0]), u"WriteVideo");
    EXPECT_EQ(Com::TakeBstr(names[1]), u"pVideo");
    EXPECT_EQ(Com::TakeBstr(names[2]), u"Flags");
    EXPECT_HRESULT(TYPE_E_ELEMENTNOTFOUND, info->GetNames(7, names, 3, &count));

    ComPtr<CBuilder> builder = ComPtr<CBuilder>::Adopt(new CBuilder);
    DISPPARAMS none{};
    Com::Variant result;
    // Invoke takes the instance as void*, so the cast must come first: it picks the address of the
    // IDispatch base, which need not be that of the CBuilder.
    ASSERT_HRESULT(S_OK, info->Invoke(static_cast<IDispatch*>(builder.Get()), 300003, DISPATCH_METHOD, &none,
                                      &result, nullptr, nullptr));
    EXPECT_EQ(builder->invoked, 300003);
    EXPECT_EQ(result.lVal, 42);
    // No member has id 5. CBuilder::OnInvoke returns S_OK for every id, so the refusal cannot come
    // from there.
    EXPECT_HRESULT(DISP_E_MEMBERNOTFOUND, info->Invoke(static_cast<IDispatch*>(builder.Get()), 5,
                                                       DISPATCH_METHOD, &none, nullptr, nullptr, nullptr));
}

TEST(TypeLibTest, RegisteredLibrariesAreLoadedByLibid)
{
    const std::u16string libid = Platform::GuidToString(LIBID_TestLib);
    ComPtr<ITypeLib> lib;
    EXPECT_HRESULT(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(LIBID_TestLib, 1, 0, 0, lib.Put()));
    ASSERT_HRESULT(S_OK, LoadTypeLib(kModule.c_str(), lib.Put()));
    ASSERT_HRESULT(S_OK, RegisterTypeLib(lib.Get(), kModule.c_str(), nullptr));
    lib = nullptr;

    const std::u16string key = u"TypeLib\\" + libid + u"\\1.0";
    EXPECT_EQ(Classes(key), u"Test 1.0 Type Library");
    EXPECT_EQ(Classes(key + u"\\0\\win32"), kModule);
    EXPECT_EQ(Classes(key + u"\\FLAGS"), u"0");
    // RegisterTypeLib was given a null help directory, so the module's own directory is expected:
    // ".../lib/orbelle_test_typelib.so" gives ".../lib".
    EXPECT_EQ(Classes(key + u"\\HELPDIR"), kModule.substr(0, kModule.rfind(u'/')));
    const std::u16string dual = u"Interface\\" + Platform::GuidToString(IID_IBuilder);
    EXPECT_EQ(Classes(dual), u"IBuilder");
    EXPECT_EQ(Classes(dual + u"\\ProxyStubClsid32"), u"{00020424-0000-0000-C000-000000000046}");
    EXPECT_EQ(Classes(dual + u"\\TypeLib"), libid);
    EXPECT_EQ(Classes(dual + u"\\TypeLib", u"Version"), u"1.0");
    const std::u16string events = u"Interface\\" + Platform::GuidToString(DIID_IBuilderEvents);
    // IBuilder is flagged dual and OLE automation in the module while the event interface has no
    // flags, which is why the two expect different proxy classes.
    EXPECT_EQ(Classes(events + u"\\ProxyStubClsid32"), u"{00020420-0000-0000-C000-000000000046}");
    EXPECT_EQ(Classes(u"Interface\\" + Platform::GuidToString(CLSID_Builder)), u"<none>")
        << "classes are no interfaces";

    struct VersionCase
    {
        WORD major, minor;
        HRESULT result;
    };
    // Only 1.0 is registered: it satisfies neither a higher minor version nor another major one.
    // The matching case runs first, so the failures also show that lib is emptied.
    const VersionCase versions[] = {
        {1, 0, S_OK}, {1, 1, TYPE_E_LIBNOTREGISTERED}, {2, 0, TYPE_E_LIBNOTREGISTERED}};
    for (const VersionCase& v : versions) {
        SCOPED_TRACE(v.major * 100 + v.minor);
        EXPECT_HRESULT(v.result, LoadRegTypeLib(LIBID_TestLib, v.major, v.minor, 0, lib.Put()));
        EXPECT_EQ(static_cast<bool>(lib), SUCCEEDED(v.result));
    }
    // What a server's IDispatch::GetTypeInfo answers.
    ComPtr<ITypeInfo> info;
    ASSERT_HRESULT(S_OK, Com::GetRegisteredTypeInfo(LIBID_TestLib, 1, 0, IID_IBuilder, info.Put()));
    Com::Bstr name;
    info->GetDocumentation(MEMBERID_NIL, name.Out(), nullptr, nullptr, nullptr);
    EXPECT_EQ(name.Str(), u"IBuilder");

    ASSERT_HRESULT(S_OK, UnRegisterTypeLib(LIBID_TestLib, 1, 0, 0, SYS_WIN32));
    EXPECT_EQ(Classes(u"TypeLib\\" + libid), u"<none>");
    EXPECT_EQ(Classes(dual), u"<none>");
    EXPECT_EQ(Classes(events), u"<none>");
    EXPECT_HRESULT(TYPE_E_LIBNOTREGISTERED, LoadRegTypeLib(LIBID_TestLib, 1, 0, 0, lib.Put()));
    EXPECT_HRESULT(TYPE_E_LIBNOTREGISTERED, UnRegisterTypeLib(LIBID_TestLib, 1, 0, 0, SYS_WIN32));

    // A registration whose module is gone.
    HKEY k = nullptr;
    // Creating the path key alone, with its parents, is enough for the lookup to find an entry, so
    // the load fails with TYPE_E_CANTLOADLIBRARY and not as unregistered.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (key + u"\\0\\win32").c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const std::u16string gone = u"/nonexistent/module.so";
    // The size is in bytes with the terminator: 22 characters give (22 + 1) * 2 = 46.
    RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(gone.c_str()),
                   static_cast<DWORD>((gone.size() + 1) * 2));
    RegCloseKey(k);
    EXPECT_HRESULT(TYPE_E_CANTLOADLIBRARY, LoadRegTypeLib(LIBID_TestLib, 1, 0, 0, lib.Put()));
}

} // namespace

// A module that exports a type library description, as a server with a type library does.

#include "platform/com/tests/typelib/TypeLibModule.h"

namespace {

const char16_t* const kPutParameters[] = {u"pVal"};
// The position is the parameter's id in GetIDsOfNames: pVideo is 0, Flags is 1.
const char16_t* const kWriteParameters[] = {u"pVideo", u"Flags"};

// The last number is the length of the parameter array and must match it; members without
// parameters leave both out.
const Com::TypeMember kBuilderMembers[] = {
    {u"FileName", 1, INVOKE_PROPERTYGET},
    {u"CreateVideoFile", 300003, INVOKE_FUNC},
    {u"WriteVideo", 300011, INVOKE_FUNC, kWriteParameters, 2},
    {u"videoFormat", 300023, INVOKE_PROPERTYPUT, kPutParameters, 1},
};

const Com::ImplementedType kClassImplements[] = {
    {&TestTypeLib::IID_IBuilder, IMPLTYPEFLAG_FDEFAULT},
    {&TestTypeLib::DIID_IBuilderEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
};

// Order matters: a type's place here is its index in the library. The number after each array
// counts its members or implemented interfaces.
const Com::TypeDescription kTypes[] = {
    {&TestTypeLib::DIID_IBuilderEvents, TKIND_DISPATCH, u"IBuilderEvents", u"Builder events", 0},
    {&TestTypeLib::CLSID_Builder, TKIND_COCLASS, u"Builder", u"Builder Class", TYPEFLAG_FCANCREATE, nullptr,
     0, kClassImplements, 2},
    {&TestTypeLib::IID_IBuilder, TKIND_DISPATCH, u"IBuilder", u"IBuilder Interface",
     TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION, kBuilderMembers, 4},
};

// The final 3 is the number of entries in kTypes and has to grow with it.
const Com::TypeLibraryDescription kLibrary = {
    &TestTypeLib::LIBID_TestLib, 1, 0, u"TestLib", u"Test 1.0 Type Library", kTypes, 3,
};

} // namespace

COM_SERVER_TYPE_LIBRARY(kLibrary)

/*
 * Describes the Discscape type library as constant tables and answers type information requests
 * from the registered library. The tables build on one another: parameter names feed member rows,
 * members and implemented interfaces feed the type rows, and the type rows feed the library
 * description. DiscscapeTypeLibrary hands that description to the server's registration, while
 * DiscscapeTypeInfo looks types up by library id and version instead of reading the tables. Type
 * information therefore depends on the library having been registered first.
 */
#include "components/bdmenu/server/DiscscapeTypeLibrary.h"

#include "components/bdmenu/Discscape.h"
#include "components/bdmenu/MenuEvents.h"

namespace BluRayMenu {

namespace {

// The array bound is deduced from the argument, so the count follows the table when rows are
// added: kPreviewMembers with its 15 rows gives 15. A pointer in place of an array does not
// compile.
template <class T, UINT N> constexpr UINT CountOf(const T (&)[N])
{
    return N;
}

// ---- the menu control ----

const char16_t* const kOpenXmlParameters[] = {u"XmlString", u"OpenMode", u"Success"};
const char16_t* const kBuildParameters[] = {u"BuildFolder", u"BuildMode", u"Success"};
// Shared by methods and events of several interfaces, so renaming the parameter here renames it in
// all of them.
const char16_t* const kSuccessOnly[] = {u"Success"};
// Serves both accessors of EnableAutoRefresh, the getter's result and the setter's argument.
const char16_t* const kValueOnly[] = {u"Value"};
const char16_t* const kCommandParameters[] = {u"XmlString", u"ParamValue"};
const char16_t* const kParamParameters[] = {u"ParamName", u"ParamValue"};

// A row holds the name, the dispatch id, the kind of call, the parameter names and their number.
// The number is typed by hand and must equal the length of the array beside it. EnableAutoRefresh
// has two rows with one id, told apart by the get and put kinds, and UpdateScreen stops after the
// kind because it takes no parameters.
const Com::TypeMember kMenuMembers[] = {
    {u"OpenXml", DISPID_BluRayMenu_OpenXml, INVOKE_FUNC, kOpenXmlParameters, 3},
    {u"Build", DISPID_BluRayMenu_Build, INVOKE_FUNC, kBuildParameters, 3},
    {u"Stop", DISPID_BluRayMenu_Stop, INVOKE_FUNC, kSuccessOnly, 1},
    {u"Pause", DISPID_BluRayMenu_Pause, INVOKE_FUNC, kSuccessOnly, 1},
    {u"EnableAutoRefresh", DISPID_BluRayMenu_EnableAutoRefresh, INVOKE_PROPERTYGET, kValueOnly, 1},
    {u"EnableAutoRefresh", DISPID_BluRayMenu_EnableAutoRefresh, INVOKE_PROPERTYPUT, kValueOnly, 1},
    {u"UpdateScreen", DISPID_BluRayMenu_UpdateScreen, INVOKE_FUNC},
    {u"PageCommand", DISPID_BluRayMenu_PageCommand, INVOKE_FUNC, kCommandParameters, 2},
    {u"ButtonCommand", DISPID_BluRayMenu_ButtonCommand, INVOKE_FUNC, kCommandParameters, 2},
    {u"MenuCommand", DISPID_BluRayMenu_MenuCommand, INVOKE_FUNC, kCommandParameters, 2},
    {u"DisplayCommand", DISPID_BluRayMenu_DisplayCommand, INVOKE_FUNC, kCommandParameters, 2},
    {u"SetAdditionalParam", DISPID_BluRayMenu_SetAdditionalParam, INVOKE_FUNC, kParamParameters, 2},
    {u"GetAdditionalParam", DISPID_BluRayMenu_GetAdditionalParam, INVOKE_FUNC, kParamParameters, 2},
};

const char16_t* const kBuildProgressParameters[] = {u"Operation", u"Page", u"Percent"};
const char16_t* const kOpenProgressParameters[] = {u"Page", u"Percent"};
const char16_t* const kHitParameters[] = {u"IsHitButton"};
const char16_t* const kOpCodeParameters[] = {u"OpCode"};
const char16_t* const kEventCommandParameters[] = {u"Operation", u"XmlString"};

// The ids are constants from the shared headers, not numbers typed here. The four mouse button
// events carry no arguments, while EventMouseMove passes one value.
const Com::TypeMember kMenuEventMembers[] = {
    {u"BuildProgress", DISPID_BuildProgress, INVOKE_FUNC, kBuildProgressParameters, 3},
    {u"BuildBegin", DISPID_BuildBegin, INVOKE_FUNC, kSuccessOnly, 1},
    {u"BuildEnd", DISPID_BuildEnd, INVOKE_FUNC, kSuccessOnly, 1},
    {u"OpenXMLBegin", DISPID_OpenXMLBegin, INVOKE_FUNC, kSuccessOnly, 1},
    {u"OpenXMLEnd", DISPID_OpenXMLEnd, INVOKE_FUNC, kSuccessOnly, 1},
    {u"OpenXMLProgress", DISPID_OpenXMLProgress, INVOKE_FUNC, kOpenProgressParameters, 2},
    {u"EventMouseMove", DISPID_EventMouseMove, INVOKE_FUNC, kHitParameters, 1},
    {u"EventLeftMouseButtonDown", DISPID_EventLeftMouseButtonDown, INVOKE_FUNC},
    {u"EventLeftMouseButtonUp", DISPID_EventLeftMouseButtonUp, INVOKE_FUNC},
    {u"EventRightMouseButtonDown", DISPID_EventRightMouseButtonDown, INVOKE_FUNC},
    {u"EventRightMouseButtonUp", DISPID_EventRightMouseButtonUp, INVOKE_FUNC},
    {u"EventPushButton", DISPID_EventPushButton, INVOKE_FUNC, kOpCodeParameters, 1},
    {u"EventCommand", DISPID_EventCommand, INVOKE_FUNC, kEventCommandParameters, 2},
};

// ---- the preview controller ----

const char16_t* const kStartParameters[] = {u"Folder", u"Time", u"Framerate", u"Success"};
const char16_t* const kPauseParameters[] = {u"Value", u"Success"};
const char16_t* const kSeekParameters[] = {u"Time", u"Success"};
// Used by BuildElement, DeleteElement and StopBuildElement. The last one ignores both indexes, but
// they are part of its signature and so must be named.
const char16_t* const kElementParameters[] = {u"PageIndex", u"ElementIndex", u"Success"};
const char16_t* const kBuildPageParameters[] = {u"PageIndex", u"Time", u"Success"};
const char16_t* const kPageParameters[] = {u"PageIndex", u"Success"};
const char16_t* const kStateParameters[] = {u"pValue"};

// Names follow the order of the arguments in the interface's methods, with the answer last. The
// same table describes two interfaces below, so a new row appears in both. The ids are literal
// here, and the controller's Invoke does not dispatch on them.
const Com::TypeMember kPreviewMembers[] = {
    {u"Start", 10000, INVOKE_FUNC, kStartParameters, 4},
    {u"Stop", 20000, INVOKE_FUNC, kSuccessOnly, 1},
    {u"Play", 30000, INVOKE_FUNC, kSuccessOnly, 1},
    {u"Pause", 40000, INVOKE_FUNC, kPauseParameters, 2},
    {u"Seek", 50000, INVOKE_FUNC, kSeekParameters, 2},
    {u"BuildElement", 65000, INVOKE_FUNC, kElementParameters, 3},
    {u"DeleteElement", 70000, INVOKE_FUNC, kElementParameters, 3},
    {u"StopBuildElement", 80000, INVOKE_FUNC, kElementParameters, 3},
    {u"DeleteAll", 85000, INVOKE_FUNC, kSuccessOnly, 1},
    {u"BuildPage", 85010, INVOKE_FUNC, kBuildPageParameters, 3},
    {u"DeletePage", 85020, INVOKE_FUNC, kPageParameters, 2},
    {u"IsStarted", 85100, INVOKE_PROPERTYGET, kStateParameters, 1},
    {u"IsPlayed", 85200, INVOKE_PROPERTYGET, kStateParameters, 1},
    {u"SetAdditionalParam", 99000, INVOKE_FUNC, kParamParameters, 2},
    {u"GetAdditionalParam", 99900, INVOKE_FUNC, kParamParameters, 2},
};

// The three names stand for the values the controller fires in Begin and End, in that order. Its
// result argument is published as Success.
const char16_t* const kElementResultParameters[] = {u"Success", u"Page", u"Element"};
const char16_t* const kElementProgressParameters[] = {u"Percent", u"Page", u"Element"};

// The ids are the constants the controller passes to Fire. A sink written from the type library
// recognises an event only while both sides use the same ones.
const Com::TypeMember kPreviewEventMembers[] = {
    {u"BuildElementBegin", DISPID_BuildElementBegin, INVOKE_FUNC, kElementResultParameters, 3},
    {u"BuildElementProgress", DISPID_BuildElementProgress, INVOKE_FUNC, kElementProgressParameters, 3},
    {u"BuildElementEnd", DISPID_BuildElementEnd, INVOKE_FUNC, kElementResultParameters, 3},
};

// ---- the menu finalizer ----

const char16_t* const kPathParameters[] = {u"Path", u"Success"};
const char16_t* const kCancelParameters[] = {u"vbCancel"};

// The three methods that take a file share one Path and Success pair; Build works without a path.
const Com::TypeMember kFinalizerMembers[] = {
    {u"LoadXml", 100, INVOKE_FUNC, kPathParameters, 2},
    {u"Build", 101, INVOKE_FUNC, kSuccessOnly, 1},
    {u"BuildFromXML", 102, INVOKE_FUNC, kPathParameters, 2},
    {u"ParseFile", 103, INVOKE_FUNC, kPathParameters, 2},
    {u"ReceiveCancel", 603, INVOKE_FUNC, kCancelParameters, 1},
};

const char16_t* const kFinalizerProgressParameters[] = {u"PageIndex", u"Percent"};

const Com::TypeMember kFinalizerEventMembers[] = {
    {u"Progress", 1, INVOKE_FUNC, kFinalizerProgressParameters, 2},
};

// The source flag marks an interface the object calls on its clients instead of implementing it,
// and the default flag makes it the one a client gets when it asks for the object's events without
// naming an interface.
constexpr INT kDefaultSource = IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE;

// A class may have one default interface in each direction, so the incoming row has the plain
// default flag and the event row has the default source flag.
const Com::ImplementedType kMenuImplements[] = {
    {&__uuidof(IBluRayMenu), IMPLTYPEFLAG_FDEFAULT},
    {&DIID_IBluRayMenuEvents, kDefaultSource},
};
// The event interface here has to agree with the one the controller's GetGUID and connection point
// use, or clients would connect to a different interface than the one described.
const Com::ImplementedType kPreviewImplements[] = {
    {&__uuidof(IBluRayMenuPreviewController), IMPLTYPEFLAG_FDEFAULT},
    {&DIID_IBluRayMenuPreviewControllerEvents, kDefaultSource},
};
const Com::ImplementedType kFinalizerImplements[] = {
    {&__uuidof(IBluRayMenuFinalizer), IMPLTYPEFLAG_FDEFAULT},
    {&DIID__IBluRayMenuFinalizerEvents, kDefaultSource},
};

// Marks an interface that can be called both through its method table and through IDispatch, with
// parameter types Automation can marshal. The event interfaces have flags 0 because they are
// described as dispatch interfaces alone.
constexpr WORD kDual = TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION;

// Interface rows carry members and no implemented interfaces. Class rows are the reverse: a null
// member table with count 0, then the implements list. The three classes can be created by
// clients, and the menu class is also marked as a control.
const Com::TypeDescription kTypes[] = {
    {&__uuidof(IBluRayMenu), TKIND_DISPATCH, u"IBluRayMenu", u"IBluRayMenu Interface", kDual, kMenuMembers,
     CountOf(kMenuMembers)},
    {&DIID_IBluRayMenuEvents, TKIND_DISPATCH, u"IBluRayMenuEvents", u"IBluRayMenuEvents Interface", 0,
     kMenuEventMembers, CountOf(kMenuEventMembers)},
    {&__uuidof(IMenuPreviewController), TKIND_DISPATCH, u"IMenuPreviewController",
     u"IMenuPreviewController Interface", kDual, kPreviewMembers, CountOf(kPreviewMembers)},
    // Derived from IMenuPreviewController without members of its own: it answers for the
    // inherited ones.
    {&__uuidof(IBluRayMenuPreviewController), TKIND_DISPATCH, u"IBluRayMenuPreviewController",
     u"IBluRayMenuPreviewController Interface", kDual, kPreviewMembers, CountOf(kPreviewMembers)},
    {&DIID_IBluRayMenuPreviewControllerEvents, TKIND_DISPATCH, u"IBluRayMenuPreviewControllerEvents",
     u"IBluRayMenuPreviewControllerEvents Interface", 0, kPreviewEventMembers, CountOf(kPreviewEventMembers)},
    {&__uuidof(IBluRayMenuFinalizer), TKIND_DISPATCH, u"IBluRayMenuFinalizer",
     u"IBluRayMenuFinalizer Interface", kDual, kFinalizerMembers, CountOf(kFinalizerMembers)},
    {&DIID__IBluRayMenuFinalizerEvents, TKIND_DISPATCH, u"_IBluRayMenuFinalizerEvents",
     u"_IBluRayMenuFinalizerEvents Interface", 0, kFinalizerEventMembers, CountOf(kFinalizerEventMembers)},
    {&CLSID_CBluRayMenu, TKIND_COCLASS, u"CBluRayMenu", u"BluRayMenu Class",
     TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL, nullptr, 0, kMenuImplements, CountOf(kMenuImplements)},
    {&CLSID_CBluRayMenuPreviewController, TKIND_COCLASS, u"CBluRayMenuPreviewController",
     u"CBluRayMenuPreviewController Class", TYPEFLAG_FCANCREATE, nullptr, 0, kPreviewImplements,
     CountOf(kPreviewImplements)},
    {&CLSID_CBluRayMenuFinalizer, TKIND_COCLASS, u"CBluRayMenuFinalizer", u"CBluRayMenuFinalizer Class",
     TYPEFLAG_FCANCREATE, nullptr, 0, kFinalizerImplements, CountOf(kFinalizerImplements)},
};

// Version 1.0 is repeated in the lookup in DiscscapeTypeInfo. Both must change together, or the
// lookup asks for a version other than the one described here.
const Com::TypeLibraryDescription kLibrary = {
    &LIBID_Discscape, 1, 0, u"DiscscapeLib", u"Discscape 1.0 Type Library", kTypes, CountOf(kTypes),
};

} // namespace

// The reference is to a constant with static lifetime, so callers may keep it. The server's table
// stores the address of this function.
const Com::TypeLibraryDescription& DiscscapeTypeLibrary()
{
    return kLibrary;
}

// A null count is refused with E_POINTER, unlike the controller's property getters, which accept
// null.
HRESULT DiscscapeTypeInfoCount(UINT* count)
{
    if (count) {
        *count = 1;
    }
    return count ? S_OK : E_POINTER;
}

// The output pointer is checked first and then set to null, so a failed call does not leave an old
// pointer behind. Index 0 is the one type an object has; index 1 gives DISP_E_BADINDEX without a
// lookup.
HRESULT DiscscapeTypeInfo(UINT index, REFGUID guid, ITypeInfo** info)
{
    if (!info) {
        return E_POINTER;
    }
    *info = nullptr;
    return index == 0 ? Com::GetRegisteredTypeInfo(LIBID_Discscape, 1, 0, guid, info) : DISP_E_BADINDEX;
}

} // namespace BluRayMenu

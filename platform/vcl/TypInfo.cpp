#include "platform/vcl/TypInfo.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/PublishedProperties.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

struct ClassTable
{
    std::type_index type;
    std::type_index parent;
    std::function<bool(const TObject*)> isInstance;
    std::vector<std::unique_ptr<TPropInfo>> props;
};

// The tables and types of the process. Tables and types are never removed, so the pointers the
// calls hand out stay valid for the life of the process.
struct Registry
{
    std::recursive_mutex mutex;
    std::map<std::type_index, std::unique_ptr<ClassTable>> tables;
    std::map<std::type_index, std::unique_ptr<TTypeInfo>> types;
    // The most derived published class of each run-time class seen; cleared when a table is added.
    std::map<std::type_index, const ClassTable*> resolved;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// The class library's own classes are published on first use. A built-in table that registers
// itself passes through here again on the same thread and must not wait for itself.
void EnsureBuiltIns()
{
    thread_local bool publishing = false;
    if (publishing) {
        return;
    }
    static const bool done = [] {
        publishing = true;
        Platform::PublishGraphicsProperties();
        Platform::PublishControlsProperties();
        Platform::PublishStdCtrlsProperties();
        Platform::PublishExtCtrlsProperties();
        Platform::PublishComCtrlsProperties();
        Platform::PublishStandardControlsProperties();
        Platform::PublishFormsProperties();
        Platform::PublishFormFeaturesProperties();
        Platform::PublishDialogsProperties();
        publishing = false;
        return true;
    }();
    (void)done;
}

UnicodeString Demangle(const char* mangled)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    const size_t colon = name.rfind("::");
    if (colon != std::string::npos) {
        name = name.substr(colon + 2);
    }
    return UnicodeString(name);
}

bool SameName(const UnicodeString& a, const UnicodeString& b)
{
    return a.CompareIC(b) == 0;
}

int TableDepth(const Registry& r, const ClassTable* table)
{
    int depth = 0;
    while (table) {
        auto it = r.tables.find(table->parent);
        table = it == r.tables.end() ? nullptr : it->second.get();
        ++depth;
    }
    return depth;
}

// The most derived published class the object is an instance of.
const ClassTable* ResolveClass(TObject* Instance)
{
    EnsureBuiltIns();
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    const std::type_index type(typeid(*Instance));
    auto hit = r.resolved.find(type);
    if (hit != r.resolved.end()) {
        return hit->second;
    }
    const ClassTable* best = nullptr;
    int bestDepth = -1;
    auto exact = r.tables.find(type);
    if (exact != r.tables.end()) {
        best = exact->second.get();
    } else {
        for (const auto& [t, table] : r.tables) {
            if (table->isInstance(Instance)) {
                const int depth = TableDepth(r, table.get());
                if (depth > bestDepth) {
                    best = table.get();
                    bestDepth = depth;
                }
            }
        }
    }
    r.resolved[type] = best;
    return best;
}

PPropInfo FindProp(TObject* Instance, const UnicodeString& PropName)
{
    if (!Instance) {
        return nullptr;
    }
    const ClassTable* table = ResolveClass(Instance);
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    while (table) {
        for (const auto& prop : table->props) {
            if (SameName(prop->Name, PropName)) {
                return prop.get();
            }
        }
        auto it = r.tables.find(table->parent);
        table = it == r.tables.end() ? nullptr : it->second.get();
    }
    return nullptr;
}

UnicodeString KindName(TTypeKind Kind)
{
    switch (Kind) {
    case tkInteger:
        return u"tkInteger";
    case tkEnumeration:
        return u"tkEnumeration";
    case tkSet:
        return u"tkSet";
    case tkClass:
        return u"tkClass";
    case tkUString:
        return u"tkUString";
    default:
        return u"tkUnknown";
    }
}

PPropInfo NeedProp(TObject* Instance, const UnicodeString& PropName)
{
    PPropInfo info = FindProp(Instance, PropName);
    if (!info) {
        throw EPropertyError(u"Property " + PropName + u" does not exist");
    }
    return info;
}

// The property, checked to be of one of the kinds.
PPropInfo NeedKind(TObject* Instance, const UnicodeString& PropName, std::initializer_list<TTypeKind> Kinds)
{
    PPropInfo info = NeedProp(Instance, PropName);
    if (std::find(Kinds.begin(), Kinds.end(), info->PropType->Kind) == Kinds.end()) {
        throw EPropertyConvertError(u"Invalid property type: " + KindName(info->PropType->Kind) + u" (" +
                                    PropName + u")");
    }
    return info;
}

void NeedWritable(PPropInfo Info)
{
    if (!Info->Writable) {
        throw EPropertyError(u"Property " + Info->Name + u" is read-only");
    }
}

[[noreturn]] void BadElement(const UnicodeString& Value)
{
    throw EPropertyConvertError(u"Invalid property element: " + Value);
}

// A set's text: elements separated by commas, optionally in brackets, blanks ignored.
uint64_t ParseSet(PTypeInfo Type, const UnicodeString& Text)
{
    UnicodeString s = Text.Trim();
    if (s.Length() >= 2 && s[1] == u'[' && s[s.Length()] == u']') {
        s = s.SubString(2, s.Length() - 2);
    }
    uint64_t bits = 0;
    const std::u16string& text = s.Std();
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(u',', start);
        if (comma == std::u16string::npos) {
            comma = text.size();
        }
        const UnicodeString item = UnicodeString(text.substr(start, comma - start)).Trim();
        if (!item.IsEmpty()) {
            const int value = GetEnumValue(Type, item);
            if (value < 0 || value >= 64) {
                BadElement(item);
            }
            bits |= uint64_t{1} << static_cast<unsigned>(value);
        } else if (comma != text.size()) {
            BadElement(Text);
        }
        start = comma + 1;
    }
    return bits;
}

UnicodeString SetText(PTypeInfo Type, uint64_t Bits, bool Brackets)
{
    UnicodeString out;
    for (size_t i = 0; i < Type->Names.size() && i < 64; ++i) {
        if (Bits & (uint64_t{1} << i)) {
            if (!out.IsEmpty()) {
                out += u',';
            }
            out += Type->Names[i];
        }
    }
    return Brackets ? u"[" + out + u"]" : out;
}

TTypeInfo MakeIntegerType(const char16_t* Name, std::initializer_list<std::pair<const char16_t*, int>> Idents)
{
    TTypeInfo info;
    info.Kind = tkInteger;
    info.Name = Name;
    for (const auto& [ident, value] : Idents) {
        info.Idents.emplace_back(UnicodeString(ident), value);
    }
    return info;
}

} // namespace

// ---- Types ---------------------------------------------------------------------------------------

PTypeInfo TypeInfoInteger()
{
    static const TTypeInfo info = MakeIntegerType(u"Integer", {});
    return &info;
}

PTypeInfo TypeInfoBoolean()
{
    static const TTypeInfo info{tkEnumeration, u"Boolean", {u"False", u"True"}, {}};
    return &info;
}

PTypeInfo TypeInfoUnicodeString()
{
    static const TTypeInfo info{tkUString, u"UnicodeString", {}, {}};
    return &info;
}

PTypeInfo TypeInfoColor()
{
    static const TTypeInfo info =
        MakeIntegerType(u"TColor", {{u"clBlack", clBlack},
                                    {u"clMaroon", clMaroon},
                                    {u"clGreen", clGreen},
                                    {u"clOlive", clOlive},
                                    {u"clNavy", clNavy},
                                    {u"clPurple", clPurple},
                                    {u"clTeal", clTeal},
                                    {u"clGray", clGray},
                                    {u"clSilver", clSilver},
                                    {u"clRed", clRed},
                                    {u"clLime", clLime},
                                    {u"clYellow", clYellow},
                                    {u"clBlue", clBlue},
                                    {u"clFuchsia", clFuchsia},
                                    {u"clAqua", clAqua},
                                    {u"clWhite", clWhite},
                                    {u"clMoneyGreen", clMoneyGreen},
                                    {u"clSkyBlue", clSkyBlue},
                                    {u"clCream", clCream},
                                    {u"clMedGray", clMedGray},
                                    {u"clNone", clNone},
                                    {u"clDefault", clDefault},
                                    {u"clScrollBar", clScrollBar},
                                    {u"clBackground", clBackground},
                                    {u"clActiveCaption", clActiveCaption},
                                    {u"clInactiveCaption", clInactiveCaption},
                                    {u"clMenu", clMenu},
                                    {u"clWindow", clWindow},
                                    {u"clWindowFrame", clWindowFrame},
                                    {u"clMenuText", clMenuText},
                                    {u"clWindowText", clWindowText},
                                    {u"clCaptionText", clCaptionText},
                                    {u"clActiveBorder", clActiveBorder},
                                    {u"clInactiveBorder", clInactiveBorder},
                                    {u"clAppWorkSpace", clAppWorkSpace},
                                    {u"clHighlight", clHighlight},
                                    {u"clHighlightText", clHighlightText},
                                    {u"clBtnFace", clBtnFace},
                                    {u"clBtnShadow", clBtnShadow},
                                    {u"clGrayText", clGrayText},
                                    {u"clBtnText", clBtnText},
                                    {u"clInactiveCaptionText", clInactiveCaptionText},
                                    {u"clBtnHighlight", clBtnHighlight},
                                    {u"cl3DDkShadow", cl3DDkShadow},
                                    {u"cl3DLight", cl3DLight},
                                    {u"clInfoText", clInfoText},
                                    {u"clInfoBk", clInfoBk},
                                    {u"clHotLight", clHotLight},
                                    {u"clGradientActiveCaption", clGradientActiveCaption},
                                    {u"clGradientInactiveCaption", clGradientInactiveCaption},
                                    {u"clMenuHighlight", clMenuHighlight},
                                    {u"clMenuBar", clMenuBar}});
    return &info;
}

PTypeInfo TypeInfoCursor()
{
    static const TTypeInfo info = MakeIntegerType(
        u"TCursor",
        {{u"crDefault", crDefault},     {u"crNone", crNone},           {u"crArrow", crArrow},
         {u"crCross", crCross},         {u"crIBeam", crIBeam},         {u"crSizeNESW", crSizeNESW},
         {u"crSizeNS", crSizeNS},       {u"crSizeNWSE", crSizeNWSE},   {u"crSizeWE", crSizeWE},
         {u"crUpArrow", crUpArrow},     {u"crHourGlass", crHourGlass}, {u"crDrag", crDrag},
         {u"crNoDrop", crNoDrop},       {u"crHSplit", crHSplit},       {u"crVSplit", crVSplit},
         {u"crMultiDrag", crMultiDrag}, {u"crSQLWait", crSQLWait},     {u"crNo", crNo},
         {u"crAppStart", crAppStart},   {u"crHelp", crHelp},           {u"crHandPoint", crHandPoint},
         {u"crSizeAll", crSizeAll}});
    return &info;
}

PTypeInfo TypeInfoFontCharset()
{
    static const TTypeInfo info = MakeIntegerType(u"TFontCharset", {{u"ANSI_CHARSET", 0},
                                                                    {u"DEFAULT_CHARSET", 1},
                                                                    {u"SYMBOL_CHARSET", 2},
                                                                    {u"MAC_CHARSET", 77},
                                                                    {u"SHIFTJIS_CHARSET", 128},
                                                                    {u"HANGEUL_CHARSET", 129},
                                                                    {u"JOHAB_CHARSET", 130},
                                                                    {u"GB2312_CHARSET", 134},
                                                                    {u"CHINESEBIG5_CHARSET", 136},
                                                                    {u"GREEK_CHARSET", 161},
                                                                    {u"TURKISH_CHARSET", 162},
                                                                    {u"VIETNAMESE_CHARSET", 163},
                                                                    {u"HEBREW_CHARSET", 177},
                                                                    {u"ARABIC_CHARSET", 178},
                                                                    {u"BALTIC_CHARSET", 186},
                                                                    {u"RUSSIAN_CHARSET", 204},
                                                                    {u"THAI_CHARSET", 222},
                                                                    {u"EASTEUROPE_CHARSET", 238},
                                                                    {u"OEM_CHARSET", 255}});
    return &info;
}

UnicodeString GetEnumName(PTypeInfo TypeInfo, int Value)
{
    if (!TypeInfo || Value < 0 || static_cast<size_t>(Value) >= TypeInfo->Names.size()) {
        return {};
    }
    return TypeInfo->Names[static_cast<size_t>(Value)];
}

int GetEnumValue(PTypeInfo TypeInfo, const UnicodeString& Name)
{
    if (!TypeInfo) {
        return -1;
    }
    for (size_t i = 0; i < TypeInfo->Names.size(); ++i) {
        if (SameName(TypeInfo->Names[i], Name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace Platform::TypInfo {

PTypeInfo FindType(const std::type_index& Type)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto it = r.types.find(Type);
    return it == r.types.end() ? nullptr : it->second.get();
}

PTypeInfo AddType(const std::type_index& Type, TTypeInfo Info)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto& slot = r.types[Type];
    if (slot) {
        // Properties already published hold the pointer: the names change in place.
        *slot = std::move(Info);
    } else {
        slot = std::make_unique<TTypeInfo>(std::move(Info));
    }
    return slot.get();
}

PTypeInfo ClassType(const std::type_index& Type, const char* MangledName)
{
    if (PTypeInfo known = FindType(Type)) {
        return known;
    }
    TTypeInfo info;
    info.Kind = tkClass;
    info.Name = Demangle(MangledName);
    return AddType(Type, std::move(info));
}

PTypeInfo SetType(const std::type_index& Type, PTypeInfo ElementType)
{
    TTypeInfo info;
    info.Kind = tkSet;
    info.Name = u"set of " + ElementType->Name;
    info.Names = ElementType->Names;
    return AddType(Type, std::move(info));
}

void* BeginClass(const std::type_index& Type, const std::type_index& Parent,
                 std::function<bool(const TObject*)> IsInstance)
{
    // A library above the class library publishes on top of its tables.
    EnsureBuiltIns();
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto& slot = r.tables[Type];
    if (!slot) {
        slot = std::make_unique<ClassTable>(ClassTable{Type, Parent, std::move(IsInstance), {}});
    }
    r.resolved.clear();
    return slot.get();
}

void AddProperty(void* Table, TPropInfo Info)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    auto* table = static_cast<ClassTable*>(Table);
    for (auto& prop : table->props) {
        if (SameName(prop->Name, Info.Name)) {
            *prop = std::move(Info);
            return;
        }
    }
    table->props.push_back(std::make_unique<TPropInfo>(std::move(Info)));
}

void RaiseUnregisteredType(const char* MangledName)
{
    throw EPropertyError(u"The type " + Demangle(MangledName) + u" has no registered names");
}

} // namespace Platform::TypInfo

// ---- The class library's calls -------------------------------------------------------------------

PPropInfo GetPropInfo(TObject* Instance, const UnicodeString& PropName)
{
    return FindProp(Instance, PropName);
}

bool IsPublishedProp(TObject* Instance, const UnicodeString& PropName)
{
    return FindProp(Instance, PropName) != nullptr;
}

TTypeKind PropType(TObject* Instance, const UnicodeString& PropName)
{
    return NeedProp(Instance, PropName)->PropType->Kind;
}

std::vector<PPropInfo> GetPropList(TObject* Instance)
{
    std::vector<PPropInfo> list;
    if (!Instance) {
        return list;
    }
    const ClassTable* table = ResolveClass(Instance);
    Registry& r = TheRegistry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    while (table) {
        for (const auto& prop : table->props) {
            const bool hidden = std::any_of(list.begin(), list.end(),
                                            [&](PPropInfo p) { return SameName(p->Name, prop->Name); });
            if (!hidden) {
                list.push_back(prop.get());
            }
        }
        auto it = r.tables.find(table->parent);
        table = it == r.tables.end() ? nullptr : it->second.get();
    }
    return list;
}

UnicodeString GetStrProp(TObject* Instance, const UnicodeString& PropName)
{
    return NeedKind(Instance, PropName, {tkUString})->GetStr(Instance);
}

void SetStrProp(TObject* Instance, const UnicodeString& PropName, const UnicodeString& Value)
{
    PPropInfo info = NeedKind(Instance, PropName, {tkUString});
    NeedWritable(info);
    info->SetStr(Instance, Value);
}

NativeInt GetOrdProp(TObject* Instance, const UnicodeString& PropName)
{
    return NeedKind(Instance, PropName, {tkInteger, tkEnumeration, tkSet})->GetOrd(Instance);
}

void SetOrdProp(TObject* Instance, const UnicodeString& PropName, NativeInt Value)
{
    PPropInfo info = NeedKind(Instance, PropName, {tkInteger, tkEnumeration, tkSet});
    NeedWritable(info);
    if (info->PropType->Kind == tkEnumeration &&
        (Value < 0 || static_cast<size_t>(Value) >= info->PropType->Names.size())) {
        BadElement(IntToStr(static_cast<long long>(Value)));
    }
    info->SetOrd(Instance, Value);
}

UnicodeString GetEnumProp(TObject* Instance, const UnicodeString& PropName)
{
    PPropInfo info = NeedKind(Instance, PropName, {tkEnumeration});
    return GetEnumName(info->PropType, static_cast<int>(info->GetOrd(Instance)));
}

void SetEnumProp(TObject* Instance, const UnicodeString& PropName, const UnicodeString& Value)
{
    PPropInfo info = NeedKind(Instance, PropName, {tkEnumeration});
    NeedWritable(info);
    const int value = GetEnumValue(info->PropType, Value.Trim());
    if (value < 0) {
        BadElement(Value);
    }
    info->SetOrd(Instance, value);
}

UnicodeString GetSetProp(TObject* Instance, const UnicodeString& PropName, bool Brackets)
{
    PPropInfo info = NeedKind(Instance, PropName, {tkSet});
    return SetText(info->PropType, static_cast<uint64_t>(info->GetOrd(Instance)), Brackets);
}

void SetSetProp(TObject* Instance, const UnicodeString& PropName, const UnicodeString& Value)
{
    PPropInfo info = NeedKind(Instance, PropName, {tkSet});
    NeedWritable(info);
    info->SetOrd(Instance, static_cast<NativeInt>(ParseSet(info->PropType, Value)));
}

TObject* GetObjectProp(TObject* Instance, const UnicodeString& PropName)
{
    return NeedKind(Instance, PropName, {tkClass})->GetObj(Instance);
}

void SetObjectProp(TObject* Instance, const UnicodeString& PropName, TObject* Value)
{
    PPropInfo info = NeedKind(Instance, PropName, {tkClass});
    NeedWritable(info);
    info->SetObj(Instance, Value);
}

UnicodeString GetPropValue(TObject* Instance, const UnicodeString& PropName)
{
    PPropInfo info = NeedProp(Instance, PropName);
    switch (info->PropType->Kind) {
    case tkUString:
        return info->GetStr(Instance);
    case tkEnumeration:
        return GetEnumName(info->PropType, static_cast<int>(info->GetOrd(Instance)));
    case tkSet:
        return SetText(info->PropType, static_cast<uint64_t>(info->GetOrd(Instance)), true);
    case tkInteger: {
        const NativeInt value = info->GetOrd(Instance);
        for (const auto& [ident, v] : info->PropType->Idents) {
            if (v == value) {
                return ident;
            }
        }
        return IntToStr(static_cast<long long>(value));
    }
    case tkClass:
        if (auto* strings = dynamic_cast<TStrings*>(info->GetObj(Instance))) {
            return strings->Text();
        }
        break;
    default:
        break;
    }
    throw EPropertyConvertError(u"Invalid property type: " + KindName(info->PropType->Kind) + u" (" +
                                PropName + u")");
}

void SetPropValue(TObject* Instance, const UnicodeString& PropName, const UnicodeString& Value)
{
    PPropInfo info = NeedProp(Instance, PropName);
    switch (info->PropType->Kind) {
    case tkUString:
        NeedWritable(info);
        info->SetStr(Instance, Value);
        return;
    case tkEnumeration:
        SetEnumProp(Instance, PropName, Value);
        return;
    case tkSet:
        SetSetProp(Instance, PropName, Value);
        return;
    case tkInteger: {
        NeedWritable(info);
        const UnicodeString text = Value.Trim();
        for (const auto& [ident, v] : info->PropType->Idents) {
            if (SameName(ident, text)) {
                info->SetOrd(Instance, v);
                return;
            }
        }
        int number = 0;
        if (!TryStrToInt(text, number)) {
            BadElement(Value);
        }
        info->SetOrd(Instance, number);
        return;
    }
    case tkClass:
        if (auto* strings = dynamic_cast<TStrings*>(info->GetObj(Instance))) {
            strings->SetText(Value);
            return;
        }
        break;
    default:
        break;
    }
    throw EPropertyConvertError(u"Invalid property type: " + KindName(info->PropType->Kind) + u" (" +
                                PropName + u")");
}

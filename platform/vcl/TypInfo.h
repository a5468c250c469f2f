#pragma once

// Published properties: per class a table of property name -> typed getter and setter, looked up
// through the class hierarchy by an object's run-time class, with the class library's calls on
// top of it (GetPropInfo, IsPublishedProp, GetStrProp/SetStrProp, GetOrdProp/SetOrdProp,
// GetEnumProp/SetEnumProp, GetSetProp/SetSetProp, GetObjectProp/SetObjectProp). The translation
// and skin packs set properties by name through it.
//
// A class publishes its properties once, in one place, with TPropertyTable:
//
//   TPropertyTable<TButton, TWinControl>()
//       .Add<&TButton::ModalResult, &TButton::SetModalResult>(u"ModalResult")
//       .Add<&TButton::Default, &TButton::SetDefault>(u"Default");
//
// The second class is the nearest published ancestor; lookups go from the object's class up
// through those ancestors, so a class that publishes nothing of its own (a form written as code)
// still has every property of the classes it derives from. The class library's own classes are
// published lazily, on the first lookup; libraries above it publish theirs from function-local
// statics, never from global constructors.
//
// Property names are matched without regard to case, as the class library does. Kinds:
// texts (tkUString), integers (tkInteger; colours, cursors and font character sets also by
// their identifiers, "clBtnFace", "crHandPoint", "RUSSIAN_CHARSET"), booleans and enumerations
// (tkEnumeration, by ordinal or by name), sets of an enumeration (tkSet), objects (tkClass; the
// text of a string-list property is its lines). All calls belong on the user-interface thread.

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/System.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

// A property the object's class does not publish ("Property X does not exist"), or a write to
// a read-only one.
class PLATFORM_API EPropertyError : public Exception
{
public:
    explicit EPropertyError(const UnicodeString& Msg) : Exception(Msg) {}
};

// A property used as another kind than its own ("Invalid property type: ..."), or a value that
// does not convert to its type ("Invalid property element: ...").
class PLATFORM_API EPropertyConvertError : public Exception
{
public:
    explicit EPropertyConvertError(const UnicodeString& Msg) : Exception(Msg) {}
};

// The kinds this platform's properties have, numbered as the class library numbers them.
enum TTypeKind : uint8_t
{
    tkUnknown = 0,
    tkInteger = 1,
    tkEnumeration = 3,
    tkSet = 6,
    tkClass = 7,
    tkUString = 18
};

struct TTypeInfo
{
    TTypeKind Kind = tkUnknown;
    // "Integer", "Boolean", "UnicodeString", "TAlign", "TAnchors", "TFont" ...
    UnicodeString Name;
    // Enumerations: the names by ordinal. Sets: the names of their elements by bit.
    std::vector<UnicodeString> Names;
    // Integers: identifiers of values ("clRed" = 0x0000FF), used both ways by the text calls.
    std::vector<std::pair<UnicodeString, int>> Idents;
};
using PTypeInfo = const TTypeInfo*;

struct TPropInfo
{
    UnicodeString Name;
    PTypeInfo PropType = nullptr;
    // Ordinal kinds (integers, enumerations, sets as their bits).
    std::function<NativeInt(TObject*)> GetOrd;
    std::function<void(TObject*, NativeInt)> SetOrd;
    // tkUString.
    std::function<UnicodeString(TObject*)> GetStr;
    std::function<void(TObject*, const UnicodeString&)> SetStr;
    // tkClass. Without a setter of its own, SetObjectProp assigns the value to the object the
    // property holds (the class library's object properties copy by Assign).
    std::function<TObject*(TObject*)> GetObj;
    std::function<void(TObject*, TObject*)> SetObj;
    bool Writable = false;
};
using PPropInfo = const TPropInfo*;

// ---- Type information ----------------------------------------------------------------------------

PLATFORM_API PTypeInfo TypeInfoInteger();
PLATFORM_API PTypeInfo TypeInfoBoolean();
PLATFORM_API PTypeInfo TypeInfoUnicodeString();
// Integers with identifiers: TColor ("clBtnFace"), TCursor ("crHandPoint"), TFontCharset
// ("DEFAULT_CHARSET").
PLATFORM_API PTypeInfo TypeInfoColor();
PLATFORM_API PTypeInfo TypeInfoCursor();
PLATFORM_API PTypeInfo TypeInfoFontCharset();

// The name of an enumeration's ordinal (empty out of range), and the ordinal of a name (without
// regard to case; -1 when the type has no such name). Booleans are "False" and "True".
PLATFORM_API UnicodeString GetEnumName(PTypeInfo TypeInfo, int Value);
PLATFORM_API int GetEnumValue(PTypeInfo TypeInfo, const UnicodeString& Name);

namespace Platform::TypInfo {

PLATFORM_API PTypeInfo FindType(const std::type_index& Type);
PLATFORM_API PTypeInfo AddType(const std::type_index& Type, TTypeInfo Info);
PLATFORM_API PTypeInfo ClassType(const std::type_index& Type, const char* MangledName);
PLATFORM_API PTypeInfo SetType(const std::type_index& Type, PTypeInfo ElementType);
// Opens (or reopens) the table of a class; the handle names it for AddProperty.
PLATFORM_API void* BeginClass(const std::type_index& Type, const std::type_index& Parent,
                              std::function<bool(const TObject*)> IsInstance);
// Adds a property to the table, or replaces the one of the same name.
PLATFORM_API void AddProperty(void* Table, TPropInfo Info);
[[noreturn]] PLATFORM_API void RaiseUnregisteredType(const char* MangledName);

template <class F> struct GetterTraits;
template <class C, class R> struct GetterTraits<R (C::*)() const>
{
    using Class = C;
    using Value = std::remove_cvref_t<R>;
};
template <class C, class R> struct GetterTraits<R (C::*)()>
{
    using Class = C;
    using Value = std::remove_cvref_t<R>;
};

template <class T> struct IsSet : std::false_type
{
};
template <class E> struct IsSet<TSet<E>> : std::true_type
{
    using Element = E;
};

} // namespace Platform::TypInfo

// Registers the names of an enumeration (its ordinals 0, 1, ... in order); a class can publish
// properties of the type once it is registered. Registering again replaces the names.
template <class E>
PTypeInfo RegisterEnumType(const char16_t* Name, std::initializer_list<const char16_t*> Names)
{
    static_assert(std::is_enum_v<E>, "an enumeration type");
    TTypeInfo info;
    info.Kind = tkEnumeration;
    info.Name = Name;
    for (const char16_t* n : Names) {
        info.Names.emplace_back(n);
    }
    return Platform::TypInfo::AddType(typeid(E), std::move(info));
}

// The type information of a registered enumeration (or bool); EPropertyError for one that was
// never registered.
template <class E> PTypeInfo EnumTypeInfo()
{
    if constexpr (std::is_same_v<E, bool>) {
        return TypeInfoBoolean();
    } else {
        PTypeInfo info = Platform::TypInfo::FindType(typeid(E));
        if (!info) {
            Platform::TypInfo::RaiseUnregisteredType(typeid(E).name());
        }
        return info;
    }
}

// The published properties of class C, whose nearest published ancestor is Parent (void for a
// root). Each Add publishes one property from the class's getter and setter (nullptr for a
// read-only property); the kind follows the getter's type. Integer properties take an optional
// type with identifiers (TypeInfoColor() ...).
template <class C, class Parent> class TPropertyTable
{
public:
    TPropertyTable()
    {
        static_assert(std::is_base_of_v<TObject, C>, "published classes derive from TObject");
        static_assert(std::is_void_v<Parent> || std::is_base_of_v<Parent, C>, "Parent is an ancestor of C");
        table_ = Platform::TypInfo::BeginClass(typeid(C), typeid(Parent), [](const TObject* Object) {
            return dynamic_cast<const C*>(Object) != nullptr;
        });
    }

    template <auto Getter, auto Setter = nullptr>
    TPropertyTable& Add(const char16_t* Name, PTypeInfo IntegerType = nullptr)
    {
        using Traits = Platform::TypInfo::GetterTraits<decltype(Getter)>;
        using V = typename Traits::Value;
        static_assert(std::is_base_of_v<typename Traits::Class, C>, "the getter is a member of the class");
        constexpr bool writable = !std::is_same_v<decltype(Setter), std::nullptr_t>;

        TPropInfo info;
        info.Name = Name;
        info.Writable = writable;
        auto self = [](TObject* Object) -> C* {
            C* object = dynamic_cast<C*>(Object);
            if (!object) {
                throw EPropertyError(u"The object is not of the property's class");
            }
            return object;
        };
        if constexpr (std::is_same_v<V, UnicodeString>) {
            info.PropType = TypeInfoUnicodeString();
            info.GetStr = [self](TObject* o) { return UnicodeString((self(o)->*Getter)()); };
            if constexpr (writable) {
                info.SetStr = [self](TObject* o, const UnicodeString& v) { (self(o)->*Setter)(v); };
            }
        } else if constexpr (std::is_same_v<V, bool> || std::is_enum_v<V>) {
            info.PropType = EnumTypeInfo<V>();
            info.GetOrd = [self](TObject* o) { return static_cast<NativeInt>((self(o)->*Getter)()); };
            if constexpr (writable) {
                info.SetOrd = [self](TObject* o, NativeInt v) {
                    if constexpr (std::is_same_v<V, bool>) {
                        (self(o)->*Setter)(v != 0);
                    } else {
                        (self(o)->*Setter)(static_cast<V>(v));
                    }
                };
            }
        } else if constexpr (Platform::TypInfo::IsSet<V>::value) {
            using E = typename Platform::TypInfo::IsSet<V>::Element;
            info.PropType = Platform::TypInfo::SetType(typeid(V), EnumTypeInfo<E>());
            info.GetOrd = [self](TObject* o) { return static_cast<NativeInt>((self(o)->*Getter)().ToInt()); };
            if constexpr (writable) {
                info.SetOrd = [self](TObject* o, NativeInt v) {
                    (self(o)->*Setter)(V::FromInt(static_cast<uint64_t>(v)));
                };
            }
        } else if constexpr (std::is_integral_v<V>) {
            info.PropType = IntegerType ? IntegerType : TypeInfoInteger();
            info.GetOrd = [self](TObject* o) { return static_cast<NativeInt>((self(o)->*Getter)()); };
            if constexpr (writable) {
                info.SetOrd = [self](TObject* o, NativeInt v) { (self(o)->*Setter)(static_cast<V>(v)); };
            }
        } else if constexpr (std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_pointer_t<V>>) {
            using T = std::remove_pointer_t<V>;
            info.PropType = Platform::TypInfo::ClassType(typeid(T), typeid(T).name());
            info.GetObj = [self](TObject* o) -> TObject* { return (self(o)->*Getter)(); };
            if constexpr (writable) {
                info.SetObj = [self](TObject* o, TObject* v) {
                    T* value = v ? dynamic_cast<T*>(v) : nullptr;
                    if (v && !value) {
                        throw EPropertyConvertError(u"Invalid property element: " + v->ClassName());
                    }
                    (self(o)->*Setter)(value);
                };
            } else if constexpr (std::is_base_of_v<TPersistent, T>) {
                info.Writable = true;
                info.SetObj = [self](TObject* o, TObject* v) {
                    T* held = (self(o)->*Getter)();
                    auto* source = dynamic_cast<TPersistent*>(v);
                    if (!held || (v && !source)) {
                        throw EPropertyConvertError(u"Invalid property element");
                    }
                    // A value the held object cannot copy fails as a value of the wrong type.
                    try {
                        held->Assign(source);
                    } catch (const EConvertError& e) {
                        throw EPropertyConvertError(e.Message());
                    }
                };
            }
        } else {
            static_assert(sizeof(V) == 0, "a property of a kind the table does not know");
        }
        Platform::TypInfo::AddProperty(table_, std::move(info));
        return *this;
    }

private:
    void* table_ = nullptr;
};

// ---- The class library's calls -------------------------------------------------------------------

// The property of the object's class (or of an ancestor) by name; null when none, or for a null
// object.
PLATFORM_API PPropInfo GetPropInfo(TObject* Instance, const UnicodeString& PropName);
PLATFORM_API bool IsPublishedProp(TObject* Instance, const UnicodeString& PropName);
// The kind of a property; EPropertyError for an unknown one.
PLATFORM_API TTypeKind PropType(TObject* Instance, const UnicodeString& PropName);
// Every published property of the object's class, the most derived class's first.
PLATFORM_API std::vector<PPropInfo> GetPropList(TObject* Instance);

// Each raises EPropertyError for an unknown property (or a write to a read-only one) and
// EPropertyConvertError for a property of another kind; nothing is changed then.
PLATFORM_API UnicodeString GetStrProp(TObject* Instance, const UnicodeString& PropName);
PLATFORM_API void SetStrProp(TObject* Instance, const UnicodeString& PropName, const UnicodeString& Value);
// Integers, enumerations (ordinals), sets (their bits).
PLATFORM_API NativeInt GetOrdProp(TObject* Instance, const UnicodeString& PropName);
PLATFORM_API void SetOrdProp(TObject* Instance, const UnicodeString& PropName, NativeInt Value);
// Enumerations by name; a name the type does not have raises EPropertyConvertError.
PLATFORM_API UnicodeString GetEnumProp(TObject* Instance, const UnicodeString& PropName);
PLATFORM_API void SetEnumProp(TObject* Instance, const UnicodeString& PropName, const UnicodeString& Value);
// Sets as "akLeft,akTop" ("[akLeft,akTop]" with Brackets); setting takes either form.
PLATFORM_API UnicodeString GetSetProp(TObject* Instance, const UnicodeString& PropName,
                                      bool Brackets = false);
PLATFORM_API void SetSetProp(TObject* Instance, const UnicodeString& PropName, const UnicodeString& Value);
PLATFORM_API TObject* GetObjectProp(TObject* Instance, const UnicodeString& PropName);
PLATFORM_API void SetObjectProp(TObject* Instance, const UnicodeString& PropName, TObject* Value);

// Any property as text and from text: texts as they are, integers in decimal (or by identifier),
// enumerations and sets by name, string lists as their lines (CR LF between lines; setting splits
// at CR LF, LF or CR). Other objects raise EPropertyConvertError.
PLATFORM_API UnicodeString GetPropValue(TObject* Instance, const UnicodeString& PropName);
PLATFORM_API void SetPropValue(TObject* Instance, const UnicodeString& PropName, const UnicodeString& Value);

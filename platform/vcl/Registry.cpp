/*
 * Wraps a registry key handle in an object that reads and writes typed values. Names pass through
 * BaseKey, which picks the root or the open key as the starting point; OpenKey then replaces the
 * shared current key and path, while the existence, create and delete calls leave them alone.
 * Value calls work on the current key alone, so a key must be open first. Typed reads look at the
 * stored type through GetDataInfo and fetch the bytes with GetData, and typed writes all end in
 * PutData.
 */
#include "platform/vcl/Registry.h"

#include <cstring>
#include <vector>

namespace {

// Stored types without a case here, REG_NONE among them, become rdUnknown, so the original type
// cannot be recovered from the result.
TRegDataType DataTypeOf(DWORD type)
{
    switch (type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    default:
        return rdUnknown;
    }
}

DWORD RegTypeOf(TRegDataType type)
{
    switch (type) {
    case rdString:
        return REG_SZ;
    case rdExpandString:
        return REG_EXPAND_SZ;
    case rdInteger:
        return REG_DWORD;
    case rdBinary:
        return REG_BINARY;
    default:
        return REG_NONE;
    }
}

// Being noreturn, it lets the readers treat the code after a failed type check as reached only
// with a fitting type.
[[noreturn]] void InvalidType(const UnicodeString& Name)
{
    throw ERegistryException(u"Invalid data type for '" + Name + u"'");
}

// Deletes a key's subkeys depth first, then the key; the store has no recursive delete that
// keeps to the class library's answer (false when the key is missing).
bool DeleteTree(HKEY parent, const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return false;
    }
    // All names are collected before anything is deleted, because removing a subkey during the
    // enumeration would shift the indexes and skip some.
    std::vector<std::u16string> children;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD chars = 256;
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        children.emplace_back(name, chars);
    }
    // A child's result is not looked at; the answer comes from deleting this key itself below.
    for (const auto& child : children) {
        DeleteTree(key, child);
    }
    RegCloseKey(key);
    return RegDeleteKeyW(parent, path.c_str()) == ERROR_SUCCESS;
}

std::u16string WithoutTrailingDelimiter(std::u16string path)
{
    while (!path.empty() && path.back() == u'\\') {
        path.pop_back();
    }
    return path;
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(unsigned AAccess) : access_(AAccess) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

// Setting the same root again keeps the open key. A different root closes it, since the current
// path is counted from the root.
void TRegistry::SetRootKey(HKEY Value)
{
    if (Value != rootKey_) {
        CloseKey();
        rootKey_ = Value;
    }
}

// With Software\App open, "Sub\" gives that key and "Sub", while "\Other" gives the root and
// "Other". Without an open key, relative names start at the root as well. "\" alone gives the root
// with an empty path.
HKEY TRegistry::BaseKey(const UnicodeString& Key, UnicodeString& path) const
{
    // UnicodeString indexes start at 1, so the empty test has to come before Key[1].
    bool relative = Key.IsEmpty() || Key[1] != u'\\';
    path = relative ? Key : Key.SubString(2, Key.Length() - 1);
    path = UnicodeString(WithoutTrailingDelimiter(path.Std()));
    return relative && currentKey_ ? currentKey_ : rootKey_;
}

// Leaves the current key untouched. The caller owns the returned handle and must close it; null
// means the open failed.
HKEY TRegistry::OpenTemporary(const UnicodeString& Key, REGSAM access) const
{
    UnicodeString path;
    HKEY base = BaseKey(Key, path);
    HKEY key = nullptr;
    if (RegOpenKeyExW(base, path.c_str(), 0, access, &key) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

bool TRegistry::OpenKey(const UnicodeString& Key, bool CanCreate)
{
    UnicodeString path;
    bool relative = Key.IsEmpty() || Key[1] != u'\\';
    HKEY base = BaseKey(Key, path);
    HKEY key = nullptr;
    // An empty path names the base key itself, which is opened rather than created even when
    // CanCreate is true.
    LSTATUS status = CanCreate && !path.IsEmpty()
                         ? RegCreateKeyExW(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_,
                                           nullptr, &key, nullptr)
                         : RegOpenKeyExW(base, path.c_str(), 0, access_, &key);
    if (status != ERROR_SUCCESS) {
        return false;
    }
    // The new path is built before CloseKey, which clears currentPath_. With "Software\App" open,
    // the relative name "Sub" gives "Software\App\Sub"; an absolute name replaces the whole path.
    UnicodeString newPath = path;
    if (relative && currentKey_ && !currentPath_.IsEmpty()) {
        newPath = path.IsEmpty() ? currentPath_ : currentPath_ + u"\\" + path;
    }
    // The old key is closed only after the new one is open: it may be the base of the open above,
    // and a failed open leaves it current.
    CloseKey();
    currentKey_ = key;
    currentPath_ = newPath;
    return true;
}

// OpenKey takes its rights from access_, so that is switched first and put back on failure. After
// success, later opens stay read-only until SetAccess is called.
bool TRegistry::OpenKeyReadOnly(const UnicodeString& Key)
{
    unsigned saved = access_;
    access_ = KEY_READ;
    if (OpenKey(Key, false)) {
        return true;
    }
    access_ = saved;
    return false;
}

void TRegistry::CloseKey()
{
    if (currentKey_) {
        RegCloseKey(currentKey_);
        currentKey_ = nullptr;
    }
    currentPath_ = UnicodeString();
}

// An existing key counts as success too, as RegCreateKeyExW then just opens it. The result is
// never false; failure raises.
bool TRegistry::CreateKey(const UnicodeString& Key)
{
    UnicodeString path;
    HKEY base = BaseKey(Key, path);
    HKEY key = nullptr;
    if (RegCreateKeyExW(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        throw ERegistryException(u"Failed to create key " + Key);
    }
    RegCloseKey(key);
    return true;
}

bool TRegistry::DeleteKey(const UnicodeString& Key)
{
    UnicodeString path;
    HKEY base = BaseKey(Key, path);
    // An empty path would mean the open key or the root itself, which this method refuses to
    // delete.
    if (path.IsEmpty()) {
        return false;
    }
    return DeleteTree(base, path.Std());
}

bool TRegistry::DeleteValue(const UnicodeString& Name)
{
    return currentKey_ && RegDeleteValueW(currentKey_, Name.c_str()) == ERROR_SUCCESS;
}

// Asks for KEY_READ whatever Access is, so a key that cannot be opened for reading counts as
// missing.
bool TRegistry::KeyExists(const UnicodeString& Key)
{
    HKEY key = OpenTemporary(Key, KEY_READ);
    if (!key) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

bool TRegistry::ValueExists(const UnicodeString& Name)
{
    TRegDataInfo info;
    return GetDataInfo(Name, info);
}

bool TRegistry::HasSubKeys()
{
    DWORD subKeys = 0;
    return currentKey_ &&
           RegQueryInfoKeyW(currentKey_, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           subKeys > 0;
}

// The list is emptied even when no key is open, so no old names remain.
void TRegistry::GetKeyNames(TStrings* Strings)
{
    Strings->Clear();
    if (!currentKey_) {
        return;
    }
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD chars = 256;
        if (RegEnumKeyExW(currentKey_, i, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        Strings->Add(UnicodeString(name, static_cast<int>(chars)));
    }
}

void TRegistry::GetValueNames(TStrings* Strings)
{
    Strings->Clear();
    if (!currentKey_) {
        return;
    }
    for (DWORD i = 0;; ++i) {
        WCHAR name[16384];
        DWORD chars = 16384;
        if (RegEnumValueW(currentKey_, i, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        Strings->Add(UnicodeString(name, static_cast<int>(chars)));
    }
}

bool TRegistry::GetDataInfo(const UnicodeString& ValueName, TRegDataInfo& Value)
{
    // Reset first, so a failed lookup leaves rdUnknown and size 0 rather than the caller's earlier
    // contents.
    Value = TRegDataInfo{};
    if (!currentKey_) {
        return false;
    }
    DWORD type = REG_NONE;
    DWORD size = 0;
    // With a null data pointer the query reports just the type and the size in bytes.
    if (RegQueryValueExW(currentKey_, ValueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) {
        return false;
    }
    Value.RegData = DataTypeOf(type);
    Value.DataSize = static_cast<int>(size);
    return true;
}

int TRegistry::GetDataSize(const UnicodeString& ValueName)
{
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

// rdUnknown stands both for a missing value and for a stored type without a counterpart;
// ValueExists tells them apart.
TRegDataType TRegistry::GetDataType(const UnicodeString& ValueName)
{
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.RegData : rdUnknown;
}

int TRegistry::GetData(const UnicodeString& Name, void* Buffer, DWORD BufSize, TRegDataType& RegData)
{
    DWORD type = REG_NONE;
    // Goes in as the buffer's capacity and comes back as the bytes stored, which is the result.
    DWORD size = BufSize;
    if (!currentKey_ || RegQueryValueExW(currentKey_, Name.c_str(), nullptr, &type,
                                         static_cast<LPBYTE>(Buffer), &size) != ERROR_SUCCESS) {
        throw ERegistryException(u"Failed to get data for '" + Name + u"'");
    }
    RegData = DataTypeOf(type);
    return static_cast<int>(size);
}

void TRegistry::PutData(const UnicodeString& Name, const void* Buffer, DWORD BufSize, TRegDataType RegData)
{
    if (!currentKey_ || RegSetValueExW(currentKey_, Name.c_str(), 0, RegTypeOf(RegData),
                                       static_cast<const BYTE*>(Buffer), BufSize) != ERROR_SUCCESS) {
        throw ERegistryException(u"Failed to set data for '" + Name + u"'");
    }
}

UnicodeString TRegistry::ReadString(const UnicodeString& Name)
{
    TRegDataInfo info;
    if (!GetDataInfo(Name, info)) {
        return {};
    }
    if (info.RegData != rdString && info.RegData != rdExpandString) {
        InvalidType(Name);
    }
    if (info.DataSize <= 0) {
        return {};
    }
    // The extra unit also covers odd sizes: 5 bytes give 5 / 2 + 1 = 3 units, or 6 bytes.
    std::vector<char16_t> buffer(static_cast<size_t>(info.DataSize) / 2 + 1, u'\0');
    TRegDataType type = rdUnknown;
    int got = GetData(Name, buffer.data(), static_cast<DWORD>(info.DataSize), type);
    // Checked again because the value may have been replaced between the two queries.
    if (type != rdString && type != rdExpandString) {
        InvalidType(Name);
    }
    // "Hi" stored with its zero is 6 bytes, so 3 units, and the loop trims that to 2. Text stored
    // without a zero keeps its full length.
    size_t chars = static_cast<size_t>(got) / 2;
    while (chars > 0 && buffer[chars - 1] == 0) {
        --chars;
    }
    // The text ends at its first zero, as a zero-terminated string would.
    std::u16string text(buffer.data(), chars);
    return UnicodeString(text.substr(0, text.find(u'\0')));
}

// References such as %PATH% come back as stored, not expanded.
UnicodeString TRegistry::ReadExpandString(const UnicodeString& Name)
{
    return ReadString(Name);
}

int TRegistry::ReadInteger(const UnicodeString& Name)
{
    int32_t value = 0;
    TRegDataType type = rdUnknown;
    TRegDataInfo info;
    // Checking first gives a longer value of another type the type error instead of a failed read
    // into 4 bytes. A missing value passes this test and raises in GetData.
    if (GetDataInfo(Name, info) && info.RegData != rdInteger) {
        InvalidType(Name);
    }
    GetData(Name, &value, sizeof(value), type);
    if (type != rdInteger) {
        InvalidType(Name);
    }
    return value;
}

bool TRegistry::ReadBool(const UnicodeString& Name)
{
    return ReadInteger(Name) != 0;
}

double TRegistry::ReadFloat(const UnicodeString& Name)
{
    TRegDataInfo info;
    if (GetDataInfo(Name, info) && (info.RegData != rdBinary || info.DataSize != sizeof(double))) {
        InvalidType(Name);
    }
    double value = 0;
    TRegDataType type = rdUnknown;
    int got = GetData(Name, &value, sizeof(value), type);
    if (type != rdBinary || got != static_cast<int>(sizeof(double))) {
        InvalidType(Name);
    }
    return value;
}

int TRegistry::ReadBinaryData(const UnicodeString& Name, void* Buffer, int BufSize)
{
    TRegDataInfo info;
    if (!GetDataInfo(Name, info)) {
        throw ERegistryException(u"Failed to get data for '" + Name + u"'");
    }
    // A value larger than the caller's buffer raises the same error as a wrong type; nothing is
    // cut short.
    if ((info.RegData != rdBinary && info.RegData != rdUnknown) || info.DataSize > BufSize) {
        InvalidType(Name);
    }
    // An empty value returns before Buffer is used.
    if (info.DataSize == 0) {
        return 0;
    }
    TRegDataType type = rdUnknown;
    return GetData(Name, Buffer, static_cast<DWORD>(info.DataSize), type);
}

void TRegistry::WriteString(const UnicodeString& Name, const UnicodeString& Value)
{
    // The size is in bytes and includes the closing zero: "Hi" is stored as (2 + 1) * 2 = 6 bytes.
    PutData(Name, Value.c_str(), static_cast<DWORD>((Value.Length() + 1) * sizeof(char16_t)), rdString);
}

void TRegistry::WriteExpandString(const UnicodeString& Name, const UnicodeString& Value)
{
    PutData(Name, Value.c_str(), static_cast<DWORD>((Value.Length() + 1) * sizeof(char16_t)), rdExpandString);
}

void TRegistry::WriteInteger(const UnicodeString& Name, int Value)
{
    int32_t value = Value;
    PutData(Name, &value, sizeof(value), rdInteger);
}

void TRegistry::WriteBool(const UnicodeString& Name, bool Value)
{
    WriteInteger(Name, Value ? 1 : 0);
}

void TRegistry::WriteFloat(const UnicodeString& Name, double Value)
{
    PutData(Name, &Value, sizeof(Value), rdBinary);
}

void TRegistry::WriteBinaryData(const UnicodeString& Name, const void* Buffer, int BufSize)
{
    // A negative size is stored as an empty value, since the cast alone would turn it into a huge
    // count.
    PutData(Name, Buffer, static_cast<DWORD>(BufSize > 0 ? BufSize : 0), rdBinary);
}

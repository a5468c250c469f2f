#pragma once

// The class library's registry object on the platform's registry store (platform/win/WinRegistry.h).
// One key is open at a time (CurrentKey); key names are relative to it unless they start with
// '\', which makes them relative to the root key. Typed reads check the stored type and raise
// ERegistryException for a value of another type, as the class library does; a value that cannot
// be read or written raises it too.

#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinTypes.h"

class PLATFORM_API ERegistryException : public Exception
{
public:
    explicit ERegistryException(const UnicodeString& Msg) : Exception(Msg) {}
};

enum TRegDataType
{
    rdUnknown,
    rdString,
    rdExpandString,
    rdInteger,
    rdBinary
};

struct TRegDataInfo
{
    TRegDataType RegData = rdUnknown;
    int DataSize = 0;
};

class PLATFORM_API TRegistry : public TObject
{
public:
    // Root HKEY_CURRENT_USER, access KEY_ALL_ACCESS.
    TRegistry();
    explicit TRegistry(unsigned AAccess);
    ~TRegistry() override;

    HKEY RootKey() const { return rootKey_; }
    // Closes the open key first.
    void SetRootKey(HKEY Value);
    unsigned Access() const { return access_; }
    void SetAccess(unsigned Value) { access_ = Value; }
    HKEY CurrentKey() const { return currentKey_; }
    // The open key's path below the root, without a leading '\'.
    const UnicodeString& CurrentPath() const { return currentPath_; }

    // Opens the key with Access (creating it with every missing parent when CanCreate is true)
    // and makes it the current key; false when it cannot be opened.
    bool OpenKey(const UnicodeString& Key, bool CanCreate);
    // Opens with KEY_READ and, when that works, sets Access to KEY_READ.
    bool OpenKeyReadOnly(const UnicodeString& Key);
    void CloseKey();
    // Creates a key without opening it; raises ERegistryException when that fails.
    bool CreateKey(const UnicodeString& Key);
    // Deletes the key with all of its subkeys and values.
    bool DeleteKey(const UnicodeString& Key);
    bool DeleteValue(const UnicodeString& Name);
    bool KeyExists(const UnicodeString& Key);
    bool ValueExists(const UnicodeString& Name);
    bool HasSubKeys();
    // Clear the list, then add the names of the open key's subkeys or values.
    void GetKeyNames(TStrings* Strings);
    void GetValueNames(TStrings* Strings);

    bool GetDataInfo(const UnicodeString& ValueName, TRegDataInfo& Value);
    // Bytes of the value, -1 when it does not exist.
    int GetDataSize(const UnicodeString& ValueName);
    TRegDataType GetDataType(const UnicodeString& ValueName);

    // A missing value reads as the empty text.
    UnicodeString ReadString(const UnicodeString& Name);
    UnicodeString ReadExpandString(const UnicodeString& Name);
    // A missing value raises, as every value of another type does.
    int ReadInteger(const UnicodeString& Name);
    bool ReadBool(const UnicodeString& Name);
    // Exactly 8 binary bytes.
    double ReadFloat(const UnicodeString& Name);
    // A binary (or untyped) value of at most BufSize bytes; returns the bytes read.
    int ReadBinaryData(const UnicodeString& Name, void* Buffer, int BufSize);

    void WriteString(const UnicodeString& Name, const UnicodeString& Value);
    void WriteExpandString(const UnicodeString& Name, const UnicodeString& Value);
    void WriteInteger(const UnicodeString& Name, int Value);
    void WriteBool(const UnicodeString& Name, bool Value);
    void WriteFloat(const UnicodeString& Name, double Value);
    void WriteBinaryData(const UnicodeString& Name, const void* Buffer, int BufSize);

private:
    // The key a name is relative to, and the name without its leading '\'.
    HKEY BaseKey(const UnicodeString& Key, UnicodeString& path) const;
    HKEY OpenTemporary(const UnicodeString& Key, REGSAM access) const;
    // Reads into buffer; raises when the value cannot be read. Returns the bytes read.
    int GetData(const UnicodeString& Name, void* Buffer, DWORD BufSize, TRegDataType& RegData);
    void PutData(const UnicodeString& Name, const void* Buffer, DWORD BufSize, TRegDataType RegData);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    HKEY currentKey_ = nullptr;
    UnicodeString currentPath_;
    unsigned access_ = KEY_ALL_ACCESS;
};

#pragma once

// A small typed wrapper over the class library's registry accessor: one root key and one key
// path, every read or write opening path + sub-key for that call alone. Reads give the caller's
// default for a missing key or value and for a value of another type; writes to a key that
// cannot be opened are lost without a report.

#include "platform/vcl/Registry.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinRegistry.h"

#include <memory>

class TClassRegistry
{
public:
    // The accessor is opened with KEY_ALL_ACCESS on the given root; the key path may end with a
    // backslash or not.
    TClassRegistry(const UnicodeString& keyPath, HKEY rootKey);
    virtual ~TClassRegistry();
    TClassRegistry(const TClassRegistry&) = delete;
    TClassRegistry& operator=(const TClassRegistry&) = delete;

    bool ReadBool(const UnicodeString& name, bool defaultValue, const UnicodeString& subKey);
    int ReadInteger(const UnicodeString& name, int defaultValue, const UnicodeString& subKey);
    UnicodeString ReadString(const UnicodeString& name, const UnicodeString& defaultValue,
                             const UnicodeString& subKey);

    void WriteBool(const UnicodeString& name, bool value, const UnicodeString& subKey);
    void WriteInteger(const UnicodeString& name, int value, const UnicodeString& subKey);
    void WriteString(const UnicodeString& name, const UnicodeString& value, const UnicodeString& subKey);

    const UnicodeString& KeyPath() const { return keyPath_; }

private:
    UnicodeString FullPath(const UnicodeString& subKey) const;
    template <typename Read, typename T>
    T ReadValue(const UnicodeString& name, T defaultValue, const UnicodeString& subKey, Read read);
    template <typename Write> void WriteValue(const UnicodeString& subKey, Write write);

    std::unique_ptr<TRegistry> registry_;
    UnicodeString keyPath_;
};

#pragma once

// The programs' one way to their settings in the registry: an object names a root key and a
// key path once; every call opens that key for the call alone, does one thing and closes it.
// Reads never fail for a missing key or value (they return the caller's default); a value of
// the wrong type, or a write the store refuses, raises ERegistryException. Not to be shared
// between threads: each call changes the object's open key and access mask.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinRegistry.h"

#include <memory>

class QivRegistry
{
public:
    // Stores both unchanged; the access mask for opening is KEY_ALL_ACCESS.
    QivRegistry(HKEY root, const UnicodeString& keyPath);
    ~QivRegistry();
    QivRegistry(const QivRegistry&) = delete;
    QivRegistry& operator=(const QivRegistry&) = delete;

    HKEY GetRootKey() const;
    void SetRootKey(HKEY root);

    UnicodeString ReadString(const UnicodeString& name, const UnicodeString& defaultValue);
    int ReadInteger(const UnicodeString& name, int defaultValue);
    bool ReadBool(const UnicodeString& name, bool defaultValue);
    double ReadFloat(const UnicodeString& name, double defaultValue);
    // A binary value's bytes as 8-bit characters up to the first zero byte; values of any other
    // type give the default.
    UnicodeString ReadStringAsBinary(const UnicodeString& name, const UnicodeString& defaultValue);
    // Empties the list, then adds the names of the key's values (nothing when the key is missing).
    void ReadNames(TStrings* list);
    // Creates the key when it is missing, then lists its subkeys' names.
    void ReadSubKeys(TStrings* list);
    bool ValueExists(const UnicodeString& name);
    // The subkey is relative to the key.
    bool KeyExists(const UnicodeString& subkey);

    // Writes create the key (with every missing parent); a key that cannot be opened or made is
    // passed over silently.
    void WriteString(const UnicodeString& name, const UnicodeString& value);
    void WriteInteger(const UnicodeString& name, int value);
    void WriteBool(const UnicodeString& name, bool value);
    void WriteFloat(const UnicodeString& name, double value);
    // The UTF-16 text with its terminating zero as a binary value: 2 x (length + 1) bytes.
    void WriteStringAsBinary(const UnicodeString& name, const UnicodeString& value);
    bool DeleteValue(const UnicodeString& name);
    // Deletes the subkey with everything below it.
    bool DeleteKey(const UnicodeString& subkey);

private:
    class Session;

    std::unique_ptr<TRegistry> registry_;
    UnicodeString keyPath_;
};

/*
 * Reads and writes typed values through one shared registry accessor. The public methods wrap the
 * typed accessor call in a lambda and pass it to ReadValue or WriteValue, which open the full
 * path, run the lambda and close the key again. No key stays open between calls, so their order
 * does not matter. Registry exceptions derived from Exception stop here and do not reach the
 * caller.
 */
#include "panecast/ClassRegistry.h"

TClassRegistry::TClassRegistry(const UnicodeString& keyPath, HKEY rootKey)
    : registry_(std::make_unique<TRegistry>(KEY_ALL_ACCESS)), keyPath_(keyPath)
{
    registry_->SetRootKey(rootKey);
}

TClassRegistry::~TClassRegistry() = default;

UnicodeString TClassRegistry::FullPath(const UnicodeString& subKey) const
{
    UnicodeString path = keyPath_;
    // The string is indexed from 1, so path[Length()] is the last character; the empty test must
    // come first. Both "Software\App" and "Software\App\" with sub-key "Main" give
    // "Software\App\Main".
    if (path.IsEmpty() || path[path.Length()] != u'\\') {
        path += u"\\";
    }
    return path + subKey;
}

template <typename Read, typename T>
T TClassRegistry::ReadValue(const UnicodeString& name, T defaultValue, const UnicodeString& subKey, Read read)
{
    T result = defaultValue;
    try {
        // Passing false means a read never creates a missing key. The name is looked up only once
        // the key is open, and a failure of either test leaves the default in result.
        if (registry_->OpenKey(FullPath(subKey), false) && registry_->ValueExists(name)) {
            result = read(name);
        }
    } catch (const Exception&) {
        // A value of another type than the one asked for counts as missing.
        result = defaultValue;
    }
    // Standing after the try block, this runs on success, on a missing value and after a caught
    // exception alike.
    registry_->CloseKey();
    return result;
}

template <typename Write> void TClassRegistry::WriteValue(const UnicodeString& subKey, Write write)
{
    try {
        // Passing true creates the key if it is missing, so a first write needs no preparation.
        if (registry_->OpenKey(FullPath(subKey), true)) {
            write();
        }
    } catch (const Exception&) {
        // The store refused the write: it is lost, as for a key that cannot be opened.
    }
    registry_->CloseKey();
}

bool TClassRegistry::ReadBool(const UnicodeString& name, bool defaultValue, const UnicodeString& subKey)
{
    return ReadValue(name, defaultValue, subKey,
                     [this](const UnicodeString& n) { return registry_->ReadBool(n); });
}

int TClassRegistry::ReadInteger(const UnicodeString& name, int defaultValue, const UnicodeString& subKey)
{
    return ReadValue(name, defaultValue, subKey,
                     [this](const UnicodeString& n) { return registry_->ReadInteger(n); });
}

UnicodeString TClassRegistry::ReadString(const UnicodeString& name, const UnicodeString& defaultValue,
                                         const UnicodeString& subKey)
{
    return ReadValue(name, defaultValue, subKey,
                     [this](const UnicodeString& n) { return registry_->ReadString(n); });
}

void TClassRegistry::WriteBool(const UnicodeString& name, bool value, const UnicodeString& subKey)
{
    // Capturing by reference is sound because WriteValue runs the lambda before it returns and
    // does not store it.
    WriteValue(subKey, [&] { registry_->WriteBool(name, value); });
}

void TClassRegistry::WriteInteger(const UnicodeString& name, int value, const UnicodeString& subKey)
{
    WriteValue(subKey, [&] { registry_->WriteInteger(name, value); });
}

void TClassRegistry::WriteString(const UnicodeString& name, const UnicodeString& value,
                                 const UnicodeString& subKey)
{
    WriteValue(subKey, [&] { registry_->WriteString(name, value); });
}

#include "foundation/QivRegistry.h"

#include <vector>

// One call's use of the key: opens it (for reads with KEY_READ, restoring the previous mask at
// the end) and closes it again however the call ends.
class QivRegistry::Session
{
public:
    enum Kind
    {
        Read,
        Write
    };

    Session(TRegistry& registry, const UnicodeString& keyPath, Kind kind, bool create)
        : registry_(registry), savedAccess_(registry.Access()), read_(kind == Read)
    {
        if (read_) {
            registry_.SetAccess(KEY_READ);
        }
        open_ = registry_.OpenKey(keyPath, create);
    }
    ~Session()
    {
        registry_.CloseKey();
        if (read_) {
            registry_.SetAccess(savedAccess_);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Open() const { return open_; }

private:
    TRegistry& registry_;
    unsigned savedAccess_;
    bool read_;
    bool open_ = false;
};

QivRegistry::QivRegistry(HKEY root, const UnicodeString& keyPath)
    : registry_(std::make_unique<TRegistry>(KEY_ALL_ACCESS)), keyPath_(keyPath)
{
    registry_->SetRootKey(root);
}

QivRegistry::~QivRegistry() = default;

HKEY QivRegistry::GetRootKey() const
{
    return registry_->RootKey();
}

void QivRegistry::SetRootKey(HKEY root)
{
    registry_->SetRootKey(root);
}

UnicodeString QivRegistry::ReadString(const UnicodeString& name, const UnicodeString& defaultValue)
{
    Session session(*registry_, keyPath_, Session::Read, false);
    if (!session.Open() || !registry_->ValueExists(name)) {
        return defaultValue;
    }
    return registry_->ReadString(name);
}

int QivRegistry::ReadInteger(const UnicodeString& name, int defaultValue)
{
    Session session(*registry_, keyPath_, Session::Read, false);
    if (!session.Open() || !registry_->ValueExists(name)) {
        return defaultValue;
    }
    return registry_->ReadInteger(name);
}

bool QivRegistry::ReadBool(const UnicodeString& name, bool defaultValue)
{
    Session session(*registry_, keyPath_, Session::Read, false);
    if (!session.Open() || !registry_->ValueExists(name)) {
        return defaultValue;
    }
    return registry_->ReadBool(name);
}

double QivRegistry::ReadFloat(const UnicodeString& name, double defaultValue)
{
    Session session(*registry_, keyPath_, Session::Read, false);
    if (!session.Open() || !registry_->ValueExists(name)) {
        return defaultValue;
    }
    return registry_->ReadFloat(name);
}

UnicodeString QivRegistry::ReadStringAsBinary(const UnicodeString& name, const UnicodeString& defaultValue)
{
    Session session(*registry_, keyPath_, Session::Read, false);
    if (!session.Open() || !registry_->ValueExists(name) || registry_->GetDataType(name) != rdBinary) {
        return defaultValue;
    }
    int size = registry_->GetDataSize(name);
    if (size <= 0) {
        return {};
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(size) + 1, 0);
    int got = registry_->ReadBinaryData(name, bytes.data(), size);
    bytes[static_cast<size_t>(got < 0 ? 0 : got)] = 0;
    // 8-bit characters, each byte one character (Latin-1), up to the first zero byte.
    std::u16string text;
    for (size_t i = 0; bytes[i] != 0; ++i) {
        text += static_cast<char16_t>(bytes[i]);
    }
    return UnicodeString(text);
}

void QivRegistry::ReadNames(TStrings* list)
{
    list->Clear();
    Session session(*registry_, keyPath_, Session::Read, false);
    if (session.Open()) {
        registry_->GetValueNames(list);
    }
}

void QivRegistry::ReadSubKeys(TStrings* list)
{
    list->Clear();
    Session session(*registry_, keyPath_, Session::Read, true);
    if (session.Open()) {
        registry_->GetKeyNames(list);
    }
}

bool QivRegistry::ValueExists(const UnicodeString& name)
{
    Session session(*registry_, keyPath_, Session::Read, false);
    return session.Open() && registry_->ValueExists(name);
}

bool QivRegistry::KeyExists(const UnicodeString& subkey)
{
    Session session(*registry_, keyPath_, Session::Read, false);
    return session.Open() && registry_->KeyExists(subkey);
}

void QivRegistry::WriteString(const UnicodeString& name, const UnicodeString& value)
{
    Session session(*registry_, keyPath_, Session::Write, true);
    if (session.Open()) {
        registry_->WriteString(name, value);
    }
}

void QivRegistry::WriteInteger(const UnicodeString& name, int value)
{
    Session session(*registry_, keyPath_, Session::Write, true);
    if (session.Open()) {
        registry_->WriteInteger(name, value);
    }
}

void QivRegistry::WriteBool(const UnicodeString& name, bool value)
{
    Session session(*registry_, keyPath_, Session::Write, true);
    if (session.Open()) {
        registry_->WriteBool(name, value);
    }
}

void QivRegistry::WriteFloat(const UnicodeString& name, double value)
{
    Session session(*registry_, keyPath_, Session::Write, true);
    if (session.Open()) {
        registry_->WriteFloat(name, value);
    }
}

void QivRegistry::WriteStringAsBinary(const UnicodeString& name, const UnicodeString& value)
{
    Session session(*registry_, keyPath_, Session::Write, true);
    if (session.Open()) {
        registry_->WriteBinaryData(name, value.c_str(),
                                   (value.Length() + 1) * static_cast<int>(sizeof(char16_t)));
    }
}

bool QivRegistry::DeleteValue(const UnicodeString& name)
{
    Session session(*registry_, keyPath_, Session::Write, false);
    return session.Open() && registry_->DeleteValue(name);
}

bool QivRegistry::DeleteKey(const UnicodeString& subkey)
{
    Session session(*registry_, keyPath_, Session::Write, false);
    return session.Open() && registry_->DeleteKey(subkey);
}

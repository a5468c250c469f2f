#include "platterly/MyRegistry.h"

#include "platform/vcl/SysUtils.h"

MyRegistry::MyRegistry(HKEY Root, const UnicodeString& KeyPath)
    : registry_(std::make_unique<TRegistry>()), keyPath_(KeyPath)
{
    registry_->SetRootKey(Root);
}

MyRegistry::~MyRegistry() = default;

bool MyRegistry::ReadBool(const UnicodeString& Name, bool Default)
{
    bool result = Default;
    registry_->SetAccess(KEY_READ);
    try {
        if (registry_->OpenKey(keyPath_, false) && registry_->ValueExists(Name)) {
            result = registry_->ReadBool(Name);
        }
    } catch (const Exception&) {
        // A value of another type reads as the default.
        result = Default;
    }
    registry_->CloseKey();
    registry_->SetAccess(KEY_ALL_ACCESS);
    return result;
}

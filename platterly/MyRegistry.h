#pragma once

// The burner's registry reader for its options: one key, read without creating it, each call
// opening and closing the key again. A key or value that cannot be read gives the caller's
// default.

#include "platform/vcl/Registry.h"
#include "platform/vcl/UnicodeString.h"

#include <memory>

class MyRegistry
{
public:
    MyRegistry(HKEY Root, const UnicodeString& KeyPath);
    ~MyRegistry();
    MyRegistry(const MyRegistry&) = delete;
    MyRegistry& operator=(const MyRegistry&) = delete;

    // Leaves the registry object with full access again, whatever happened.
    bool ReadBool(const UnicodeString& Name, bool Default);

private:
    std::unique_ptr<TRegistry> registry_;
    UnicodeString keyPath_;
};

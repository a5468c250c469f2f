#pragma once

// A registry hive in memory and its file: the registry editor's export format ("Windows Registry
// Editor Version 5.00"), read strictly (anything not understood makes the whole file damaged) and
// written so that every value comes back byte for byte. Private to the platform library; the
// regseed tool compiles this unit too.
//
// File protocol shared by every process: writers hold an exclusive flock on "<hive>.lock" while
// they re-read, change and replace the hive (temporary file in the same folder, fsync, rename,
// fsync of the folder); readers hold a shared lock while they read. A reader therefore always
// sees a whole file, and a writer killed at any point leaves the previous hive in place.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class RegistryHive
{
public:
    struct NoCaseLess
    {
        using is_transparent = void;
        bool operator()(std::u16string_view a, std::u16string_view b) const;
    };

    struct Value
    {
        std::u16string name; // empty: the key's default value
        DWORD type = 0;
        std::vector<BYTE> data;
    };

    // A key: names kept with their case and found without it; subkeys and values in the order
    // they were created.
    class Key
    {
    public:
        explicit Key(std::u16string name) : name_(std::move(name)) {}
        Key(const Key&) = delete;
        Key& operator=(const Key&) = delete;

        const std::u16string& Name() const { return name_; }

        size_t SubkeyCount() const { return subkeys_.size(); }
        Key& SubkeyAt(size_t index) const { return *subkeys_[index]; }
        Key* FindSubkey(std::u16string_view name) const;
        // Returns the existing subkey of that name or a new one.
        Key& AddSubkey(std::u16string_view name, bool* created = nullptr);
        bool RemoveSubkey(std::u16string_view name);
        // A path of names separated by '\' below this key; an empty path is the key itself.
        Key* FindPath(std::u16string_view path);

        size_t ValueCount() const { return values_.size(); }
        const Value& ValueAt(size_t index) const { return values_[index]; }
        const Value* FindValue(std::u16string_view name) const;
        // Replaces the data of an existing value (keeping its place and the case of its name) or
        // appends a new one.
        void SetValue(std::u16string_view name, DWORD type, std::vector<BYTE> data);
        bool RemoveValue(std::u16string_view name);
        void Clear();

        // Copies every subkey and value of `other` into this key, replacing values of the same
        // name (what importing a file into the registry editor does).
        void MergeFrom(const Key& other);

    private:
        std::u16string name_;
        std::vector<std::unique_ptr<Key>> subkeys_;
        std::map<std::u16string, size_t, NoCaseLess> subkeyIndex_;
        std::vector<Value> values_;
        std::map<std::u16string, size_t, NoCaseLess> valueIndex_;
    };

    RegistryHive() = default;
    RegistryHive(RegistryHive&&) = default;
    RegistryHive& operator=(RegistryHive&&) = default;

    // Parses a whole file (UTF-8 with or without a byte order mark, or UTF-16LE with one). On
    // failure returns false, leaves the hive empty and describes the first fault with its line.
    bool Parse(std::string_view bytes, std::string& error);
    // The file text (UTF-8, "\n" line ends).
    std::string Write() const;

    // The top-level keys of the file ("HKEY_CURRENT_USER" ...), in the order they appeared.
    size_t RootCount() const { return roots_.size(); }
    Key& RootAt(size_t index) const { return *roots_[index]; }
    Key* FindRoot(std::u16string_view name) const;
    Key& AddRoot(std::u16string_view name);

    // Lock on "<hive>.lock"; released by the destructor.
    class FileLock
    {
    public:
        FileLock() = default;
        FileLock(const FileLock&) = delete;
        FileLock& operator=(const FileLock&) = delete;
        ~FileLock();
        // Exclusive: creates the lock file (and the hive's folder) when missing.
        LONG LockExclusive(const std::string& hivePath);
        // Shared: without a lock file that can be opened or created the read goes on unlocked
        // (a read-only installation folder); files are only ever replaced whole, so a reader
        // still sees one complete version.
        void LockShared(const std::string& hivePath);

    private:
        int fd_ = -1;
    };

    // Replaces the hive file with `text` (caller holds the exclusive lock). A new file gets
    // `newFileMode`; a replaced one keeps the mode it had. On success `newFd` is a descriptor of
    // the new file, for the caller's cache (or -1).
    static LONG ReplaceFile(const std::string& hivePath, const std::string& text, unsigned newFileMode,
                            int* newFd);

    // Names the file can hold: no line breaks (a line is the unit of the format), valid UTF-16.
    static bool StorableName(std::u16string_view name);

    // Win32 code for an errno of a file operation.
    static LONG ErrorFromErrno(int error);

private:
    std::vector<std::unique_ptr<Key>> roots_;
};

} // namespace Platform

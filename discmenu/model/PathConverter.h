#pragma once

// Turns file paths into paths relative to a base folder, marked with "$basepath$", when a
// document is written, and back into full paths when it is read, so that menus, presets and
// projects move together with the media they name. Mode 0 passes paths unchanged; mode 1
// converts.
//
// On Linux paths use '/' and are written with '/'. There are no drive letters, so the rule
// that keeps a path on another drive unchanged becomes: a path or base that is not absolute is
// kept as it is. Folder names compare exactly, as the file system does. Stored texts made on
// Windows carry '\' in the part after the marker; it reads back as '/', so they name the same
// files. Paths read back may point anywhere: they are only ever opened to read media.
//
// No lock: each converter is used by one thread at a time.

#include "platform/vcl/UnicodeString.h"

namespace EditorBase {

class PathConverter
{
public:
    // Empty base, mode 0.
    PathConverter() = default;
    // That base (a folder ending in '/'), mode 1.
    explicit PathConverter(const UnicodeString& basePath) : basePath(basePath), mode(1) {}

    virtual void SetBasePath(const UnicodeString& path);
    virtual void SetConverterMode(int mode);
    virtual ~PathConverter() = default;
    // In mode 1 the first "$basepath$" is removed, the base put in front of the whole remaining
    // text and the result expanded to a full path ("." and ".." resolved); otherwise unchanged.
    virtual UnicodeString ToAbsolute(const UnicodeString& path);
    // In mode 1 "$basepath$" and the path relative to the base folder ("../" for each folder of
    // the base left after the common ones), unless that equals the path; otherwise unchanged.
    virtual UnicodeString ToRelative(const UnicodeString& path);

    const UnicodeString& GetBasePath() const { return basePath; }
    int GetConverterMode() const { return mode; }

private:
    UnicodeString basePath;
    int mode = 0;
};

// The path of destination relative to the folder part of base (up to its last '/'), with
// "../" for each folder of base not shared; destination unchanged when either is not absolute.
UnicodeString RelativePath(const UnicodeString& base, const UnicodeString& destination);

} // namespace EditorBase

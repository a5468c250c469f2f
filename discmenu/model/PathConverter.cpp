#include "discmenu/model/PathConverter.h"

#include "platform/vcl/SysUtilsFiles.h"

#include <vector>

namespace EditorBase {

namespace {

constexpr char16_t kMarker[] = u"$basepath$";
constexpr size_t kMarkerLength = 10;

// The folder names of the part of path up to its last '/'; empty names (doubled separators)
// are passed over, as the file system does.
std::vector<std::u16string> FolderNames(const std::u16string& path)
{
    std::vector<std::u16string> names;
    size_t end = path.rfind(u'/');
    size_t start = 0;
    while (end != std::u16string::npos && start < end) {
        size_t next = path.find(u'/', start);
        if (next > end) {
            next = end;
        }
        if (next > start) {
            names.push_back(path.substr(start, next - start));
        }
        start = next + 1;
    }
    return names;
}

} // namespace

void PathConverter::SetBasePath(const UnicodeString& path)
{
    basePath = path;
}

void PathConverter::SetConverterMode(int newMode)
{
    mode = newMode;
}

UnicodeString PathConverter::ToAbsolute(const UnicodeString& path)
{
    if (mode != 1) {
        return path;
    }
    std::u16string text = path.Std();
    size_t at = text.find(kMarker);
    if (at == std::u16string::npos) {
        return path;
    }
    text.erase(at, kMarkerLength);
    // Documents written on Windows separate the folders of relative paths with '\'.
    for (char16_t& c : text) {
        if (c == u'\\') {
            c = u'/';
        }
    }
    return ExpandFileName(basePath + UnicodeString(text));
}

UnicodeString PathConverter::ToRelative(const UnicodeString& path)
{
    if (mode != 1) {
        return path;
    }
    UnicodeString relative = RelativePath(basePath, path);
    return relative == path ? path : UnicodeString(kMarker) + relative;
}

UnicodeString RelativePath(const UnicodeString& base, const UnicodeString& destination)
{
    const std::u16string& b = base.Std();
    const std::u16string& d = destination.Std();
    // Without a common root there is no relative form, as for another drive on Windows.
    if (b.empty() || d.empty() || b[0] != u'/' || d[0] != u'/') {
        return destination;
    }
    std::vector<std::u16string> from = FolderNames(b);
    std::vector<std::u16string> to = FolderNames(d);
    size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common]) {
        ++common;
    }
    std::u16string result;
    for (size_t i = common; i < from.size(); ++i) {
        result += u"../";
    }
    for (size_t i = common; i < to.size(); ++i) {
        result += to[i];
        result += u'/';
    }
    result += d.substr(d.rfind(u'/') + 1);
    return UnicodeString(result);
}

} // namespace EditorBase

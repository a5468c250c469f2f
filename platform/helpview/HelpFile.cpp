#include "platform/helpview/HelpFile.h"

#include "platform/win/WinHelpViewer.h"
#include "platform/win/WinString.h"

#include <chm_lib.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace HelpView {

namespace {

constexpr std::string_view kMagic = "ORBELLE-HELP 1 ";

std::string Key(std::string_view name)
{
    while (!name.empty() && name.front() == '/') {
        name.remove_prefix(1);
    }
    std::string key(name);
    for (char& c : key) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// A compiled HTML Help file's pages (and other files) taken whole; larger ones are left out
// rather than held in memory.
constexpr LONGUINT64 kMostCompiledPageBytes = 64 * 1024 * 1024;

struct ChmCloser
{
    void operator()(chmFile* file) const { chm_close(file); }
};
using ChmPtr = std::unique_ptr<chmFile, ChmCloser>;

bool ReadObject(chmFile* file, chmUnitInfo& unit, std::string& out)
{
    if (unit.length > kMostCompiledPageBytes) {
        return false;
    }
    out.resize(static_cast<size_t>(unit.length));
    LONGUINT64 at = 0;
    while (at < unit.length) {
        LONGINT64 got = chm_retrieve_object(file, &unit, reinterpret_cast<unsigned char*>(out.data() + at),
                                            at, static_cast<LONGINT64>(unit.length - at));
        if (got <= 0) {
            return false;
        }
        at += static_cast<LONGUINT64>(got);
    }
    return true;
}

struct ChmPages
{
    chmFile* file = nullptr;
    std::vector<std::string> names;
    std::map<std::string, std::string> pages;
    bool damaged = false;
};

int TakeChmObject(chmFile*, chmUnitInfo* unit, void* context)
{
    auto& into = *static_cast<ChmPages*>(context);
    std::string_view path(unit->path);
    // Directories end in '/'; the help's own files ('#', '$') and the storage's ("::") are not
    // pages.
    if (path.empty() || path.back() == '/' || path.size() < 2 || path[1] == '#' || path[1] == '$') {
        return CHM_ENUMERATOR_CONTINUE;
    }
    std::string body;
    if (!ReadObject(into.file, *unit, body)) {
        into.damaged = unit->length <= kMostCompiledPageBytes;
        return into.damaged ? CHM_ENUMERATOR_FAILURE : CHM_ENUMERATOR_CONTINUE;
    }
    std::string name(path.substr(1));
    into.names.push_back(name);
    into.pages[Key(name)] = std::move(body);
    return CHM_ENUMERATOR_CONTINUE;
}

// The "#SYSTEM" records of a compiled help file: a 32-bit version, then records of a 16-bit code,
// a 16-bit length and that many bytes. Code 2 is the default topic, code 3 the title (both
// text ending in 0).
void ReadChmSystem(chmFile* file, std::string& defaultTopic, std::string& title)
{
    chmUnitInfo unit;
    std::string system;
    if (chm_resolve_object(file, "/#SYSTEM", &unit) != CHM_RESOLVE_SUCCESS ||
        !ReadObject(file, unit, system)) {
        return;
    }
    auto u16 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(system[at]) |
                                   static_cast<unsigned char>(system[at + 1]) << 8);
    };
    size_t at = 4;
    while (at + 4 <= system.size()) {
        const size_t code = u16(at);
        const size_t length = u16(at + 2);
        at += 4;
        if (length > system.size() - at) {
            break;
        }
        std::string text = system.substr(at, length);
        text = text.substr(0, text.find('\0'));
        if (code == 2) {
            defaultTopic = text;
        } else if (code == 3) {
            title = text;
        }
        at += length;
    }
}

} // namespace

bool HelpFile::LoadCompiled(const std::string& path)
{
    ChmPtr file(chm_open(path.c_str()));
    if (!file) {
        return false;
    }
    ChmPages found;
    found.file = file.get();
    if (!chm_enumerate(file.get(), CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, &TakeChmObject, &found) ||
        found.damaged || found.names.empty()) {
        return false;
    }
    std::string defaultTopic;
    std::string title;
    ReadChmSystem(file.get(), defaultTopic, title);
    title_ = title.empty() ? "Help" : title;
    names_ = std::move(found.names);
    pages_ = std::move(found.pages);
    if (!defaultTopic.empty() && pages_.count(Key(defaultTopic))) {
        startPage_ = defaultTopic;
        while (!startPage_.empty() && startPage_.front() == '/') {
            startPage_.erase(0, 1);
        }
    }
    return true;
}

bool HelpFile::Load(const std::string& path)
{
    title_.clear();
    names_.clear();
    pages_.clear();
    startPage_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    char signature[4] = {};
    // A compiled HTML Help file of another program ("ITSF" header) is read through chmlib.
    if (in.read(signature, 4) && std::memcmp(signature, "ITSF", 4) == 0) {
        in.close();
        if (LoadCompiled(path)) {
            return true;
        }
        title_.clear();
        names_.clear();
        pages_.clear();
        startPage_.clear();
        return false;
    }
    in.clear();
    in.seekg(0);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t lineEnd = data.find('\n');
    if (data.compare(0, kMagic.size(), kMagic) != 0 || lineEnd == std::string::npos) {
        return false;
    }
    std::string title = data.substr(kMagic.size(), lineEnd - kMagic.size());
    std::vector<std::string> names;
    std::map<std::string, std::string> pages;
    size_t at = lineEnd + 1;
    while (at < data.size()) {
        size_t headerEnd = data.find('\n', at);
        size_t space = data.find(' ', at);
        if (headerEnd == std::string::npos || space == std::string::npos || space > headerEnd ||
            space == at) {
            return false;
        }
        size_t size = 0;
        for (size_t i = at; i < space; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(data[i])) || size > data.size()) {
                return false;
            }
            size = size * 10 + static_cast<size_t>(data[i] - '0');
        }
        std::string name = data.substr(space + 1, headerEnd - space - 1);
        size_t body = headerEnd + 1;
        if (name.empty() || size > data.size() - body || body + size >= data.size() ||
            data[body + size] != '\n') {
            return false;
        }
        names.push_back(name);
        pages[Key(name)] = data.substr(body, size);
        at = body + size + 1;
    }
    title_ = std::move(title);
    names_ = std::move(names);
    pages_ = std::move(pages);
    return true;
}

const std::string* HelpFile::Page(std::string_view name) const
{
    auto found = pages_.find(Key(name));
    return found == pages_.end() ? nullptr : &found->second;
}

std::string HelpFile::StartPage() const
{
    if (!startPage_.empty()) {
        return startPage_;
    }
    if (Page("index.htm")) {
        return "index.htm";
    }
    return names_.empty() ? std::string() : names_.front();
}

HelpTarget ParseHelpTarget(std::string_view argument)
{
    std::string plain = Platform::Utf16ToUtf8(Platform::HelpViewerArgument(Platform::Utf8ToUtf16(argument)));
    HelpTarget target;
    size_t separator = plain.find("::");
    target.file = plain.substr(0, separator);
    if (separator != std::string::npos) {
        std::string topic = plain.substr(separator + 2);
        size_t hash = topic.find('#');
        if (hash != std::string::npos) {
            target.fragment = topic.substr(hash + 1);
            topic.resize(hash);
        }
        size_t start = topic.find_first_not_of('/');
        target.page = start == std::string::npos ? std::string() : topic.substr(start);
    }
    return target;
}

} // namespace HelpView

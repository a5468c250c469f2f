#include "platform/win/RegistryHive.h"
#include "platform/win/WinAtomicFile.h"

#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace Platform {

namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kRootNames[] = {u"HKEY_CLASSES_ROOT", u"HKEY_CURRENT_USER",
                                              u"HKEY_LOCAL_MACHINE", u"HKEY_USERS", u"HKEY_CURRENT_CONFIG"};

// Strict UTF-8 decoding: overlong forms, surrogates and truncated sequences are faults, since a
// hive holding them was not written by us and cannot be trusted to round-trip.
bool DecodeUtf8(std::string_view in, std::u16string& out, size_t& badOffset)
{
    out.clear();
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            badOffset = i;
            return false;
        }
        if (i + extra >= in.size()) {
            badOffset = i;
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) {
                badOffset = i;
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            badOffset = i;
            return false;
        }
        AppendUtf16(out, cp);
        i += extra + 1;
    }
    return true;
}

// Only called on text already known to be valid UTF-16 (names are checked when set, string data
// that is not valid goes out as hex).
void AppendUtf8(std::string& out, std::u16string_view s)
{
    out += Utf16ToUtf8(s);
}

bool ValidUtf16(std::u16string_view s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
            if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        } else if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// 1 to maxDigits hex digits, nothing else.
std::optional<uint32_t> ParseHexNumber(std::u16string_view s, size_t maxDigits)
{
    if (s.empty() || s.size() > maxDigits) {
        return std::nullopt;
    }
    uint32_t v = 0;
    for (char16_t c : s) {
        const int d = HexDigit(c);
        if (d < 0) {
            return std::nullopt;
        }
        v = (v << 4) | static_cast<uint32_t>(d);
    }
    return v;
}

// A quoted text at the start of `s` with the \\ and \" escapes; returns the text and moves `s`
// past the closing quote.
std::optional<std::u16string> ParseQuoted(std::u16string_view& s, std::string& error)
{
    if (s.empty() || s.front() != u'"') {
        error = "a quoted text was expected";
        return std::nullopt;
    }
    std::u16string out;
    size_t i = 1;
    while (i < s.size()) {
        const char16_t c = s[i];
        if (c == u'"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c == u'\\') {
            if (i + 1 >= s.size() || (s[i + 1] != u'\\' && s[i + 1] != u'"')) {
                error = "unknown escape in a quoted text (only \\\\ and \\\" are allowed)";
                return std::nullopt;
            }
            out.push_back(s[i + 1]);
            i += 2;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    error = "a quoted text is not closed";
    return std::nullopt;
}

bool ParseHexBytes(std::u16string_view s, std::vector<BYTE>& out, std::string& error)
{
    out.clear();
    s = Trim(s);
    if (s.empty()) {
        return true;
    }
    size_t start = 0;
    while (start <= s.size()) {
        size_t comma = s.find(u',', start);
        const bool last = comma == std::u16string_view::npos;
        const std::u16string_view token =
            Trim(s.substr(start, last ? std::u16string_view::npos : comma - start));
        if (token.empty() && last && start > 0) {
            break; // one trailing comma
        }
        const auto v = ParseHexNumber(token, 2);
        if (!v) {
            error = "a byte list holds something that is not a two-digit hex number";
            return false;
        }
        out.push_back(static_cast<BYTE>(*v));
        if (last) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

std::vector<BYTE> Utf16Bytes(std::u16string_view s, bool terminate)
{
    std::vector<BYTE> out;
    out.reserve((s.size() + 1) * 2);
    for (char16_t c : s) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
    if (terminate) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// REG_SZ data that can be written as a quoted text and read back to the same bytes.
std::optional<std::u16string> QuotableText(const std::vector<BYTE>& data)
{
    if (data.size() < 2 || data.size() % 2 != 0) {
        return std::nullopt;
    }
    std::u16string s;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        s.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    if (s.back() != 0) {
        return std::nullopt;
    }
    s.pop_back();
    if (s.find_first_of(std::u16string_view(u"\0\r\n", 3)) != std::u16string::npos || !ValidUtf16(s)) {
        return std::nullopt;
    }
    return s;
}

void AppendQuoted(std::string& out, std::u16string_view s)
{
    out.push_back('"');
    std::string utf8;
    AppendUtf8(utf8, s);
    for (char c : utf8) {
        if (c == '\\' || c == '"') {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

const char* kHexDigits = "0123456789abcdef";

void AppendValue(std::string& out, const RegistryHive::Value& value)
{
    const size_t lineStart = out.size();
    if (value.name.empty()) {
        out.push_back('@');
    } else {
        AppendQuoted(out, value.name);
    }
    out.push_back('=');
    if (value.type == REG_SZ) {
        if (auto text = QuotableText(value.data)) {
            AppendQuoted(out, *text);
            out.push_back('\n');
            return;
        }
    }
    if (value.type == REG_DWORD && value.data.size() == 4) {
        const uint32_t v = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                           (static_cast<uint32_t>(value.data[3]) << 24);
        out += "dword:";
        for (int shift = 28; shift >= 0; shift -= 4) {
            out.push_back(kHexDigits[(v >> shift) & 0xF]);
        }
        out.push_back('\n');
        return;
    }
    if (value.type == REG_BINARY) {
        out += "hex:";
    } else {
        out += "hex(";
        char digits[9];
        int n = 0;
        DWORD t = value.type;
        do {
            digits[n++] = kHexDigits[t & 0xF];
            t >>= 4;
        } while (t != 0);
        while (n > 0) {
            out.push_back(digits[--n]);
        }
        out += "):";
    }
    // Lines of at most 80 columns with a backslash at the end of each but the last, as the
    // registry editor writes them.
    size_t column = out.size() - lineStart;
    for (size_t i = 0; i < value.data.size(); ++i) {
        const size_t width = i + 1 < value.data.size() ? 3 : 2;
        if (column + width > 77 && i > 0) {
            out += "\\\n  ";
            column = 2;
        }
        out.push_back(kHexDigits[value.data[i] >> 4]);
        out.push_back(kHexDigits[value.data[i] & 0xF]);
        if (i + 1 < value.data.size()) {
            out.push_back(',');
        }
        column += width;
    }
    out.push_back('\n');
}

void AppendKey(std::string& out, const RegistryHive::Key& key, const std::string& path, bool isRoot)
{
    if (!isRoot || key.ValueCount() > 0 || key.SubkeyCount() == 0) {
        out.push_back('[');
        out += path;
        out += "]\n";
        for (size_t i = 0; i < key.ValueCount(); ++i) {
            AppendValue(out, key.ValueAt(i));
        }
        out.push_back('\n');
    }
    for (size_t i = 0; i < key.SubkeyCount(); ++i) {
        const RegistryHive::Key& sub = key.SubkeyAt(i);
        std::string subPath = path;
        subPath.push_back('\\');
        AppendUtf8(subPath, sub.Name());
        AppendKey(out, sub, subPath, false);
    }
}

} // namespace

bool RegistryHive::StorableName(std::u16string_view name)
{
    return name.find_first_of(u"\r\n") == std::u16string_view::npos && ValidUtf16(name);
}

bool RegistryHive::NoCaseLess::operator()(std::u16string_view a, std::u16string_view b) const
{
    return CompareNoCase(a, b) < 0;
}

// ---- Key

RegistryHive::Key* RegistryHive::Key::FindSubkey(std::u16string_view name) const
{
    auto it = subkeyIndex_.find(name);
    return it == subkeyIndex_.end() ? nullptr : subkeys_[it->second].get();
}

RegistryHive::Key& RegistryHive::Key::AddSubkey(std::u16string_view name, bool* created)
{
    if (Key* existing = FindSubkey(name)) {
        if (created) {
            *created = false;
        }
        return *existing;
    }
    subkeys_.push_back(std::make_unique<Key>(std::u16string(name)));
    subkeyIndex_.emplace(std::u16string(name), subkeys_.size() - 1);
    if (created) {
        *created = true;
    }
    return *subkeys_.back();
}

bool RegistryHive::Key::RemoveSubkey(std::u16string_view name)
{
    auto it = subkeyIndex_.find(name);
    if (it == subkeyIndex_.end()) {
        return false;
    }
    const size_t index = it->second;
    subkeyIndex_.erase(it);
    subkeys_.erase(subkeys_.begin() + static_cast<ptrdiff_t>(index));
    for (auto& entry : subkeyIndex_) {
        if (entry.second > index) {
            --entry.second;
        }
    }
    return true;
}

RegistryHive::Key* RegistryHive::Key::FindPath(std::u16string_view path)
{
    Key* key = this;
    while (!path.empty() && key) {
        const size_t sep = path.find(u'\\');
        key = key->FindSubkey(path.substr(0, sep));
        path = sep == std::u16string_view::npos ? std::u16string_view() : path.substr(sep + 1);
    }
    return key;
}

const RegistryHive::Value* RegistryHive::Key::FindValue(std::u16string_view name) const
{
    auto it = valueIndex_.find(name);
    return it == valueIndex_.end() ? nullptr : &values_[it->second];
}

void RegistryHive::Key::SetValue(std::u16string_view name, DWORD type, std::vector<BYTE> data)
{
    auto it = valueIndex_.find(name);
    if (it != valueIndex_.end()) {
        values_[it->second].type = type;
        values_[it->second].data = std::move(data);
        return;
    }
    values_.push_back(Value{std::u16string(name), type, std::move(data)});
    valueIndex_.emplace(std::u16string(name), values_.size() - 1);
}

bool RegistryHive::Key::RemoveValue(std::u16string_view name)
{
    auto it = valueIndex_.find(name);
    if (it == valueIndex_.end()) {
        return false;
    }
    const size_t index = it->second;
    valueIndex_.erase(it);
    values_.erase(values_.begin() + static_cast<ptrdiff_t>(index));
    for (auto& entry : valueIndex_) {
        if (entry.second > index) {
            --entry.second;
        }
    }
    return true;
}

void RegistryHive::Key::Clear()
{
    subkeys_.clear();
    subkeyIndex_.clear();
    values_.clear();
    valueIndex_.clear();
}

void RegistryHive::Key::MergeFrom(const Key& other)
{
    for (const Value& value : other.values_) {
        SetValue(value.name, value.type, value.data);
    }
    for (const auto& sub : other.subkeys_) {
        AddSubkey(sub->Name()).MergeFrom(*sub);
    }
}

// ---- Hive

RegistryHive::Key* RegistryHive::FindRoot(std::u16string_view name) const
{
    for (const auto& root : roots_) {
        if (EqualNoCase(root->Name(), name)) {
            return root.get();
        }
    }
    return nullptr;
}

RegistryHive::Key& RegistryHive::AddRoot(std::u16string_view name)
{
    if (Key* existing = FindRoot(name)) {
        return *existing;
    }
    roots_.push_back(std::make_unique<Key>(std::u16string(name)));
    return *roots_.back();
}

bool RegistryHive::Parse(std::string_view bytes, std::string& error)
{
    roots_.clear();
    std::u16string text;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        bytes.remove_prefix(2);
        if (bytes.size() % 2 != 0) {
            error = "the UTF-16 text has an odd number of bytes";
            return false;
        }
        text.reserve(bytes.size() / 2);
        for (size_t i = 0; i < bytes.size(); i += 2) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        }
        if (!ValidUtf16(text)) {
            error = "the UTF-16 text holds an unpaired surrogate";
            return false;
        }
    } else {
        if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
            bytes.remove_prefix(3);
        }
        size_t bad = 0;
        if (!DecodeUtf8(bytes, text, bad)) {
            const size_t line = 1 + static_cast<size_t>(std::count(bytes.begin(), bytes.begin() + bad, '\n'));
            error = "line " + std::to_string(line) + ": invalid UTF-8";
            return false;
        }
    }

    std::vector<std::u16string_view> lines;
    {
        std::u16string_view rest(text);
        while (true) {
            const size_t nl = rest.find(u'\n');
            std::u16string_view line = rest.substr(0, nl);
            if (!line.empty() && line.back() == u'\r') {
                line.remove_suffix(1);
            }
            lines.push_back(line);
            if (nl == std::u16string_view::npos) {
                break;
            }
            rest.remove_prefix(nl + 1);
        }
    }

    auto fail = [&](size_t lineIndex, const std::string& why) {
        error = "line " + std::to_string(lineIndex + 1) + ": " + why;
        roots_.clear();
        return false;
    };

    size_t i = 0;
    while (i < lines.size() && Trim(lines[i]).empty()) {
        ++i;
    }
    if (i >= lines.size() || Trim(lines[i]) != kHeader) {
        return fail(i < lines.size() ? i : 0,
                    "the file does not start with \"Windows Registry Editor Version 5.00\"");
    }
    ++i;

    Key* current = nullptr;
    for (; i < lines.size(); ++i) {
        const std::u16string_view line = Trim(lines[i]);
        if (line.empty() || line.front() == u';') {
            continue;
        }
        if (line.front() == u'[') {
            if (line.back() != u']' || line.size() < 3) {
                return fail(i, "a key line must be [KEY]");
            }
            std::u16string_view path = line.substr(1, line.size() - 2);
            if (path.front() == u'-') {
                return fail(i, "deleting keys ([-KEY]) is not supported in a hive");
            }
            const size_t sep = path.find(u'\\');
            const std::u16string_view rootName = path.substr(0, sep);
            std::u16string_view canonical;
            for (auto name : kRootNames) {
                if (EqualNoCase(name, rootName)) {
                    canonical = name;
                }
            }
            if (canonical.empty()) {
                return fail(i, "unknown root key \"" + Utf16ToUtf8(rootName) + "\"");
            }
            current = &AddRoot(canonical);
            path = sep == std::u16string_view::npos ? std::u16string_view() : path.substr(sep + 1);
            if (sep != std::u16string_view::npos && path.empty()) {
                return fail(i, "a key path ends with '\\'");
            }
            while (!path.empty()) {
                const size_t next = path.find(u'\\');
                const std::u16string_view name = path.substr(0, next);
                if (name.empty()) {
                    return fail(i, "a key path holds an empty name");
                }
                current = &current->AddSubkey(name);
                if (next == std::u16string_view::npos) {
                    break;
                }
                path.remove_prefix(next + 1);
                if (path.empty()) {
                    return fail(i, "a key path ends with '\\'");
                }
            }
            continue;
        }
        if (line.front() != u'"' && line.front() != u'@') {
            return fail(i, "a line is neither a key, a value nor a comment");
        }
        if (!current) {
            return fail(i, "a value comes before the first key");
        }
        const size_t valueLine = i;
        std::u16string_view rest = line;
        std::u16string name;
        if (rest.front() == u'@') {
            rest.remove_prefix(1);
        } else {
            std::string why;
            auto quoted = ParseQuoted(rest, why);
            if (!quoted) {
                return fail(i, why);
            }
            name = std::move(*quoted);
        }
        rest = Trim(rest);
        if (rest.empty() || rest.front() != u'=') {
            return fail(i, "'=' is missing after a value name");
        }
        rest = Trim(rest.substr(1));
        if (rest.empty()) {
            return fail(i, "a value has no data");
        }
        if (rest.front() == u'"') {
            std::string why;
            auto quoted = ParseQuoted(rest, why);
            if (!quoted) {
                return fail(i, why);
            }
            if (!Trim(rest).empty()) {
                return fail(i, "text follows a quoted value");
            }
            current->SetValue(name, REG_SZ, Utf16Bytes(*quoted, true));
            continue;
        }
        if (rest.substr(0, 6) == u"dword:") {
            const auto v = ParseHexNumber(rest.substr(6), 8);
            if (!v) {
                return fail(i, "a dword value must be 1 to 8 hex digits");
            }
            current->SetValue(name, REG_DWORD,
                              {static_cast<BYTE>(*v), static_cast<BYTE>(*v >> 8), static_cast<BYTE>(*v >> 16),
                               static_cast<BYTE>(*v >> 24)});
            continue;
        }
        if (rest.front() == u'-') {
            return fail(i, "deleting values (\"NAME\"=-) is not supported in a hive");
        }
        if (rest.substr(0, 3) != u"hex") {
            return fail(i, "unknown value data");
        }
        rest.remove_prefix(3);
        DWORD type = REG_BINARY;
        if (!rest.empty() && rest.front() == u'(') {
            const size_t close = rest.find(u')');
            const auto t = close == std::u16string_view::npos ? std::nullopt
                                                              : ParseHexNumber(rest.substr(1, close - 1), 8);
            if (!t) {
                return fail(i, "hex(TYPE) must name the type in hex digits");
            }
            type = *t;
            rest.remove_prefix(close + 1);
        }
        if (rest.empty() || rest.front() != u':') {
            return fail(i, "':' is missing after hex");
        }
        rest.remove_prefix(1);
        // Continuation lines: a byte list goes on while its line ends with a backslash.
        std::u16string joined;
        while (!rest.empty() && rest.back() == u'\\') {
            joined.append(rest.substr(0, rest.size() - 1));
            if (i + 1 >= lines.size()) {
                return fail(i, "a continued byte list ends with the file");
            }
            ++i;
            rest = Trim(lines[i]);
        }
        joined.append(rest);
        std::vector<BYTE> data;
        std::string why;
        if (!ParseHexBytes(joined, data, why)) {
            return fail(valueLine, why);
        }
        current->SetValue(name, type, std::move(data));
    }
    return true;
}

std::string RegistryHive::Write() const
{
    std::string out;
    AppendUtf8(out, kHeader);
    out += "\n\n";
    for (const auto& root : roots_) {
        std::string path;
        AppendUtf8(path, root->Name());
        AppendKey(out, *root, path, true);
    }
    return out;
}

// ---- Files

LONG RegistryHive::ErrorFromErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

int MakeFolders(const std::string& folder)
{
    struct stat st
    {
    };
    if (::stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    }
    if (errno != ENOENT) {
        return errno;
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder) {
        if (int e = MakeFolders(parent)) {
            return e;
        }
    }
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        return errno;
    }
    return 0;
}

int FlockRetry(int fd, int op)
{
    while (::flock(fd, op) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

} // namespace

RegistryHive::FileLock::~FileLock()
{
    if (fd_ >= 0) {
        ::close(fd_); // releases the flock
    }
}

LONG RegistryHive::FileLock::LockExclusive(const std::string& hivePath)
{
    if (int e = MakeFolders(FolderOf(hivePath))) {
        return ErrorFromErrno(e);
    }
    const std::string lockPath = hivePath + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        return ErrorFromErrno(errno);
    }
    if (int e = FlockRetry(fd_, LOCK_EX)) {
        return ErrorFromErrno(e);
    }
    return ERROR_SUCCESS;
}

void RegistryHive::FileLock::LockShared(const std::string& hivePath)
{
    const std::string lockPath = hivePath + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 && errno == ENOENT) {
        fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd_ >= 0) {
        FlockRetry(fd_, LOCK_SH);
    }
}

LONG RegistryHive::ReplaceFile(const std::string& hivePath, const std::string& text, unsigned newFileMode,
                               int* newFd)
{
    if (newFd) {
        *newFd = -1;
    }
    const std::string folder = FolderOf(hivePath);
    if (int e = MakeFolders(folder)) {
        return ErrorFromErrno(e);
    }
    // A writer killed before its rename leaves its scratch file behind; the hive file itself is
    // always one complete version.
    AtomicFile file;
    if (!file.Open(hivePath, newFileMode) || !file.Write(text.data(), text.size()) || !file.Commit(newFd)) {
        return ErrorFromErrno(file.HostError());
    }
    return ERROR_SUCCESS;
}

} // namespace Platform

/*
 * Reads the version record out of an ELF file and answers Windows-style version queries from it.
 * ReadVersionSection fetches the raw section, ParseVersionRecord splits it into pairs, and BlockOf
 * lays the pairs out as a block that GetFileVersionInfoW copies to the caller. VerQueryValueW then
 * works on that memory alone and does not go back to the file. Nothing is kept between calls, so
 * asking for the size and fetching the data each read the file anew. BlockOf appends its fields in
 * the order the offset constants describe, so the two must change together.
 */
#include "platform/win/WinFileVersion.h"

#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace {

constexpr DWORD blockMagic = 0x3142564Fu; // "OVB1"
// The block starts with the magic and the total size, 4 bytes each. With the 52 bytes of
// VS_FIXEDFILEINFO, the translation lands at 60, the entry count at 64 and the first entry at 68.
constexpr size_t fixedOffset = 8;
constexpr size_t translationOffset = fixedOffset + sizeof(VS_FIXEDFILEINFO);
constexpr size_t countOffset = translationOffset + 4;
constexpr size_t entriesOffset = countOffset + 4;
constexpr WORD recordLanguage = 0x0409;
constexpr WORD recordCodePage = 0x04B0;
constexpr size_t maxSectionBytes = 64 * 1024;
// The array's terminating zero counts as part of the magic, so sizeof gives 8 and the first name
// of a record starts at byte 8.
constexpr char recordMagic[] = "ORBVER1";

// Owns the descriptor for as long as the object lives. A failed open leaves fd_ at -1, which
// callers must test with Open.
class File
{
public:
    explicit File(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    bool Open() const { return fd_ >= 0; }
    uint64_t Size() const
    {
        struct stat s
        {
        };
        // Anything but a regular file counts as empty, so ReadAt refuses to read bytes from a
        // directory or a device.
        return fstat(fd_, &s) == 0 && S_ISREG(s.st_mode) ? static_cast<uint64_t>(s.st_size) : 0;
    }
    // Reads exactly count bytes at offset, which must lie inside the file.
    bool ReadAt(uint64_t offset, void* out, uint64_t count) const
    {
        uint64_t size = Size();
        // Comparing count with what is left after offset, rather than adding the two, keeps huge
        // values from a damaged header from wrapping around and passing.
        if (offset > size || count > size - offset) {
            return false;
        }
        auto* bytes = static_cast<char*>(out);
        while (count > 0) {
            // pread may return fewer bytes than asked for, so the loop goes on from where it
            // stopped. An error or an early end of file fails the whole read, with out perhaps
            // partly filled.
            ssize_t got = pread(fd_, bytes, count, static_cast<off_t>(offset));
            if (got <= 0) {
                return false;
            }
            bytes += got;
            offset += static_cast<uint64_t>(got);
            count -= static_cast<uint64_t>(got);
        }
        return true;
    }

private:
    int fd_;
};

// "1.2.3.4" into the two DWORDs of a fixed version; missing parts are 0.
void VersionNumbers(const std::string& text, DWORD& ms, DWORD& ls)
{
    unsigned parts[4] = {0, 0, 0, 0};
    // sscanf stops at the first part that does not match and the rest keep their 0: "1.2" gives ms
    // 0x00010002 and ls 0. Each part is then cut to 16 bits, so 65537 would come out as 1.
    std::sscanf(text.c_str(), "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
    ms = ((parts[0] & 0xFFFFu) << 16) | (parts[1] & 0xFFFFu);
    ls = ((parts[2] & 0xFFFFu) << 16) | (parts[3] & 0xFFFFu);
}

void PutWord(std::string& out, WORD value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}
void PutDword(std::string& out, DWORD value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof(value));
}
void PutText(std::string& out, const std::u16string& text)
{
    // The extra character is the terminating zero that c_str guarantees. Queries hand out pointers
    // to these texts, so it has to be in the block.
    out.append(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(char16_t));
}

// Builds the whole version block for a file, or sets the last error and returns false. Both the
// size query and the data query go through here, which makes their sizes agree as long as the file
// stays the same.
bool BlockOf(LPCWSTR fileName, std::string& block)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string path = Platform::Utf16ToUtf8(std::u16string_view(fileName, Platform::WideLength(fileName)));
    std::string section;
    std::vector<std::pair<std::string, std::string>> entries;
    if (!Platform::ReadVersionSection(path, section) || !Platform::ParseVersionRecord(section, entries)) {
        // Only a path that access cannot find is reported as missing. A file that exists but
        // cannot be read, or is damaged, gets the same error as one without a record.
        SetLastError(access(path.c_str(), F_OK) == 0 ? ERROR_RESOURCE_TYPE_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return false;
    }
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    fixed.dwFileFlagsMask = 0x3F;
    fixed.dwFileOS = VOS_UNKNOWN;
    fixed.dwFileType = VFT_APP;
    std::vector<std::pair<std::u16string, std::u16string>> wide;
    for (const auto& [name, value] : entries) {
        if (name == "FileVersion") {
            VersionNumbers(value, fixed.dwFileVersionMS, fixed.dwFileVersionLS);
        } else if (name == "ProductVersion") {
            // The text must end in ".so" with something before it: "libx.so" makes the type
            // VFT_DLL, while "libx.so.1" leaves it at VFT_APP.
            VersionNumbers(value, fixed.dwProductVersionMS, fixed.dwProductVersionLS);
        } else if (name == "OriginalFileName" && value.size() > 3 &&
                   value.compare(value.size() - 3, 3, ".so") == 0) {
            fixed.dwFileType = VFT_DLL;
        }
        std::u16string n = Platform::Utf8ToUtf16(name);
        std::u16string v = Platform::Utf8ToUtf16(value);
        // Lengths are stored as a WORD that includes the terminator, so 0xFFFE characters is the
        // longest text that fits. An entry with a longer name or value is left out of the block.
        if (n.size() < 0xFFFF && v.size() < 0xFFFF) {
            wide.emplace_back(std::move(n), std::move(v));
        }
    }
    block.clear();
    PutDword(block, blockMagic);
    // Holds the place of the total size, which is known only once the entries are written and is
    // patched in at the end.
    PutDword(block, 0);
    block.append(reinterpret_cast<const char*>(&fixed), sizeof(fixed));
    PutWord(block, recordLanguage);
    PutWord(block, recordCodePage);
    PutDword(block, static_cast<DWORD>(wide.size()));
    for (const auto& [name, value] : wide) {
        PutWord(block, static_cast<WORD>(name.size() + 1));
        PutWord(block, static_cast<WORD>(value.size() + 1));
        PutText(block, name);
        PutText(block, value);
    }
    DWORD total = static_cast<DWORD>(block.size());
    std::memcpy(block.data() + 4, &total, sizeof(total));
    return true;
}

// The sub-block's parts between backslashes, lower-cased.
std::vector<std::u16string> PathParts(std::u16string_view path)
{
    std::vector<std::u16string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t end = path.find(u'\\', i);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        // Empty parts are dropped, so leading, doubled and trailing backslashes make no
        // difference. Both "\" and an empty text give no parts at all, which VerQueryValueW takes
        // as the request for the fixed info.
        if (end > i) {
            parts.push_back(Platform::ToLower(path.substr(i, end - i)));
        }
        i = end + 1;
    }
    return parts;
}

} // namespace

namespace Platform {

// Walks the bytes with one cursor that the text helper moves past each zero. Bytes after the
// closing empty name are ignored. When it returns false, entries may already hold the pairs read
// so far.
bool ParseVersionRecord(std::string_view bytes, std::vector<std::pair<std::string, std::string>>& entries)
{
    entries.clear();
    if (bytes.size() < sizeof(recordMagic) ||
        std::memcmp(bytes.data(), recordMagic, sizeof(recordMagic)) != 0) {
        return false;
    }
    size_t at = sizeof(recordMagic);
    auto text = [&](std::string& out) {
        size_t end = bytes.find('\0', at);
        // A text without its zero byte means the record is cut off. This also ends the walk when
        // the cursor has reached the end of the bytes.
        if (end == std::string_view::npos) {
            return false;
        }
        out.assign(bytes.substr(at, end - at));
        at = end + 1;
        return true;
    };
    for (;;) {
        std::string name;
        std::string value;
        if (!text(name)) {
            return false;
        }
        // Only an empty name closes the record. An empty value is an ordinary entry, and a name
        // without a value after it is a failure.
        if (name.empty()) {
            return true;
        }
        if (!text(value)) {
            return false;
        }
        entries.emplace_back(std::move(name), std::move(value));
    }
}

// Finds the section by name: it reads the ELF header, then the section name table, then goes
// through the section headers in order. The first section with the right name and type decides the
// result.
bool ReadVersionSection(const std::string& path, std::string& bytes)
{
    File file(path);
    if (!file.Open()) {
        return false;
    }
    Elf64_Ehdr header{};
    if (!file.ReadAt(0, &header, sizeof(header)) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB) {
        return false;
    }
    // The stride may be larger than Elf64_Shdr but not smaller. Files that use ELF's extended
    // section numbering, with a count of 0 in the header, are turned down here. Keeping e_shoff
    // within the file means the offset sums in sectionHeader cannot wrap.
    if (header.e_shentsize < sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx == SHN_UNDEF ||
        header.e_shstrndx >= header.e_shnum || header.e_shoff > file.Size()) {
        return false;
    }
    auto sectionHeader = [&](uint64_t index, Elf64_Shdr& out) {
        return file.ReadAt(header.e_shoff + index * header.e_shentsize, &out, sizeof(out));
    };
    Elf64_Shdr names{};
    // The 16 MiB limit applies before the table is allocated, so a damaged size field cannot ask
    // for a huge amount of memory.
    if (!sectionHeader(header.e_shstrndx, names) || names.sh_type != SHT_STRTAB ||
        names.sh_size > (16u << 20)) {
        return false;
    }
    std::string nameTable(names.sh_size, '\0');
    if (!file.ReadAt(names.sh_offset, nameTable.data(), names.sh_size)) {
        return false;
    }
    static constexpr std::string_view wanted = ".orbelle_version";
    for (uint64_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section{};
        if (!sectionHeader(i, section)) {
            return false;
        }
        if (section.sh_name >= nameTable.size()) {
            continue;
        }
        // The view runs to the next zero byte. For a last name that lacks one, the zero that
        // std::string keeps after its contents ends it.
        std::string_view name(nameTable.c_str() + section.sh_name);
        if (name != wanted || section.sh_type != SHT_PROGBITS) {
            continue;
        }
        if (section.sh_size == 0 || section.sh_size > maxSectionBytes) {
            return false;
        }
        bytes.assign(section.sh_size, '\0');
        return file.ReadAt(section.sh_offset, bytes.data(), section.sh_size);
    }
    return false;
}

} // namespace Platform

DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle)
{
    // Cleared before the file is looked at, so it is 0 on failure too.
    if (handle) {
        *handle = 0;
    }
    std::string block;
    if (!BlockOf(fileName, block)) {
        return 0;
    }
    return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD, DWORD length, LPVOID data)
{
    std::string block;
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!BlockOf(fileName, block)) {
        return FALSE;
    }
    // A buffer that is too small is left untouched; no partial block is written.
    if (length < block.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, block.data(), block.size());
    return TRUE;
}

// Gets no buffer length, so it relies on the total stored in the block, and the first 8 bytes must
// be readable. The pointers it returns lie inside the caller's block and last only as long as that
// does. It does not set the last error.
BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* length)
{
    if (!block || !subBlock || !buffer || !length) {
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(block);
    DWORD magic = 0;
    DWORD total = 0;
    std::memcpy(&magic, bytes, 4);
    std::memcpy(&total, bytes + 4, 4);
    // A total of at least 68 bytes covers the fixed info, the translation and the entry count, so
    // the answers below need no further range check for those.
    if (magic != blockMagic || total < entriesOffset) {
        return FALSE;
    }
    std::vector<std::u16string> parts =
        PathParts(std::u16string_view(subBlock, Platform::WideLength(subBlock)));
    if (parts.empty()) {
        *buffer = const_cast<BYTE*>(bytes + fixedOffset);
        *length = sizeof(VS_FIXEDFILEINFO);
        return TRUE;
    }
    // The 4 bytes are one pair of WORDs, language then code page, the same pair that the name
    // 040904b0 spells in the string path.
    if (parts.size() == 2 && parts[0] == u"varfileinfo" && parts[1] == u"translation") {
        *buffer = const_cast<BYTE*>(bytes + translationOffset);
        *length = 4;
        return TRUE;
    }
    if (parts.size() != 3 || parts[0] != u"stringfileinfo" || parts[1] != u"040904b0") {
        return FALSE;
    }
    DWORD count = 0;
    std::memcpy(&count, bytes + countOffset, 4);
    size_t at = entriesOffset;
    for (DWORD i = 0; i < count; ++i) {
        if (at + 4 > total) {
            return FALSE;
        }
        WORD nameChars = 0;
        WORD valueChars = 0;
        std::memcpy(&nameChars, bytes + at, 2);
        std::memcpy(&valueChars, bytes + at + 2, 2);
        size_t nameAt = at + 4;
        size_t valueAt = nameAt + nameChars * 2u;
        size_t next = valueAt + valueChars * 2u;
        // Lengths include the terminator, so 0 is malformed, and would wrap in the subtraction
        // below. Checking next covers both texts at once. With lengths 12 and 8 at 68, the name is
        // at 72, the value at 96 and next is 112.
        if (nameChars == 0 || valueChars == 0 || next > total) {
            return FALSE;
        }
        std::u16string name(nameChars - 1u, u'\0');
        std::memcpy(name.data(), bytes + nameAt, name.size() * 2);
        // parts[2] was lower-cased by PathParts, so only the stored name still needs it. If a name
        // occurs twice, the first entry is returned.
        if (Platform::ToLower(name) == parts[2]) {
            *buffer = const_cast<BYTE*>(bytes + valueAt);
            *length = valueChars;
            return TRUE;
        }
        at = next;
    }
    return FALSE;
}

DWORD VerLanguageNameW(DWORD language, LPWSTR buffer, DWORD size)
{
    struct Name
    {
        WORD id;
        const char16_t* text;
    };
    static constexpr Name exact[] = {
        {0x0409, u"English (United States)"},
        {0x0809, u"English (United Kingdom)"},
        {0x0407, u"German (Germany)"},
        {0x040C, u"French (France)"},
        {0x0410, u"Italian (Italy)"},
        {0x0C0A, u"Spanish (Spain)"},
        {0x0416, u"Portuguese (Brazil)"},
        {0x0419, u"Russian (Russia)"},
        {0x0413, u"Dutch (Netherlands)"},
        {0x0415, u"Polish (Poland)"},
        {0x041F, u"Turkish (Turkey)"},
        {0x0411, u"Japanese (Japan)"},
        {0x0804, u"Chinese (Simplified, PRC)"},
        {0x0404, u"Chinese (Traditional, Taiwan)"},
        {0x0412, u"Korean (Korea)"},
        {0x0000, u"Language Neutral"},
    };
    const char16_t* text = u"Unknown language";
    for (const Name& n : exact) {
        // Only the low 16 bits are compared; higher bits in language are ignored.
        if (n.id == (language & 0xFFFFu)) {
            text = n.text;
        }
    }
    size_t chars = Platform::WideLength(text);
    // Without a buffer the result is the full length, to which the caller adds one for the
    // terminator.
    if (!buffer || size == 0) {
        return static_cast<DWORD>(chars);
    }
    // One place is kept for the zero. A size of 8 cuts "German (Germany)" to its first 7
    // characters and returns 7.
    size_t written = chars < size ? chars : size - 1;
    std::memcpy(buffer, text, written * sizeof(char16_t));
    buffer[written] = 0;
    return static_cast<DWORD>(written);
}

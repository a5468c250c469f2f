/*
 * Reads and writes ini text in two ways behind one set of calls. TMemIniFile parses the text into
 * sections and entries in memory and gives it back through Text, without comments. TIniFile keeps
 * nothing between calls but the file name: each call reads the file into lines, finds the section
 * and then the key, and a change edits those lines and writes the whole file back, so comments and
 * unrelated lines survive. The typed and existence calls of TCustomIniFile are built on the string
 * and listing calls. Section and key names are compared without regard to case.
 */
#include "platform/vcl/IniFiles.h"

#include "platform/win/WinAtomicFile.h"
#include "platform/win/WinString.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

// Returns a view into the caller's text, which must outlive it. A carriage return is stripped at
// the end only, which is what lets lines split at the line feed lose the rest of a CR LF pair.
std::u16string_view TrimIni(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\r')) {
        s.remove_suffix(1);
    }
    return s;
}

} // namespace

// Accepts an optional sign, then decimal digits or hexadecimal ones after 0x, 0X or $; anything
// else, even one stray character, gives Default. "-$10" is -16, "12a" is Default, and "$FF000010"
// keeps its bit pattern and comes back as -16777200.
int TCustomIniFile::ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, int Default)
{
    // The trimmed view points into a temporary string, so it is copied here before the statement
    // ends.
    std::u16string text(TrimIni(ReadString(Section, Ident, UnicodeString()).Std()));
    if (text.empty()) {
        return Default;
    }
    bool negative = false;
    size_t i = 0;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        i = 1;
    }
    int base = 10;
    // For a lone sign i equals the text's length, which compare still allows; it then compares an
    // empty piece and finds no match.
    if (text.compare(i, 2, u"0x") == 0 || text.compare(i, 2, u"0X") == 0) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == u'$') {
        base = 16;
        i += 1;
    }
    // A sign or a prefix without digits is not a number.
    if (i >= text.size()) {
        return Default;
    }
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        char16_t c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (base == 16 && c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (base == 16 && c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        }
        if (digit < 0) {
            return Default;
        }
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
        // Checked after each digit, so value is below 2^32 before the next multiplication and the
        // 64-bit sum cannot wrap, however long the text is.
        if (value > 0xFFFFFFFFull) {
            return Default;
        }
    }
    // Hexadecimal texts name 32-bit patterns ($FF000010 is a system colour); decimal ones must fit.
    if (base == 10 && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
        return Default;
    }
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) {
        // Negated as unsigned because the magnitude 0x80000000 has no positive int; it maps to
        // itself, the pattern of the lowest int.
        bits = 0u - bits;
    }
    return static_cast<int>(bits);
}

void TCustomIniFile::WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, int Value)
{
    WriteString(Section, Ident, UnicodeString(Platform::FormatInt(Value)));
}

// Any number but 0 counts as true. A word such as "yes" is not a number and gives Default.
bool TCustomIniFile::ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default)
{
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const UnicodeString& Section, const UnicodeString& Ident, bool Value)
{
    WriteInteger(Section, Ident, Value ? 1 : 0);
}

bool TCustomIniFile::SectionExists(const UnicodeString& Section)
{
    TStringList keys;
    ReadSections(&keys);
    for (int i = 0; i < keys.Count(); ++i) {
        if (keys[i].CompareIC(Section) == 0) {
            return true;
        }
    }
    return false;
}

// Looks for the key rather than its value, so a key with nothing after '=' exists too.
bool TCustomIniFile::ValueExists(const UnicodeString& Section, const UnicodeString& Ident)
{
    TStringList keys;
    ReadSection(Section, &keys);
    for (int i = 0; i < keys.Count(); ++i) {
        if (keys[i].CompareIC(Ident) == 0) {
            return true;
        }
    }
    return false;
}

// Replaces the whole content. Sections of the same name are merged and a repeated key takes its
// last value: "[A] x=1 [a] x=2", on separate lines, leaves one section A with x = 2. TIniFile, in
// contrast, answers from the first section and the first key.
void TMemIniFile::SetText(const std::string& Utf8Text)
{
    sections_.clear();
    std::string_view bytes(Utf8Text);
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    const std::u16string text = Platform::Utf8ToUtf16(bytes);
    // Points into sections_, so adding a section would invalidate it. That happens only at a new
    // header, where current is set again; the WriteString call below finds the section already
    // there and adds none.
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        std::u16string_view line = TrimIni(std::u16string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == u';') {
            continue;
        }
        if (line.front() == u'[' && line.back() == u']') {
            UnicodeString name(line.substr(1, line.size() - 2));
            current = Find(name);
            if (!current) {
                sections_.push_back(Section{name.Std(), {}});
                current = &sections_.back();
            }
            continue;
        }
        size_t eq = line.find(u'=');
        // Entries before the first header belong to no section and are dropped, as are lines
        // without '='.
        if (!current || eq == std::u16string_view::npos) {
            continue;
        }
        UnicodeString key(TrimIni(line.substr(0, eq)));
        // Split at the first '=', so "a=b=c" is key a with value "b=c".
        UnicodeString value(TrimIni(line.substr(eq + 1)));
        if (key.IsEmpty()) {
            continue;
        }
        WriteString(UnicodeString(current->name), key, value);
    }
}

// Writes CR LF line ends and a blank line after each section, with no byte order mark, whatever
// the text given to SetText looked like.
std::string TMemIniFile::Text() const
{
    std::u16string out;
    for (const Section& s : sections_) {
        out += u"[" + s.name + u"]\r\n";
        for (const Entry& e : s.entries) {
            out += e.key + u"=" + e.value + u"\r\n";
        }
        out += u"\r\n";
    }
    return Platform::Utf16ToUtf8(out);
}

// The pointer is good only until a section is added or erased.
TMemIniFile::Section* TMemIniFile::Find(const UnicodeString& Name)
{
    for (Section& s : sections_) {
        if (Platform::EqualNoCase(s.name, Name.Std())) {
            return &s;
        }
    }
    return nullptr;
}

UnicodeString TMemIniFile::ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                                      const UnicodeString& Default)
{
    // The parameter Section hides the nested type of that name, hence the qualified
    // TMemIniFile::Section in these methods.
    if (TMemIniFile::Section* s = Find(Section)) {
        for (const Entry& e : s->entries) {
            if (Platform::EqualNoCase(e.key, Ident.Std())) {
                // An entry with an empty value returns the empty text; Default is for a missing
                // section or key.
                return UnicodeString(e.value);
            }
        }
    }
    return Default;
}

void TMemIniFile::WriteString(const UnicodeString& Section, const UnicodeString& Ident,
                              const UnicodeString& Value)
{
    TMemIniFile::Section* s = Find(Section);
    if (!s) {
        sections_.push_back(TMemIniFile::Section{Section.Std(), {}});
        s = &sections_.back();
    }
    for (Entry& e : s->entries) {
        if (Platform::EqualNoCase(e.key, Ident.Std())) {
            // The entry keeps its place and the spelling of its key; only the value changes.
            e.value = Value.Std();
            return;
        }
    }
    s->entries.push_back(Entry{Ident.Std(), Value.Std()});
}

void TMemIniFile::ReadSection(const UnicodeString& Section, TStrings* Strings)
{
    Strings->Clear();
    if (TMemIniFile::Section* s = Find(Section)) {
        for (const Entry& e : s->entries) {
            Strings->Add(UnicodeString(e.key));
        }
    }
}

void TMemIniFile::ReadSections(TStrings* Strings)
{
    Strings->Clear();
    for (const Section& s : sections_) {
        Strings->Add(UnicodeString(s.name));
    }
}

void TMemIniFile::EraseSection(const UnicodeString& Section)
{
    sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                   [&](const TMemIniFile::Section& s) {
                                       return Platform::EqualNoCase(s.name, Section.Std());
                                   }),
                    sections_.end());
}

// The section stays, even when its last entry goes.
void TMemIniFile::DeleteKey(const UnicodeString& Section, const UnicodeString& Ident)
{
    if (TMemIniFile::Section* s = Find(Section)) {
        s->entries.erase(
            std::remove_if(s->entries.begin(), s->entries.end(),
                           [&](const Entry& e) { return Platform::EqualNoCase(e.key, Ident.Std()); }),
            s->entries.end());
    }
}

// ---------------------------------------------------------------------------------------------
// TIniFile: the file as lines, changed one line at a time.

namespace {

// The byte order mark and the missing final line break are remembered so that WriteLines can put
// the file back as it was around the changed line.
struct IniLines
{
    bool bom = false;
    std::vector<std::u16string> lines; // without their line ends
    bool finalBreak = true;            // whether the last line ended with a line break
};

// A file that cannot be opened reads as an empty one, so a first write can create it. "a", CR LF,
// "b" gives two lines with finalBreak false; with a CR LF after "b" as well, the same two lines
// with finalBreak true.
IniLines ReadLines(const UnicodeString& fileName)
{
    IniLines result;
    std::ifstream in(Platform::Utf16ToUtf8(fileName.Std()), std::ios::binary);
    if (!in) {
        return result;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::string_view view(bytes);
    if (view.substr(0, 3) == "\xEF\xBB\xBF") {
        result.bom = true;
        view.remove_prefix(3);
    }
    const std::u16string text = Platform::Utf8ToUtf16(view);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string::npos) {
            result.lines.push_back(text.substr(pos));
            result.finalBreak = false;
            break;
        }
        // The test end > pos keeps an empty line from looking back at the character before it.
        size_t stop = end > pos && text[end - 1] == u'\r' ? end - 1 : end;
        result.lines.push_back(text.substr(pos, stop - pos));
        pos = end + 1;
    }
    return result;
}

void WriteLines(const UnicodeString& fileName, const IniLines& file)
{
    std::u16string text;
    // Each line break is written as CR LF, so a file with bare line feeds is converted by its
    // first change.
    for (size_t i = 0; i < file.lines.size(); ++i) {
        text += file.lines[i];
        if (i + 1 < file.lines.size() || file.finalBreak) {
            text += u"\r\n";
        }
    }
    std::string bytes =
        (file.bom ? std::string("\xEF\xBB\xBF") : std::string()) + Platform::Utf16ToUtf8(text);
    const std::string path = Platform::Utf16ToUtf8(fileName.Std());
    // The new file replaces the old one whole, with the old one's permissions when it had one.
    if (!Platform::AtomicFile::WriteWhole(path, bytes, 0644)) {
        throw EIniFileException(u"Unable to write to " + fileName);
    }
}

// The section name of a "[name]" line; false for other lines.
bool SectionName(const std::u16string& line, std::u16string_view& name)
{
    std::u16string_view t = TrimIni(line);
    if (t.size() < 2 || t.front() != u'[' || t.back() != u']') {
        return false;
    }
    // The name is a view into line and is valid only while that line is unchanged.
    name = TrimIni(t.substr(1, t.size() - 2));
    return true;
}

// The key of a "key=value" line; false for comments, blank lines and lines without '='.
bool KeyOf(const std::u16string& line, std::u16string_view& key, std::u16string_view& value)
{
    std::u16string_view t = TrimIni(line);
    if (t.empty() || t.front() == u';') {
        return false;
    }
    size_t eq = t.find(u'=');
    if (eq == std::u16string_view::npos) {
        return false;
    }
    key = TrimIni(t.substr(0, eq));
    value = TrimIni(t.substr(eq + 1));
    // "=x" is no entry. The outputs have been set by then, so callers go by the result.
    return !key.empty();
}

// The lines of the first section of that name: [header, end); header is npos when there is none.
void FindSection(const IniLines& file, const UnicodeString& section, size_t& header, size_t& end)
{
    // For the lines "[A]", "x=1", "[B]", section A gives header 0 and end 2; the last section ends
    // at the end of the file.
    header = std::u16string::npos;
    end = file.lines.size();
    for (size_t i = 0; i < file.lines.size(); ++i) {
        std::u16string_view name;
        if (!SectionName(file.lines[i], name)) {
            continue;
        }
        // Tested before the name, so that any next header closes the section, even one that
        // repeats its name.
        if (header != std::u16string::npos) {
            end = i;
            return;
        }
        if (Platform::EqualNoCase(name, section.Std())) {
            header = i;
        }
    }
}

// The caller must have checked header for npos: npos + 1 wraps to 0 and the search would start at
// the top of the file.
size_t FindKey(const IniLines& file, size_t header, size_t end, const UnicodeString& ident)
{
    for (size_t i = header + 1; i < end; ++i) {
        std::u16string_view key;
        std::u16string_view value;
        if (KeyOf(file.lines[i], key, value) && Platform::EqualNoCase(key, ident.Std())) {
            return i;
        }
    }
    return std::u16string::npos;
}

} // namespace

UnicodeString TIniFile::ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                                   const UnicodeString& Default)
{
    // Read afresh on each call, so changes made to the file by others are seen.
    IniLines file = ReadLines(fileName_);
    size_t header = 0;
    size_t end = 0;
    FindSection(file, Section, header, end);
    if (header == std::u16string::npos) {
        return Default;
    }
    size_t line = FindKey(file, header, end, Ident);
    if (line == std::u16string::npos) {
        return Default;
    }
    std::u16string_view key;
    std::u16string_view value;
    KeyOf(file.lines[line], key, value);
    return UnicodeString(value);
}

// Three cases: without the section, header and entry are appended to the file; with the key, its
// line is rewritten; otherwise the entry is inserted into the section.
void TIniFile::WriteString(const UnicodeString& Section, const UnicodeString& Ident,
                           const UnicodeString& Value)
{
    IniLines file = ReadLines(fileName_);
    const std::u16string entry = Ident.Std() + u"=" + Value.Std();
    size_t header = 0;
    size_t end = 0;
    FindSection(file, Section, header, end);
    if (header == std::u16string::npos) {
        // Parts the new section from the text above with one blank line, unless the file is empty
        // or already ends in one.
        if (!file.lines.empty() && !TrimIni(file.lines.back()).empty()) {
            file.lines.emplace_back();
        }
        file.lines.push_back(u"[" + Section.Std() + u"]");
        file.lines.push_back(entry);
        file.finalBreak = true;
    } else if (size_t line = FindKey(file, header, end, Ident); line != std::u16string::npos) {
        std::u16string_view key;
        std::u16string_view value;
        KeyOf(file.lines[line], key, value);
        // The right side is built as a new string before the line that key points into is
        // overwritten. The key's spelling stays, but blanks around it go: "  Name = x" becomes
        // "Name=y".
        file.lines[line] = std::u16string(key) + u"=" + Value.Std();
    } else {
        // After the section's last entry, before the blank lines that part it from the next one.
        size_t at = end;
        // Stops below the header, so a section of blank lines alone gets its entry right after it.
        // For "[A]", "x=1", "", "[B]", at goes from 3 to 2 and the blank line stays before "[B]".
        while (at > header + 1 && TrimIni(file.lines[at - 1]).empty()) {
            --at;
        }
        file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(at), entry);
        // The entry became the file's last line and gets a line break, even if the former last
        // line had none.
        if (at == file.lines.size() - 1) {
            file.finalBreak = true;
        }
    }
    WriteLines(fileName_, file);
}

// An unknown section leaves Strings empty. A key that occurs twice is listed twice.
void TIniFile::ReadSection(const UnicodeString& Section, TStrings* Strings)
{
    Strings->Clear();
    IniLines file = ReadLines(fileName_);
    size_t header = 0;
    size_t end = 0;
    FindSection(file, Section, header, end);
    if (header == std::u16string::npos) {
        return;
    }
    for (size_t i = header + 1; i < end; ++i) {
        std::u16string_view key;
        std::u16string_view value;
        if (KeyOf(file.lines[i], key, value)) {
            Strings->Add(UnicodeString(key));
        }
    }
}

void TIniFile::ReadSections(TStrings* Strings)
{
    Strings->Clear();
    IniLines file = ReadLines(fileName_);
    for (const std::u16string& line : file.lines) {
        std::u16string_view name;
        if (SectionName(line, name)) {
            Strings->Add(UnicodeString(name));
        }
    }
}

// Removes the first section of that name with everything up to the next header, comments and blank
// lines included. When there is none, the file is not written at all.
void TIniFile::EraseSection(const UnicodeString& Section)
{
    IniLines file = ReadLines(fileName_);
    size_t header = 0;
    size_t end = 0;
    FindSection(file, Section, header, end);
    if (header == std::u16string::npos) {
        return;
    }
    file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(header),
                     file.lines.begin() + static_cast<std::ptrdiff_t>(end));
    WriteLines(fileName_, file);
}

// Takes out the line ReadString answers from, the first match in the first section of that name.
// Without a match the file stays untouched.
void TIniFile::DeleteKey(const UnicodeString& Section, const UnicodeString& Ident)
{
    IniLines file = ReadLines(fileName_);
    size_t header = 0;
    size_t end = 0;
    FindSection(file, Section, header, end);
    if (header == std::u16string::npos) {
        return;
    }
    size_t line = FindKey(file, header, end, Ident);
    if (line == std::u16string::npos) {
        return;
    }
    file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(line));
    WriteLines(fileName_, file);
}

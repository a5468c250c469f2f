/*
 * Keeps INI texts in memory as an ordered list of sections, each with an ordered list of entries,
 * and finds names by linear search without regard to letter case. SetText parses UTF-8 text into
 * that list through WriteString, so parsed and written values follow the same rules, and Text
 * writes the list back. The integer, boolean and existence calls of the base class hold no data;
 * they are built on the virtual string and listing calls, so they work for any derived class.
 */
#include "platform/skin/IniFiles.h"

#include "platform/win/WinString.h"

#include <algorithm>

namespace {

// Returns a view into the caller's characters, so the result must not outlive them. The carriage
// return is cut only at the end, where splitting a "\r\n" text at '\n' leaves it.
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

// Takes an optional sign, then an optional hexadecimal prefix, then digits to the end of the text:
// "-$10" gives -16, and "12px" gives Default because of the 'p'.
int TCustomIniFile::ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, int Default)
{
    // Copied into a string of its own, since the trimmed view may point into temporaries that end
    // with this statement.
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
    // compare takes at most the characters left, so a lone "-" with i at its end is still in
    // range.
    if (text.compare(i, 2, u"0x") == 0 || text.compare(i, 2, u"0X") == 0) {
        base = 16;
        i += 2;
    } else if (i < text.size() && text[i] == u'$') {
        base = 16;
        i += 1;
    }
    // A sign or prefix without digits, such as "-", "$" or "0x", is no number.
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
        // Checked after each digit, so value stays within 32 bits and the next multiplication
        // can't overflow 64 bits, however long the text is.
        if (value > 0xFFFFFFFFull) {
            return Default;
        }
    }
    // Hexadecimal texts name 32-bit patterns ($FF000010 is a system colour); decimal ones must fit.
    if (base == 10 && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) {
        return Default;
    }
    uint32_t bits = static_cast<uint32_t>(value);
    // Negated as unsigned, which is defined for every value: -2147483648 arrives as 0x80000000 and
    // stays that pattern, the lowest int. Without a sign, $FF000010 becomes -16777200.
    if (negative) {
        bits = 0u - bits;
    }
    return static_cast<int>(bits);
}

void TCustomIniFile::WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, int Value)
{
    WriteString(Section, Ident, UnicodeString(Platform::FormatInt(Value)));
}

bool TCustomIniFile::ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default)
{
    // Default travels as 1 or 0, so a missing or malformed value comes back as Default; a text
    // such as "yes" is malformed here.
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

// Searches the key list instead of reading the value, so a key with an empty value counts as
// existing.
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

// Replaces all earlier content. Sections and keys that come again are merged, the last value
// winning: "A=1" and then "a=2" in one section leave the single entry A=2.
void TMemIniFile::SetText(const std::string& Utf8Text)
{
    sections_.clear();
    std::string_view bytes(Utf8Text);
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    const std::u16string text = Platform::Utf8ToUtf16(bytes);
    // Points into sections_, whose elements may move when a section is added, so it is set anew at
    // each header.
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        std::u16string_view line = TrimIni(std::u16string_view(text).substr(pos, end - pos));
        // For a last line without '\n' this goes past the end of the text and ends the loop.
        pos = end + 1;
        if (line.empty() || line.front() == u';') {
            continue;
        }
        if (line.front() == u'[' && line.back() == u']') {
            // Only the brackets are cut; blanks just inside them stay part of the name.
            UnicodeString name(line.substr(1, line.size() - 2));
            current = Find(name);
            if (!current) {
                sections_.push_back(Section{name.Std(), {}});
                current = &sections_.back();
            }
            continue;
        }
        // The first '=' splits the line, so "a=b=c" gives key "a" and value "b=c".
        size_t eq = line.find(u'=');
        if (!current || eq == std::u16string_view::npos) {
            continue;
        }
        UnicodeString key(TrimIni(line.substr(0, eq)));
        UnicodeString value(TrimIni(line.substr(eq + 1)));
        if (key.IsEmpty()) {
            continue;
        }
        // The section exists already, so this adds none and current stays valid.
        WriteString(UnicodeString(current->name), key, value);
    }
}

// Writes a blank line after each section. Comments and skipped lines of the parsed text don't come
// back, as SetText doesn't store them.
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

// The pointer holds only until sections_ is changed; null means there is no such section.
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
    // The type is qualified because the parameter Section hides its name here.
    if (TMemIniFile::Section* s = Find(Section)) {
        for (const Entry& e : s->entries) {
            if (Platform::EqualNoCase(e.key, Ident.Std())) {
                return UnicodeString(e.value);
            }
        }
    }
    return Default;
}

// Adds the section or key at the end if it is missing. An existing key keeps its place and its
// first spelling; only the value changes.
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

// Does nothing for an unknown name.
void TMemIniFile::EraseSection(const UnicodeString& Section)
{
    sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                   [&](const TMemIniFile::Section& s) {
                                       return Platform::EqualNoCase(s.name, Section.Std());
                                   }),
                    sections_.end());
}

// The section stays in the list even when its last key goes.
void TMemIniFile::DeleteKey(const UnicodeString& Section, const UnicodeString& Ident)
{
    if (TMemIniFile::Section* s = Find(Section)) {
        s->entries.erase(
            std::remove_if(s->entries.begin(), s->entries.end(),
                           [&](const Entry& e) { return Platform::EqualNoCase(e.key, Ident.Std()); }),
            s->entries.end());
    }
}

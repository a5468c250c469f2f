#pragma once

// The ".sil" text layout of the translation pack, used both for the built-in stores compiled into
// the programs and for the external translation file beside a program:
//
//   EF BB BF                                  the UTF-8 byte order mark, always
//   ; a comment                               lines beginning with ';' are skipped
//   [Languages]                               the language names, in language-number order
//   Count=13
//   1=English
//   ...
//   [StoreName]                               one section per store (form or data module)
//   IDS_0=Text 1<TAB>Text 2<TAB>...           a line per key, one text per language
//   btnOK.Caption=OK<TAB>ОК<TAB>...            component properties by "Component.Property"
//
// Texts are separated by the delimiter character (a tab); a line with fewer texts than languages
// leaves the rest empty, so a store falls back to its design language for them. Carriage returns
// before the line feed are dropped. Texts are kept as written; escape sequences are resolved by the
// store that returns them. A text holds no line break: the lines of a string-list property
// ("lstChoices.Items=One\nTwo") are separated by the escape "\n", which the store resolves.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class PLATFORM_API TsiLangFile
{
public:
    using Texts = std::vector<std::u16string>;
    using Section = std::map<std::u16string, Texts>;

    // Parses the whole layout. False leaves the object empty and Error() names the first fault
    // (with its line number); nothing is half-read.
    bool Parse(const uint8_t* data, size_t size);
    bool Parse(const std::string& bytes)
    {
        return Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // Reads and parses a file; false with Error() set when it cannot be read or parsed.
    bool LoadFromFile(const UnicodeString& FileName);

    // Writes the layout (with its byte order mark); Parse of the result gives an equal object.
    std::string Serialize() const;

    void Clear();
    const std::vector<std::u16string>& LangNames() const { return langNames_; }
    void SetLangNames(std::vector<std::u16string> Names) { langNames_ = std::move(Names); }
    int NumOfLanguages() const { return static_cast<int>(langNames_.size()); }
    const std::map<std::u16string, Section>& Sections() const { return sections_; }
    const Section* FindSection(const std::u16string& Name) const;
    void SetText(const std::u16string& SectionName, const std::u16string& Key, Texts Values);
    const UnicodeString& Error() const { return error_; }

    static constexpr char16_t Delimiter = u'\t';
    // Upper bounds that keep a damaged file from asking for absurd amounts of memory.
    static constexpr int MaxLanguages = 64;
    static constexpr size_t MaxFileSize = 64u * 1024u * 1024u;

private:
    bool Fail(size_t line, const char* what);

    std::vector<std::u16string> langNames_;
    std::map<std::u16string, Section> sections_;
    UnicodeString error_;
};

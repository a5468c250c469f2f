#pragma once

// INI texts in memory, as the skin pack reads and writes them: sections of key=value lines.
// The class library's INI unit is not part of our class-library stand-in yet, so the skin pack
// brings the two classes it and its callers need. Section and key names compare without regard to
// letter case, as Windows INI files do; values keep their case.

#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

#include <string>
#include <vector>

class PLATFORM_API TCustomIniFile : public TObject
{
public:
    virtual UnicodeString ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                                     const UnicodeString& Default) = 0;
    virtual void WriteString(const UnicodeString& Section, const UnicodeString& Ident,
                             const UnicodeString& Value) = 0;
    virtual void ReadSection(const UnicodeString& Section, TStrings* Strings) = 0;
    virtual void ReadSections(TStrings* Strings) = 0;
    virtual void EraseSection(const UnicodeString& Section) = 0;
    virtual void DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) = 0;

    // Decimal, or hexadecimal after "0x" or "$"; anything else gives Default.
    int ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, int Default);
    void WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, int Value);
    // True for every non-zero integer; the pack's flags use their own rule (SkinValues.h).
    bool ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default);
    void WriteBool(const UnicodeString& Section, const UnicodeString& Ident, bool Value);
    bool SectionExists(const UnicodeString& Section);
    bool ValueExists(const UnicodeString& Section, const UnicodeString& Ident);
};

class PLATFORM_API TMemIniFile : public TCustomIniFile
{
public:
    TMemIniFile() = default;
    // Reads the lines; a UTF-8 byte order mark at the start is dropped. Lines outside any section
    // and comment lines (';') are ignored.
    explicit TMemIniFile(const std::string& Utf8Text) { SetText(Utf8Text); }

    void SetText(const std::string& Utf8Text);
    // The whole text in UTF-8, sections and keys in their order, "\r\n" line ends.
    std::string Text() const;
    void Clear() { sections_.clear(); }

    UnicodeString ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                             const UnicodeString& Default) override;
    void WriteString(const UnicodeString& Section, const UnicodeString& Ident,
                     const UnicodeString& Value) override;
    void ReadSection(const UnicodeString& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void EraseSection(const UnicodeString& Section) override;
    void DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) override;

private:
    struct Entry
    {
        std::u16string key;
        std::u16string value;
    };
    struct Section
    {
        std::u16string name;
        std::vector<Entry> entries;
    };
    Section* Find(const UnicodeString& Name);

    std::vector<Section> sections_;
};

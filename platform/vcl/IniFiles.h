#pragma once

// INI texts: sections of key=value lines. Section and key names compare without regard to letter
// case, as Windows INI files do; values keep their case. TMemIniFile holds a text in memory (the
// skin pack reads and writes its skins so); TIniFile works on a file, reading it at every call and
// writing every change through to it at once.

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

// Raised when a TIniFile cannot write its file ("Unable to write to <file>").
class PLATFORM_API EIniFileException : public Exception
{
public:
    explicit EIniFileException(const UnicodeString& Msg) : Exception(Msg) {}
};

// An INI file on disk. Reads see the file as it is now (a missing or unreadable file reads as
// empty); each write reads the file, changes its one line (or adds it at the end of its section,
// or a new section at the end of the file) and replaces the file atomically, so other lines,
// comments included, stay as they were. Where a section or key occurs twice, the first one counts.
// The file is UTF-8 (a byte order mark is kept); new lines end in CR LF.
class PLATFORM_API TIniFile : public TCustomIniFile
{
public:
    explicit TIniFile(const UnicodeString& FileName) : fileName_(FileName) {}
    const UnicodeString& FileName() const { return fileName_; }

    UnicodeString ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                             const UnicodeString& Default) override;
    void WriteString(const UnicodeString& Section, const UnicodeString& Ident,
                     const UnicodeString& Value) override;
    void ReadSection(const UnicodeString& Section, TStrings* Strings) override;
    void ReadSections(TStrings* Strings) override;
    void EraseSection(const UnicodeString& Section) override;
    void DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) override;
    // Writes already went through; kept for the callers that flush.
    void UpdateFile() {}

private:
    UnicodeString fileName_;
};

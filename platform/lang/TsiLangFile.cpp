/*
 * Turns the bytes of a ".sil" layout into language names and sections of texts, and back.
 * LoadFromFile collects the bytes for Parse, which walks the lines with the current section as its
 * state; the language list as a whole, and the texts against its count, are checked only after the
 * last line. Faults go through Fail, which empties the object before it stores the message.
 * Serialize writes what Parse reads, so a change to the line rules of one needs the matching
 * change in the other.
 */
#include "platform/lang/TsiLangFile.h"

#include "platform/win/WinString.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr char kLanguagesSection[] = "Languages";

// Strips spaces and tabs only; a carriage return at the end stays part of a name. The result is a
// view into the caller's characters.
std::u16string_view TrimView(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t')) {
        s.remove_suffix(1);
    }
    return s;
}

// Gives one text more than there are delimiters, so empty texts keep their place: "Name<TAB><TAB>"
// gives three texts, the last two empty, and an empty value gives one empty text.
std::vector<std::u16string> SplitTexts(std::u16string_view value)
{
    std::vector<std::u16string> texts;
    size_t start = 0;
    for (;;) {
        size_t p = value.find(TsiLangFile::Delimiter, start);
        if (p == std::u16string_view::npos) {
            texts.emplace_back(value.substr(start));
            return texts;
        }
        texts.emplace_back(value.substr(start, p - start));
        start = p + 1;
    }
}

} // namespace

bool TsiLangFile::Fail(size_t line, const char* what)
{
    Clear();
    char buffer[160];
    if (line > 0) {
        std::snprintf(buffer, sizeof buffer, "line %zu: %s", line, what);
    } else {
        std::snprintf(buffer, sizeof buffer, "%s", what);
    }
    error_ = UnicodeString(std::string(buffer));
    return false;
}

void TsiLangFile::Clear()
{
    langNames_.clear();
    sections_.clear();
    error_ = UnicodeString();
}

bool TsiLangFile::Parse(const uint8_t* data, size_t size)
{
    Clear();
    if (size > MaxFileSize) {
        return Fail(0, "the file is too large");
    }
    if (size < 3 || data[0] != 0xEF || data[1] != 0xBB || data[2] != 0xBF) {
        return Fail(0, "the file does not begin with the UTF-8 byte order mark");
    }
    const std::u16string text =
        Platform::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data) + 3, size - 3));

    enum class Where
    {
        Nowhere,
        Languages,
        Store
    };
    Where where = Where::Nowhere;
    Section* store = nullptr;
    long count = -1;
    std::map<long, std::u16string> names;
    bool sawLanguages = false;

    size_t lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string::npos) {
            end = text.size();
        }
        std::u16string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Drops a single carriage return, the one of a CR LF line end; a second one belongs to the
        // text.
        if (!line.empty() && line.back() == u'\r') {
            line.remove_suffix(1);
        }
        // The trimmed copy only decides what kind of line this is. Keys and texts are cut from the
        // untrimmed line, because trimming would eat the trailing tabs that stand for empty texts.
        std::u16string_view trimmed = TrimView(line);
        if (trimmed.empty() || trimmed.front() == u';') {
            if (end == text.size()) {
                break;
            }
            continue;
        }
        if (trimmed.front() == u'[') {
            if (trimmed.back() != u']' || trimmed.size() < 3) {
                return Fail(lineNo, "a section header is not closed or names nothing");
            }
            std::u16string name(trimmed.substr(1, trimmed.size() - 2));
            if (name == Platform::Utf8ToUtf16(kLanguagesSection)) {
                if (sawLanguages) {
                    return Fail(lineNo, "the language list appears twice");
                }
                sawLanguages = true;
                where = Where::Languages;
                store = nullptr;
            } else {
                where = Where::Store;
                // A section name that comes again continues the same section, and a repeated key
                // takes its later texts. The pointer stays valid while other sections are added,
                // as a std::map does not move its elements.
                store = &sections_[name];
            }
        } else {
            // The first '=' ends the key, so a text may hold further ones.
            size_t eq = line.find(u'=');
            if (eq == std::u16string_view::npos || eq == 0) {
                return Fail(lineNo, "a line is not of the form key=texts");
            }
            std::u16string key(TrimView(line.substr(0, eq)));
            std::u16string_view value = line.substr(eq + 1);
            // Reached by a line such as " =x", whose key is blank but not of zero length.
            if (key.empty()) {
                return Fail(lineNo, "a key is empty");
            }
            if (where == Where::Nowhere) {
                return Fail(lineNo, "a key stands before the first section");
            }
            if (where == Where::Languages) {
                auto number = Platform::ScanInt(TrimView(value));
                auto index = Platform::ScanInt(key);
                if (key == u"Count") {
                    if (!number || *number < 1 || *number > MaxLanguages) {
                        return Fail(lineNo, "the language count is not a number from 1 to 64");
                    }
                    count = static_cast<long>(*number);
                } else if (index && *index >= 1 && *index <= MaxLanguages) {
                    names[static_cast<long>(*index)] = std::u16string(TrimView(value));
                } else {
                    return Fail(lineNo, "the language list holds a key that is no language number");
                }
            } else {
                Texts texts = SplitTexts(value);
                // Only the fixed limit can be checked here, since the language list may come after
                // the stores; the file's own count is applied after the last line.
                if (static_cast<int>(texts.size()) > MaxLanguages) {
                    return Fail(lineNo, "a key holds more texts than languages are allowed");
                }
                (*store)[key] = std::move(texts);
            }
        }
        if (end == text.size()) {
            break;
        }
    }

    if (!sawLanguages || count < 1) {
        return Fail(0, "the file has no language list with its count");
    }
    // The keys are distinct, so the right number of them running from 1 to count leaves no gap:
    // Count=3 with languages 1, 2 and 4 has three names but ends at 4 and is refused. The size
    // test comes first and, with count at least 1, keeps begin() and rbegin() off an empty map.
    if (static_cast<long>(names.size()) != count || names.begin()->first != 1 ||
        names.rbegin()->first != count) {
        return Fail(0, "the language list does not name every language from 1 to its count");
    }
    for (auto& [number, name] : names) {
        if (name.empty()) {
            return Fail(0, "a language has no name");
        }
        langNames_.push_back(name);
    }
    for (auto& [name, section] : sections_) {
        for (auto& [key, texts] : section) {
            if (static_cast<long>(texts.size()) > count) {
                // The message is built before Fail is called, because Fail clears the sections
                // that name and key refer to.
                std::u16string where16 = name + u"/" + key;
                error_ = UnicodeString();
                const std::string what =
                    "the key " + Platform::Utf16ToUtf8(where16) + " holds more texts than languages";
                return Fail(0, what.c_str());
            }
        }
    }
    return true;
}

bool TsiLangFile::LoadFromFile(const UnicodeString& FileName)
{
    Clear();
    std::ifstream in(FileName.ToUtf8(), std::ios::binary);
    if (!in) {
        return Fail(0, "the file cannot be opened");
    }
    std::string bytes;
    char buffer[65536];
    // The last, shorter block makes read() fail but still counts bytes in gcount(), so both are
    // tested. The size check inside the loop stops an oversized file at most one buffer past the
    // limit.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        if (bytes.size() > MaxFileSize) {
            return Fail(0, "the file is too large");
        }
    }
    return Parse(bytes);
}

std::string TsiLangFile::Serialize() const
{
    std::u16string out;
    // The reader drops one carriage return before each line feed, so a line whose last text ends
    // in one gets a second: the text then reads back as it was.
    auto endLine = [&out] {
        if (!out.empty() && out.back() == u'\r') {
            out += u'\r';
        }
        out += u'\n';
    };
    out += u"[Languages]\n";
    out += u"Count=" + Platform::FormatInt(NumOfLanguages()) + u"\n";
    for (int i = 0; i < NumOfLanguages(); ++i) {
        out += Platform::FormatInt(i + 1) + u"=" + langNames_[static_cast<size_t>(i)];
        endLine();
    }
    for (auto& [name, section] : sections_) {
        // The blank line before a header is for readers only; Parse skips it.
        out += u"\n[" + name + u"]\n";
        for (auto& [key, texts] : section) {
            out += key + u"=";
            for (size_t i = 0; i < texts.size(); ++i) {
                if (i > 0) {
                    out += Delimiter;
                }
                out += texts[i];
            }
            endLine();
        }
    }
    return "\xEF\xBB\xBF" + Platform::Utf16ToUtf8(out);
}

// Null means no such section, while a section without keys gives an empty map. The pointer is into
// this object and ends with the next Clear or Parse.
const TsiLangFile::Section* TsiLangFile::FindSection(const std::u16string& Name) const
{
    auto it = sections_.find(Name);
    return it == sections_.end() ? nullptr : &it->second;
}

// Creates the section when it is new and replaces the whole list of the key's texts.
void TsiLangFile::SetText(const std::u16string& SectionName, const std::u16string& Key, Texts Values)
{
    sections_[SectionName][Key] = std::move(Values);
}

// The translation stores the programs carry (every ".sil" file of resources/lang and the
// display-name store made from resources/data): every entry holds all 13 languages, and each
// translation keeps the English text's format placeholders (%s, %d, %1 ...), access keys ('&')
// and line breaks, so a translated caption still fills in its values and keeps its shortcut.

#include "resources/BuiltinResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> SplitTabs(const std::string& text)
{
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(text);
    while (std::getline(in, cell, '\t')) {
        cells.push_back(cell);
    }
    if (!text.empty() && text.back() == '\t') {
        cells.push_back("");
    }
    return cells;
}

// The placeholders of a text in order ("%s", "%1", "%.2f", "%n"), with "%%" left out.
std::vector<std::string> Placeholders(const std::string& text)
{
    static const std::regex placeholder("%%|%[0-9]+|%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z]");
    std::vector<std::string> found;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
        if (it->str() != "%%") {
            found.push_back(it->str());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

int Count(const std::string& text, const std::string& what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

// Access keys: a '&' that is not one of a "&&" pair.
int AccessKeys(const std::string& text)
{
    int count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                ++i;
            } else {
                ++count;
            }
        }
    }
    return count;
}

struct Entry
{
    std::string store;
    std::string key;
    std::vector<std::string> cells;
};

std::vector<Entry> Entries()
{
    std::vector<Entry> entries;
    for (std::string_view file : BuiltinResources::LanguageFiles()) {
        std::istringstream lines{std::string(file)};
        std::string section;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (line.rfind("\xEF\xBB\xBF", 0) == 0) {
                line.erase(0, 3);
            }
            if (line.empty() || line[0] == ';') {
                continue;
            }
            if (line[0] == '[') {
                section = line;
                continue;
            }
            const size_t equals = line.find('=');
            if (section == "[Languages]" || equals == std::string::npos) {
                continue;
            }
            entries.push_back({section, line.substr(0, equals), SplitTabs(line.substr(equals + 1))});
        }
    }
    return entries;
}

TEST(TranslationStores, EveryEntryHasAllThirteenLanguages)
{
    const std::vector<Entry> entries = Entries();
    ASSERT_GT(entries.size(), 100u);
    for (const Entry& entry : entries) {
        ASSERT_FALSE(entry.cells.empty()) << entry.store << " " << entry.key;
        EXPECT_EQ(entry.cells.size(), 13u) << entry.store << " " << entry.key << " = " << entry.cells[0];
        for (size_t i = 1; i < entry.cells.size(); ++i) {
            EXPECT_FALSE(entry.cells[i].empty() && !entry.cells[0].empty())
                << entry.store << " " << entry.key << ": language " << i + 1 << " is empty";
        }
    }
}

TEST(TranslationStores, TranslationsKeepPlaceholdersAccessKeysAndLineBreaks)
{
    for (const Entry& entry : Entries()) {
        const std::string& english = entry.cells[0];
        for (size_t i = 1; i < entry.cells.size(); ++i) {
            const std::string& text = entry.cells[i];
            const std::string where = entry.store + " " + entry.key + ", language " + std::to_string(i + 1);
            EXPECT_EQ(Placeholders(text), Placeholders(english)) << where << ": " << text;
            EXPECT_EQ(AccessKeys(text), AccessKeys(english)) << where << ": " << text;
            EXPECT_EQ(Count(text, "\\n"), Count(english, "\\n")) << where << ": " << text;
        }
    }
}

// The display names are translated by English text in resources/data: every name the tables use
// has its row, and no cell of a row is left empty (an empty cell would show English).
TEST(TranslationStores, EveryDisplayNameIsTranslated)
{
    const std::string data = ORBELLE_SOURCE_DIR "/resources/data/";
    std::map<std::string, std::vector<std::string>> translations;
    std::ifstream table(data + "DisplayNameTranslations.tsv");
    ASSERT_TRUE(table) << data;
    for (std::string line; std::getline(table, line);) {
        if (!line.empty() && line[0] != '#') {
            const std::vector<std::string> cells = SplitTabs(line);
            translations[cells[0]] = cells;
        }
    }
    for (const char* name : {"EffectNames.tsv", "TransitionNames.tsv", "CategoryNames.tsv"}) {
        std::ifstream rows(data + name);
        ASSERT_TRUE(rows) << name;
        for (std::string line; std::getline(rows, line);) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            const std::string english = line.substr(line.find('\t') + 1);
            const auto row = translations.find(english);
            if (row == translations.end()) {
                ADD_FAILURE() << name << ": \"" << english << "\" has no translations";
                continue;
            }
            ASSERT_EQ(row->second.size(), 13u) << english;
            for (size_t i = 1; i < 13; ++i) {
                EXPECT_FALSE(row->second[i].empty()) << english << ": language " << i + 1 << " is empty";
            }
        }
    }
}

} // namespace

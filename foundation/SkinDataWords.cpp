/*
 * Keeps the bound in-house words in a map and hands them to TspSkinData in the fixed order of
 * InhouseSkinWords. Every accepted binding passes the whole table on again.
 */
#include "foundation/SkinDataWords.h"

#include <map>

namespace {

std::map<std::u16string, TspSkinControlWord>& Bindings()
{
    // Built on first use, so a binding made during static initialisation finds it ready.
    static std::map<std::u16string, TspSkinControlWord> bindings;
    return bindings;
}

} // namespace

const std::vector<UnicodeString>& InhouseSkinWords()
{
    static const std::vector<UnicodeString> words = {
        u"timeline",        u"envelope",     u"maskspin",         u"traffgraphic",
        u"storyboard",      u"diskinfoview", u"thumbnailbrowser", u"multytrim",
        u"edittrackbar",    u"diskinfo",     u"scaleslider3",     u"groupline",
        u"formshadow",      u"line",         u"selection",        u"exttreeview",
        u"boundlessslider", u"qivslider",    u"panellistview",    u"simplediagram",
        u"jextabcontrol",   u"jextreeview",  u"treecombobox",     u"audiotransformdisplay",
        u"mubskindata",
    };
    return words;
}

bool BindInhouseSkinWord(const TspSkinControlWord& Word)
{
    bool known = false;
    for (const UnicodeString& w : InhouseSkinWords()) {
        known = known || w == Word.Word;
    }
    // A refused entry leaves the map and the registered table as they were.
    if (!known || !Word.Create || !Word.IsInstance) {
        return false;
    }
    Bindings()[Word.Word.Std()] = Word;
    RegisterInhouseSkinWords();
    return true;
}

// Walks the word list, not the map, so binding order does not show: line bound before timeline
// still comes after it. Unbound words are skipped.
void RegisterInhouseSkinWords()
{
    std::vector<TspSkinControlWord> ordered;
    for (const UnicodeString& w : InhouseSkinWords()) {
        auto it = Bindings().find(w.Std());
        if (it != Bindings().end()) {
            ordered.push_back(it->second);
        }
    }
    TspSkinData::SetControlWords(ordered);
}

/*
 * Reads a preset's description from the attributes of an XML root element and picks its display
 * name by language. LoadFromFile fills the fields, resets the display name to the plain name and
 * parses the translation table; SetLanguage then looks a language up in that table. It therefore
 * has to be called again after each load, as the collection does when it adds a preset.
 */
#include "discmenu/model/PresetMetadata.h"

#include "discmenu/model/PathConverter.h"
#include "discmenu/model/TypedText.h"

#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeWrapper.h"

#include "platform/com/ComBstr.h"
#include "platform/vcl/SysUtils.h"

namespace Presets {

namespace {

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

// Works on the half-open range from begin to end; a range of nothing but white space gives an
// empty text.
UnicodeString Trimmed(const char16_t* begin, const char16_t* end)
{
    while (begin < end && IsSpace(*begin)) {
        ++begin;
    }
    while (end > begin && IsSpace(end[-1])) {
        --end;
    }
    return UnicodeString(std::u16string(begin, end).c_str());
}

// The attribute's text, or an empty text when the element has no such attribute.
UnicodeString Attribute(const XML::XMLNodeWrapper& node, const WCHAR* name, bool* present = nullptr)
{
    Com::Bstr value;
    // The result tells a missing attribute from an empty one, which the text alone cannot show.
    const bool read = node.GetAttributeValue(name, value.Out(), u"");
    UnicodeString text(value.Str().c_str());
    if (present) {
        *present = read;
    }
    return text;
}

} // namespace

// For "en:Blue; de :Blau" the first pass stores ("en", "Blue") and the second trims " de " to "de"
// and stores "Blau". The code runs to the next ':' and the text to the next ';', so a text may
// itself contain ':'. Without a ':' the whole rest becomes a code with an empty text. An empty
// input leaves no entries.
void PresetMetadata::Translator::Parse(const UnicodeString& text)
{
    entries.clear();
    const std::u16string whole(text.c_str(), static_cast<size_t>(text.Length()));
    const char16_t* p = whole.data();
    const char16_t* end = p + whole.size();
    while (p < end) {
        const char16_t* colon = p;
        while (colon < end && *colon != u':') {
            ++colon;
        }
        UnicodeString code = Trimmed(p, colon);
        p = colon < end ? colon + 1 : end;
        const char16_t* semicolon = p;
        while (semicolon < end && *semicolon != u';') {
            ++semicolon;
        }
        UnicodeString translation(std::u16string(p, semicolon).c_str());
        p = semicolon < end ? semicolon + 1 : end;
        entries.emplace_back(std::move(code), std::move(translation));
        if (p == end && semicolon < end) {
            // A text that ends with ";" leaves a last entry with an empty code.
            entries.emplace_back(UnicodeString(), UnicodeString());
        }
    }
}

// When a code occurs twice the earlier entry wins. The pointer leads into the table and is valid
// only until the next Parse or assignment.
const UnicodeString* PresetMetadata::Translator::Find(const UnicodeString& language) const
{
    for (const auto& entry : entries) {
        if (entry.first == language) {
            return &entry.second;
        }
    }
    return nullptr;
}

PresetMetadata::PresetMetadata() : translator(std::make_unique<Translator>()) {}

// Copies the table itself, not the pointer, so each object parses and searches its own. The
// translator is created in every constructor and is never null.
PresetMetadata::PresetMetadata(const PresetMetadata& other)
    : name(other.name), displayName(other.displayName), catalog(other.catalog),
      thumbnailPath(other.thumbnailPath), filter(other.filter),
      translator(std::make_unique<Translator>(*other.translator))
{
}

PresetMetadata& PresetMetadata::operator=(const PresetMetadata& other)
{
    if (this != &other) {
        name = other.name;
        displayName = other.displayName;
        catalog = other.catalog;
        thumbnailPath = other.thumbnailPath;
        filter = other.filter;
        *translator = *other.translator;
    }
    return *this;
}

PresetMetadata::~PresetMetadata() = default;

bool PresetMetadata::LoadFromFile(const UnicodeString& file, EditorBase::PathConverter* converter)
{
    XML::XMLDocumentWrapper document;
    if (file.IsEmpty() || !document.Load(file.c_str())) {
        return false;
    }
    XML::XMLNodeWrapper root = document.GetRootNode();
    // Up to here no field has been changed, so a failed load keeps the previous description.
    if (!root.IsValid()) {
        return false;
    }
    // Owns the fallback converter until the function returns; converter only borrows it. For
    // "/packs/blue/preset.xml" the base is "/packs/blue/", so "$basepath$thumb.png" becomes
    // "/packs/blue/thumb.png".
    std::unique_ptr<EditorBase::PathConverter> own;
    if (!converter) {
        own = std::make_unique<EditorBase::PathConverter>(ExtractFilePath(file));
        converter = own.get();
    }
    name = Attribute(root, u"preset_name");
    displayName = name;
    translator->Parse(Attribute(root, u"preset_name_translation"));
    bool present = false;
    const UnicodeString filterText = Attribute(root, u"preset_filter", &present);
    int value = 0;
    // A missing attribute or a text that TextToInt refuses gives 0.
    filter = present && EditorBase::TextToInt(filterText, value) ? value : 0;
    catalog = Attribute(root, u"preset_catalog");
    thumbnailPath = Attribute(root, u"preset_thumbpath");
    // An empty path stays empty, which the preset takes to mean that it has no thumbnail.
    if (!thumbnailPath.IsEmpty()) {
        thumbnailPath = converter->ToAbsolute(thumbnailPath);
    }
    return true;
}

void PresetMetadata::SetLanguage(const UnicodeString& language)
{
    const UnicodeString* translation = translator->Find(language);
    // An empty translation counts as none, so a preset is not left without a display name by an
    // entry such as "de:".
    if (translation && !translation->IsEmpty()) {
        displayName = *translation;
    }
}

} // namespace Presets

#pragma once

// A node that maps text keys to translated texts for one language, saved as "Text" children
// with "key" and "value" and the language as the element's "language" attribute. A style keeps
// a list of them (TranslationList) as its "TranslationTable" child.

#include "discmenu/model/CompositeNode.h"
#include "discmenu/model/Node.h"

#include <memory>
#include <utility>
#include <vector>

namespace EditorBase {

class Translation : public Node
{
public:
    static constexpr int kTypeId = 0x602;

    Translation() = default;

    int GetTypeId() const override { return kTypeId; }
    void SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter) override;
    // "language" sets the language, a key of the table its text; other names go to the node.
    bool SetAttribute(const UnicodeString& name, const VARIANT& value) override;
    Node* Clone() const override;
    // Replaces the text of the key or appends it; a recorded change named by the key.
    virtual void SetText(const UnicodeString& key, const UnicodeString& value);
    // Nothing for an index outside 0..count-1.
    virtual void SetTextAt(int index, const UnicodeString& value);

    // Nothing when equal to the current one; otherwise a recorded change "language" that merges
    // with the next one (merge mode 1).
    void SetLanguage(const UnicodeString& language);
    const UnicodeString& GetLanguage() const { return language_; }
    // Empty when absent.
    UnicodeString GetText(const UnicodeString& key) const;
    bool HasKey(const UnicodeString& key) const;
    int GetCount() const;
    // Empty outside 0..count-1.
    UnicodeString GetKeyAt(int index) const;
    UnicodeString GetValueAt(int index) const;

protected:
    // The prototype's texts in order; the language starts empty.
    Translation(const Translation& prototype);
    ~Translation() override = default;

private:
    using Entry = std::pair<UnicodeString, UnicodeString>;
    int IndexOf(const UnicodeString& key) const;

    std::unique_ptr<std::vector<Entry>> texts_;
    UnicodeString language_;
};

using TranslationList = NodeList<Translation, 0x603>;

} // namespace EditorBase

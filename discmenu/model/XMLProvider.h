#pragma once

// An abstract node that hands out XML texts by number, filled on first use by the derived
// class's Fill (the built-in menu templates). The texts never enter documents: the node writes
// and reads nothing. A failed Fill leaves it unloaded, and the next GetText tries again.

#include "discmenu/model/Node.h"

#include <utility>
#include <vector>

namespace EditorBase {

class XMLProvider : public Node
{
public:
    XMLProvider() = default;

    void SaveToXml(const XML::XMLNodeWrapper& element, PathConverter* converter) override;
    bool LoadFromXml(const XML::XMLNodeWrapper& element, PathConverter* converter) override;

    // The text of the "XMLFILE" resource of that name in the program (UTF-8); empty when there
    // is none or it is empty.
    virtual UnicodeString LoadResourceText(const UnicodeString& name);
    // False for an empty text; numbers are not checked for duplicates (a lookup finds the first).
    virtual bool AddText(const UnicodeString& text, int number);
    virtual bool Fill() = 0;
    // Fills on first use; empty when there is no text of that number or Fill failed.
    virtual UnicodeString GetText(int number);

    bool IsLoaded() const { return loaded_; }

protected:
    // A copy has its own empty table and fills on first use.
    XMLProvider(const XMLProvider& prototype) : Node(prototype) {}
    ~XMLProvider() override = default;

private:
    std::vector<std::pair<int, UnicodeString>> texts_;
    bool loaded_ = false;
};

} // namespace EditorBase

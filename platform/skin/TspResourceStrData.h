#pragma once

// The skin pack's interface texts (window menus, caption-button hints, edit menus, its own
// dialogs) as "KEY=text" lines, with the character set their font uses. A new object holds the
// pack's English texts; the pack answers an empty text for a key the list does not hold.

#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

#include <cstdint>

class PLATFORM_API TspResourceStrData : public TComponent
{
public:
    explicit TspResourceStrData(TComponent* AOwner);

    TStringList* ResStrings() { return &resStrings_; }
    uint8_t CharSet() const { return charSet_; }
    void SetCharSet(uint8_t Value) { charSet_ = Value; }
    UnicodeString GetResStr(const UnicodeString& Key) const;

    // The pack's built-in English texts, "KEY=text" in the pack's order.
    static const TStringList& DefaultStrings();

private:
    TStringList resStrings_;
    uint8_t charSet_ = 1;
};

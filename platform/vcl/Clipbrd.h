#pragma once

// The class library's clipboard object over the clipboard calls (WinClipboard.h): text only.
// User-interface thread only, as the clipboard calls are.

#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

class PLATFORM_API TClipboard : public TPersistent
{
public:
    TClipboard() = default;
    ~TClipboard() override;

    // Opens are counted: only the first opens the clipboard and only the matching last Close
    // closes it. Exception ("Cannot open clipboard") when it cannot be opened.
    void Open();
    void Close();
    // Empties the clipboard (opening it for the call when needed).
    void Clear();
    bool HasFormat(Word Format) const;
    // The clipboard's text, empty when it holds none.
    UnicodeString AsText();
    // Replaces the clipboard's content with the text (as CF_UNICODETEXT).
    void SetAsText(const UnicodeString& Value);

private:
    int openCount_ = 0;
    bool emptied_ = false;
};

// The program's one clipboard object, made on first use.
PLATFORM_API TClipboard* Clipboard();

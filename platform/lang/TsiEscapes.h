#pragma once

// The translation pack's escape-sequence option: C escapes in a store's texts, resolved when code
// asks a store for a key.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

// Resolves \n \r \t \a \b \f \v, \\ \" \' \?, one to three octal digits and \x with one or two
// hexadecimal digits. Any other backslash sequence, a "\x" without a hexadecimal digit and a
// backslash at the very end stay as they are.
PLATFORM_API UnicodeString siUnescapeText(const UnicodeString& Text);

// The option for every store created from now on (off at start-up); a store keeps the value it
// was created with.
PLATFORM_API void siSetEscapeSequences(bool Value);
PLATFORM_API bool siEscapeSequences();

#pragma once

// The user's message for an error code of the disc writer component (its operationLastError).

#include "platform/lang/TsiLang.h"
#include "platform/vcl/UnicodeString.h"

// The translated text of the code from Store (the burner window's store), the fixed English text
// of the item-tree and session codes, and the empty text, which means that nothing is shown, for
// every other code (0 among them).
UnicodeString WriterErrorText(const TsiLang* Store, int Code);

#pragma once

// A text of a translation store by key, or the program's own text when the store gives an empty
// one (no store, a missing key, a language without the text).

#include "platform/lang/TsiLang.h"
#include "platform/vcl/UnicodeString.h"

UnicodeString LangText(const TsiLang* Store, const UnicodeString& Key, const UnicodeString& Fallback);

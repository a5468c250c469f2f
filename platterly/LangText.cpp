#include "platterly/LangText.h"

UnicodeString LangText(const TsiLang* Store, const UnicodeString& Key, const UnicodeString& Fallback)
{
    const UnicodeString text = Store ? Store->GetText(Key) : UnicodeString();
    return text.IsEmpty() ? Fallback : text;
}

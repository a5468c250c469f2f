/*
 * Implements the string's number conversions by handing the whole text to the SysUtils functions.
 */
#include "platform/vcl/UnicodeString.h"

#include "platform/vcl/SysUtils.h"

int UnicodeString::ToInt() const
{
    return StrToInt(*this);
}

int UnicodeString::ToIntDef(int defaultValue) const
{
    return StrToIntDef(*this, defaultValue);
}

double UnicodeString::ToDouble() const
{
    return StrToFloat(*this);
}

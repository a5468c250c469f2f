#pragma once

// Shortcuts over the thread's error object (SetErrorInfo / GetErrorInfo of ComInterfaces.h).

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"

#include <string>

namespace Com {

// Makes a new error object with this source and description the thread's current one.
PLATFORM_API void SetErrorDescription(const std::u16string& source, const std::u16string& description);
// An error object with this source and description that cannot be changed (it answers only
// IErrorInfo), so one made once may be made the current one of any thread, again and again
// (SetErrorInfo): for a failure given with the same text at every ask. Null when out of memory.
PLATFORM_API ComPtr<IErrorInfo> FixedErrorInfo(const std::u16string& source,
                                               const std::u16string& description);
// Takes the thread's error object (clearing it) and returns its description; empty when none.
PLATFORM_API std::u16string TakeErrorDescription();

} // namespace Com

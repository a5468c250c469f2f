#pragma once

// Byte strings to and from the one-dimensional VT_UI1 safe arrays of the interfaces.

#include "platform/com/OleAuto.h"

#include <cstdint>
#include <vector>

namespace Qiv {

// A new array (lower bound 0) of the bytes for the caller, or null when there are none.
HRESULT BytesToSafeArray(const std::vector<uint8_t>& bytes, SAFEARRAY** array);
// The bytes of a one-dimensional array of one-byte elements; null reads as no bytes. Other
// arrays give E_INVALIDARG, an array longer than maxBytes E_INVALIDARG too.
HRESULT SafeArrayToBytes(SAFEARRAY* array, size_t maxBytes, std::vector<uint8_t>& bytes);

} // namespace Qiv

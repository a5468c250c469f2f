#pragma once

// Base64 (RFC 4648 alphabet, "=" padding) in two flavours: BytesToBase64/Base64ToBytes write
// lines of 76 characters separated by CR LF and read any text, skipping what is not of the
// alphabet; the Base64...Text/String helpers write one line and read whole groups of 4.
// Buffers returned are new arrays that the caller frees with delete[].

#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <string>

// Empty for a null buffer or a length of 0 or less.
std::string BytesToBase64(const BYTE* buffer, int32_t length);
// Null for an empty text (length is then not written).
BYTE* Base64ToBytes(const std::string& text, DWORD& length);

// A zero-terminated text; length 0 (or less) means up to the first zero byte. Null and a length
// of 0 for a null buffer.
char* Base64EncodeText(const BYTE* buffer, int32_t length, int32_t& outLength);
// Zero-terminated bytes; length 0 (or less) means up to the first zero character. Null and a
// length of 0 for a null text. A text that is not whole groups of 4 is decoded as far as it
// goes; characters outside the alphabet count as "A". Never reads or writes outside the buffers.
BYTE* Base64DecodeText(const char* text, int32_t length, int32_t& outLength);

UnicodeString Base64EncodeString(const std::string& bytes);
// The decoded bytes up to the first zero byte.
std::string Base64DecodeString(const std::string& text);

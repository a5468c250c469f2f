#pragma once

// The kit's error: a format error while encoding (length mismatch, bad values) or a write error.

#include "platform/win/Export.h"

#include <stdexcept>
#include <string>

namespace transform {

class PLATFORM_API FSException : public std::runtime_error
{
public:
    explicit FSException(const std::string& text) : std::runtime_error(text) {}
    ~FSException() override;
};

} // namespace transform

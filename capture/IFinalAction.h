#pragma once

// An action meant to run on the output after it is produced: a free-text type and the names
// of its targets. The capture program keeps and writes these; it carries none out.

#include "platform/vcl/UnicodeString.h"

namespace PX3 {

class IFinalAction
{
public:
    virtual UnicodeString GetType() = 0;
    virtual int GetTargetCount() = 0;
    // Empty text for an index outside [0, GetTargetCount()).
    virtual UnicodeString GetTarget(int index) = 0;

protected:
    ~IFinalAction() = default;
};

} // namespace PX3

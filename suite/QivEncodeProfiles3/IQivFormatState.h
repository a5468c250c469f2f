#pragma once

// The component's own view of its format objects: the state behind the public interfaces.
// Answered only by this component's objects, so a format handed in can be told apart from an
// outside one and copied by its property tables.

#include "platform/com/ComInterfaces.h"

namespace Qiv {
class FormatCore;
}

struct IQivFormatState : IUnknown
{
    virtual Qiv::FormatCore& State() = 0;
};
// Ours: a private interface of this component.
COM_INTERFACE_IID(IQivFormatState, "{59474BEE-43BF-44A8-A591-221983EA6FC3}")

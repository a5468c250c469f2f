#pragma once

// The writer's parts (drive core, file-system builder, file source, compression) as the classes
// the writer looks up when it is created: their registration tells the writer it is installed
// whole. The work itself is done by the writer object; a part answers no calls of its own.

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

class CDiscWriterPart : public Com::ComObject<Com::DispatchImpl<IDispatch>>
{
protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

#pragma once

// COM and OLE Automation in one include.

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ComServer.h"
#include "platform/com/OleAuto.h"

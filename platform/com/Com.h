#pragma once

// COM and OLE Automation in one include.

#include "platform/com/ComAggregation.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComInterfaces.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ComServer.h"
#include "platform/com/ComStorage.h"
#include "platform/com/ComStream.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchArguments.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchParams.h"
#include "platform/com/DispatchSink.h"
#include "platform/com/OleAuto.h"
#include "platform/com/RunningObjectTable.h"
#include "platform/com/TypeLib.h"

#pragma once

// The Windows services the system's code calls, in one include.

#include "platform/win/WinError.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"
#include "platform/win/WinTypes.h"
#include "platform/win/WinVersion.h"

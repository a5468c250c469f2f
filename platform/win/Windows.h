#pragma once

// The Windows services the system's code calls, in one include. GDI lives in its own library
// (platform/win/gdi/WinGdi.h), so code that draws includes it by itself.

#include "platform/win/WinArith.h"
#include "platform/win/WinCodePage.h"
#include "platform/win/WinConsole.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinDropFiles.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinFileVersion.h"
#include "platform/win/WinGlobalMemory.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinLibrary.h"
#include "platform/win/WinPdh.h"
#include "platform/win/WinPower.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"
#include "platform/win/WinSystemInfo.h"
#include "platform/win/WinTypes.h"
#include "platform/win/WinVersion.h"

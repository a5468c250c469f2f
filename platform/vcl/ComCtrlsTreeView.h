#pragma once
#include "platform/vcl/ComCtrlsCustomDraw.h"

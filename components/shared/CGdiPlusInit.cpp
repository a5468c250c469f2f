#include "components/shared/CGdiPlusInit.h"

#include "platform/gdiplus/GdiPlus.h"

CGdiPlusInit::~CGdiPlusInit()
{
    if (started_) {
        Gdiplus::GdiplusShutdown(token_);
    }
}

bool CGdiPlusInit::Init()
{
    if (started_) {
        // A second start would leak the first token's start-up.
        return true;
    }
    Gdiplus::GdiplusStartupInput input;
    started_ = Gdiplus::GdiplusStartup(&token_, &input, nullptr) == Gdiplus::Ok ? 1 : 0;
    return true;
}

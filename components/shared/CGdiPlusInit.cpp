#include "components/shared/CGdiPlusInit.h"

#include "platform/gdiplus/GdiPlus.h"

CGdiPlusInit::~CGdiPlusInit()
{
    if (m_started) {
        Gdiplus::GdiplusShutdown(m_token);
    }
}

bool CGdiPlusInit::Init()
{
    if (m_started) {
        // A second start would leak the first token's start-up.
        return true;
    }
    Gdiplus::GdiplusStartupInput input;
    m_started = Gdiplus::GdiplusStartup(&m_token, &input, nullptr) == Gdiplus::Ok ? 1 : 0;
    return true;
}

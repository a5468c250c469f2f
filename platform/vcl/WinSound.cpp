#include "platform/vcl/WinSound.h"

#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"

#include <QApplication>

BOOL MessageBeep(UINT)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    QApplication::beep();
    return TRUE;
}

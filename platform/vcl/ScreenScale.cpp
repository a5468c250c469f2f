#include "platform/vcl/ScreenScale.h"

#include <QGuiApplication>
#include <QScreen>

namespace Platform {

double ScreenPixelRatio()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return 1.0;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    return ratio > 0 ? ratio : 1.0;
}

} // namespace Platform

#pragma once

// The colour the X display shows at a point of a widget, read back from the screen (not from the
// widget's own painting), for tests on a real display.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

inline QColor ScreenPixel(QWidget* widget, int x, int y)
{
    const QPoint at = widget->mapToGlobal(QPoint(x, y));
    return widget->screen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
}

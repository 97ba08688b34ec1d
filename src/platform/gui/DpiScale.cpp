/*
 * Scales a pixel length from 96 dots per inch to the density in use.
 */
#include "platform/gui/DpiScale.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace brimvale::platform
{

int DPIScale(int value, std::optional<double> dpi)
{
    double pixelsPerInch = 96.0;
    if (dpi) {
        pixelsPerInch = *dpi;
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            pixelsPerInch = screen->logicalDotsPerInch();
    }
    // At 120 dots per inch, 10 gives 12.5 and so 13, and -10 gives -13.
    return int(std::lround(double(value) * pixelsPerInch / 96.0));
}

} // namespace brimvale::platform

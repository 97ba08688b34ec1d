/*
 * Stores a window's placement as one line of text and applies it again later. Saving picks the
 * restored rectangle and the show state, formats them and writes them to the settings store.
 * Restoring parses that text, fits the rectangle into the desktop and only then touches the
 * window, so a rejected text changes nothing.
 */
#include "platform/gui/WindowPlacement.h"

#include "platform/Numbers.h"
#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace brimvale::platform
{

namespace
{

constexpr int PlacementFormat = 200;

QRect desktopRect()
{
    // United with a null rectangle, the first screen's area comes back unchanged; with no screens
    // the result stays null and FitRectInside then leaves its rectangle alone.
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->availableGeometry());
    return desktop;
}

} // namespace

std::optional<WindowPlacement> ParseWindowPlacement(const QString& text)
{
    const QStringList fields = text.split(u',');
    // An empty text splits into a single empty field and is rejected here.
    if (fields.size() != 7)
        return std::nullopt;
    int numbers[7] = {};
    for (int i = 0; i < 7; ++i) {
        if (!TryTextToInt(fields[i].trimmed(), numbers[i]))
            return std::nullopt;
    }
    if (numbers[0] != PlacementFormat)
        return std::nullopt;
    // The subtraction is done in 64 bits because two extreme int edges could overflow an int; the
    // limits below make the narrowing to int lossless.
    const qint64 width = qint64(numbers[5]) - numbers[3];
    const qint64 height = qint64(numbers[6]) - numbers[4];
    if (width <= 0 || height <= 0 || width > 1000000 || height > 1000000)
        return std::nullopt;
    WindowPlacement placement;
    placement.flags = numbers[1];
    placement.showState = numbers[2];
    // "200,0,1,10,20,810,620" gives position 10,20 and size 800 x 600.
    placement.normalRect = QRect(numbers[3], numbers[4], int(width), int(height));
    return placement;
}

QString FormatWindowPlacement(const WindowPlacement& placement)
{
    // The stored right and bottom are exclusive, so they are computed from the size: left 10 and
    // width 800 give 810, where QRect::right() would give 809.
    const QRect& r = placement.normalRect;
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
        .arg(PlacementFormat)
        .arg(placement.flags)
        .arg(placement.showState)
        .arg(r.left())
        .arg(r.top())
        .arg(r.left() + r.width())
        .arg(r.top() + r.height());
}

QRect FitRectInside(const QRect& rect, const QRect& desktop)
{
    if (!desktop.isValid())
        return rect;
    QRect result = rect;
    // Shrinking comes first, so that the moves below can satisfy opposite edges together. On a
    // desktop 1920 wide starting at 0, a rectangle 400 wide at left 1800 has its right edge moved
    // from 2199 to 1919, which puts its left at 1520.
    result.setWidth(std::min(rect.width(), desktop.width()));
    result.setHeight(std::min(rect.height(), desktop.height()));
    if (result.right() > desktop.right())
        result.moveRight(desktop.right());
    if (result.bottom() > desktop.bottom())
        result.moveBottom(desktop.bottom());
    if (result.left() < desktop.left())
        result.moveLeft(desktop.left());
    if (result.top() < desktop.top())
        result.moveTop(desktop.top());
    return result;
}

void SaveWindowPlacement(SettingsStore& store, const QString& key, const QWidget* window)
{
    if (!window)
        return;
    WindowPlacement placement;
    // Minimised is tested first, so a window that is both minimised and maximised is stored as
    // minimised.
    if (window->isMinimized())
        placement.showState = WindowPlacement::Minimized;
    else if (window->isMaximized())
        placement.showState = WindowPlacement::Maximized;
    const bool resized = window->isMinimized() || window->isMaximized() || window->isFullScreen();
    // In these states geometry() is not the restored rectangle; it serves only as the fallback
    // when Qt has no valid normal geometry. A full-screen window is stored with show state Normal.
    placement.normalRect = resized && window->normalGeometry().isValid() ? window->normalGeometry()
                                                                         : window->geometry();
    // The write comes first, so if it throws, the two extra keys are not deleted.
    store.WriteString(QLatin1String(PlacementSection), key, FormatWindowPlacement(placement));
    store.DeleteKey(QLatin1String(PlacementSection), key + QStringLiteral("Color"));
    store.DeleteKey(QLatin1String(PlacementSection), key + QStringLiteral("Font"));
}

void KeepWindowPlacement(SettingsStore& store, const QString& key, const QWidget* window)
{
    try {
        SaveWindowPlacement(store, key, window);
    } catch (const PlatformError& error) {
        // The error ends here, so the caller's closing sequence carries on.
        ShowError(error.message());
    }
}

bool RestoreWindowPlacement(const SettingsStore& store, const QString& key, QWidget* window,
                            PlacementScope scope, const std::optional<QRect>& desktop)
{
    if (!window)
        return false;
    const std::optional<WindowPlacement> placement =
        ParseWindowPlacement(store.ReadString(QLatin1String(PlacementSection), key));
    if (!placement)
        return false;
    const QRect rect = FitRectInside(placement->normalRect, desktop ? *desktop : desktopRect());
    if (scope == PlacementScope::Full) {
        Qt::WindowStates states =
            window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
        // The state is cleared before the geometry is set, so that the rectangle becomes the
        // normal one, and maximising comes last, so that restoring the window later returns to it.
        // Other states, such as full screen, are kept.
        window->setWindowState(states);
        window->setGeometry(rect);
        if (placement->showState == WindowPlacement::Maximized)
            window->setWindowState(states | Qt::WindowMaximized);
    } else {
        // The stored show state is ignored here and the window's current state is not changed.
        window->setGeometry(rect);
    }
    return true;
}

} // namespace brimvale::platform

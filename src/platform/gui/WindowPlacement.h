#pragma once

#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace brimvale::platform
{

class SettingsStore;

// A window placement as stored in section "Common" under the window's key: seven integers
// "200,flags,showstate,left,top,right,bottom" (right and bottom exclusive) describing the
// normal (restored) rectangle.
struct WindowPlacement {
    enum ShowState { Normal = 1, Minimized = 2, Maximized = 3 };
    int flags = 0;
    int showState = Normal;
    QRect normalRect; // the restored rectangle (QRect: right() = left + width - 1)
};

inline constexpr const char* PlacementSection = "Common";

// nullopt unless the text is exactly seven integers with "200" first and a non-empty rectangle.
std::optional<WindowPlacement> ParseWindowPlacement(const QString& text);
QString FormatWindowPlacement(const WindowPlacement& placement);
// The rectangle moved (and, when larger, shrunk) so that it lies inside the desktop.
QRect FitRectInside(const QRect& rect, const QRect& desktop);

enum class PlacementScope { Full, PositionAndSize };

// Writes the placement of the widget under key in "Common" and deletes "<key>Color" and
// "<key>Font".
void SaveWindowPlacement(SettingsStore& store, const QString& key, const QWidget* window);
// SaveWindowPlacement for a window that closes whatever happens: a store that refuses the
// write is reported in an error box, and nothing is thrown.
void KeepWindowPlacement(SettingsStore& store, const QString& key, const QWidget* window);
// Applies a stored placement: the rectangle is fitted inside the desktop (the union of the
// screens' available areas, or `desktop` when given); Full also restores the show state
// (maximised, or normal; a minimised window comes back normal). False when there is no valid
// value, and the window is left as it was.
bool RestoreWindowPlacement(const SettingsStore& store, const QString& key, QWidget* window,
                            PlacementScope scope = PlacementScope::Full,
                            const std::optional<QRect>& desktop = std::nullopt);

} // namespace brimvale::platform

#pragma once

#include <Qt>

class QWidget;

namespace brimvale::platform
{

// The flags of a window whose title bar has no buttons (no system menu, minimise, maximise or
// close): it is closed by its own controls only.
inline constexpr Qt::WindowFlags NoTitleBarButtons =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Qt's flags alone leave the close button to an X11 window manager, so on X11 this writes the
// shown window's Motif hints as well: it may be moved (and resized when its size is not
// fixed), nothing else. A no-op without an X11 window.
void RemoveTitleBarButtons(QWidget* window);

// Moves the window so that its frame is centred on the available area of its screen.
void CentreOnScreen(QWidget* window);

} // namespace brimvale::platform

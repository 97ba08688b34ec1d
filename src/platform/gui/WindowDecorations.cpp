/*
 * Adjusts a top-level window through its native handle or its frame. One function replaces the
 * window's Motif hints over the xcb connection that Qt already holds; the other moves the frame to
 * the middle of the screen.
 */
#include "platform/gui/WindowDecorations.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace brimvale::platform
{

namespace
{

// The Motif window-manager hints (_MOTIF_WM_HINTS), as X11 window managers read them.
struct MotifWmHints {
    // The five 32-bit fields are sent as they lie in memory, so their order and sizes must match
    // the format 32 and count 5 given to xcb_change_property.
    uint32_t flags;
    uint32_t functions;
    uint32_t decorations;
    int32_t inputMode;
    uint32_t status;
};

constexpr uint32_t HintsFunctions = 1u << 0;
constexpr uint32_t HintsDecorations = 1u << 1;
constexpr uint32_t FuncResize = 1u << 1;
constexpr uint32_t FuncMove = 1u << 2;
constexpr uint32_t DecorBorder = 1u << 1;
constexpr uint32_t DecorResizeHandle = 1u << 2;
constexpr uint32_t DecorTitle = 1u << 3;

} // namespace

void RemoveTitleBarButtons(QWidget* window)
{
    if (!window)
        return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window->windowHandle() || !window->isVisible())
        return;
    const char* name = "_MOTIF_WM_HINTS";
    // The atom is created if the server does not have it yet; the reply is allocated by xcb and
    // must be released with free.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    if (!reply)
        return;
    // Equal minimum and maximum sizes mean a fixed size: functions is then 4 and decorations 10,
    // otherwise 6 and 14.
    const bool resizable = window->minimumSize() != window->maximumSize();
    MotifWmHints hints{};
    hints.flags = HintsFunctions | HintsDecorations;
    hints.functions = FuncMove | (resizable ? FuncResize : 0);
    hints.decorations = DecorBorder | DecorTitle | (resizable ? DecorResizeHandle : 0);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), reply->atom,
                        reply->atom, 32, 5, &hints);
    // xcb buffers its requests, so the change could wait unsent without this.
    xcb_flush(c);
}

void CentreOnScreen(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // move() places the frame, not the client area, so the centring uses the rectangle that
    // includes the title bar.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace brimvale::platform

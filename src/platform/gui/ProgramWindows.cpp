/*
 * Finds running processes by executable name through /proc and reads the main window titles of
 * those processes from the X server. ProcessesNamed supplies the process ids;
 * ProgramMainWindowTitles then puts each window of the window manager's client list through a
 * chain of property checks and takes at most one title per process. The helpers wait for each X
 * reply and turn a failed one into an empty value, which the checks treat as a property that is
 * not set.
 */
#include "platform/gui/ProgramWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include <memory>

namespace brimvale::platform
{

namespace
{

// Backslashes count as separators too, so "C:\Apps\Reports.exe" gives "Reports.exe" when a
// loader's command line holds such a path.
QString baseName(QString path)
{
    path.replace('\\', '/');
    return path.section('/', -1);
}

bool runs(const QString& pidFolder, const QString& executableName)
{
    // The link is empty when it may not be read, and names the loader for a program started
    // through one; in both cases the command line decides.
    const QString exe = QFileInfo(pidFolder + QStringLiteral("/exe")).symLinkTarget();
    if (!exe.isEmpty() && baseName(exe).compare(executableName, Qt::CaseInsensitive) == 0)
        return true;
    QFile cmdline(pidFolder + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    // The arguments in cmdline are separated by NUL bytes, and the first is the program as it was
    // started.
    const QByteArray first = cmdline.readAll().split('\0').value(0);
    return baseName(QString::fromLocal8Bit(first)).compare(executableName, Qt::CaseInsensitive) ==
           0;
}

// xcb hands out replies allocated with malloc, so they are released with free and not with delete.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The zero lets the server create an unknown atom, so XCB_ATOM_NONE comes back only when the reply
// fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    Reply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    // The length counts 32-bit units, so up to 256 KiB are read. A property of another type comes
    // back with no data and so reads as empty.
    Reply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1 << 16), nullptr),
        &std::free);
    if (!r || r->type == XCB_ATOM_NONE)
        return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())),
                      xcb_get_property_value_length(r.get()));
}

template <typename T> QList<T> values(const QByteArray& bytes)
{
    QList<T> out;
    // A rest shorter than one value is dropped: 10 bytes read as 4-byte values give two.
    for (qsizetype i = 0; i + qsizetype(sizeof(T)) <= bytes.size(); i += sizeof(T)) {
        T v;
        std::memcpy(&v, bytes.constData() + i, sizeof(T));
        out.append(v);
    }
    return out;
}

} // namespace

QList<qint64> ProcessesNamed(const QString& executableName)
{
    QList<qint64> out;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        // Entries of /proc that are not numbers, such as "self", fail the conversion and are
        // skipped.
        const qint64 pid = entry.toLongLong(&ok);
        if (ok && runs(proc.filePath(entry), executableName))
            out.append(pid);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QStringList ProgramMainWindowTitles(const QString& executableName)
{
    const QList<qint64> pids = ProcessesNamed(executableName);
    if (pids.isEmpty())
        return {};
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return {};
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return {};
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t wmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t windowType = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t typeNormal = atom(c, "_NET_WM_WINDOW_TYPE_NORMAL");
    const xcb_atom_t typeTool = atom(c, "_NET_WM_WINDOW_TYPE_UTILITY");
    const xcb_atom_t wmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t hidden = atom(c, "_NET_WM_STATE_HIDDEN");

    QStringList titles;
    QSet<qint64> done;
    const auto windows =
        values<xcb_window_t>(property(c, screen->root, clientList, XCB_ATOM_WINDOW));
    for (const xcb_window_t w : windows) {
        const QList<quint32> pid = values<quint32>(property(c, w, wmPid, XCB_ATOM_CARDINAL));
        if (pid.isEmpty() || !pids.contains(qint64(pid.first())) || done.contains(pid.first()))
            continue;
        // The property's presence is enough to skip the window, whichever window it names.
        if (!values<xcb_window_t>(property(c, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW))
                 .isEmpty())
            continue;
        const QList<xcb_atom_t> types =
            values<xcb_atom_t>(property(c, w, windowType, XCB_ATOM_ATOM));
        if (types.contains(typeTool) && !types.contains(typeNormal))
            continue;
        if (values<xcb_atom_t>(property(c, w, wmState, XCB_ATOM_ATOM)).contains(hidden))
            continue;
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr),
            &std::free);
        // There are no attributes when the window has gone since the list was read.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;
        QByteArray name = property(c, w, wmName, utf8);
        QString title = QString::fromUtf8(name);
        if (name.isEmpty())
            title = QString::fromLatin1(property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
        // Marked only after all checks have passed, so a skipped dialog does not use up its
        // process's one title.
        done.insert(pid.first());
        titles.append(title);
    }
    return titles;
}

} // namespace brimvale::platform

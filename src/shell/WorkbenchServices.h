#pragma once

#include "engine/BVPFwd.h"
#include "platform/gui/MessageService.h"

#include <QString>

#include <functional>
#include <optional>

class QAction;
class QDialog;
class QObject;
class QWidget;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::configuration
{
struct TableEditorContext;
}

namespace brimvale::shell
{

class ObjectKindList;

// What the pages' wiring reads of the workbench around them, in place of the main window: the
// engine, the project's objects, the settings store and folders, the window's messages and
// help. The main window fills it once; a test fills what the page it wires uses.
struct WorkbenchServices {
    std::function<BVPPtr()> engine;
    ObjectKindList* objectKinds = nullptr;
    platform::SettingsStore* settings = nullptr;
    // The parent of the dialogs the pages open.
    QWidget* window = nullptr;
    std::function<QString()> baseFolder;
    std::function<QString()> programFolder;
    std::function<void(const QString& topic)> openHelp;
    // The table editors' context of the moment (its dialog runner is set by tests later).
    std::function<const configuration::TableEditorContext&()> tableEditors;
    // The show-again flags, messages and questions of the window.
    std::function<bool(int id)> showAgainFlag;
    std::function<void(int id, MsgDlgType type, const QString& text)> showAgainMessage;
    std::function<std::optional<int>(int id, MsgDlgType type, const QString& text,
                                     MsgDlgButtons buttons)>
        askShowAgain;
    std::function<void(const QObject* control, const QString& text)> showStatusHint;
    // Synchronises the project with its database (false: the developer cancelled or it failed).
    std::function<bool()> synchronize;
    // Opens the multi-language property editor on a property; nothing before it exists.
    std::function<void(int property)> showPropertyEditor;
    // The window's command of that name; null when there is none.
    std::function<QAction*(const QString& name)> command;

    BVPProjectPtr Project() const;
    QString BaseFolder() const { return baseFolder ? baseFolder() : QString(); }
    QString ProgramFolder() const { return programFolder ? programFolder() : QString(); }
    QAction* Command(const QString& name) const { return command ? command(name) : nullptr; }
    void OpenHelp(const QString& topic) const
    {
        if (openHelp)
            openHelp(topic);
    }
};

} // namespace brimvale::shell

#pragma once

#include "shell/ObjectCommandsSupport.h"
#include <QObject>
#include <QString>

#include <functional>

class QDialog;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::shell
{

// How project objects leave the project: the shared delete of custom views, reports, database
// views and linked tables, Delete File, Delete Invalid Objects, and the refresh of report icons
// after a possible source went away.
class ObjectDeleteCommands : public QObject
{
    Q_OBJECT

public:
    explicit ObjectDeleteCommands(ObjectMenuHost host);

    // Registers the five delete commands into the object menus ("TreeViewPopupMenu",
    // "EditMenu"), enabled by the selection.
    void RegisterCommands(platform::CommandRegistry& registry);

    void dxBarBtnDeleteCustomViewClick();
    void dxBarBtnDeleteFileClick();
    void dxBarBtnDeleteInvalidObjectsClick();
    // Object Properties: the definition and load error of the current object.
    void dxBarBtnPropertiesClick();
    // Runs the properties dialog in place of exec (tests); empty: exec.
    std::function<int(QDialog&)> execDialog;
    // Reports whose source object is no longer in the project are reloaded (their TblError
    // then says so) and their nodes take the report image of that state.
    void UpdateReportIcons();
    // Removes every relationship the object is master or detail of, the last-numbered first.
    void RemoveRelationshipsOf(const QString& name);

private:
    // Removes an object's grid row and tree node under the category (letter case ignored).
    void RemoveObjectRows(const QString& category, const QString& name);

    ObjectMenuHost m_host;
};

} // namespace brimvale::shell

#pragma once

#include "database/ViewSqlRoutes.h"
#include "engine/BVPFwd.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;

namespace brimvale::platform
{
class CommandRegistry;
}

namespace brimvale::database
{

class TfrmQueryBuilder;

// Changes every reference to the object `oldName` (exact) into `newName`: the security table,
// the user-level and permission tables, the audit-trail table, report sources (TblSrcTable of
// objects of kind "REPORT"), the lookup tables of every field and both ends of every
// relationship. The engine's current table and field stay as they were. Returns how many
// references were changed.
int RewriteObjectReferences(BVPProject& project, const QString& oldName, const QString& newName);

// A node of the object tree that stands for a project object.
struct SelectedObjectNode {
    QString name;     // the node's text
    QString category; // its parent's text ("Views", "Custom Views", ...)
};

// What the custom-view commands need of the main window.
struct CustomViewCommandsHost {
    std::function<BVPPtr()> engine;
    std::function<TfrmQueryBuilder*()> dialog;
    // Sets the dialog's kind and connection string (PrepareQueryBuilder); gives the kind.
    std::function<QueryBuilderSetup()> prepareQueryBuilder;
    // DoView; reports its own failures.
    std::function<bool(const QString& action, QString& name, QString& sql)> doView;
    // The selected object node; nullopt for any other selection.
    std::function<std::optional<SelectedObjectNode>()> selectedObject;
    // GetNewName.
    std::function<QString(const QString& base)> newName;
    // The after-add steps for a new object of a category.
    std::function<void(const QString& category, const QString& name)> afterAdd;
    // The object-kind list, the tree node's text and the grid row's name follow a rename.
    std::function<void(const QString& category, const QString& oldName, const QString& newName)>
        renamed;
    // Refreshes the object's node and grid row (UpdateTableNode, TreeView1Change, images).
    std::function<void(const QString& category, const QString& name)> refreshObject;
    std::function<void(const QString& report)> refreshReport;
    // Rebuilds the tree and grid, then selects the named node of the category (ignoring case).
    std::function<void(const QString& category, const QString& name)> rebuildAndSelect;
    // The views recommendation, message id 42: nullopt when silenced, else the answer.
    std::function<std::optional<int>(const QString& text)> askRecommendation;
    std::function<void()> setBookmark;
    std::function<void()> gotoBookmark;
    // Shows the dialog; tests answer it in place of a user. Default: TfrmQueryBuilder::Execute.
    std::function<bool(TfrmQueryBuilder& dialog)> runDialog;
};

// The object commands of custom views and database views: "Add Custom &View", "Create Vie&w",
// "Edit &Custom View" / "Alte&r View" and "Co&nvert Custom View to View".
class CustomViewCommands : public QObject
{
    Q_OBJECT

public:
    explicit CustomViewCommands(CustomViewCommandsHost host, QObject* parent = nullptr);

    // Registers the commands; the object menus (tree and Edit menu) place them.
    void RegisterCommands(platform::CommandRegistry& registry);

    void dxBarBtnAddCustomViewClick();
    void dxBarBtnAddViewClick();
    void dxBarBtnEditCustomViewClick();
    void dxBarBtnConvertCustomViewClick();

    bool Connected() const;
    bool SelectedIn(const QString& category) const;

private:
    BVPPtr engine() const { return m_host.engine ? m_host.engine() : nullptr; }
    bool run(TfrmQueryBuilder& dialog);

    CustomViewCommandsHost m_host;
};

} // namespace brimvale::database

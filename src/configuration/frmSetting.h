#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QTreeWidget;

namespace brimvale::platform
{
class PropertyGrid;
class PropertyGridRow;
} // namespace brimvale::platform

namespace brimvale::configuration
{

// The setting dialog in its copy modes: two drop-down rows "Source table" (rSourceTable) and
// "Target table" (rTargetTable) in the grid vgSetting. With the caption "Copy Field Settings"
// OK needs two different tables; any other caption takes OK as it is.
class TfrmSetting : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSetting(QWidget* parent = nullptr);

    platform::PropertyGrid* vgSetting() const { return m_grid; }
    platform::PropertyGridRow* rSourceTable() const { return m_source; }
    platform::PropertyGridRow* rTargetTable() const { return m_target; }
    QString FHelp;

    // Shows the dialog modally through the runner (QDialog::exec without one); true on OK.
    bool Execute(const std::function<int(QDialog&)>& runner = {});

    // The OK button's checks; false (with the message shown) when OK is refused.
    bool CanClose();

    void accept() override;

private:
    platform::PropertyGrid* m_grid;
    platform::PropertyGridRow* m_source;
    platform::PropertyGridRow* m_target;
};

// The multi-page labels dialog ("Multi-Page"): one row per page with its number (read-only)
// and its caption (editable).
class TfrmMultiPage : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMultiPage(QWidget* parent = nullptr);

    QTreeWidget* tlCaption() const { return m_list; }
    bool Execute(const std::function<int(QDialog&)>& runner = {});

private:
    QTreeWidget* m_list;
};

} // namespace brimvale::configuration

#pragma once

#include "engine/BVPFwd.h"
#include "generation/FileSelection.h"
#include "platform/gui/MessageService.h"

#include <QDialog>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::generation
{

// The don't-show-again id of the "No tables are selected to generate" question.
inline constexpr int NoTablesToGenerateShowAgainId = 14;

// The file-selection dialog of an interactive generation: every object that takes part with
// the output files of its pages, then "Other files"; per file whether it is written ("Output")
// and whether its page goes without the common header and footer. Closing it, by any button,
// writes the choices back into the project, where Generate Last finds them.
class TfrmGenerate : public QDialog
{
    Q_OBJECT

public:
    // Asks a question the user may silence for the rest of the run: nullopt when it is silenced,
    // else the modal result (the shell's show-again flags).
    using ShowAgainQuestion =
        std::function<std::optional<int>(int id, MsgDlgType type, const QString& text)>;

    TfrmGenerate(BVP& engine, platform::SettingsStore* settings, ShowAgainQuestion ask,
                 QWidget* parent = nullptr);

    // Shows the dialog modally; true when it was closed with "&Generate". The caller keeps the
    // engine's current table (this dialog never moves it).
    bool Execute();

    QTreeWidget* tlGenerate() const { return m_tree; }
    const FileSelection& Selection() const { return m_selection; }

    // Handlers.
    void FormShow();
    void miOutputAllClick();
    void miOutputNoneClick();
    void miExpandClick();
    void miCollapseClick();
    void btnSelectAllClick();
    void btnUnselectAllClick();
    // A click on a check cell of the row (Output or No header/footer).
    void ToggleCell(QTreeWidgetItem* item, int column);
    // The header's pop-up for a column (1 or 2).
    void ShowHeaderMenu(int column, const QPoint& globalPos);

    void done(int result) override;

    static const QString NoFileSelected;
    static const QString NoTablesQuestion;

private:
    void Rebuild();
    void RefreshChecks();
    void ReadExpansion();
    void FitColumns();
    bool HasTableGen() const;

    BVP& m_engine;
    platform::SettingsStore* m_settings;
    ShowAgainQuestion m_ask;
    FileSelection m_selection;
    QTreeWidget* m_tree;
    QToolBar* m_toolbar;
    QMenu* m_headerMenu;
    int m_headerColumn = 1;
};

} // namespace brimvale::generation

#pragma once

#include "configuration/LanguageFile.h"
#include "engine/BVPFwd.h"
#include "platform/gui/PropertyGrid.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

#include <pugixml.hpp>

class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeWidget;

namespace brimvale::platform
{
class SettingsStore;
} // namespace brimvale::platform

namespace brimvale::configuration
{

class TXMLSettingType;

// What the setting dialog reads besides its document: the engine (named settings, the project's
// objects), the settings store ("General" rows), field lists and the current selection.
struct SettingDialogServices {
    std::function<BVPPtr()> engine;
    platform::SettingsStore* store = nullptr;
    // The field names of an object, the first entry empty (the empty choice).
    std::function<QStringList(const QString& table)> fieldNames;
    std::function<BVPTablePtr()> currentTable;
    std::function<void()> setBookmark;
    std::function<void()> gotoBookmark;
    std::function<void(const QString& topic)> openHelp;
    // The folder of the definition files, ending with "/".
    QString baseFolder;
    // The value in force of a "General" row that the store does not hold (invalid: none).
    std::function<QVariant(const QString& id)> generalDefault;
};

// The generic settings dialog: a property grid vgSetting built from a setting-definition
// document (LoadFromFile), from a list of language files (LoadFromFiles) or from XML nodes
// (LoadFromNodes), or, without any of them, the two rows "Source table" (rSourceTable) and
// "Target table" (rTargetTable) of the copy commands. The caption chooses the checks of OK;
// with the caption "Copy Field Settings" the target table row holds one row per target field,
// whose value is the source field to copy from.
//
// Check-box mode (grid tag 1): every row starts with the unchecked picture (0); editing a value
// checks it (1), clearing it unchecks it; a click on the picture of a row under a category
// toggles it.
class TfrmSetting : public QDialog
{
    Q_OBJECT

public:
    // The search pane (edSearch, btnClear) exists only for a dialog that asks for it.
    enum class SearchPane { None, Shown };
    explicit TfrmSetting(QWidget* parent = nullptr, SettingDialogServices services = {},
                         SearchPane search = SearchPane::None);
    ~TfrmSetting() override;

    platform::PropertyGrid* vgSetting() const { return m_grid; }
    // The design-time rows; null once a load operation has replaced the rows.
    platform::PropertyGridRow* rSourceTable() const { return m_source; }
    platform::PropertyGridRow* rTargetTable() const { return m_target; }
    QLineEdit* edSearch() const { return m_search; }
    QPushButton* btnClear() const { return m_clear; }
    QTimer* Timer1() const { return m_timer; }
    QDialogButtonBox* DlgButtons() const { return m_buttons; }
    // The grid's tag: 1 in check-box mode, else 0.
    int GridTag() const { return m_gridTag; }

    // Set to 1 by the caller while an existing custom file is edited.
    int Tag = 0;

    // The help topic of the Help button.
    QString FHelp;
    const QString& Help() const { return FHelp; }
    void SetHelp(const QString& topic) { FHelp = topic; }

    // Builds the rows from a definition file, or from the document text itself when the text
    // starts with "<?xml". Throws PlatformError (nothing built) for a file that is missing or
    // not a setting document, and for a section or id that cannot be a row name.
    void LoadFromFile(const QString& fileName, bool useCheckbox);
    // One check-box row per language file ("_" + index), captioned with the file's name;
    // entries may carry their TLangProp (Selected gives the value). Files of the base folder's
    // "languages/"; a file that cannot be read is skipped, its index still counted.
    void LoadFromFiles(const QStringList& files, const QList<const TLangProp*>& props = {});
    // One row per "field" node (id, desc) of the audit-trail statement.
    void LoadFromNodes(const pugi::xpath_node_set& nodes);

    // Shows the dialog modally through the runner (QDialog::exec without one); true on OK.
    bool Execute(const std::function<int(QDialog&)>& runner = {});

    // The OK button's checks; false (with the message shown) when OK is refused.
    bool CanClose();
    // Whether Enter presses OK (once a cell's edit has ended on it). Off by default: Enter only
    // ends the edit of a cell.
    void SetEnterPressesOk(bool on) { m_enterPressesOk = on; }

    void accept() override;

    // The section a row built from a document belongs to ("General", "Project", ...).
    static QString SectionOf(const platform::PropertyGridRow* row);
    // The text a "General" row showed for a value the store did not hold (the value in
    // force); empty for a row that showed a stored value or nothing.
    static QString InForceDefaultOf(const platform::PropertyGridRow* row);

    // Copy Field Settings: the steps run when the target or the source table changes.
    void TargetTableChanged();
    void SourceTableChanged();

private:
    void RemoveAllRows();
    void AddSettingRow(platform::PropertyGridRow* category, const QString& section,
                       const TXMLSettingType& setting, bool useCheckbox);
    void GridValueChanged(platform::PropertyGridRow* row);
    void GridImageClicked(platform::PropertyGridRow* row);
    void Timer1Timer();
    bool CheckCustomFileName();
    bool CheckCustomFieldName();
    void showEvent(QShowEvent* event) override;

    SettingDialogServices m_services;
    platform::PropertyGrid* m_grid;
    QPointer<platform::PropertyGridRow> m_source;
    QPointer<platform::PropertyGridRow> m_target;
    QSplitter* m_splitter = nullptr;
    QWidget* m_searchPane = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_clear = nullptr;
    QTimer* m_timer = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
    int m_gridTag = 0;
    bool m_enterPressesOk = false;
};

} // namespace brimvale::configuration

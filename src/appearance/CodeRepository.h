#pragma once

#include "appearance/CodeRepositoryItems.h"

#include <QDialog>

#include <functional>
#include <vector>

class QDialogButtonBox;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::appearance
{

// What the repository window reaches of the main window.
struct CodeRepositoryHost {
    // The folder of the definition files, ending with "/".
    std::function<QString()> baseFolder;
    // Brings the Code tab of the grids page forward.
    std::function<void()> showEventsPage;
    // Pastes a text at the event editor's caret.
    std::function<void()> pasteIntoEditor;
    // Appends a text to the global code of the selected event's language.
    std::function<void(const QString&)> addGlobalCode;
    platform::SettingsStore* settings = nullptr;
};

// The "Code Repository" window: the items of the base folder's "code/" that fit the kind of
// event selected in the event tree, grouped by their type, with their description, code and
// global code. "Add to Editor" pastes the current item's code into the event editor and adds
// its global code to the project. Modeless: closing hides it.
class TfrmCodeRepository : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmCodeRepository(CodeRepositoryHost host, QWidget* parent = nullptr);
    ~TfrmCodeRepository() override;

    QTreeWidget* dgExt() const { return m_grid; }
    QTabWidget* PageControl1() const { return m_pages; }
    QWidget* tsDescription() const { return m_tsDescription; }
    QWidget* tsCode() const { return m_tsCode; }
    QWidget* tsGlobalCode() const { return m_tsGlobalCode; }
    QPlainTextEdit* mmDescription() const { return m_description; }
    QPlainTextEdit* mmCode() const { return m_code; }
    QPlainTextEdit* mmGlobalCode() const { return m_globalCode; }
    QPushButton* btnAddToEditor() const { return m_add; }
    QPushButton* btnClose() const { return m_close; }

    // The kind of event code listed (0 server, 1 client, 2 template).
    int Kind() const { return FType; }
    // The event tree's kind message: sets the kind and reloads when it changed.
    void WMSetKind(int kind);
    void SetKind(int kind) { FType = kind; }

    // Fills the list from the folder for the current kind.
    void LoadCode();
    const std::vector<CodeRepositoryItem>& Items() const { return tblExt; }
    // The item of the current row; null on a group heading or without a row.
    const CodeRepositoryItem* CurrentItem() const;
    // Makes the row of an item current.
    void SelectItem(int id);
    // Checks or clears an item's Enabled; checking it clears it on the others of its type.
    void SetItemEnabled(int id, bool enabled);

    // "Add to Editor" (also a double click on a row) and "Close".
    void DialogButtonsClickOk();
    void DialogButtonsClickCancel();

    // Whether the window was ever placed from the settings store.
    bool PlacementRestored() const { return m_restored; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CurrentChanged();
    void ApplyTabRule();
    QTreeWidgetItem* RowOf(int id) const;

    CodeRepositoryHost m_host;
    std::vector<CodeRepositoryItem> tblExt;
    int FType = ckServer;
    int FNewID = -1;
    QSplitter* m_splitter;
    QTreeWidget* m_grid;
    QTabWidget* m_pages;
    QWidget* m_tsDescription;
    QWidget* m_tsCode;
    QWidget* m_tsGlobalCode;
    QPlainTextEdit* m_description;
    QPlainTextEdit* m_code;
    QPlainTextEdit* m_globalCode;
    QDialogButtonBox* m_buttons;
    QPushButton* m_add;
    QPushButton* m_close;
    bool m_restored = false;
    bool m_firstShow = true;
};

} // namespace brimvale::appearance

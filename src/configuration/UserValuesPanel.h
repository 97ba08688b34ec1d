#pragma once

#include "configuration/LookupPanelContext.h"
#include "configuration/UserValues.h"
#include "engine/BVPFwd.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QToolBar;
class QTreeWidget;

namespace brimvale::configuration
{
class UserValuesDelegate;
}

namespace brimvale::configuration
{

// The User Values panel: the field's own options as value/label rows in dxTLUserValues, with
// Add, Remove, Up and Down (and Translate) on its toolbar. Every change, each keystroke in a
// cell included, is written to the field at once.
class UserValuesPanel : public QWidget
{
    Q_OBJECT

public:
    explicit UserValuesPanel(QWidget* parent = nullptr);

    void SetContext(const LookupPanelContext& context) { m_context = context; }
    // The multi-language editor of the field's user values; Translate stays disabled without.
    void SetTranslateHandler(std::function<void()> handler);

    // Fills the list with the field's pairs; the field is the one every later change is written
    // to. Nothing happens without a field.
    void LoadUserValues(const BVPFieldPtr& field);
    // Writes the rows (the open cell editor's text for its cell) to the field, when the project
    // has a database.
    void UpdateUserValues();
    // The rows as they are now (the open cell editor's text for its cell).
    QList<UserValue> Values() const;
    BVPFieldPtr Field() const { return m_field; }

    QTreeWidget* dxTLUserValues() const { return m_list; }
    QToolBar* Toolbar() const { return m_toolbar; }

    // The list's edit change: a keystroke in a cell.
    void dxTLUserValuesEditChange();
    // Add, Remove, Up and Down.
    void Button1Click();
    void Button4Click();
    void Button2Click();
    void Button3Click();
    // Translate: the cell editor is closed and the list written before the editor opens.
    void dxBarBtnTranslateClick();

private:
    friend class UserValuesDelegate;
    void EditorOpened(QLineEdit* editor, const QModelIndex& index);
    void CloseEditor();
    // Enter and Tab: the next cell (Value, then Label, then the next row's Value), Shift+Tab
    // the previous one; the edit goes on there.
    void EditNextCell(bool backwards);
    void Finish();

    LookupPanelContext m_context;
    BVPFieldPtr m_field;
    QTreeWidget* m_list;
    UserValuesDelegate* m_delegate = nullptr;
    QToolBar* m_toolbar;
    QAction* m_translate = nullptr;
    std::function<void()> m_translateHandler;
    QPointer<QLineEdit> m_editor;
    QPersistentModelIndex m_editIndex;
};

} // namespace brimvale::configuration

#pragma once

#include <QComboBox>

class QTreeView;

namespace brimvale::appearance
{

// A drop-down edit over the code-page list ("Charset Name", "Charset", "CodePage"): the box
// shows and takes one column of the chosen row (the code page, or the charset), and the
// developer may type any text.
class CodePageBox : public QComboBox
{
    Q_OBJECT

public:
    enum Column { NameColumn = 0, CharsetColumn = 1, CodePageColumn = 2 };
    CodePageBox(Column column, const QString& listName, QWidget* parent = nullptr);

    QTreeView* List() const { return m_list; }
    // The row of the list chosen last; -1 before any choice.
    int ChosenRow() const { return m_chosen; }
    // Chooses a row as a click in the list would (the box's text changes, then RowChosen).
    void ChooseRow(int row);

signals:
    // The drop-down closed on a row of the list.
    void RowChosen(int row);

private:
    QTreeView* m_list;
    int m_chosen = -1;
};

} // namespace brimvale::appearance

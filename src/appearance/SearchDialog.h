#pragma once

#include "appearance/EventsPage.h"

class QPlainTextEdit;

namespace brimvale::appearance
{

// The find (replace false) or replace dialog: on OK the search holds the new text, options
// and mode; false when cancelled or nothing was entered.
bool RunSearchDialog(QWidget* parent, EditorSearch& search, bool replace, const QString& selected);

// Runs a search once in a plain text view: finds the next match, or in replace mode replaces
// the selected match (or the next one). False when nothing was found or there is no search.
bool RepeatSearch(QPlainTextEdit* editor, const EditorSearch& search);

// The key handling of the stylesheet views: Ctrl+F opens the find dialog on the view, Ctrl+R
// the replace dialog (only where replacing is allowed), F3 repeats the view's own last search.
class StyleViewSearch : public QObject
{
public:
    StyleViewSearch(QPlainTextEdit* view, bool allowReplace);

    EditorSearch& LastSearch() { return m_search; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* m_view;
    bool m_allowReplace;
    EditorSearch m_search;
};

} // namespace brimvale::appearance

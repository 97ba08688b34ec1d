/*
 * Runs dialogs through the context's runner when one is set, and brackets a scope with the two
 * bookmark callbacks, skipping whichever is empty.
 */
#include "configuration/TableEditorContext.h"

#include <QDialog>

namespace brimvale::configuration
{

int ExecDialog(const TableEditorContext& context, QDialog& dialog)
{
    return context.execDialog ? context.execDialog(dialog) : dialog.exec();
}

// The context is kept by reference, so it must outlive the bookmark.
ContextBookmark::ContextBookmark(const TableEditorContext& context) : m_context(context)
{
    if (m_context.setBookmark)
        m_context.setBookmark();
}

ContextBookmark::~ContextBookmark()
{
    if (m_context.gotoBookmark)
        m_context.gotoBookmark();
}

} // namespace brimvale::configuration

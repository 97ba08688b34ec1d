#include "database/DatabaseLookupsBox.h"

#include <QLineEdit>

namespace brimvale::database
{

DatabaseLookupsBox::DatabaseLookupsBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Choosing an entry must not be undone by the completer.
    setCompleter(nullptr);
}

void DatabaseLookupsBox::showPopup()
{
    emit dropDown();
    if (count() > 0)
        QComboBox::showPopup();
}

} // namespace brimvale::database

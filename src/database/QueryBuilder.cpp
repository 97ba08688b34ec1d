#include "database/QueryBuilder.h"

namespace brimvale::database
{

TfrmQueryBuilder::TfrmQueryBuilder(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmQueryBuilder");
    setWindowTitle(tr("Custom View"));
}

} // namespace brimvale::database

#include "database/RelationshipsPanel.h"

namespace brimvale::database
{

RelationshipsPanel::RelationshipsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName("RelationshipsPanel");
}

} // namespace brimvale::database

#include "configuration/TableOptionsPanel.h"

namespace brimvale::configuration
{

TableOptionsPanel::TableOptionsPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName("TableOptionsPanel");
}

} // namespace brimvale::configuration

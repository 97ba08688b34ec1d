/*
 * Sets the dialog's object name and its translated title; adds no controls.
 */
#include "configuration/userlevel.h"

namespace brimvale::configuration
{

TfrmUserLevel::TfrmUserLevel(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmUserLevel");
    setWindowTitle(tr("User Levels"));
}

} // namespace brimvale::configuration

#pragma once

class QDialog;

namespace brimvale::platform
{

// Leaves a dialog without a default button, so Enter never presses OK: a cell editor in one of
// its grids ends its edit on Enter and passes the key on to the dialog. A button box makes its
// first accepting button the default one each time it is shown; this undoes that as the dialog
// is shown.
void KeepEnterForCellEdits(QDialog& dialog);

} // namespace brimvale::platform

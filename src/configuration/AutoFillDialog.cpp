/*
 * Shows pairs of fields in an editable two-column list built on TFlatListDialog. SetRows replaces
 * the pairs in the list, and Rows reads them back in list order with the user's picks.
 */
#include "configuration/AutoFillDialog.h"

#include <QTreeWidget>

namespace brimvale::configuration
{

TfrmAutoFill::TfrmAutoFill(QWidget* parent)
    : TFlatListDialog(QStringLiteral("tlAutoFill"), {tr("Target Field"), tr("Source Field")},
                      colSource, parent)
{
    setObjectName("frmAutoFill");
    setWindowTitle(tr("Select Fields to Auto-Fill"));
    resize(560, 380);
}

void TfrmAutoFill::SetColumnCaptions(const QString& target, const QString& source)
{
    tlAutoFill()->headerItem()->setText(colTarget, target);
    tlAutoFill()->headerItem()->setText(colSource, source);
}

void TfrmAutoFill::SetSources(const QStringList& sources)
{
    SetPickItems(QStringList{QString()} + sources);
}

void TfrmAutoFill::SetRows(const std::vector<AutoFillPair>& rows)
{
    tlAutoFill()->clear();
    for (const AutoFillPair& row : rows)
        AddRow({row.target, row.source});
}

// Returns one pair for each row, also where the source is empty; pairs without a source are not
// filtered out here.
std::vector<AutoFillPair> TfrmAutoFill::Rows() const
{
    std::vector<AutoFillPair> rows;
    rows.reserve(size_t(RowCount()));
    for (int i = 0; i < RowCount(); ++i)
        rows.push_back({Text(i, colTarget), Text(i, colSource)});
    return rows;
}

} // namespace brimvale::configuration

/*
 * Fills and reads back a two-column list of page numbers and captions; rows added through AddPage
 * come back from Captions in row order, with any edits but without their numbers.
 */
#include "configuration/MultiPageDialog.h"

namespace brimvale::configuration
{

TfrmMultiPage::TfrmMultiPage(QWidget* parent)
    : TFlatListDialog(QStringLiteral("tlCaption"), {tr("Page"), tr("Caption")}, colCaption, parent)
{
    setObjectName("frmMultiPage");
    setWindowTitle(tr("Multi-Page"));
    setFixedSize(360, 320);
}

void TfrmMultiPage::AddPage(int page, const QString& caption)
{
    AddRow({QString::number(page), caption});
}

QStringList TfrmMultiPage::Captions() const
{
    QStringList captions;
    for (int i = 0; i < RowCount(); ++i)
        captions << Text(i, colCaption);
    return captions;
}

} // namespace brimvale::configuration

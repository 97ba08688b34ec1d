/*
 * Edits a name and a set of permission bits in a modal dialog that can be run repeatedly. Execute
 * loads the caller's values into the controls, runs the dialog and copies the controls back only
 * when the result is Accepted. The OK button leads through done, which checks the name and can
 * keep the dialog open. One list of box and bit pairs serves loading, reading and lookup.
 */
#include "configuration/UserLevelDialog.h"

#include "configuration/TableSecurity.h"
#include "platform/gui/MessageService.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace brimvale::configuration
{

TfrmUserLevel::TfrmUserLevel(QWidget* parent) : QDialog(parent), m_edDesc(new QLineEdit(this))
{
    setObjectName("frmUserLevel");
    setWindowTitle(tr("User Level"));
    m_edDesc->setObjectName("edDesc");

    auto* group = new QGroupBox(tr("Default Permissions"), this);
    auto* grid = new QGridLayout(group);
    const struct {
        const char* name;
        const char* caption;
        int bit;
    } boxes[] = {{"chkAdd", "Add/Copy", Permit::Add},     {"chkDelete", "Delete", Permit::Delete},
                 {"chkEdit", "Edit", Permit::Edit},       {"chkList", "List", Permit::List},
                 {"chkSearch", "Search", Permit::Search}, {"chkView", "View", Permit::View}};
    int i = 0;
    for (const auto& def : boxes) {
        auto* box = new QCheckBox(tr(def.caption), group);
        box->setObjectName(def.name);
        m_boxes.emplace_back(box, def.bit);
        // Three boxes to a row: the fourth, chkList with i = 3, lands in row 1, column 0.
        grid->addWidget(box, i / 3, i % 3);
        ++i;
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Description"), this));
    row->addWidget(m_edDesc);
    layout->addLayout(row);
    layout->addWidget(group);
    layout->addWidget(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(333, 173)));
}

QCheckBox* TfrmUserLevel::Box(const QString& name) const
{
    for (const auto& [box, bit] : m_boxes) {
        if (box->objectName() == name)
            return box;
    }
    return nullptr;
}

// Combines the bits of the ticked boxes: ticking Add and List gives Permit::Add | Permit::List,
// and no ticks give 0.
int TfrmUserLevel::CheckedPermit() const
{
    int permit = 0;
    for (const auto& [box, bit] : m_boxes) {
        if (box->isChecked())
            permit |= bit;
    }
    return permit;
}

bool TfrmUserLevel::Execute(QString& desc, int& permit, bool checkExist)
{
    m_checkExist = checkExist;
    setResult(0);
    m_edDesc->setText(desc);
    for (const auto& [box, bit] : m_boxes)
        box->setChecked((permit & bit) != 0);
    const int result = m_runner ? m_runner(*this) : exec();
    if (result != QDialog::Accepted)
        return false;
    desc = m_edDesc->text();
    // The mask is rebuilt from the boxes alone, so a bit that has no box is not carried over from
    // the caller's value.
    permit = CheckedPermit();
    return true;
}

// Both accept and reject end here, but only acceptance checks the name. Returning without calling
// QDialog::done leaves the dialog open with its input intact.
void TfrmUserLevel::done(int result)
{
    if (result == QDialog::Accepted) {
        const QString error = UserLevelNameError(m_edDesc->text(), m_userLevels, m_checkExist);
        if (!error.isEmpty()) {
            ShowError(error);
            m_edDesc->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

void TfrmUserLevel::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The same dialog is shown again and again, so the focus could otherwise stay on the control
    // used last.
    m_edDesc->setFocus();
}

} // namespace brimvale::configuration

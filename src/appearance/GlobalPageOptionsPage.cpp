/*
 * Shows the project-wide page defaults as controls and keeps the open project in step with them.
 * The constructor builds the controls and connects their signals; from then on a change by the
 * developer runs a handler that asks the project callback for the project and writes the value
 * there, or does nothing when the callback is unset or gives null. Fill goes the other way with
 * the controls' signals blocked, so loading a project is not taken for an edit. Check boxes with a
 * project property share one handler made in AddCheck, while the PDF box has its own because it
 * shows a note.
 */
#include "appearance/GlobalPageOptionsPage.h"

#include "configuration/PageOptionRules.h"
#include "engine/BVPProject.h"
#include "platform/gui/HandlerGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace brimvale::appearance
{

namespace
{

// Ids handed to showAgainMessage, which gets a text variant as its second argument: 1 with this
// one, 0 with the PDF one.
constexpr int SelectedRecordsNeedsKeyId = 40;
constexpr int PdfExtensionNeededId = 41;

// The box is made without a parent; adding it to a layout of the page later gives it one, and with
// it an owner.
QComboBox* NamedCombo(const char* name, const QStringList& items, bool editable = false)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

} // namespace

GlobalPageOptionsPage::GlobalPageOptionsPage(QWidget* parent)
    : QWidget(parent), m_edRecPerPage(new QSpinBox), m_edPageSizes(new QLineEdit),
      m_cbPagerStyle(NamedCombo("cbPagerStyleGlobal", configuration::PagerStyleCaptions())),
      m_cbSortType(NamedCombo("cbSortTypeGlobal", configuration::SortTypeCaptions())),
      m_edRecPerRow(NamedCombo("edRecPerRowGlobal", configuration::RecordsPerRowChoices(), true)),
      m_cbMultiPageType(NamedCombo("cbMultiPageType", {"Tabs", "Pills", "Accordion"})),
      m_cbExportType(NamedCombo("cbExportType", configuration::ExportTypeCaptions())),
      m_gbExport(new QGroupBox(tr("Export")))
{
    setObjectName("GlobalPageOptions");
    m_edRecPerPage->setObjectName("edRecPerPageGlobal");
    // Fill clamps to these same bounds. The spin box's default upper limit of 99 would cut larger
    // stored values.
    m_edRecPerPage->setRange(-1, std::numeric_limits<int>::max());
    m_edPageSizes->setObjectName("edPageSizesGlobal");
    m_gbExport->setObjectName("gbExport");

    auto* form = new QFormLayout;
    form->addRow(tr("Records per page"), m_edRecPerPage);
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(m_edPageSizes, 1);
    sizes->addWidget(new QLabel(tr("(comma separated values, e.g. 10,20,50,ALL)")));
    form->addRow(tr("Selectable page sizes"), sizes);
    form->addRow(tr("Paging section style"), m_cbPagerStyle);
    form->addRow(tr("Sort type"), m_cbSortType);
    auto* perRow = new QHBoxLayout;
    perRow->addWidget(m_edRecPerRow);
    perRow->addWidget(new QLabel(tr("records per row")));
    perRow->addStretch(1);
    form->addRow(tr("Multi-Column"), perRow);
    form->addRow(tr("Multi-Page type"), m_cbMultiPageType);
    // Each entry holds the object name that Check looks for, the caption, and the project property
    // that Fill reads and a click writes.
    for (auto [name, caption, property] :
         {std::tuple{"chkPageLinkAtTopGlobal", "Paging section at top", "PageLinkAtTop"},
          {"chkPageLinkAtBottomGlobal", "Paging section at bottom", "PageLinkAtBottom"},
          {"chkViewPaging", "Paging section in View page", "ViewPaging"},
          {"chkEditPaging", "Paging section in Edit page", "EditPaging"},
          {"chkMultipleDelGlobal", "Multiple delete", "MultipleDelete"},
          {"chkLinkOnLeftGlobal", "Links on left side", "LinkOnLeft"},
          {"chkLinkButton", "Use buttons as links", "UseLinkButtons"},
          {"chkListOptionBtnDropdown", "Use button dropdown for links", "ListOptionButtonDropdown"},
          {"chkPagerBtnDropdown", "Use button dropdown in paging section", "PagerButtonDropdown"}})
        form->addRow(AddCheck(name, tr(caption), property));

    auto* exportGrid = new QGridLayout(m_gbExport);
    int at = 0;
    // A null property, as PDF has, makes AddCheck leave out the shared handler and the entry in
    // m_properties; the box is then connected and filled by itself.
    for (auto [name, caption, property] :
         {std::tuple{"chkExportPrintGlobal", "Print", "ExportPrint"},
          {"chkExportHTMLGlobal", "HTML", "ExportHtml"},
          {"chkExportExcelGlobal", "Excel", "ExportExcel"},
          {"chkExportWordGlobal", "Word", "ExportWord"},
          {"chkExportXmlGlobal", "XML", "ExportXml"},
          {"chkExportCsvGlobal", "CSV", "ExportCsv"},
          {"chkExportPdfGlobal", "PDF", nullptr},
          {"chkExportEmailGlobal", "Email", "ExportEmail"},
          {"chkExportBtnDropdown", "Use button dropdown", "ExportButtonDropdown"},
          {"chkListExport", "Enable export in List page", "ListExport"},
          {"chkViewExport", "Enable export in View page", "ViewExport"}}) {
        // Three boxes to a row: Email is entry 7, so it goes to row 2, column 1.
        exportGrid->addWidget(AddCheck(name, tr(caption), property), at / 3, at % 3);
        ++at;
    }
    auto* exportType = new QHBoxLayout;
    exportType->addWidget(new QLabel(tr("Export type")));
    exportType->addWidget(m_cbExportType);
    exportType->addStretch(1);
    // With 11 boxes the last one sits in row 10 / 3 = 3, and this row is 11 / 3 + 1 = 4, across
    // all three columns.
    exportGrid->addLayout(exportType, at / 3 + 1, 0, 1, 3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_gbExport);
    layout->addStretch(1);

    using platform::Guarded;
    // These connections come after the ranges and items are set, so the setup itself runs no
    // handler. The handlers ignore the signal's argument and read the control, which lets Fill
    // call one directly.
    connect(m_edRecPerPage, &QSpinBox::valueChanged, this,
            Guarded<int>([this](int) { EditRecPerPageChange(); }));
    connect(m_edPageSizes, &QLineEdit::textChanged, this,
            Guarded<const QString&>([this](const QString&) { edPageSizesGlobalChange(); }));
    connect(m_cbPagerStyle, &QComboBox::currentIndexChanged, this,
            Guarded<int>([this](int) { cbPagerStyleChange(); }));
    connect(m_cbSortType, &QComboBox::currentIndexChanged, this,
            Guarded<int>([this](int) { cbSortTypeGlobalChange(); }));
    connect(m_edRecPerRow, &QComboBox::currentTextChanged, this,
            Guarded<const QString&>([this](const QString&) { edRecPerRowChange(); }));
    connect(m_cbMultiPageType, &QComboBox::currentIndexChanged, this,
            Guarded<int>([this](int) { cbMultiPageTypeChange(); }));
    connect(m_cbExportType, &QComboBox::currentIndexChanged, this,
            Guarded<int>([this](int) { cbExportTypeChange(); }));
    // Unlike currentIndexChanged, activated comes just from the user's choice, and also when the
    // same item is picked again. The note is thus kept apart from storing the value.
    connect(m_cbExportType, &QComboBox::activated, this,
            Guarded<int>([this](int index) { cbExportTypeCloseUp(index); }));
    connect(Check("chkExportPdfGlobal"), &QCheckBox::clicked, this,
            Guarded<bool>([this](bool) { chkExportPdfGlobalClick(); }));
}

// The box always joins m_checks, so Check can find it, but joins m_properties only with a property
// name. The signal used is clicked, which setChecked does not emit, so ticking a box from code
// writes nothing to the project.
QCheckBox* GlobalPageOptionsPage::AddCheck(const char* name, const QString& caption,
                                           const char* property)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    m_checks.append(box);
    if (property) {
        const QString member = QString::fromLatin1(property);
        m_properties.push_back({box, member});
        connect(box, &QCheckBox::clicked, this, platform::Guarded<bool>([this, box, member](bool) {
                    if (const BVPProjectPtr p = project ? project() : nullptr)
                        p->SetProperty(member, box->isChecked());
                }));
    }
    return box;
}

// Null when no box has the name. The callers in this class use the result for "chkExportPdfGlobal"
// untested, so that name has to stay in the constructor's list.
QCheckBox* GlobalPageOptionsPage::Check(const QString& name) const
{
    for (QCheckBox* box : m_checks) {
        if (box->objectName() == name)
            return box;
    }
    return nullptr;
}

// The values come from the argument, but the write-back at the end goes through the project
// callback, so both should be the same project.
void GlobalPageOptionsPage::Fill(const BVPProject& p)
{
    {
        // The blockers end with this block, before the write-back below.
        const QSignalBlocker a(m_edRecPerPage), b(m_edPageSizes), c(m_cbPagerStyle),
            d(m_cbSortType), e(m_edRecPerRow), f(m_cbMultiPageType), g(m_cbExportType);
        // Clamped while still 64 bits wide, then narrowed: 3000000000 shows as 2147483647 and -5
        // as -1.
        m_edRecPerPage->setValue(
            int(std::clamp<qint64>(p.RecordsPerPage(), -1, std::numeric_limits<int>::max())));
        m_edPageSizes->setText(p.PageSizes());
        const qint64 style = p.PagerStyle();
        // The stored style counts from 1 and the list from 0, so 2 selects index 1. Other values
        // leave nothing selected.
        m_cbPagerStyle->setCurrentIndex(style >= 1 && style <= 2 ? int(style) - 1 : -1);
        const qint64 sort = p.SortType();
        m_cbSortType->setCurrentIndex(sort >= 0 && sort <= 2 ? int(sort) : -1);
        // The box is editable, so a number outside the offered choices can be shown too.
        m_edRecPerRow->setCurrentText(QString::number(p.RecordsPerRow()));
        m_cbMultiPageType->setCurrentIndex(m_cbMultiPageType->findText(p.MultiPageType()));
        m_cbExportType->setCurrentIndex(configuration::ExportTypeIndex(p.ExportType()));
        {
            // Set without its handler: the PDF note is for the developer's own click.
            QCheckBox* pdf = Check("chkExportPdfGlobal");
            const QSignalBlocker blocker(pdf);
            pdf->setChecked(p.ExportPdf());
        }
        // Covers the check boxes except PDF, which has no entry here.
        for (const auto& [box, property] : m_properties) {
            const QSignalBlocker blocker(box);
            box->setChecked(p.GetProperty(property).toBool());
        }
    }
    // The spin box's value stands for a stored value below 1.
    if (p.RecordsPerPage() < 1)
        EditRecPerPageChange();
}

void GlobalPageOptionsPage::EditRecPerPageChange()
{
    if (const BVPProjectPtr p = project ? project() : nullptr)
        p->SetRecordsPerPage(m_edRecPerPage->value());
}

// The normalized list goes to the project while the typed text stays as it is, so typing is not
// disturbed.
void GlobalPageOptionsPage::edPageSizesGlobalChange()
{
    if (const BVPProjectPtr p = project ? project() : nullptr)
        p->SetPageSizes(configuration::NormalizePageSizes(m_edPageSizes->text()));
}

// Reverses the shift in Fill: index 0 is stored as 1.
void GlobalPageOptionsPage::cbPagerStyleChange()
{
    if (const BVPProjectPtr p = project ? project() : nullptr)
        p->SetPagerStyle(m_cbPagerStyle->currentIndex() + 1);
}

void GlobalPageOptionsPage::cbSortTypeGlobalChange()
{
    if (const BVPProjectPtr p = project ? project() : nullptr)
        p->SetSortType(m_cbSortType->currentIndex());
}

// Runs for typed text as well as for a picked choice; RecordsPerRowValue turns either into the
// number.
void GlobalPageOptionsPage::edRecPerRowChange()
{
    if (const BVPProjectPtr p = project ? project() : nullptr)
        p->SetRecordsPerRow(configuration::RecordsPerRowValue(m_edRecPerRow->currentText()));
}

// The item's text itself is stored. The items are not translated, so Fill finds them again in any
// interface language.
void GlobalPageOptionsPage::cbMultiPageTypeChange()
{
    if (const BVPProjectPtr p = project ? project() : nullptr)
        p->SetMultiPageType(m_cbMultiPageType->currentText());
}

void GlobalPageOptionsPage::cbExportTypeChange()
{
    if (const BVPProjectPtr p = project ? project() : nullptr)
        p->SetExportType(configuration::ExportTypeAt(m_cbExportType->currentIndex()));
}

// Stores nothing; cbExportTypeChange does that. Index 2 is a position in ExportTypeCaptions, so a
// change of order there has to be followed here.
void GlobalPageOptionsPage::cbExportTypeCloseUp(int index)
{
    // Only a notice: objects without a key change to "Current page" when they take it.
    if (index == 2 && showAgainMessage)
        showAgainMessage(SelectedRecordsNeedsKeyId, 1);
}

void GlobalPageOptionsPage::chkExportPdfGlobalClick()
{
    // The project and the tick are both read before the note is shown, so what gets stored is the
    // state at the click. The note does not veto the tick.
    const BVPProjectPtr p = project ? project() : nullptr;
    const bool ticked = Check("chkExportPdfGlobal")->isChecked();
    if (ticked && showAgainMessage)
        showAgainMessage(PdfExtensionNeededId, 0);
    if (p)
        p->SetExportPdf(ticked);
}

} // namespace brimvale::appearance

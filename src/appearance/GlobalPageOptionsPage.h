#pragma once

#include "engine/BVPFwd.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace brimvale::appearance
{

// "Page Options (Global)" of the ASP tab: the project-wide defaults of the generated list,
// view and edit pages (paging, page sizes, sorting, links, multi-column lists, multi-page
// forms, export). Every control writes its value to the project when the developer changes
// it; objects with "Use global settings" take these values.
class GlobalPageOptionsPage : public QWidget
{
    Q_OBJECT

public:
    explicit GlobalPageOptionsPage(QWidget* parent = nullptr);

    // The open project (null: edits go nowhere) and the silenceable notes (id, text variant).
    std::function<BVPProjectPtr()> project;
    std::function<void(int id, int variant)> showAgainMessage;

    // Fills the controls from the project without running their handlers; a records-per-page
    // value below 1 is then written back as the spin box holds it.
    void Fill(const BVPProject& project);

    QSpinBox* edRecPerPageGlobal() const { return m_edRecPerPage; }
    QLineEdit* edPageSizesGlobal() const { return m_edPageSizes; }
    QComboBox* cbPagerStyleGlobal() const { return m_cbPagerStyle; }
    QComboBox* cbSortTypeGlobal() const { return m_cbSortType; }
    QComboBox* edRecPerRowGlobal() const { return m_edRecPerRow; }
    QComboBox* cbMultiPageType() const { return m_cbMultiPageType; }
    QComboBox* cbExportType() const { return m_cbExportType; }
    QGroupBox* gbExport() const { return m_gbExport; }
    // A check box of the page by its name ("chkExportPdfGlobal").
    QCheckBox* Check(const QString& name) const;

    void EditRecPerPageChange();
    void edPageSizesGlobalChange();
    void cbPagerStyleChange();
    void cbSortTypeGlobalChange();
    void edRecPerRowChange();
    void cbMultiPageTypeChange();
    void cbExportTypeChange();
    // The drop-down closed on an item: the note on "Selected records".
    void cbExportTypeCloseUp(int index);
    // PDF: the note on the PDF export extension before a tick is stored.
    void chkExportPdfGlobalClick();

private:
    QCheckBox* AddCheck(const char* name, const QString& caption, const char* property);

    QSpinBox* m_edRecPerPage;
    QLineEdit* m_edPageSizes;
    QComboBox* m_cbPagerStyle;
    QComboBox* m_cbSortType;
    QComboBox* m_edRecPerRow;
    QComboBox* m_cbMultiPageType;
    QComboBox* m_cbExportType;
    QGroupBox* m_gbExport;
    QList<QCheckBox*> m_checks;
    // The check boxes that stand for a project property, with its name.
    std::vector<std::pair<QCheckBox*, QString>> m_properties;
};

} // namespace brimvale::appearance

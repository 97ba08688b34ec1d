#pragma once

#include "database/ReportRules.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace brimvale::database
{

// The report wizard: a report's name, source, fields, grouping levels, sort levels and summary
// values; in sort-only mode the sort editor of any object. It does not write to the engine; it
// reads it only to list the source objects and their fields (through `fieldsOf`).
class TfrmRptWiz : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmRptWiz(QWidget* parent = nullptr);

    // The project's objects with their kind codes, and the loaded sources offered (name, code).
    QList<QPair<QString, int>> TableList;
    QList<QPair<QString, int>> Sources;
    // The fields of a source object, with their types.
    std::function<TypedFields(const QString& table)> fieldsOf;
    // Opens a help topic (the Help button's "reportsetup.htm").
    std::function<void(const QString& topic)> openHelp;

    ReportWizardState& State() { return m_state; }
    const ReportWizardState& State() const { return m_state; }
    void SetSortOnly(bool on);
    bool SortOnly() const { return m_sortOnly; }
    void SetGroupLevelOnly(bool on);
    bool GroupLevelOnly() const { return m_groupOnly; }

    bool Execute(const std::function<int(QDialog&)>& runner = {});
    void accept() override;
    // The OK checks; false (message shown, General page active) when OK is refused.
    bool FormCloseQuery();

    QTabWidget* PageControl() const { return m_pages; }
    QLineEdit* edReportName() const { return m_name; }
    QComboBox* edTableName() const { return m_table; }
    QListWidget* SrcList() const { return m_src; }
    QListWidget* DstList() const { return m_dst; }
    QComboBox* edGpFld(int n) const { return m_groupField[size_t(n - 1)]; }
    QToolButton* btnGrpFldOrder(int n) const { return m_groupOrder[size_t(n - 1)]; }
    QCheckBox* chkGpFldSummary(int n) const { return m_groupSummary[size_t(n - 1)]; }
    QComboBox* edSortField(int n) const { return m_sortField[size_t(n - 1)]; }
    QToolButton* btnSortFieldOrder(int n) const { return m_sortOrder[size_t(n - 1)]; }
    QTableWidget* tlSummary() const { return m_summary; }
    // Moves the selected (or all) items between the lists.
    void IncBtnClick();
    void IncAllBtnClick();
    void ExclBtnClick();
    void ExclAllBtnClick();
    void SetButtons();
    void DialogButtonsClickHelp();
    // Drag and drop between and within the lists (General page only): a drop from the other
    // list moves its selected items to the end, as ">" and "<" do; a drop within a list moves
    // its focused item to the row dropped on (past the last row: to the end).
    bool SrcListDragOver(QObject* source) const;
    bool DstListDragOver(QObject* source) const;
    void SrcListDragDrop(QListWidget* source, int row);
    void DstListDragDrop(QListWidget* source, int row);

protected:
    // Ctrl+Up and Ctrl+Down in an unsorted SrcList move the focused item one place.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void ShowPage(int index);
    void LeavePage(int index);
    void edTableNameChange();
    void UpdateSummaryTab();
    void UpdateCaption();
    static void SetDirection(QToolButton* button, int direction);
    void MoveItems(QListWidget* from, QListWidget* to, bool all);
    void MoveFocusedItem(QListWidget* list, int row);

    ReportWizardState m_state;
    QString m_openingName;
    bool m_sortOnly = false;
    bool m_groupOnly = false;
    int m_page = -1;
    bool m_filling = false;
    QTabWidget* m_pages;
    QWidget* m_general;
    QWidget* m_grouping;
    QWidget* m_sorting;
    QWidget* m_summaryPage;
    QLineEdit* m_name;
    QComboBox* m_table;
    QListWidget* m_src;
    QListWidget* m_dst;
    QPushButton* m_inc;
    QPushButton* m_incAll;
    QPushButton* m_excl;
    QPushButton* m_exclAll;
    std::array<QComboBox*, 6> m_groupField{};
    std::array<QToolButton*, 6> m_groupOrder{};
    std::array<QCheckBox*, 6> m_groupSummary{};
    std::array<QComboBox*, 6> m_sortField{};
    std::array<QToolButton*, 6> m_sortOrder{};
    QTableWidget* m_summary;
    QRadioButton* m_detailAndSummary;
    QRadioButton* m_summaryOnly;
    QCheckBox* m_grandSummary;
    QDialogButtonBox* m_buttons;
};

} // namespace brimvale::database

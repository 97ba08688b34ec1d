#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QHeaderView;
class QTreeView;

namespace brimvale::platform
{

// A row of band captions above a grid's column header: each band spans the columns that sit
// side by side under it, in the order the user or a stored layout left them. The grid says
// which band a column belongs to (by logical column).
class BandHeader : public QWidget
{
    Q_OBJECT

public:
    using BandOf = std::function<QString(int logicalColumn)>;

    BandHeader(QHeaderView* header, BandOf bandOf, QWidget* parent = nullptr);

    // The bands as they are shown now, left to right: caption and the visual columns spanned.
    struct Span {
        QString band;
        int firstVisual = 0;
        int lastVisual = 0;
    };
    QList<Span> Spans() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHeaderView* m_header;
    BandOf m_bandOf;
};

// The header data role that holds a column's name, so that a column is found by its name
// wherever the user or a stored layout moved it.
constexpr int ColumnNameRole = Qt::UserRole + 1;

// Column routines of the banded grids. A column is its logical index (its place in the model);
// its visible position counts the shown columns left to right as the user sees them.

// The column shown at a visible position; -1 when there is none.
int GetAbsoluteColumnIndex(const QHeaderView* header, int visibleIndex);
// The position of the named column among all columns of the model (header data
// ColumnNameRole); -1 when the model has no such column.
int GetAbsoluteColumnIndexByColumn(const QAbstractItemModel* model, const QString& name);
// The visible position of a column: the shown columns of the shown bands before its band plus
// its place among the shown columns of its band; -1 when the column or its whole band is
// hidden (a band whose columns are all hidden is hidden).
int GetColumnVisibleIndex(const QHeaderView* header, int logicalColumn);

// The column commands of the grids' header menu: best fit of one column (to the rows on
// screen and a page around them), of every shown column, and auto width (the shown columns
// scaled to fill the grid's width).
void BestFitColumn(QTreeView* grid, int logicalColumn);
void BestFitAllColumns(QTreeView* grid);
void AutoWidth(QTreeView* grid);

} // namespace brimvale::platform

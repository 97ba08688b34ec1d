/*
 * Paints a row of merged band captions above a grid's header and converts between a column's place
 * in the model and its place on screen. The widget stores nothing about the columns: each paint
 * asks the header for order, visibility and sizes through Spans, so the header's signals only need
 * to schedule a repaint. The free functions keep three numberings apart: logical (model), visual
 * (screen order, hidden columns counted) and shown (hidden columns left out).
 */
#include "platform/gui/BandHeader.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTreeView>

#include <algorithm>

namespace brimvale::platform
{

BandHeader::BandHeader(QHeaderView* header, BandOf bandOf, QWidget* parent)
    : QWidget(parent), m_header(header), m_bandOf(std::move(bandOf))
{
    setObjectName("BandHeader");
    auto repaint = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(header, &QHeaderView::sectionCountChanged, this, repaint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Walks the columns in visual order and extends the last span while the band text stays the same.
// Hidden columns are skipped, so they neither split a band nor end one. With bands A, A (hidden),
// B, A the result is A 0-0, B 2-2, A 3-3: a band whose columns were moved apart gets one caption
// for each run.
QList<BandHeader::Span> BandHeader::Spans() const
{
    QList<Span> spans;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(logical))
            continue;
        const QString band = m_bandOf ? m_bandOf(logical) : QString();
        if (!spans.isEmpty() && spans.back().band == band) {
            spans.back().lastVisual = visual;
            continue;
        }
        spans.append({band, visual, visual});
    }
    return spans;
}

QSize BandHeader::sizeHint() const
{
    return {m_header->sizeHint().width(), m_header->sizeHint().height()};
}

void BandHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Header and band row are siblings in different places, so both origins are mapped to the
    // common parent; the difference shifts header coordinates into this widget's. The parent must
    // therefore be an ancestor of the header. Without a parent the shift is 0.
    const int left = m_header->mapTo(parentWidget() ? parentWidget() : m_header, QPoint()).x() -
                     mapTo(parentWidget() ? parentWidget() : this, QPoint()).x();
    for (const Span& span : Spans()) {
        const int first = m_header->logicalIndex(span.firstVisual);
        const int last = m_header->logicalIndex(span.lastVisual);
        const int x0 = m_header->sectionViewportPosition(first) + left;
        // The right edge is the start of the last column plus its width. Columns at 0 and 100 with
        // widths 100 and 50 and a shift of 2 give a caption from 2 to 152.
        const int x1 = m_header->sectionViewportPosition(last) + m_header->sectionSize(last) + left;
        QStyleOptionHeader option;
        option.initFrom(this);
        option.rect = QRect(x0, 0, x1 - x0, height());
        option.text = span.band;
        option.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_Header, &option, &painter, this);
    }
}

} // namespace brimvale::platform

namespace brimvale::platform
{

int GetAbsoluteColumnIndex(const QHeaderView* header, int visibleIndex)
{
    if (!header || visibleIndex < 0)
        return -1;
    int shown = 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        // Only shown columns advance the counter. With visual order 2, 0 (hidden), 1, visible
        // index 1 yields logical column 1.
        if (shown++ == visibleIndex)
            return logical;
    }
    return -1;
}

int GetAbsoluteColumnIndexByColumn(const QAbstractItemModel* model, const QString& name)
{
    // A column without a name reads as empty text, so an empty name would match it if it were let
    // through.
    if (!model || name.isEmpty())
        return -1;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal, ColumnNameRole).toString() == name)
            return column;
    }
    return -1;
}

int GetColumnVisibleIndex(const QHeaderView* header, int logicalColumn)
{
    if (!header || logicalColumn < 0 || logicalColumn >= header->count() ||
        header->isSectionHidden(logicalColumn))
        return -1;
    // Bands span the columns side by side under them, so the shown columns of the bands
    // before the column's and those of its own band before it are the shown columns to its
    // left.
    const int own = header->visualIndex(logicalColumn);
    int shown = 0;
    for (int visual = 0; visual < own; ++visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            ++shown;
    }
    return shown;
}

void BestFitColumn(QTreeView* grid, int logicalColumn)
{
    if (grid && logicalColumn >= 0 && logicalColumn < grid->header()->count())
        grid->resizeColumnToContents(logicalColumn);
}

void BestFitAllColumns(QTreeView* grid)
{
    if (!grid)
        return;
    for (int column = 0; column < grid->header()->count(); ++column) {
        if (!grid->header()->isSectionHidden(column))
            grid->resizeColumnToContents(column);
    }
}

// Scales in proportion to the old widths, whose total must be taken before any column is resized.
// Widths 100 and 200 in a viewport of 400 become 133 and 266, and the last column gets the missing
// pixel, making 267.
void AutoWidth(QTreeView* grid)
{
    if (!grid)
        return;
    QHeaderView* header = grid->header();
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        if (!header->isSectionHidden(column))
            total += header->sectionSize(column);
    }
    const int width = grid->viewport()->width();
    if (total <= 0 || width <= 0)
        return;
    // Each shown column keeps its share of the width; the last one takes what rounding left.
    int used = 0;
    int last = -1;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        // The product is formed in 64 bits so that wide columns cannot overflow it. The minimum
        // size may push the sum past the viewport width.
        const int size = std::max(header->minimumSectionSize(),
                                  int(qint64(header->sectionSize(column)) * width / total));
        header->resizeSection(column, size);
        used += size;
        last = column;
    }
    // The correction can be negative when minimum sizes used too much. The last column then
    // shrinks, but not below its own minimum, so the columns may still be wider than the viewport.
    if (last >= 0 && used != width)
        header->resizeSection(
            last, std::max(header->minimumSectionSize(), header->sectionSize(last) + width - used));
}

} // namespace brimvale::platform

#include "platform/gui/BandHeader.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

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
    const int left = m_header->mapTo(parentWidget() ? parentWidget() : m_header, QPoint()).x() -
                     mapTo(parentWidget() ? parentWidget() : this, QPoint()).x();
    for (const Span& span : Spans()) {
        const int first = m_header->logicalIndex(span.firstVisual);
        const int last = m_header->logicalIndex(span.lastVisual);
        const int x0 = m_header->sectionViewportPosition(first) + left;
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

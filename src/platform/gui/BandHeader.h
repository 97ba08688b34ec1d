#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QHeaderView;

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

} // namespace brimvale::platform

/*
 * Draws the logo with QPainter at four sizes and gathers the pictures in one QIcon, so no image
 * file has to be loaded.
 */
#include "shell/ProductIcon.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace brimvale::shell
{

namespace
{

QPixmap Logo(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lengths are fractions of size, so the pictures keep their proportions: at 16 the margin is 1
    // and the box 14 wide, at 64 they are 4 and 56.
    const qreal margin = size / 16.0;
    const QRectF box(margin, margin, size - 2 * margin, size - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1F, 0x5F, 0x8B));
    painter.drawRoundedRect(box, size / 6.0, size / 6.0);
    painter.setBrush(QColor(0x4C, 0xAF, 0x50));
    painter.drawRect(QRectF(box.left(), box.bottom() - size / 5.0, box.width(), size / 5.0));
    QFont font;
    font.setBold(true);
    font.setPixelSize(int(size * 0.62));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box.adjusted(0, 0, 0, -size / 8.0), Qt::AlignCenter, QStringLiteral("B"));
    return pixmap;
}

} // namespace

QIcon ProductIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64})
        icon.addPixmap(Logo(size));
    return icon;
}

} // namespace brimvale::shell

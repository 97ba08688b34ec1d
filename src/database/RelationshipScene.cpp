/*
 * Draws tables and links as Qt graphics items and turns mouse drags into requests for new links or
 * tables. A press on a field line starts a drag whose data is the item id and the line; the scene
 * parses it, finds the table under the pointer and calls one of its handlers, so no relationship
 * is made here. A press on the caption takes Qt's own move path, and new positions go out through
 * the Moved signal. Links hold plain pointers to their two tables and do not watch them, so
 * UpdatePath has to be called after a table moves.
 */
#include "database/RelationshipScene.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPalette>
#include <QStyleOptionGraphicsItem>

namespace brimvale::database
{

namespace
{

// "item:line" of a dragged field line.
bool ParseField(const QByteArray& data, int& item, int& line)
{
    const QList<QByteArray> parts = data.split(':');
    if (parts.size() != 2)
        return false;
    bool okItem = false, okLine = false;
    item = parts[0].toInt(&okItem);
    line = parts[1].toInt(&okLine);
    return okItem && okLine;
}

} // namespace

TableGraphicsItem::TableGraphicsItem(const DiagramItem& item, QGraphicsItem* parent)
    : QGraphicsObject(parent), m_id(item.id), m_caption(item.caption), m_lines(item.lines),
      m_duplicate(item.type == ItemType::itDuplicate)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    // The flags are already set, so this can pass through itemChange and emit Moved before anyone
    // has connected to it.
    setPos(item.position);
    setToolTip(m_caption);
}

QRectF TableGraphicsItem::boundingRect() const
{
    // Five lines give a height of 22 + 18 * 5 + 2 = 114. The lines are fixed at construction, so
    // the size never changes and no prepareGeometryChange is needed.
    return QRectF(0, 0, Width, CaptionHeight + LineHeight * double(m_lines.size()) + 2);
}

int TableGraphicsItem::LineAt(const QPointF& local) const
{
    if (local.x() < 0 || local.x() > Width || local.y() < CaptionHeight)
        return -1;
    // At y = 60 this is int((60 - 22) / 18) = 2. The next test turns the strip below the last line
    // into -1.
    const int line = int((local.y() - CaptionHeight) / LineHeight);
    return line < LineCount() ? line : -1;
}

QPointF TableGraphicsItem::Anchor(int line, bool right) const
{
    const double y = CaptionHeight + LineHeight * (double(line) + 0.5);
    return mapToScene(QPointF(right ? Width : 0, y));
}

void TableGraphicsItem::SetSelectedLine(int line)
{
    m_selectedLine = line;
    update();
}

void TableGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                              QWidget* widget)
{
    Q_UNUSED(widget);
    const QPalette palette = QApplication::palette();
    const QRectF frame = boundingRect().adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(QPen(option->state & QStyle::State_Selected ? palette.color(QPalette::Highlight)
                                                                : palette.color(QPalette::Dark),
                         option->state & QStyle::State_Selected ? 2 : 1));
    painter->setBrush(palette.color(QPalette::Base));
    painter->drawRect(frame);
    const QRectF caption(0, 0, Width, CaptionHeight);
    painter->fillRect(caption.adjusted(1, 1, -1, 0), palette.color(QPalette::Button));
    QFont bold = painter->font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(palette.color(QPalette::ButtonText));
    painter->drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      m_duplicate ? m_caption + QStringLiteral(" (2)") : m_caption);
    bold.setBold(false);
    painter->setFont(bold);
    for (int i = 0; i < LineCount(); ++i) {
        const QRectF line(1, CaptionHeight + LineHeight * i, Width - 2, LineHeight);
        // The chosen line is remembered when the item loses its selection, but it is highlighted
        // only while the item is selected.
        if (i == m_selectedLine && isSelected()) {
            painter->fillRect(line, palette.color(QPalette::Highlight));
            painter->setPen(palette.color(QPalette::HighlightedText));
        } else {
            painter->setPen(palette.color(QPalette::Text));
        }
        painter->drawText(line.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, m_lines[i]);
    }
}

QVariant TableGraphicsItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    // Qt reports this change only because the constructor sets ItemSendsGeometryChanges; without
    // that flag Moved would never be emitted.
    if (change == ItemPositionHasChanged)
        emit Moved(m_id, value.toPointF());
    return QGraphicsObject::itemChange(change, value);
}

void TableGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The caption and the other buttons give -1, which sends this press and the moves after it to
    // the base class.
    m_pressedLine = event->button() == Qt::LeftButton ? LineAt(event->pos()) : -1;
    m_pressAt = event->pos();
    if (m_pressedLine >= 0) {
        // A field line: select the item and the line; dragging it draws a link.
        if (!isSelected()) {
            if (scene())
                scene()->clearSelection();
            setSelected(true);
        }
        SetSelectedLine(m_pressedLine);
        // The base handler is skipped on purpose: it would make the table follow the mouse while a
        // link is being dragged.
        event->accept();
        return;
    }
    QGraphicsObject::mousePressEvent(event);
}

void TableGraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_pressedLine < 0) {
        QGraphicsObject::mouseMoveEvent(event);
        return;
    }
    // Small jitters during a click stay below the system's drag distance and start nothing.
    if ((event->pos() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    auto* mime = new QMimeData;
    mime->setData(QLatin1String(FieldMimeType),
                  QByteArray::number(m_id) + ':' + QByteArray::number(m_pressedLine));
    // Cleared before exec, which returns only when the drag is over, so that no later move starts
    // a second drag from the same press.
    m_pressedLine = -1;
    auto* drag = new QDrag(event->widget());
    drag->setMimeData(mime);
    drag->exec(Qt::LinkAction);
    // The drag took the button's release: the next click must reach the item under it.
    if (scene() && scene()->mouseGrabberItem() == this)
        ungrabMouse();
}

void TableGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    m_pressedLine = -1;
    QGraphicsObject::mouseReleaseEvent(event);
}

LinkGraphicsItem::LinkGraphicsItem(int id, TableGraphicsItem* begin, int beginLine,
                                   TableGraphicsItem* end, int endLine)
    : m_id(id), m_begin(begin), m_beginLine(beginLine), m_end(end), m_endLine(endLine)
{
    setFlags(ItemIsSelectable);
    // Tables keep the default Z of 0, so links lie behind them and do not cover their field lines.
    setZValue(-1);
    // Reads both tables at once, so neither pointer may be null. The link does not own them.
    UpdatePath();
}

void LinkGraphicsItem::UpdatePath()
{
    // From the side of the master that faces the detail to the detail's facing side.
    const bool detailRight = m_end->scenePos().x() >= m_begin->scenePos().x();
    // With the master at x = 100 and the detail at x = 400 the link runs from the master's right
    // edge, 280, to the detail's left edge, 400. At x = 100 and x = 200 the tables overlap
    // sideways, no edges face each other, and both ends use the right edge.
    const bool apart =
        std::abs(m_end->scenePos().x() - m_begin->scenePos().x()) >= TableGraphicsItem::Width;
    const bool beginRight = apart ? detailRight : true;
    const bool endRight = apart ? !detailRight : true;
    m_from = m_begin->Anchor(m_beginLine, beginRight);
    m_to = m_end->Anchor(m_endLine, endRight);
    const double stub = 16;
    const QPointF fromOut = m_from + QPointF(beginRight ? stub : -stub, 0);
    const QPointF toOut = m_to + QPointF(endRight ? stub : -stub, 0);
    QPainterPath path(m_from);
    path.lineTo(fromOut);
    path.lineTo(toOut);
    path.lineTo(m_to);
    // Qt must hear of the change while the old bounds still hold, or its index and repainting
    // would go stale.
    prepareGeometryChange();
    setPath(path);
}

QPainterPath LinkGraphicsItem::shape() const
{
    QPainterPathStroker stroker;
    // A click within 4 units of the thin line still hits the link.
    stroker.setWidth(8);
    return stroker.createStroke(path());
}

QRectF LinkGraphicsItem::boundingRect() const
{
    // The end marks reach 16 units above the line; without this margin they would leave traces
    // when the link moves.
    return QGraphicsPathItem::boundingRect().adjusted(-20, -20, 20, 20);
}

void LinkGraphicsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                             QWidget* widget)
{
    Q_UNUSED(widget);
    const QPalette palette = QApplication::palette();
    const bool selected = option->state & QStyle::State_Selected;
    painter->setPen(
        QPen(selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::WindowText),
             selected ? 2.5 : 1.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path());
    // The one end and the many end.
    const QPointF oneAt = path().elementAt(1);
    // Elements 1 and count - 2 are the outer ends of the two stubs, so each mark sits above the
    // middle of its stub.
    const QPointF manyAt = path().elementAt(path().elementCount() - 2);
    painter->drawText(QRectF((m_from + oneAt) / 2 - QPointF(6, 16), QSizeF(12, 14)),
                      Qt::AlignCenter, QStringLiteral("1"));
    painter->drawText(QRectF((m_to + manyAt) / 2 - QPointF(7, 16), QSizeF(14, 14)), Qt::AlignCenter,
                      QString(QChar(0x221E)));
}

DiagramScene::DiagramScene(QObject* parent) : QGraphicsScene(parent)
{
    // A fixed rectangle keeps the scene from growing as items are moved.
    setSceneRect(0, 0, RelationshipDiagram::Size, RelationshipDiagram::Size);
}

TableGraphicsItem* DiagramScene::TableAt(const QPointF& at) const
{
    // The items come topmost first, so where tables overlap the upper one is returned; links are
    // passed over.
    for (QGraphicsItem* item : items(at))
        if (auto* table = dynamic_cast<TableGraphicsItem*>(item))
            return table;
    return nullptr;
}

// Serves both phases of a drag: with drop false it only asks a can-handler, with drop true it
// calls the handler that does the work and returns its result. A handler that is not set refuses.
bool DiagramScene::Accepts(QGraphicsSceneDragDropEvent* event, bool drop)
{
    const QMimeData* mime = event->mimeData();
    if (mime->hasFormat(QLatin1String(TableMimeType))) {
        const QString name = QString::fromUtf8(mime->data(QLatin1String(TableMimeType)));
        if (drop)
            return dropTable && dropTable(name, event->scenePos());
        return canDropTable && canDropTable(name);
    }
    int fromItem = 0, fromLine = -1;
    if (mime->hasFormat(QLatin1String(FieldMimeType)) &&
        ParseField(mime->data(QLatin1String(FieldMimeType)), fromItem, fromLine)) {
        TableGraphicsItem* target = TableAt(event->scenePos());
        if (!target)
            return false;
        // This is -1 over the caption; the handlers receive it as it is and have to decide about
        // it.
        const int toLine = target->LineAt(target->mapFromScene(event->scenePos()));
        if (drop)
            return dropField && dropField(fromItem, fromLine, target->Id(), toLine);
        return canDropField && canDropField(fromItem, fromLine, target->Id(), toLine);
    }
    return false;
}

void DiagramScene::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    const QMimeData* mime = event->mimeData();
    const bool ours = mime->hasFormat(QLatin1String(TableMimeType)) ||
                      mime->hasFormat(QLatin1String(FieldMimeType));
    // Only the data type counts here. The target is not known yet, and a drag refused on entry
    // would get no move events.
    event->setAccepted(ours);
}

// Runs again for each move, so the can-handlers should be quick and change nothing.
void DiagramScene::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    if (Accepts(event, false)) {
        event->acceptProposedAction();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void DiagramScene::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    // The can-handlers are not asked again, so the drop handlers must check their arguments
    // themselves.
    if (Accepts(event, true))
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace brimvale::database

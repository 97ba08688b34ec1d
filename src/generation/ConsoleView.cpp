#include "generation/ConsoleView.h"

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>

#include <algorithm>

namespace brimvale::generation
{

QColor KindColour(TFontType kind)
{
    switch (kind) {
    case TFontType::ftError:
        return Qt::red;
    case TFontType::ftSuccess:
        return Qt::darkGreen;
    case TFontType::ftNormal:
        break;
    }
    return Qt::black;
}

int ConsoleModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ConsoleModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_lines.size()))
        return {};
    const Line& line = m_lines[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case Qt::ForegroundRole:
        return QBrush(KindColour(line.kind));
    default:
        return {};
    }
}

void ConsoleModel::Append(const std::vector<Line>& lines)
{
    std::vector<Line> rows;
    rows.reserve(lines.size());
    for (const Line& line : lines) {
        if (!line.text.contains(QChar('\r'))) {
            rows.push_back(line);
            continue;
        }
        for (const QString& part : line.text.split(QStringLiteral("\r\n")))
            rows.push_back({part, line.kind});
    }
    if (rows.empty())
        return;
    const int first = int(m_lines.size());
    beginInsertRows(QModelIndex(), first, first + int(rows.size()) - 1);
    m_lines.insert(m_lines.end(), std::make_move_iterator(rows.begin()),
                   std::make_move_iterator(rows.end()));
    endInsertRows();
}

void ConsoleModel::Clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

QString ConsoleModel::Text() const
{
    QString text;
    for (const Line& line : m_lines) {
        if (&line != &m_lines.front())
            text += '\n';
        text += line.text;
    }
    return text;
}

ConsoleView::ConsoleView(QWidget* parent)
    : QListView(parent), m_model(this), m_flushTimer(new QTimer(this))
{
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(100);
    connect(m_flushTimer, &QTimer::timeout, this, [this] { Flush(); });
    setModel(&m_model);
    setUniformItemSizes(true);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ConsoleView::Append(const std::vector<ConsoleModel::Line>& lines)
{
    Flush();
    m_model.Append(lines);
    scrollToBottom();
}

void ConsoleView::Queue(std::vector<ConsoleModel::Line> lines)
{
    if (m_queued.empty())
        m_queued = std::move(lines);
    else
        m_queued.insert(m_queued.end(), std::make_move_iterator(lines.begin()),
                        std::make_move_iterator(lines.end()));
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

void ConsoleView::Flush()
{
    m_flushTimer->stop();
    if (m_queued.empty())
        return;
    std::vector<ConsoleModel::Line> lines;
    lines.swap(m_queued);
    m_model.Append(lines);
    scrollToBottom();
}

void ConsoleView::Clear()
{
    m_queued.clear();
    m_model.Clear();
}

const ConsoleModel& ConsoleView::Model() const
{
    if (!m_queued.empty()) {
        std::vector<ConsoleModel::Line> lines;
        lines.swap(m_queued);
        m_model.Append(lines);
    }
    return m_model;
}

void ConsoleView::CopySelection() const
{
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList texts;
    for (const QModelIndex& row : rows)
        texts << Model().Lines().at(size_t(row.row())).text;
    QApplication::clipboard()->setText(texts.join('\n'));
}

void ConsoleView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    QListView::keyPressEvent(event);
}

} // namespace brimvale::generation

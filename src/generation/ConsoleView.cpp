/*
 * Collects coloured lines and draws the rows in sight. New lines go straight into m_lines through
 * Append, or into m_queued through Queue, where a 100 ms timer or the next call of Lines() moves
 * them on; that is why const readers can change both lists. Queued lines enter before newer ones,
 * which keeps the order of arrival. Scroll positions count rows vertically and pixels
 * horizontally.
 */
#include "generation/ConsoleView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace brimvale::generation
{

namespace
{

constexpr int Margin = 4;

} // namespace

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

ConsoleView::ConsoleView(QWidget* parent)
    : QAbstractScrollArea(parent), m_flushTimer(new QTimer(this))
{
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(100);
    connect(m_flushTimer, &QTimer::timeout, this, [this] { Flush(); });
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
}

int ConsoleView::RowHeight() const
{
    return std::max(1, fontMetrics().lineSpacing());
}

void ConsoleView::AddRows(const std::vector<Line>& lines) const
{
    for (const Line& line : lines) {
        if (!line.text.contains(QChar('\r'))) {
            m_lines.push_back(line);
            continue;
        }
        // Each part becomes an entry of its own, so one entry of m_lines is one row and the scroll
        // bar can count entries.
        for (const QString& part : line.text.split(QStringLiteral("\r\n")))
            m_lines.push_back({part, line.kind});
    }
}

const std::vector<ConsoleView::Line>& ConsoleView::Lines() const
{
    if (!m_queued.empty()) {
        AddRows(m_queued);
        m_queued.clear();
    }
    return m_lines;
}

void ConsoleView::Append(const std::vector<Line>& lines)
{
    m_flushTimer->stop();
    Lines(); // the queued ones first
    AddRows(lines);
    ScrollToEnd();
}

void ConsoleView::Queue(std::vector<Line> lines)
{
    if (m_queued.empty())
        m_queued = std::move(lines);
    else
        m_queued.insert(m_queued.end(), std::make_move_iterator(lines.begin()),
                        std::make_move_iterator(lines.end()));
    // A running timer is left alone: restarting it for each batch would put the display off for as
    // long as lines kept coming.
    if (!m_flushTimer->isActive())
        m_flushTimer->start();
}

void ConsoleView::Flush()
{
    m_flushTimer->stop();
    if (m_queued.empty())
        return;
    Lines();
    ScrollToEnd();
}

void ConsoleView::Clear()
{
    m_queued.clear();
    m_lines.clear();
    m_widest = 0;
    UpdateScrollBars();
    viewport()->update();
}

QString ConsoleView::toPlainText() const
{
    const std::vector<Line>& lines = Lines();
    QString text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i)
            text += '\n';
        text += lines[i].text;
    }
    return text;
}

void ConsoleView::UpdateScrollBars()
{
    const int visible = std::max(1, viewport()->height() / RowHeight());
    verticalScrollBar()->setPageStep(visible);
    // With 100 rows and 20 in sight the last position is 80, which puts row 99 at the bottom.
    verticalScrollBar()->setRange(0, std::max(0, int(m_lines.size()) - visible));
    horizontalScrollBar()->setPageStep(viewport()->width());
    // The margins count too: a 500 pixel row in a 400 pixel viewport gives a range of 0 to 108.
    horizontalScrollBar()->setRange(0, std::max(0, m_widest + 2 * Margin - viewport()->width()));
}

void ConsoleView::ScrollToEnd()
{
    // The range must be current before its maximum is read.
    UpdateScrollBars();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
}

void ConsoleView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int height = RowHeight();
    const int first = verticalScrollBar()->value();
    // Two more than fit whole, so a row cut off at the bottom is drawn too: 100 pixels at 15 a row
    // give 6 + 2 = 8.
    const int rows = viewport()->height() / height + 2;
    const int x = Margin - horizontalScrollBar()->value();
    const QFontMetrics metrics = fontMetrics();
    const std::vector<Line>& lines = Lines();
    int widest = m_widest;
    for (int i = 0; i < rows && size_t(first + i) < lines.size(); ++i) {
        const Line& line = lines[size_t(first + i)];
        painter.setPen(KindColour(line.kind));
        painter.drawText(x, i * height + metrics.ascent(), line.text);
        widest = std::max(widest, metrics.horizontalAdvance(line.text));
    }
    // Widths are known only for rows painted so far, so the horizontal range grows as wider rows
    // come into sight, until Clear resets it.
    if (widest != m_widest) {
        m_widest = widest;
        UpdateScrollBars();
    }
}

void ConsoleView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void ConsoleView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(toPlainText());
        return;
    }
    if (event->matches(QKeySequence::MoveToEndOfDocument)) {
        ScrollToEnd();
        return;
    }
    // Other keys, such as the arrows and Page Up, scroll as the base class does.
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace brimvale::generation

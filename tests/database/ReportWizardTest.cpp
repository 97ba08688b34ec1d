/*
 * Drives the report wizard's dialog without showing it: keys are sent to the source list, the drag
 * and drop handlers are called directly with the list a drag came from, and buttons are clicked in
 * code. The tests then read list contents, item data, button texts and pictures. Steps within a
 * test build on each other, since the lists keep the order that the previous move left.
 */
#include "database/ReportWizard.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using brimvale::database::TfrmRptWiz;

namespace
{

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

void CtrlKey(QListWidget* list, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    // sendEvent delivers the key before it returns, so callers can check the list on their next
    // line without running an event loop.
    QCoreApplication::sendEvent(list, &press);
}

} // namespace

TEST(ReportWizard, CtrlUpAndDownMoveTheFocusedSourceFieldOnePlace)
{
    TfrmRptWiz wizard;
    QListWidget* src = wizard.SrcList();
    src->addItems({"OrderID", "CompanyName", "OrderDate"});
    src->setCurrentRow(1);
    CtrlKey(src, Qt::Key_Up);
    EXPECT_EQ(Items(src), QStringList({"CompanyName", "OrderID", "OrderDate"}));
    EXPECT_EQ(src->currentRow(), 0);
    CtrlKey(src, Qt::Key_Up); // already first: stays
    CtrlKey(src, Qt::Key_Down);
    CtrlKey(src, Qt::Key_Down);
    // CompanyName has gone from the first place to rows 1 and 2, and this third press finds no row
    // below.
    CtrlKey(src, Qt::Key_Down); // already last: stays
    EXPECT_EQ(Items(src), QStringList({"OrderID", "OrderDate", "CompanyName"}));

    // A sorted list keeps its order.
    src->setSortingEnabled(true);
    src->setCurrentRow(0);
    const QStringList sorted = Items(src);
    CtrlKey(src, Qt::Key_Down);
    EXPECT_EQ(Items(src), sorted);
}

TEST(ReportWizard, DraggingMovesFieldsBetweenAndWithinTheLists)
{
    TfrmRptWiz wizard;
    QListWidget* src = wizard.SrcList();
    QListWidget* dst = wizard.DstList();
    for (const auto& [name, type] : {std::pair{"OrderID", 3}, {"CompanyName", 202}, {"Total", 6}}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), src);
        // The item carries its field type in this role, and a move must take it along: Total's 6
        // is looked up again after the drop.
        item->setData(Qt::UserRole + 1, type);
    }
    dst->addItem("Freight");
    wizard.PageControl()->setCurrentIndex(0);
    ASSERT_TRUE(wizard.DstListDragOver(src));
    EXPECT_FALSE(wizard.DstListDragOver(&wizard)); // from anywhere else: refused

    // From the other list: the selected items go to the end, with their types.
    src->item(0)->setSelected(true);
    src->item(2)->setSelected(true);
    // Row 0 has no effect on a drop from the other list; OrderID and Total are added after Freight
    // in their source order.
    wizard.DstListDragDrop(src, 0);
    EXPECT_EQ(Items(src), QStringList{"CompanyName"});
    EXPECT_EQ(Items(dst), (QStringList{"Freight", "OrderID", "Total"}));
    EXPECT_EQ(dst->item(2)->data(Qt::UserRole + 1).toInt(), 6);

    // Within a list: the focused item moves to the row dropped on; past the end, to the end.
    struct Case {
        int focused, row;
        QStringList order;
    };
    for (const Case& c :
         {Case{2, 0, {"Total", "Freight", "OrderID"}}, Case{0, 1, {"Freight", "Total", "OrderID"}},
          Case{0, 3, {"Total", "OrderID", "Freight"}}}) {
        // Each case starts from the order the last one left: Freight, OrderID, Total becomes
        // Total, Freight, OrderID, and so on, so the cases cannot be reordered.
        dst->setCurrentRow(c.focused);
        wizard.DstListDragDrop(dst, c.row);
        EXPECT_EQ(Items(dst), c.order) << c.focused << " to " << c.row;
    }
    // setCurrentRow also selects, and a drop on the other list takes the selected items; clearing
    // first leaves Total alone to move.
    dst->clearSelection();
    dst->item(0)->setSelected(true);
    wizard.SrcListDragDrop(dst, 0);
    EXPECT_EQ(Items(src), (QStringList{"CompanyName", "Total"}));

    // Away from the General page nothing is dropped.
    wizard.PageControl()->setCurrentIndex(2);
    EXPECT_FALSE(wizard.SrcListDragOver(dst));
}

TEST(ReportWizard, HelpOpensItsTopicAndDirectionButtonsShowTheirPictures)
{
    TfrmRptWiz wizard;
    QStringList topics;
    wizard.openHelp = [&topics](const QString& topic) { topics << topic; };
    wizard.findChild<QDialogButtonBox*>("DialogButtons")->button(QDialogButtonBox::Help)->click();
    EXPECT_EQ(topics, QStringList({"reportsetup.htm"}));

    for (QToolButton* button : {wizard.btnGrpFldOrder(1), wizard.btnSortFieldOrder(6)}) {
        // Compared as images because QImage equality looks at the pixels.
        const QImage ascending = button->icon().pixmap(16).toImage();
        EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
        button->click();
        EXPECT_EQ(button->text(), "descending");
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_NE(button->icon().pixmap(16).toImage(), ascending) << "a picture of its own";
        button->click();
        EXPECT_EQ(button->text(), "ascending");
    }
}

#include "database/rptwiz.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>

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
    CtrlKey(src, Qt::Key_Down); // already last: stays
    EXPECT_EQ(Items(src), QStringList({"OrderID", "OrderDate", "CompanyName"}));

    // A sorted list keeps its order.
    src->setSortingEnabled(true);
    src->setCurrentRow(0);
    const QStringList sorted = Items(src);
    CtrlKey(src, Qt::Key_Down);
    EXPECT_EQ(Items(src), sorted);
}

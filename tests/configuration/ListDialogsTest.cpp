// The multi-page and auto-fill dialogs: which column takes an editor and what it offers, and
// that an edit still open when OK is pressed counts.

#include "configuration/AutoFillDialog.h"
#include "configuration/MultiPageDialog.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace brimvale::configuration;

namespace
{

// The editor the list opens on a cell; null when the cell takes none.
std::unique_ptr<QWidget> EditorOf(QTreeWidget* list, int row, int column)
{
    // Asks the delegate directly, so the dialog need not be shown. The viewport becomes the
    // editor's parent, so the returned pointer must be released before the list is destroyed.
    const QModelIndex index = list->model()->index(row, column);
    QStyleOptionViewItem option;
    return std::unique_ptr<QWidget>(
        list->itemDelegate()->createEditor(list->viewport(), option, index));
}

} // namespace

TEST(ListDialogs, MultiPageEditsTheCaptionsOnly)
{
    TfrmMultiPage dialog;
    EXPECT_EQ(dialog.windowTitle(), "Multi-Page");
    dialog.AddPage(1, "Main");
    dialog.AddPage(2, "Page 2");
    QTreeWidget* list = dialog.tlCaption();
    EXPECT_EQ(list->objectName(), "tlCaption");
    EXPECT_EQ(list->headerItem()->text(TfrmMultiPage::colPage), "Page");
    EXPECT_EQ(list->headerItem()->text(TfrmMultiPage::colCaption), "Caption");
    EXPECT_EQ(EditorOf(list, 0, TfrmMultiPage::colPage), nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(EditorOf(list, 0, TfrmMultiPage::colCaption).get()),
              nullptr);
    EXPECT_FALSE(list->topLevelItem(0)->icon(0).isNull());
    // OK is not the default button: Enter in the list does not close the dialog.
    auto* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isDefault());
    // Both flags have to be off, because Qt can turn an auto-default button into the default one.
    EXPECT_FALSE(ok->autoDefault());

    // A caption still being typed when OK is pressed is taken.
    dialog.show();
    list->setCurrentItem(list->topLevelItem(1), TfrmMultiPage::colCaption);
    // Opens a real editor as a child of the viewport, which is where the next line looks for it.
    list->editItem(list->topLevelItem(1), TfrmMultiPage::colCaption);
    auto* edit = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText("Lines");
    // No Enter and no change of focus comes before this call, so accept() itself has to bring the
    // typed text into the list.
    dialog.accept();
    EXPECT_EQ(dialog.Captions(), QStringList({"Main", "Lines"}));
}

TEST(ListDialogs, EnterInACaptionEndsTheEditAndKeepsTheDialogOpen)
{
    TfrmMultiPage dialog;
    dialog.AddPage(1, "Main");
    dialog.show();
    // Checked again after show(), since showing a dialog is when Qt may choose a default button.
    EXPECT_FALSE(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isDefault());
    QTreeWidget* list = dialog.tlCaption();
    list->setCurrentItem(list->topLevelItem(0), TfrmMultiPage::colCaption);
    list->editItem(list->topLevelItem(0), TfrmMultiPage::colCaption);
    auto* edit = list->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->setText("Lines");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    // Qt's item delegate queues the commit after Enter, so the caption is not in the list until
    // the events have been processed.
    QApplication::processEvents();
    EXPECT_TRUE(dialog.isVisible());
    // Rejected is also the result a new dialog starts with, so the visibility check above is the
    // one that proves it stayed open.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(dialog.Captions(), QStringList({"Lines"}));
}

TEST(ListDialogs, AutoFillPicksTheSourceFromItsList)
{
    TfrmAutoFill dialog;
    EXPECT_EQ(dialog.windowTitle(), "Select Fields to Auto-Fill");
    dialog.SetSources({"City", "Tags"});
    dialog.SetRows({{"ShipCity", "City"}, {"Notes", ""}});
    QTreeWidget* list = dialog.tlAutoFill();
    EXPECT_EQ(EditorOf(list, 0, TfrmAutoFill::colTarget), nullptr);
    // Declared after the dialog and so destroyed before it; the other way round the editor would
    // be deleted twice.
    std::unique_ptr<QWidget> editor = EditorOf(list, 1, TfrmAutoFill::colSource);
    auto* box = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEditable());
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    // The empty entry put before the sources lets a row go back to having none. It also shifts the
    // positions, so index 2 below is "Tags".
    EXPECT_EQ(items, QStringList({"", "City", "Tags"}));
    // A pick is taken at once.
    box->setCurrentIndex(2);
    // Does by hand what the view does when an edit ends: the delegate writes the chosen text into
    // row 1, column 1, the source of "Notes".
    list->itemDelegate()->setModelData(box, list->model(), list->model()->index(1, 1));
    EXPECT_EQ(dialog.Rows()[1], (AutoFillPair{"Notes", "Tags"}));
    dialog.SetColumnCaptions("T", "S");
    EXPECT_EQ(list->headerItem()->text(0), "T");
    EXPECT_EQ(list->headerItem()->text(1), "S");
}

#include "platform/gui/WaitBox.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using brimvale::platform::WaitBox;

// A wait of more than a moment shows what it waits for, modal, with a Cancel button; Cancel
// ends the wait at the next step, and the end of the wait closes the box. A wait that ends at
// once shows nothing.
TEST(WaitBox, ALongWaitShowsItselfAndCanBeCancelled)
{
    QWidget window;
    window.show();
    WaitBox box(&window);
    EXPECT_TRUE(box.Step(QStringLiteral("Waiting for the lock file \"p.bvp.lock\"...")));
    EXPECT_EQ(box.Box(), nullptr) << "not at once";
    EXPECT_TRUE(box.Step(QString()));

    QElapsedTimer waited;
    waited.start();
    while (!box.Box() && waited.elapsed() < 60000)
        EXPECT_TRUE(box.Step(QStringLiteral("Waiting for the database \"shop.db\"...")));
    ASSERT_NE(box.Box(), nullptr);
    EXPECT_TRUE(box.Box()->isVisible());
    EXPECT_EQ(box.Box()->windowModality(), Qt::ApplicationModal);
    auto* text = box.Box()->findChild<QLabel*>(QStringLiteral("WaitText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Waiting for the database \"shop.db\"..."));
    EXPECT_TRUE(box.Step(QStringLiteral("Waiting for the database \"shop.db\" still...")));
    EXPECT_EQ(text->text(), QStringLiteral("Waiting for the database \"shop.db\" still..."));

    auto* cancel = box.Box()->findChild<QAbstractButton*>(QStringLiteral("BtnCancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(box.Step(QStringLiteral("Waiting for the database \"shop.db\"...")));
    EXPECT_TRUE(box.Step(QString()));
    EXPECT_EQ(box.Box(), nullptr);

    // The next wait starts afresh.
    EXPECT_TRUE(box.Step(QStringLiteral("Waiting again...")));
    EXPECT_TRUE(box.Step(QString()));
}

// The user values of a field: the stored text read and written, and the User Values panel that
// edits them.

#include "configuration/UserValues.h"
#include "configuration/UserValuesPanel.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace brimvale::configuration;

namespace
{

QList<UserValue> Pairs(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    QList<UserValue> values;
    for (const auto& [value, label] : pairs)
        values.append({QString::fromUtf8(value), QString::fromUtf8(label)});
    return values;
}

TEST(UserValues, ReadsTheStoredText)
{
    struct Case {
        const char* text;
        QList<UserValue> values;
    };
    const Case cases[] = {
        {"", {}},
        {"\"1\",\"Yes\"|\"0\",\"No\"", Pairs({{"1", "Yes"}, {"0", "No"}})},
        // A comma or a doubled quote inside a label.
        {"\"a\",\"Smith, John\"|\"b\",\"say \"\"hi\"\"\"",
         Pairs({{"a", "Smith, John"}, {"b", "say \"hi\""}})},
        // Line breaks between pairs, blanks and breaks around the text.
        {"  \r\n\"1\",\"One\"\r\n\"2\",\"Two\"\n\"3\",\"Three\"\r\n ",
         Pairs({{"1", "One"}, {"2", "Two"}, {"3", "Three"}})},
        // Reading stops at the first empty piece.
        {"\"1\",\"One\"||\"2\",\"Two\"", Pairs({{"1", "One"}})},
        {"\"1\",\"One\"\r\n\r\n\"2\",\"Two\"", Pairs({{"1", "One"}})},
        // Pieces of three items or of one are skipped; the rest is read.
        {"\"1\",\"One\",\"x\"|\"lone\"|\"2\",\"Two\"", Pairs({{"2", "Two"}})},
        // Only commas separate; unquoted items keep their blanks.
        {"1, One|2 ,Two", Pairs({{"1", " One"}, {"2 ", "Two"}})},
        // The empty pair.
        {"\"\",\"\"|\"1\",\"One\"", Pairs({{"", ""}, {"1", "One"}})},
        // A "|" or a line break inside quotes belongs to the value.
        {"\"a|b\",\"x|y\"|\"c\",\"two\r\nlines\"", Pairs({{"a|b", "x|y"}, {"c", "two\r\nlines"}})},
        // An unclosed quote: the rest is one piece of one item, skipped.
        {"\"1\",\"One\"|\"2,Two", Pairs({{"1", "One"}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseUserValues(QString::fromUtf8(c.text)), c.values) << c.text;
}

TEST(UserValues, WritesTheFormatAndReadsItBack)
{
    EXPECT_EQ(FormatUserValues({}), "");
    EXPECT_EQ(FormatUserValues(Pairs({{"1", "Yes"}, {"", ""}})), "\"1\",\"Yes\"|\"\",\"\"");
    EXPECT_EQ(FormatUserValues(Pairs({{"a\"b", "c"}})), "\"a\"\"b\",\"c\"");
    // Whatever characters they hold, pairs come back as they were written.
    const QList<UserValue> odd = Pairs({{"a|b", "x, \"y\" | z"},
                                        {"\"", "|"},
                                        {"", ""},
                                        {"  blanks  ", ",,"},
                                        {"line\nbreak", "tab\there"}});
    EXPECT_EQ(ParseUserValues(FormatUserValues(odd)), odd);
}

class UserValuesPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString db = brimvale::test::OdbcEnvironment::instance().createSqliteDatabase(
            "CREATE TABLE products (ProductID INTEGER PRIMARY KEY, Discontinued INTEGER)");
        m_engine->NewProject("p");
        ASSERT_TRUE(m_engine->ConnectDatabase({}, "SQLITE", {}, db, false, {}, {}, {}, {}, {}, {},
                                              {}, {}, {}, {}))
            << m_engine->LastError().toStdString();
        m_field = m_engine->Project()
                      ->Database()
                      ->Tables()
                      ->Find("products")
                      ->Fields()
                      ->Item("Discontinued");
        ASSERT_TRUE(m_field);
        LookupPanelContext context;
        context.tables.engine = [this] { return m_engine; };
        m_panel.SetContext(context);
    }

    QTreeWidget* List() { return m_panel.dxTLUserValues(); }
    void Click(const char* action)
    {
        m_panel.Toolbar()->findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }
    void Focus(int row) { List()->setCurrentItem(List()->topLevelItem(row)); }

    std::shared_ptr<BVP> m_engine = std::make_shared<BVP>();
    BVPFieldPtr m_field;
    UserValuesPanel m_panel;
};

TEST_F(UserValuesPanelTest, LoadsAndWritesEveryChange)
{
    m_field->SetFldUserValues("\"1\",\"Yes | sure\"|\"0\",\"No, \"\"never\"\"\"|bad");
    m_panel.LoadUserValues(m_field);
    ASSERT_EQ(List()->topLevelItemCount(), 2);
    EXPECT_EQ(List()->topLevelItem(0)->text(1), "Yes | sure");
    EXPECT_EQ(List()->topLevelItem(1)->text(1), "No, \"never\"");
    // Loading writes nothing back; the next write keeps the loaded pairs only.
    EXPECT_EQ(m_field->FldUserValues(), "\"1\",\"Yes | sure\"|\"0\",\"No, \"\"never\"\"\"|bad");

    // Typing writes the partial text at every keystroke.
    List()->setCurrentItem(List()->topLevelItem(0), 0);
    List()->editItem(List()->topLevelItem(0), 0);
    auto* editor = List()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    for (const char* typed : {"Y", "Y|"}) {
        editor->setText(typed);
        emit editor->textEdited(typed);
        EXPECT_EQ(ParseUserValues(m_field->FldUserValues()).value(0).value, typed);
    }
    EXPECT_EQ(ParseUserValues(m_field->FldUserValues()).size(), 2);

    // Reordering keeps every character.
    Click("dxBarDown");
    EXPECT_EQ(ParseUserValues(m_field->FldUserValues()),
              Pairs({{"0", "No, \"never\""}, {"Y|", "Yes | sure"}}));
    Click("dxBarBtnUp");
    EXPECT_EQ(ParseUserValues(m_field->FldUserValues()),
              Pairs({{"Y|", "Yes | sure"}, {"0", "No, \"never\""}}));
}

TEST_F(UserValuesPanelTest, ToolbarCommands)
{
    m_field->SetFldUserValues("\"a\",\"A\"|\"b\",\"B\"|\"c\",\"C\"");
    m_panel.LoadUserValues(m_field);
    auto order = [this] {
        QString text;
        for (const UserValue& pair : ParseUserValues(m_field->FldUserValues()))
            text += pair.value.isEmpty() ? QStringLiteral("_") : pair.value;
        return text;
    };
    Focus(0);
    Click("dxBarBtnUp"); // the first row stays
    EXPECT_EQ(order(), "abc");
    Focus(1);
    Click("dxBarDown"); // the second to last becomes the last
    EXPECT_EQ(order(), "acb");
    Click("dxBarDown"); // the last stays
    EXPECT_EQ(order(), "acb");
    Click("dxBarBtnAdd"); // an empty pair at the end, edited in its Value cell
    EXPECT_EQ(order(), "acb_");
    EXPECT_EQ(m_field->FldUserValues(), "\"a\",\"A\"|\"c\",\"C\"|\"b\",\"B\"|\"\",\"\"");
    EXPECT_EQ(List()->currentItem(), List()->topLevelItem(3));
    EXPECT_EQ(List()->currentColumn(), 0);
    Focus(0);
    Click("dxBarBtnRemove");
    EXPECT_EQ(order(), "cb_");
    List()->clearSelection();
    List()->setCurrentItem(nullptr);
    Click("dxBarBtnRemove"); // nothing focused: nothing removed
    EXPECT_EQ(order(), "cb_");
    // Translate stays disabled while there is no multi-language editor.
    EXPECT_FALSE(m_panel.Toolbar()->findChild<QAction*>("dxBarBtnTranslate")->isEnabled());
}

TEST_F(UserValuesPanelTest, EnterMovesToTheNextCell)
{
    m_field->SetFldUserValues("\"a\",\"A\"|\"b\",\"B\"");
    m_panel.LoadUserValues(m_field);
    m_panel.show();
    List()->setFocus();
    List()->setCurrentItem(List()->topLevelItem(0), 0);
    List()->editItem(List()->topLevelItem(0), 0);
    auto press = [this](Qt::Key key, const char* typed = nullptr) {
        QLineEdit* editor = nullptr;
        for (QLineEdit* open : List()->findChildren<QLineEdit*>())
            if (open->isVisible())
                editor = open;
        ASSERT_TRUE(editor);
        if (typed) {
            editor->setText(typed);
            emit editor->textEdited(typed);
        }
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &event);
    };
    auto at = [this](int row, int column) {
        return List()->currentItem() == List()->topLevelItem(row) &&
               List()->currentColumn() == column;
    };
    press(Qt::Key_Return, "x");
    EXPECT_TRUE(at(0, 1));
    press(Qt::Key_Tab);
    EXPECT_TRUE(at(1, 0));
    press(Qt::Key_Backtab);
    EXPECT_TRUE(at(0, 1));
    press(Qt::Key_Return, "X");
    EXPECT_TRUE(at(1, 0));
    EXPECT_EQ(m_field->FldUserValues(), "\"x\",\"X\"|\"b\",\"B\"");
}

TEST_F(UserValuesPanelTest, WritesNothingWithoutDatabase)
{
    m_field->SetFldUserValues("\"a\",\"A\"");
    m_panel.LoadUserValues(m_field);
    m_engine->CloseDatabase();
    Focus(0);
    Click("dxBarBtnRemove");
    EXPECT_EQ(m_field->FldUserValues(), "\"a\",\"A\"");
    // Loading without a field changes nothing.
    m_panel.LoadUserValues(nullptr);
    EXPECT_EQ(m_panel.Field(), m_field);
}

} // namespace

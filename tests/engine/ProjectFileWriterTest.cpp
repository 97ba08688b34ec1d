#include "engine/ProjectFileWriter.h"
#include "engine/BVP.h"
#include "engine/ProjectFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <csignal>
#include <string>
#include <sys/resource.h>

using namespace brimvale::engine;

// The project file is written by a streaming writer straight to the file; its bytes must stay
// those of the XML library's document writer, and a failed save must leave the old file alone.

namespace
{

// What XML 1.0 can hold of a text: control characters other than tab, line feed and carriage
// return are left out (and, of a text of UTF-16 units, U+FFFE and U+FFFF).
bool XmlHolds(char16_t c, bool wide)
{
    if (c < 32)
        return c == '\t' || c == '\n' || c == '\r';
    return !wide || (c != 0xFFFE && c != 0xFFFF);
}

// The same elements built as a document of the XML library and saved by it.
class DocumentSink final : public ProjectFileSink
{
public:
    void begin(const char* element) override { m_node = m_node.append_child(element); }
    void attribute(const char* name, QStringView value) override
    {
        QString held;
        for (QChar c : value)
            if (c.unicode() == 0 || XmlHolds(c.unicode(), true))
                held += c;
        m_node.append_attribute(name).set_value(held.toUtf8().constData());
    }
    void attribute(const char* name, const char* utf8, size_t length) override
    {
        std::string held;
        for (size_t i = 0; i < length; ++i)
            if (utf8[i] == 0 || XmlHolds(static_cast<unsigned char>(utf8[i]), false))
                held += utf8[i];
        m_node.append_attribute(name).set_value(held.c_str());
    }
    void end() override { m_node = m_node.parent(); }

    QByteArray bytes() const
    {
        struct Out : pugi::xml_writer {
            QByteArray data;
            void write(const void* p, size_t n) override
            {
                data.append(static_cast<const char*>(p), qsizetype(n));
            }
        } out;
        m_doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
        return out.data;
    }

private:
    pugi::xml_document m_doc;
    pugi::xml_node m_node = m_doc;
};

QByteArray viaDocument(const BVPProject& project)
{
    DocumentSink sink;
    ProjectFile::write(project, sink);
    return sink.bytes();
}

QString fromUnits(std::initializer_list<char16_t> units)
{
    return QString::fromUtf16(std::data(units), qsizetype(units.size()));
}

// Texts that test every escaping rule: all control characters, markup characters, non-ASCII
// of two, three and four bytes, lone surrogates, a NUL that ends the text, long values.
std::vector<QString> awkwardTexts()
{
    QString controls;
    for (char16_t c = 1; c < 32; ++c)
        controls += QChar(c);
    return {
        controls,
        QStringLiteral("\"quoted\" & <tag> 'single' > x\x7f"),
        QStringLiteral("é ✓ 漢字 ") + fromUnits({0xD83D, 0xDE00}) + QStringLiteral(" end"),
        fromUnits({'a', 0xD800, 'b', 0xDC00, 'c', 0xD800}),
        fromUnits({0xD800, 0xD800, 0xDC00}),
        fromUnits({'c', 'u', 't', 0, 'l', 'o', 's', 't'}),
        QString(70000, QLatin1Char('&')) + QStringLiteral("é") + QString(30000, QChar(0x263A)),
        QString(40000, QChar(0xD83D)).replace(QChar(0xD83D), fromUnits({0xD83D, 0xDE00})),
    };
}

} // namespace

TEST(ProjectFileWriter, WritesTheLibraryDocumentsBytes)
{
    // The demo project as shipped.
    BVP demo;
    ASSERT_TRUE(
        demo.OpenProject(QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo/demo.bvp"), false))
        << demo.LastError().toStdString();
    EXPECT_EQ(ProjectFile::write(*demo.Project()), viaDocument(*demo.Project()));

    // Every kind of element, with texts that need escaping.
    BVP engine;
    engine.NewProject(QStringLiteral("awkward"));
    BVPProject& project = *engine.Project();
    project.setHasDatabase(true);
    const std::vector<QString> texts = awkwardTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        const QString& text = texts[i];
        const BVPTablePtr table = project.Database()->Tables()->Add(QStringLiteral("t%1").arg(i),
                                                                    QStringLiteral("TABLE"));
        table->SetTblCaption(text);
        table->Fields()->Add(QStringLiteral("f"))->SetFldCaption(text);
        project.SetSetting(QStringLiteral("s%1").arg(i), text);
        project.Language()->SetProjectPhrase(QStringLiteral("en"), QStringLiteral("p%1").arg(i),
                                             text);
    }
    project.SetHtmlTitle(texts[1]);
    project.Database()->Tables()->Item(0)->Fields()->Item(0)->SetFldScale(-7);
    ASSERT_TRUE(project.AddRelationship(QStringLiteral("t0"), QStringLiteral("t1")));
    project.Relationship(1)->SetFields(texts[0], texts[2]);

    const QByteArray streamed = ProjectFile::write(project);
    EXPECT_EQ(streamed, viaDocument(project));
    EXPECT_GT(streamed.size(), 128 * 1024); // more than the writer's buffer holds

    // Streamed to a file, the same bytes.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("awkward.bvp"));
    ASSERT_TRUE(engine.SaveProject(file)) << engine.LastError().toStdString();
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), streamed);
}

// A save that fails halfway (the file may not grow beyond a few bytes) reports the failure,
// keeps the old file as it was and leaves no temporary file behind.
TEST(ProjectFileWriter, AFailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.bvp"));
    BVP engine;
    engine.NewProject(QStringLiteral("p"));
    engine.SetMaxBackupCount(0);
    ASSERT_TRUE(engine.SaveProject(file));
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    engine.Project()->SetHtmlTitle(QString(300000, QLatin1Char('x')));
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = engine.SaveProject(file);
    setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(engine.LastError().isEmpty());
    EXPECT_TRUE(engine.Modified());
    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("p.bvp")});
}

// Opening shares the copies of repeated texts: whatever the mix of repeats, distinct values
// (more than are kept for sharing), values alike in their first and last bytes, and non-ASCII,
// every object reads back its own value.
TEST(ProjectFileWriter, RepeatedAndDistinctTextsReadBackExactly)
{
    BVP engine;
    engine.NewProject(QStringLiteral("texts"));
    BVPProject& project = *engine.Project();
    project.setHasDatabase(true);
    const BVPTablePtr table =
        project.Database()->Tables()->Add(QStringLiteral("t"), QStringLiteral("TABLE"));
    auto typeName = [](int i) {
        switch (i % 5) {
        case 0:
            return QStringLiteral("VARCHAR(%1)").arg(i % 7);
        case 1:
            return QStringLiteral("abcdefgh%1ijklmnop").arg(i % 3); // same head and tail
        case 2:
            return QStringLiteral("Zeichenkette ä %1").arg(i % 4);
        case 3:
            return QStringLiteral("distinct %1 ✓").arg(i); // 400 of them
        default:
            return QStringLiteral("INTEGER");
        }
    };
    const int count = 2000;
    for (int i = 0; i < count; ++i) {
        const BVPFieldPtr f = table->Fields()->Add(QStringLiteral("f%1").arg(i));
        f->SetFldTypeName(typeName(i));
        f->SetFldCaption(i % 2 ? QStringLiteral("Field %1").arg(i) : QStringLiteral("Same"));
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.bvp"));
    ASSERT_TRUE(engine.SaveProject(file));

    BVP reopened;
    ASSERT_TRUE(reopened.OpenProject(file, false)) << reopened.LastError().toStdString();
    const BVPTablePtr t = reopened.Project()->Database()->Tables()->Item(0);
    ASSERT_EQ(t->Fields()->Count(), count);
    for (int i = 0; i < count; ++i) {
        const BVPFieldPtr f = t->Fields()->Item(i);
        ASSERT_EQ(f->FldName(), QStringLiteral("f%1").arg(i));
        ASSERT_EQ(f->FldTypeName(), typeName(i)) << i;
        ASSERT_EQ(f->FldCaption(),
                  i % 2 ? QStringLiteral("Field %1").arg(i) : QStringLiteral("Same"))
            << i;
    }
}

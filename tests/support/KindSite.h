#pragma once

// A site generated from a project over one kind's database, its pages run in the harness: the
// fixture the database-kind site suites share.

#include "engine/BVP.h"
#include "site/PageRunner.h"
#include "support/KindDatabases.h"
#include "support/MissingTool.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace brimvale::test
{

class KindSiteTest : public ::testing::TestWithParam<DbKind>
{
protected:
    // Makes the fixture's empty database of its kind. Where node, or the kind's server or driver,
    // is missing the test ends (skipped, or failed in CI): the caller returns when
    // IsSkipped() || HasFatalFailure().
    void createDatabase(int albums = 3)
    {
        if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty())
            BRIMVALE_MISSING_TOOL("node");
        m_db = std::make_unique<KindDatabase>(GetParam(), m_dir.path(), albums);
        if (const QString why = m_db->unavailable(); !why.isEmpty())
            BRIMVALE_MISSING_TOOL(why.toStdString());
        const QString error = m_db->create();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Generates the project's site and readies its pages to run on the fixture's database.
    void start()
    {
        const QString error = GenerateSite(m_engine);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        m_runner = std::make_unique<site::PageRunner>(webRoot(), m_db->odbcConnection());
    }
    QString webRoot() const { return m_dir.filePath(QStringLiteral("site")); }

    site::PageResponse get(const QString& page, const site::NameValues& query = {})
    {
        return m_runner->get(QStringLiteral("music/") + page, query);
    }
    // A post from the page's own form, with the token a first look at the page gives.
    site::PageResponse post(const QString& page, site::NameValues form,
                            const site::NameValues& query = {})
    {
        if (m_runner->sessionText(QStringLiteral("hv_FormToken")).isEmpty())
            get(page, query);
        form.append(
            {QStringLiteral("hv_token"), m_runner->sessionText(QStringLiteral("hv_FormToken"))});
        return m_runner->post(QStringLiteral("music/") + page, form, query);
    }
    QString text(const QString& sql) { return m_db->text(sql); }
    // Runs each statement on the fixture's database; one it refuses fails the test (the caller
    // returns when HasFatalFailure()).
    void execAll(const QStringList& statements)
    {
        QSqlQuery q(m_db->native());
        for (const QString& statement : statements)
            ASSERT_TRUE(q.exec(statement))
                << statement.toStdString() << ": " << q.lastError().text().toStdString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<KindDatabase> m_db;
    BVP m_engine;
    std::unique_ptr<site::PageRunner> m_runner;
};

inline std::string KindLabel(const ::testing::TestParamInfo<DbKind>& info)
{
    return KindName(info.param);
}

} // namespace brimvale::test

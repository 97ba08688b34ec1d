#pragma once

// The demo project generated into a temporary web root, over its own copy of the demo database,
// for the page compile and page run tests.

#include "engine/GeneratorRunSupport.h"
#include "support/OdbcEnvironment.h"

#include <QFile>

namespace brimvale::test
{

class DemoSite : public DemoGeneratorRun
{
protected:
    void SetUp() override
    {
        DemoGeneratorRun::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (qEnvironmentVariableIsSet("BRIMVALE_SITE_KEEP")) {
            m_dir.setAutoRemove(false);
            qWarning("demo site: %s", qPrintable(webRoot()));
        }
        QFile sql(QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo/demo.sql"));
        ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
        OdbcEnvironment::runSql(databaseFile(), QString::fromUtf8(sql.readAll()));
    }

    // Generates the site as it stands; fails the test on any error line.
    void generateSite()
    {
        const NodeRun run = generate();
        ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    }

    QString webRoot() const { return m_dir.filePath(QStringLiteral("site")); }
    QString databaseFile() const { return m_dir.filePath(QStringLiteral("demo.db")); }
    QString databaseConnection() const { return OdbcEnvironment::connectionString(databaseFile()); }
};

} // namespace brimvale::test

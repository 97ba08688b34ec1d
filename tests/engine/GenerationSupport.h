/*
 * Gives each test a copy of the demo project of its own, so edits and saves stay in a temporary
 * folder. SetUp opens the copy first and then sets the folders and the template on it, as the
 * helpers reach the project through the engine. The destination lies below the application root.
 */
#pragma once

// The demo project opened from a private copy, set up for generation into a temporary folder
// with the build's generator module and template package.

#include "engine/BVP.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace brimvale::test
{

class DemoGeneration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString demo = QStringLiteral(BRIMVALE_SOURCE_DIR "/examples/demo/demo.bvp");
        ASSERT_TRUE(QFile::copy(demo, m_dir.filePath("demo.bvp")));
        m_engine = std::make_unique<BVP>();
        m_engine->NewProject(QString());
        ASSERT_TRUE(m_engine->OpenProject(m_dir.filePath("demo.bvp"), false))
            << m_engine->LastError().toStdString();
        m_engine->SetInstallFolder(QStringLiteral(BRIMVALE_PROGRAM_DIR));
        m_engine->SetUserFolder(m_dir.filePath("user"));
        project()->SetTemplateFile(templatePackage());
        project()->SetDestinationFolder(destination());
        project()->SetApplicationRoot(m_dir.filePath("site"));
    }

    static QString templatePackage()
    {
        return QStringLiteral(BRIMVALE_PROGRAM_DIR "/templates/brmv20180.zip");
    }
    // Ends in a slash, so a file name can be appended directly.
    QString destination() const { return m_dir.filePath("site/demo") + '/'; }
    BVPProjectPtr project() const { return m_engine->Project(); }
    BVPTablePtr table(const char* name) const
    {
        return project()->Database()->Tables()->Find(QString::fromLatin1(name));
    }

    // Declared before the engine and so destroyed after it: the folder outlives its user.
    QTemporaryDir m_dir;
    std::unique_ptr<BVP> m_engine;
};

} // namespace brimvale::test

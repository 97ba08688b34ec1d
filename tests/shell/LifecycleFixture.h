#pragma once

// The main window over a temporary folder: settings file, base and program folders, the
// documents folder (so the projects folder is <temp>/docs/Brimvale/Projects/), file dialogs
// answered from a queue and every message recorded.

#include "engine/BVP.h"
#include "platform/SettingsStore.h"
#include "platform/gui/MessageService.h"
#include "shell/BrimvaleApp.h"
#include "shell/CheckListDialog.h"
#include "shell/Main.h"
#include "shell/ProjectLifecycle.h"
#include "shell/ShellCommandsSupport.h"
#include "shell/UserFolders.h"
#include "support/OdbcEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

namespace brimvale::test
{

class ShellWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_base = m_dir.filePath("base/");
        QDir().mkpath(m_base);
        QDir().mkpath(m_dir.filePath("program"));
        shell::SetDocumentsFolder(m_dir.filePath("docs"));
        shell::SetUrlOpener([this](const QUrl& url) {
            m_opened.push_back(url);
            return true;
        });
        platform::SettingsStore(SettingsFile()).WriteString("Settings\\General", "GitPath", m_base);
        platform::SettingsStore(SettingsFile())
            .WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
    }

    void TearDown() override
    {
        m_app.reset();
        shell::SetDocumentsFolder(QString());
        shell::SetUrlOpener({});
    }

    QString SettingsFile() const { return m_dir.filePath("15.0.ini"); }
    QString Projects() const { return shell::GetProjectsFolder(); }
    QString Path(const QString& name) const { return m_dir.filePath(name); }

    shell::TMainForm& Start(shell::EngineFactory factory = {})
    {
        m_app = std::make_unique<shell::TBrimvaleApp>(SettingsFile());
        m_app->SetProgramFolder(m_dir.filePath("program"));
        m_app->SetArguments({});
        if (factory)
            m_app->SetEngineFactory(std::move(factory));
        shell::TMainForm& form = m_app->CreateWindows();
        form.Lifecycle().SetFileChooser([this](const shell::FileDialogRequest& request) {
            m_dialogs.push_back(request);
            if (m_choices.empty())
                return QString();
            const QString choice = m_choices.front();
            m_choices.pop_front();
            return choice;
        });
        return form;
    }
    shell::TMainForm& Form() const { return *m_app->MainForm(); }
    shell::ProjectLifecycle& Lifecycle() const { return Form().Lifecycle(); }
    void Trigger(const char* action) const { Form().Action(action)->trigger(); }

    // A project file written by an engine of its own.
    static QString WriteProject(const QString& path, const QString& name,
                                const QString& templateFile = QString())
    {
        BVP engine;
        engine.NewProject(name);
        engine.Project()->SetTemplateFile(templateFile);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(engine.SaveProject(path)) << engine.LastError().toStdString();
        return path;
    }
    // What a project file holds, read by an engine of its own.
    struct Stored {
        QString name, id, templateFile;
    };
    static Stored ReadProject(const QString& path)
    {
        BVP engine;
        if (!engine.OpenProject(path, false))
            return {};
        const BVPProjectPtr project = engine.Project();
        return {project->ProjectName(), project->ProjectId(), project->TemplateFile()};
    }

    // Answers the next check-list dialog: selects `row` of its single-choice list and
    // closes it with OK (or Cancel). Records the caption and the entries it showed.
    void AnswerCheckList(int row, bool ok = true)
    {
        auto* timer = new QTimer(m_app->MainForm());
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, row, ok] {
            auto* dialog = qobject_cast<TfrmCheckList*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer->stop();
            timer->deleteLater();
            m_checkListCaption = dialog->windowTitle();
            m_checkListEntries.clear();
            for (int i = 0; i < dialog->ItemList2()->count(); ++i)
                m_checkListEntries << dialog->ItemList2()->item(i)->text();
            m_checkListOnListPage = dialog->pcList()->currentWidget() == dialog->tsList();
            dialog->ItemList2()->setCurrentRow(row);
            if (ok)
                dialog->accept();
            else
                dialog->reject();
        });
        timer->start();
    }

    static void Wait(int milliseconds)
    {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QTemporaryDir m_dir;
    QString m_base;
    RecordingMessageService m_messages;
    ScopedMessageService m_scoped{m_messages};
    std::unique_ptr<shell::TBrimvaleApp> m_app;
    std::deque<QString> m_choices;
    std::vector<shell::FileDialogRequest> m_dialogs;
    std::vector<QUrl> m_opened;
    QString m_checkListCaption;
    QStringList m_checkListEntries;
    bool m_checkListOnListPage = false;
};

// The window over a temporary folder for tests whose database is read through the SQLite ODBC
// driver: each ends as for a missing tool when the driver does not load.
class SqliteWindowTest : public ShellWindowTest
{
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        REQUIRE_SQLITE_DRIVER();
    }
};

} // namespace brimvale::test

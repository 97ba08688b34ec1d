#include "shell/ProjectLifecycle.h"

#include "engine/BVP.h"
#include "platform/MessageService.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>

namespace brimvale::shell
{

namespace
{

// The hourglass for the duration of a scope.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

const QString NoEngineText = QStringLiteral("The project engine is not available.");

} // namespace

ProjectLifecycle::ProjectLifecycle(std::function<BVPPtr()> engine, QObject* parent)
    : QObject(parent), m_engine(std::move(engine))
{
}

void ProjectLifecycle::RefreshProject()
{
    const BVPPtr engine = m_engine();
    m_project = engine ? engine->Project() : nullptr;
}

void ProjectLifecycle::ReleaseProject()
{
    m_project.reset();
}

bool ProjectLifecycle::OpenProjFile(const QString& fileName, bool sync)
{
    const BVPPtr engine = m_engine();
    if (!engine) {
        ShowError(NoEngineText);
        return false;
    }
    QString error;
    {
        const WaitCursor wait;
        engine->NewProject(QString());
        engine->OpenProject(fileName, sync);
        RefreshProject();
        error = m_project ? m_project->LastError() : engine->LastError();
        if (error.isEmpty() && m_project)
            error = m_project->LoadErrors();
    }
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    m_projectName = m_project->ProjectName();
    m_projectFile = fileName;
    emit ProjectOpened();
    emit CaptionChanged();
    return true;
}

bool ProjectLifecycle::CloseProj(bool closeApp)
{
    if (!HasProject())
        return true;
    const BVPPtr engine = m_engine();
    if (engine && engine->Modified()) {
        const int answer = AskYesNoCancel(
            QStringLiteral("Do you want to save the current project ") + m_projectName + '?');
        if (answer == mrYes) {
            const bool saved =
                m_projectFile.isEmpty() ? SaveProjectAs() : SaveToFile(m_projectFile);
            if (!saved)
                return false;
        } else if (answer != mrNo) {
            return false;
        }
    }
    ClearProj(closeApp);
    return true;
}

void ProjectLifecycle::ClearProj(bool closeApp)
{
    if (const BVPPtr engine = m_engine()) {
        engine->CloseDatabase();
        engine->ClearProject();
    }
    RefreshProject();
    m_projectName.clear();
    m_projectFile.clear();
    emit ProjectCleared(closeApp);
    emit CaptionChanged();
}

bool ProjectLifecycle::SaveToFile(const QString& fileName)
{
    const BVPPtr engine = m_engine();
    if (!engine) {
        ShowError(NoEngineText);
        return false;
    }
    QString error;
    {
        const WaitCursor wait;
        m_projectFile = fileName;
        engine->SaveProject(fileName);
        error = m_project ? m_project->LastError() : engine->LastError();
    }
    emit CaptionChanged();
    if (!error.isEmpty()) {
        ShowError(error);
        return false;
    }
    return true;
}

bool ProjectLifecycle::SaveProjectAs()
{
    return false;
}

} // namespace brimvale::shell

#pragma once

#include "engine/BVPFwd.h"

#include <QObject>
#include <QString>

#include <functional>

namespace brimvale::shell
{

// The open project: the engine's project object, the project's name and its file, and the
// open and close steps that start-up, shutdown and the Project menu share. The window follows
// through the signals.
class ProjectLifecycle : public QObject
{
    Q_OBJECT

public:
    // engine: where the engine object is found (none when its creation failed).
    explicit ProjectLifecycle(std::function<BVPPtr()> engine, QObject* parent = nullptr);

    const BVPProjectPtr& Project() const { return m_project; }
    const QString& ProjectName() const { return m_projectName; }
    const QString& ProjectFile() const { return m_projectFile; }
    bool HasProject() const { return !m_projectName.isEmpty(); }

    // Fetches the engine's project object again (after every new, open and close).
    void RefreshProject();
    // Drops the reference to the project object (shutdown, before the engine goes).
    void ReleaseProject();

    // Opens a project file. A failure shows the engine's error and leaves no project open.
    bool OpenProjFile(const QString& fileName, bool sync);
    // True when no project remains open; false when the user kept it (Cancel, or a save that
    // failed or was cancelled).
    bool CloseProj(bool closeApp);
    // Discards the open project without asking.
    void ClearProj(bool closeApp);

    // Saves under the file, which becomes the project file; false with the engine's error
    // shown when the save failed.
    bool SaveToFile(const QString& fileName);
    // The Save As dialog and save; false when cancelled.
    bool SaveProjectAs();

signals:
    // A project file was opened: the window shows the project.
    void ProjectOpened();
    // The project was cleared: the window shows the empty state. With closeApp the window is
    // about to close and only the engine's database was closed.
    void ProjectCleared(bool closeApp);
    // The project name or file changed: the window caption follows.
    void CaptionChanged();

private:
    std::function<BVPPtr()> m_engine;
    BVPProjectPtr m_project;
    QString m_projectName;
    QString m_projectFile;
};

} // namespace brimvale::shell

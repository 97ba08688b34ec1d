// The defaults new projects start from: the options and named settings of a project the
// developer saved as the default.
#include "engine/BVP.h"
#include "engine/ProjectFile.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

using namespace brimvale::engine;

QString BVP::DefaultsFile() const
{
    return m_defaultsFile.isEmpty() ? UserFolder() + QStringLiteral("Defaults.bvp")
                                    : m_defaultsFile;
}

bool BVP::SaveDefaults()
{
    beginOperation();
    const BVPProject& project = requireProject("SaveDefaults");
    auto state = std::make_shared<ProjectState>();
    auto defaults = std::make_shared<BVPProject>(state, m_engine);
    {
        // The scope ends before the file is written, so it covers just the filling of this
        // temporary project.
        LoadingScope quiet(*state);
        defaults->properties().copySettingsFrom(project.properties());
        // What names one project is not a default.
        defaults->SetProjectName(QString());
        defaults->SetProjectId(QString());
        for (const auto& [name, value] : project.settings())
            defaults->SetSetting(name, value);
    }
    const QString file = DefaultsFile();
    // QSaveFile does not create missing folders. If the folder cannot be made, the open below
    // fails and reports it.
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QByteArray data = ProjectFile::write(*defaults);
    // The data goes to a temporary file that replaces the target only on commit, so a failed save
    // leaves the earlier defaults as they were.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return fail(
            QStringLiteral("Cannot save the defaults to \"%1\": %2").arg(file, out.errorString()));
    // Limits access to the owner before any data is written.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QString error;
    // Cleared so that a value left by an earlier call is not taken for the reason of a failed
    // write.
    errno = 0;
    // A short write counts as a failure. The reason is read before cancelWriting, which could
    // change it.
    if (out.write(data) != data.size()) {
        error = brimvale::platform::FileErrorReason(out, errno);
        out.cancelWriting();
    } else if (brimvale::platform::CommitSaveFile(out, error)) {
        return true;
    }
    return fail(QStringLiteral("Cannot save the defaults to \"%1\": %2").arg(file, error));
}

BVPProjectPtr BVP::newProjectFromDefaults(const QString& name)
{
    const QString file = DefaultsFile();
    QFile in(file);
    // Null here means no usable defaults, not an error to report; the caller gets the same answer
    // for a file that cannot be parsed.
    if (!in.exists() || !in.open(QIODevice::ReadOnly))
        return nullptr;
    QString error;
    BVPProjectPtr project = ProjectFile::read(in.readAll(), file, m_engine, error);
    if (!project)
        return nullptr; // a damaged defaults file: the new project starts empty
    LoadingScope quiet(*project->state());
    project->SetProjectName(name);
    // Setting the name is part of creating the project, so it starts out as unmodified.
    project->state()->modified = false;
    return project;
}

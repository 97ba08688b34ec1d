/*
 * Compiles, bundles and minifies the files that a generation has written. The project's output
 * list and settings are first copied into plain structs, and a short-lived Run then takes them
 * through a fixed sequence of steps. Each step picks its entries, prepares the source text, calls
 * a style tool and passes the result to Report. The steps share the theme variables, the single
 * answer about missing theme settings and the stop flag, so one step's outcome can end the whole
 * run.
 */
#include "generation/PostSteps.h"

#include "engine/BVP.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace brimvale::generation
{

namespace
{

// Holds references to the caller's entries, settings, folders and host, so those must outlive it.
// One object serves one run, because the cached variables and the remembered answer are not reset.
class Run
{
public:
    Run(const std::vector<OutputEntry>& entries, const PostStepSettings& settings,
        const ToolFolders& folders, PostStepHost& host)
        : m_entries(entries), m_settings(settings), m_folders(folders), m_host(host)
    {
    }

    PostStepsOutcome Execute();

private:
    const OutputEntry* Entry(const QString& id) const
    {
        // The first entry with the id decides, ignoring case. If it is not marked for generation
        // the result is null, even when a later entry has the same id.
        for (const OutputEntry& entry : m_entries)
            if (entry.id.compare(id, Qt::CaseInsensitive) == 0)
                return entry.generate ? &entry : nullptr;
        return nullptr;
    }
    // A run stops for two reasons: the user declined to go on without theme settings, or the host
    // reports a cancel. A host without that callback cannot cancel.
    bool Aborted() const { return m_stopped || (m_host.aborted && m_host.aborted()); }
    void Line(const QString& text, TFontType kind = TFontType::ftNormal)
    {
        if (m_host.console)
            m_host.console->AddMessageToConsole(text, kind);
    }
    QString Themes(const QString& relative) const
    {
        return platform::JoinPath(m_folders.baseFolder, QStringLiteral("themes/") + relative);
    }
    QString Template(const QString& relative, bool replace) const
    {
        const QString text = platform::LoadUTF8File(Themes(relative));
        return replace && m_host.replaceThemeVariables ? m_host.replaceThemeVariables(text) : text;
    }
    // Whether the theme settings allow compiling; asks the question once per run.
    bool ThemeReady()
    {
        // Without the callback the settings count as complete. Otherwise it is called for every
        // stylesheet, since it may fill in values.
        if (!m_host.themeSettingsComplete || m_host.themeSettingsComplete())
            return true;
        if (!m_asked) {
            m_asked = true;
            m_continue = !m_host.confirmMissingTheme || m_host.confirmMissingTheme();
            if (!m_continue) {
                Line(QStringLiteral("Missing theme settings. Generation aborted by user."),
                     TFontType::ftError);
                m_stopped = true;
            }
        }
        // Agreeing to continue does not make the theme ready. This stylesheet and later ones are
        // skipped while settings are missing, and steps that need no theme, such as bundling,
        // still run.
        return false;
    }
    void Report(const ToolStepResult& result)
    {
        if (result.ok)
            return;
        if (!result.consoleError.isEmpty())
            Line(result.consoleError, TFontType::ftError);
        // The compiler's own reason (a theme setting the stylesheet refuses names itself).
        for (const QString& line : result.compilerOutput.split('\n'))
            if (line.trimmed().startsWith(QStringLiteral("Error: "))) {
                Line(line.trimmed(), TFontType::ftError);
                // One reason is enough for the console; the full report goes to showCompilerError
                // below.
                break;
            }
        if (!result.compilerOutput.isEmpty() && m_host.showCompilerError)
            m_host.showCompilerError(result.compilerOutput);
    }
    void Scss(const QString& text, const QString& loadPath, const QString& output)
    {
        // The variables come first because SCSS must define a variable before the text that uses
        // it.
        Report(CompileScss(QStringList{Variables(), text}, m_settings.compressCss, loadPath, output,
                           m_settings.useCssFlip, m_folders));
    }
    // The theme variables, read once the theme settings are complete (the first compile of a
    // run fills them).
    const QString& Variables()
    {
        if (!m_variablesRead) {
            // Set before the read, so a missing variables file is tried once and later compiles
            // reuse the empty text.
            m_variablesRead = true;
            try {
                m_variables = Template(QStringLiteral("variables.scss"), true);
            } catch (const platform::PlatformError&) {
                m_variables.clear(); // the stylesheets that need it say so through their compiler
            }
        }
        return m_variables;
    }
    void ProjectStyles();
    void Bootstrap(const QString& id, const QString& source, const QString& import,
                   const QString& loadPath);
    void OtherScss();
    void AdminLte();
    void Bundle(bool scripts);
    void Minify();

    const std::vector<OutputEntry>& m_entries;
    const PostStepSettings& m_settings;
    const ToolFolders& m_folders;
    PostStepHost& m_host;
    // Kept for the whole run, so the SCSS steps share a single read of the variables file.
    QString m_variables;
    bool m_variablesRead = false;
    bool m_asked = false;
    bool m_continue = true;
    bool m_stopped = false;
};

// Removes each occurrence of the exact statement text. An import written with other spacing or
// quotes stays in place.
QString Removed(QString text, const QStringList& statements)
{
    for (const QString& statement : statements)
        text.remove(statement);
    return text;
}

void Run::ProjectStyles()
{
    const OutputEntry* entry = Entry(QStringLiteral("@css"));
    // ThemeReady is tested last because it may ask the user a question, which a project without
    // this stylesheet should not trigger.
    if (!entry || m_settings.disableProjectStyles || !ThemeReady())
        return;
    Line(QStringLiteral("Compiling ") + entry->caption + QStringLiteral("..."));
    // The user's styles follow the template, so at equal specificity their rules win in the
    // cascade.
    Scss(Template(QStringLiteral("hv.scss"), true) + QStringLiteral("\r\n") + m_settings.userStyles,
         Themes(QString()), entry->outputFile);
}

void Run::Bootstrap(const QString& id, const QString& source, const QString& import,
                    const QString& loadPath)
{
    const OutputEntry* entry = Entry(id);
    if (!entry || !ThemeReady())
        return;
    Line(QStringLiteral("Compiling ") + QFileInfo(entry->outputFile).fileName() +
         QStringLiteral("..."));
    // The template's own variables import is taken out because Scss puts the project's variables
    // in front of the text.
    Scss(Removed(Template(source, false), {import}), loadPath, entry->outputFile);
}

void Run::OtherScss()
{
    for (const OutputEntry& entry : m_entries) {
        if (Aborted())
            return;
        // Ids with "@" belong to the dedicated steps, and a leading "_" marks an SCSS partial,
        // which is meant to be imported and not compiled alone.
        if (!entry.generate || entry.id.startsWith('@') ||
            !entry.caption.endsWith(QStringLiteral(".scss"), Qt::CaseInsensitive) ||
            entry.caption.startsWith('_'))
            continue;
        if (!QFileInfo::exists(entry.outputFile)) {
            Line(entry.outputFile + QStringLiteral(" not found."), TFontType::ftError);
            continue;
        }
        // If the user has just declined, the Aborted test at the top of the loop ends the step on
        // the next pass.
        if (!ThemeReady())
            continue;
        Line(QStringLiteral("Compiling ") + entry.caption + QStringLiteral("..."));
        const QFileInfo info(entry.outputFile);
        // The result is written beside its source and imports are looked up in that same folder.
        // Just the last suffix is replaced, so "site.dark.scss" becomes "site.dark.css".
        Scss(platform::LoadUTF8File(entry.outputFile), info.absolutePath(),
             info.dir().filePath(info.completeBaseName() + QStringLiteral(".css")));
    }
}

void Run::AdminLte()
{
    const OutputEntry* entry = Entry(QStringLiteral("@adminltecss"));
    if (!entry || !ThemeReady())
        return;
    Line(QStringLiteral("Compiling ") + QFileInfo(entry->outputFile).fileName() +
         QStringLiteral("..."));
    // The full stylesheet is preferred; the variant without plugins is taken when the first is not
    // on disk.
    QString name = QStringLiteral("adminlte/less/AdminLTE.less");
    if (!QFileInfo::exists(Themes(name)))
        name = QStringLiteral("adminlte/less/AdminLTE-without-plugins.less");
    // These imports go because the project's own "variables.less" is placed in front of this
    // source further down.
    QString source =
        Removed(Template(name, false),
                {QStringLiteral("@import \"variables\";"),
                 QStringLiteral(
                     "@import (reference) \"../../bower_components/bootstrap/less/variables\";")});
    const QString skin = m_settings.themeSkinClass;
    const QString skinFile =
        QStringLiteral("adminlte/less/skins/") + skin + QStringLiteral(".less");
    // A skin name without a matching file is passed over quietly, and the base stylesheet is
    // compiled alone.
    if (!skin.isEmpty() && skin.compare(QStringLiteral("none"), Qt::CaseInsensitive) != 0 &&
        QFileInfo::exists(Themes(skinFile))) {
        // The skin is appended to the main source, so its relative imports would no longer point
        // to the right place. The variables are already in front of it.
        const QString skinText = Removed(
            Template(skinFile, false),
            {QStringLiteral("@import \"../../../bower_components/bootstrap/less/mixins.less\";"),
             QStringLiteral("@import \"../../../bower_components/bootstrap/less/variables.less\";"),
             QStringLiteral("@import \"../variables.less\";"),
             QStringLiteral("@import \"../mixins.less\";")});
        while (!source.isEmpty() && source.back().isSpace())
            source.chop(1);
        source += '\n' + skinText;
    }
    // The load path is the folder of the main stylesheet, so the imports left in it still resolve.
    Report(CompileLess(QStringList{Template(QStringLiteral("variables.less"), true), source},
                       m_settings.compressCss, Themes(QStringLiteral("adminlte/less")),
                       entry->outputFile, m_settings.useCssFlip, m_folders));
}

void Run::Bundle(bool scripts)
{
    const OutputEntry* entry =
        Entry(scripts ? QStringLiteral("@bundlejs") : QStringLiteral("@bundlecss"));
    if (!entry)
        return;
    const QStringList inputs =
        ExistingFiles(scripts ? m_settings.globalScripts : m_settings.globalStylesheet);
    // With no input file left the step ends before its console line, and no bundler is started.
    if (inputs.isEmpty())
        return;
    Line(scripts ? QStringLiteral("Bundling scripts...")
                 : QStringLiteral("Bundling stylesheets..."));
    Report(scripts ? BundleScripts(inputs, entry->outputFile, m_folders)
                   : BundleStylesheets(inputs, entry->outputFile, m_folders));
}

void Run::Minify()
{
    if (!m_settings.compressJs)
        return;
    for (const OutputEntry& entry : m_entries) {
        if (Aborted())
            return;
        // Names ending in "min.js" are taken as minified already. Entries whose output file is
        // missing are skipped without a message.
        if (!entry.generate ||
            QFileInfo(entry.caption).suffix().compare(QStringLiteral("js"), Qt::CaseInsensitive) !=
                0 ||
            entry.caption.endsWith(QStringLiteral("min.js"), Qt::CaseInsensitive) ||
            !QFileInfo::exists(entry.outputFile))
            continue;
        Line(QStringLiteral("Compressing ") + entry.caption + QStringLiteral("..."));
        // The script is looked up by its caption in the output file's folder, so it can differ
        // from the output file checked above, hence the second existence test.
        const QString target =
            platform::JoinPath(QFileInfo(entry.outputFile).absolutePath(), entry.caption);
        if (!QFileInfo::exists(target)) {
            Line(target + QStringLiteral(" not found."), TFontType::ftError);
            continue;
        }
        Report(MinifyScript(target, m_folders));
    }
}

PostStepsOutcome Run::Execute()
{
    // The order of this array is the order of the run. Scripts are bundled before the minify step,
    // so the bundle is made from files which that step has not yet touched.
    const std::function<void()> steps[] = {
        [this] { ProjectStyles(); },
        [this] {
            Bootstrap(QStringLiteral("@bootstrapcss"), QStringLiteral("_bootstrap.scss"),
                      QStringLiteral("@import \"bootstrap/variables\";"), Themes(QString()));
        },
        [this] {
            Bootstrap(QStringLiteral("@bootstrapthemecss"), QStringLiteral("bootstrap/_theme.scss"),
                      QStringLiteral("@import \"variables\";"),
                      Themes(QStringLiteral("bootstrap")));
        },
        [this] { OtherScss(); },
        [this] { AdminLte(); },
        [this] { Bundle(true); },
        [this] { Bundle(false); },
        [this] { Minify(); },
    };
    for (const auto& step : steps) {
        if (Aborted())
            return PostStepsOutcome::Aborted;
        try {
            step();
        } catch (const platform::PlatformError& error) {
            // An exception ends the step it came from and the next one follows. In the steps that
            // loop over entries, the remaining entries are then left out.
            Line(error.message(), TFontType::ftError);
        }
    }
    // Tested once more so that a cancel during the last step is still reported as Aborted.
    return Aborted() ? PostStepsOutcome::Aborted : PostStepsOutcome::Completed;
}

} // namespace

std::vector<OutputEntry> OutputEntriesFrom(const BVPFiles& files)
{
    std::vector<OutputEntry> entries;
    entries.reserve(size_t(files.Count()));
    for (int i = 0; i < files.Count(); ++i) {
        const BVPFilePtr file = files.Item(i);
        entries.push_back({file->Id(), file->Caption(), file->OutputFile(), file->Generate()});
    }
    return entries;
}

PostStepSettings PostStepSettingsFrom(const BVP& engine, const BVPProject& project)
{
    // A null or empty setting takes the fallback, so an unset "CompressCss" reads as true and an
    // unset "UseCssFlip" as false.
    const auto flag = [&engine](const char* name, bool fallback) {
        const QVariant value = engine.GetSetting(QString::fromLatin1(name));
        return value.isNull() || value.toString().isEmpty()
                   ? fallback
                   : platform::TextToBool(value.toString());
    };
    PostStepSettings settings;
    settings.compressCss = flag("CompressCss", true);
    settings.disableProjectStyles = flag("DisableProjectStyles", false);
    settings.compressJs = flag("CompressJs", true);
    settings.useCssFlip = flag("UseCssFlip", false);
    settings.themeSkinClass = engine.GetSetting(QStringLiteral("ThemeSkinClass")).toString();
    settings.userStyles = project.UserStyles();
    settings.globalScripts = project.GlobalScripts();
    settings.globalStylesheet = project.GlobalStylesheet();
    return settings;
}

PostStepsOutcome RunPostSteps(const std::vector<OutputEntry>& entries,
                              const PostStepSettings& settings, const ToolFolders& folders,
                              PostStepHost& host)
{
    return Run(entries, settings, folders, host).Execute();
}

} // namespace brimvale::generation

/*
 * Times one command that sets properties on many selected fields, and the same writes made
 * directly on an engine. A shared fixture saves a project with one table of generated fields; the
 * command run opens it in a real main window with all field rows selected and answers the dialog
 * from code, while the direct run opens it in a bare engine and looks up fields by name. Both
 * report how many fields they wrote, so the two times can be compared only when those counts
 * agree.
 */
#include "BenchSupport.h"

#include "configuration/FieldsPage.h"
#include "configuration/SettingDialog.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"
#include "shell/BrimvaleApp.h"
#include "shell/Main.h"
#include "shell/ObjectTreePanel.h"
#include "shell/SettingCommands.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <memory>

// Set Field Properties on the 1,000 selected fields of one object (bold, right-aligned, a date
// format), the whole command with its dialog and the refresh after it, side by side with
// writing the same three properties on those fields straight through the engine (each field
// found by its name): the command should take at most three times the writes.

namespace
{

int FieldCount()
{
    return brimvale::bench::SelectedFieldCount();
}

// What the direct run writes. The ids must stay the same as the rows picked in the command's
// dialog, or the two benchmarks no longer do the same work.
const QList<std::pair<QString, QVariant>>& Properties()
{
    static const QList<std::pair<QString, QVariant>> properties{
        {QStringLiteral("FldBold"), QStringLiteral("True")},
        {QStringLiteral("FldAlign"), QStringLiteral("right")},
        {QStringLiteral("FldDTFormat"), 2},
    };
    return properties;
}

struct FieldsFixture {
    QTemporaryDir dir;
    QString file;
    QStringList names;

    FieldsFixture()
    {
        file = dir.filePath(QStringLiteral("fields.bvp"));
        BVP engine;
        engine.NewProject(QStringLiteral("fields"));
        BVPProject& project = *engine.Project();
        project.setHasDatabase(true);
        BVPDatabase& db = *project.Database();
        db.SetDatabaseType(QStringLiteral("SQLITE"));
        // Nothing in this fixture creates that file: the project only names a database, and its
        // fields come from the loop below.
        db.SetPhysicalPath(dir.filePath(QStringLiteral("missing.db")));
        const BVPTablePtr table = db.Tables()->Add(QStringLiteral("wide"), QStringLiteral("TABLE"));
        // The fields are added by hand, as there is no database file to read them from.
        table->SetTblLoaded(true);
        for (int f = 0; f < FieldCount(); ++f) {
            names << QStringLiteral("field_%1").arg(f);
            const BVPFieldPtr field = table->Fields()->Add(names.last());
            field->SetFldType(202);
            field->SetFldSupported(true);
        }
        engine.SetMaxBackupCount(0);
        if (!engine.SaveProject(file))
            qFatal("cannot save the generated project: %s", qPrintable(engine.LastError()));
        // QFile::copy does not make folders, so the path has to exist first. The window later gets
        // base/ as its GitPath setting.
        QDir(dir.path()).mkpath(QStringLiteral("base/src"));
        QFile::copy(QStringLiteral(BRIMVALE_PROGRAM_DIR "/src/field.xml"),
                    dir.filePath(QStringLiteral("base/src/field.xml")));
    }
    static FieldsFixture& instance()
    {
        return brimvale::bench::Fixture<FieldsFixture>(
            "FieldPropertiesFixture", [] { return std::make_unique<FieldsFixture>(); });
    }
};

// A main window on the fixture's project, ready for the command. Members go in reverse order, so
// the window's application object ends while the message service is still in place, and the scoped
// object ends before the service it refers to.
struct FieldsWindow {
    RecordingMessageService messages;
    ScopedMessageService scoped{messages};
    std::unique_ptr<brimvale::shell::TBrimvaleApp> app;
    brimvale::shell::TMainForm* form = nullptr;

    explicit FieldsWindow(const FieldsFixture& fx)
    {
        brimvale::bench::Application();
        // The settings file is named inside the fixture's temporary folder, and its values are
        // written before CreateWindows().
        app = std::make_unique<brimvale::shell::TBrimvaleApp>(fx.dir.filePath("15.0.ini"));
        app->Settings().WriteString("Settings\\General", "GitPath", fx.dir.filePath("base/"));
        app->Settings().WriteString("Settings\\General", "UpdateTemplateOnStart", "False");
        app->SetProgramFolder(fx.dir.path());
        form = &app->CreateWindows();
        if (!form->OpenProjFile(fx.file, false))
            qFatal("cannot open the generated project");
        // The object is shown and all its field rows are selected.
        if (QTreeWidgetItem* node = form->ObjectTree().FindTableNode(QStringLiteral("wide")))
            form->TreeView1()->setCurrentItem(node);
        form->Engine()->Project()->Database()->Table(QStringLiteral("wide"));
        brimvale::configuration::FieldsPage& page = form->FieldsPage();
        page.ShowFieldGrid(QStringLiteral("wide"), true);
        QTreeView* grid = page.FieldGrid();
        // Must come before selectAll(), which marks all rows only in a mode that allows more than
        // one.
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->selectAll();
    }
};

void BM_SetFieldPropertiesCommand(benchmark::State& state)
{
    FieldsWindow window(FieldsFixture::instance());
    brimvale::shell::SettingCommands& commands = window.form->SettingCommands();
    // Stands in for a user at the dialog: picks the three values, accepts and hands back the
    // result, so no run waits for input. The cast relies on the command passing a TfrmSetting
    // here.
    commands.SetDialogRunner([](QDialog& dialog) {
        auto& setting = static_cast<brimvale::configuration::TfrmSetting&>(dialog);
        setting.vgSetting()->Row(QStringLiteral("FldBold"))->PickItem(QStringLiteral("True"));
        setting.vgSetting()->Row(QStringLiteral("FldAlign"))->PickItem(QStringLiteral("right"));
        setting.vgSetting()->Row(QStringLiteral("FldDTFormat"))->PickItem(QStringLiteral("Date"));
        dialog.accept();
        return dialog.result();
    });
    // The window, the project and the selection are made once, outside the time. From the second
    // run on, the fields already hold the values being set.
    for (auto _ : state)
        commands.SetFieldPropertiesClick();
    const BVPTablePtr table =
        window.form->Engine()->Project()->Database()->Tables()->Find(QStringLiteral("wide"));
    // The fields the command wrote.
    int written = 0;
    // A missing table gives an empty list, which leaves the count at 0 and is reported as an error
    // below. Only the bold property is checked.
    for (const BVPFieldPtr& field : table ? table->Fields()->items() : std::vector<BVPFieldPtr>{})
        written += field->FldBold() ? 1 : 0;
    if (written == 0)
        state.SkipWithError("the command wrote nothing");
    state.counters["fields"] = written;
}
BENCHMARK(BM_SetFieldPropertiesCommand)->Unit(benchmark::kMillisecond);

void BM_SetFieldPropertiesEngineWrites(benchmark::State& state)
{
    const FieldsFixture& fx = FieldsFixture::instance();
    BVP engine;
    if (!engine.OpenProject(fx.file, false))
        state.SkipWithError(qPrintable(engine.LastError()));
    const BVPTablePtr table = engine.Project()->Database()->Tables()->Find(QStringLiteral("wide"));
    int written = 0;
    for (auto _ : state) {
        const BVPFieldsPtr fields = table->Fields();
        // Starts again in each run, so the counter shows the fields of one run and not the sum of
        // them all.
        written = 0;
        for (const QString& name : fx.names) {
            // The lookup by name is inside the time on purpose, as part of the cost the command is
            // compared with.
            const BVPFieldPtr field = fields->Item(name);
            for (const auto& [id, value] : Properties())
                field->SetProperty(id, value);
            ++written;
        }
    }
    state.counters["fields"] = written;
}
BENCHMARK(BM_SetFieldPropertiesEngineWrites)->Unit(benchmark::kMillisecond);

} // namespace

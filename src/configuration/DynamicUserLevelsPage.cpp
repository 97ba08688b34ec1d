/*
 * Runs the page that moves user levels and their permissions into two database tables: it collects
 * the table and field names, has the tables created and copies the static levels over. The edits
 * sit in m_boxes in the order of DynamicLevelBoxes(), and that order also ties them to their
 * captions and to DynamicLevelNames. Work outside the page goes through callbacks of the
 * SecurityContext, and a callback that is not set turns the action into a no-op or a default. The
 * check box and the edit texts decide what is enabled, by way of FollowCheckBox and UpdateButtons.
 */
#include "configuration/DynamicUserLevelsPage.h"

#include "configuration/AdvancedSecurityDialog.h"
#include "configuration/FillingComboBox.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "engine/RelatedProject.h"
#include "platform/PlatformError.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace brimvale::configuration
{

namespace
{

// Entry i labels the box DynamicLevelBoxes().at(i), so the two lists must change together. Entries
// 0 to 2 belong to the level table, 3 to 6 to the permission table.
constexpr const char* Captions[] = {"User Level Table",          "User Level ID Field (Integer)",
                                    "User Level Name Field",     "User Level Permission Table",
                                    "Table Name Field",          "User Level ID Field (Integer)",
                                    "Permission Field (Integer)"};

} // namespace

// The context and the dialog are held by reference and must outlive the page. Members are
// initialised in the header's order, so m_gbPermissionTable has to stay declared before
// m_tableNameButton, which takes it as its parent.
DynamicUserLevelsPage::DynamicUserLevelsPage(const SecurityContext& context, TfrmAdvSecu& dialog,
                                             QWidget* parent)
    : QWidget(parent), m_context(context), m_dialog(dialog),
      m_chkUseDynamicUserLevel(new QCheckBox(tr("Enable Dynamic User Levels"), this)),
      m_gbLevelTable(new QGroupBox(tr("User Level Table"), this)),
      m_gbPermissionTable(new QGroupBox(tr("User Level Permission Table"), this)),
      m_tableNameButton(new QToolButton(m_gbPermissionTable)),
      m_btnCreateTables(new QPushButton(tr("&Create tables"), this)),
      m_btnMigrate(new QPushButton(tr("&Migrate"), this))
{
    setObjectName("tsDynamicUserLevels");
    m_chkUseDynamicUserLevel->setObjectName("chkUseDynamicUserLevel");
    m_gbLevelTable->setObjectName("gbUserLevelTable");
    m_gbPermissionTable->setObjectName("gbUserLevelPermissionTable");
    m_btnCreateTables->setObjectName("btnCreateTables");
    m_btnMigrate->setObjectName("btnMigrate");
    m_tableNameButton->setObjectName("cbTableNameFldButton");
    m_tableNameButton->setText(QStringLiteral("..."));
    m_tableNameButton->setToolTip(tr("Select Tables for Permission Setup Page"));
    connect(m_tableNameButton, &QToolButton::clicked, this,
            platform::Guarded([this] { cbTableNameFldButtonClick(); }));

    auto* levelForm = new QFormLayout(m_gbLevelTable);
    auto* permissionForm = new QFormLayout(m_gbPermissionTable);
    for (int i = 0; i < 7; ++i) {
        QGroupBox* group = i < 3 ? m_gbLevelTable : m_gbPermissionTable;
        auto* box = new FillingComboBox(group);
        box->setObjectName(DynamicLevelBoxes().at(i));
        box->setEditable(true);
        // The hook captures its own copy of the name, since it runs long after the loop variable
        // is gone. It refills the list just before the list opens.
        box->beforePopup = [this, name = DynamicLevelBoxes().at(i)] { ComboDropDown(name); };
        // Typing, picking from the list and SetNames all change the edit text, so this one signal
        // keeps the Migrate button right.
        connect(box, &QComboBox::editTextChanged, this,
                platform::Guarded([this] { UpdateButtons(); }));
        m_boxes.push_back(box);
        QFormLayout* form = i < 3 ? levelForm : permissionForm;
        if (DynamicLevelBoxes().at(i) == u"cbTableNameFld") {
            auto* row = new QHBoxLayout;
            row->addWidget(box, 1);
            row->addWidget(m_tableNameButton);
            form->addRow(tr(Captions[i]), row);
        } else {
            form->addRow(tr(Captions[i]), box);
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnCreateTables);
    buttons->addWidget(m_btnMigrate);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_chkUseDynamicUserLevel);
    layout->addWidget(m_gbLevelTable);
    layout->addWidget(m_gbPermissionTable);
    layout->addLayout(buttons);
    layout->addStretch();

    // toggled also fires when code sets the check box, so the controls follow in that case too.
    // clicked fires on user action alone, which keeps the warning of chkUseDynamicUserLevelClick
    // away while a dialog is being loaded.
    connect(m_chkUseDynamicUserLevel, &QCheckBox::toggled, this,
            platform::Guarded([this] { FollowCheckBox(); }));
    connect(m_chkUseDynamicUserLevel, &QCheckBox::clicked, this,
            platform::Guarded([this] { chkUseDynamicUserLevelClick(); }));
    connect(m_btnCreateTables, &QPushButton::clicked, this,
            platform::Guarded([this] { btnCreateTablesClick(); }));
    connect(m_btnMigrate, &QPushButton::clicked, this,
            platform::Guarded([this] { btnMigrateClick(); }));
    // Brings the controls in line with the check box as created: unticked, hence disabled.
    FollowCheckBox();
}

// Looks a box up by its object name, as listed in DynamicLevelBoxes(); an unknown name gives null.
QComboBox* DynamicUserLevelsPage::Combo(const QString& name) const
{
    for (QComboBox* box : m_boxes) {
        if (box->objectName() == name)
            return box;
    }
    return nullptr;
}

// Takes the texts as typed, without trimming, in page order, which is the order fromValues
// expects.
DynamicLevelNames DynamicUserLevelsPage::Names() const
{
    QStringList values;
    for (const QComboBox* box : m_boxes)
        values << box->currentText();
    return DynamicLevelNames::fromValues(values);
}

// value() gives an empty text for an index past the end, so a short list clears the remaining
// edits. The last call settles the buttons even when no text differed and no change signal was
// sent.
void DynamicUserLevelsPage::SetNames(const DynamicLevelNames& names)
{
    const QStringList values = names.values();
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i]->setEditText(values.value(qsizetype(i)));
    UpdateButtons();
}

// Without a databaseKind callback the kind counts as dbOther, which hides the button.
void DynamicUserLevelsPage::PrepareShow()
{
    const platform::TdbType kind =
        m_context.databaseKind ? m_context.databaseKind() : platform::dbOther;
    m_btnCreateTables->setVisible(kind != platform::dbOther);
    FollowCheckBox();
}

// Create tables needs only the tick, because it supplies the names itself. Migrate needs all the
// names as well: six filled edits and one empty one leave it disabled.
void DynamicUserLevelsPage::UpdateButtons()
{
    const bool on = m_chkUseDynamicUserLevel->isChecked();
    m_btnCreateTables->setEnabled(on);
    bool complete = on;
    for (const QComboBox* box : m_boxes)
        complete = complete && !box->currentText().isEmpty();
    m_btnMigrate->setEnabled(complete);
}

// The Create tables and Migrate buttons lie outside the two group boxes, so disabling the groups
// does not reach them; UpdateButtons does that part.
void DynamicUserLevelsPage::FollowCheckBox()
{
    const bool on = m_chkUseDynamicUserLevel->isChecked();
    m_gbLevelTable->setEnabled(on);
    m_gbPermissionTable->setEnabled(on);
    for (QComboBox* box : m_boxes)
        box->setEnabled(on);
    m_tableNameButton->setEnabled(on);
    UpdateButtons();
}

void DynamicUserLevelsPage::chkUseDynamicUserLevelClick()
{
    FollowCheckBox();
    QComboBox* levelField = m_dialog.dxBarCbUserLevelField();
    // An index of 0 or below means that nothing is selected or that the first entry, the disabled
    // one, is. The warning moves the focus but leaves the check box ticked.
    if (m_chkUseDynamicUserLevel->isChecked() && levelField->currentIndex() <= 0) {
        ShowWarning(tr("To enable User Level Security, you must select a User Level field."));
        levelField->setFocus();
    }
}

// Rebuilds the list of one box and keeps its text. The two table boxes offer loaded objects; the
// field boxes offer fields of the table named in their own group, so the table has to be chosen
// first.
void DynamicUserLevelsPage::ComboDropDown(const QString& name)
{
    QComboBox* box = Combo(name);
    if (!box)
        return;
    const QString text = box->currentText();
    QStringList items;
    if (name == u"cbUserLevelTable" || name == u"cbUserLevelPrivTable") {
        if (!m_context.loadedObjects)
            return;
        // The blank entry lets the user clear the table again from the list.
        items << QString();
        for (const auto& [object, kind] : m_context.loadedObjects()) {
            if (kind == 1 || kind == 2 || kind == 3 || kind == 6)
                items << object;
        }
    } else {
        // A field box other than these two takes its fields from the permission table.
        const bool levelTable = name == u"cbUserLevelIDFld" || name == u"cbUserLevelNameFld";
        const QString table =
            (levelTable ? Combo("cbUserLevelTable") : Combo("cbUserLevelPrivTable"))->currentText();
        if (table.isEmpty() || !m_context.fields)
            return;
        // The two name fields may be of any type, while the ID and permission fields hold integers
        // and are limited to updatable numeric fields.
        const bool allFields = name == u"cbUserLevelNameFld" || name == u"cbTableNameFld";
        items = m_context
                    .fields(table, allFields ? SecurityFieldKind::All
                                             : SecurityFieldKind::UpdatableNumeric)
                    .names;
    }
    // Clearing and refilling would change the edit text for a moment and run UpdateButtons on it.
    // With the signals blocked and the old text put back, nothing changes for the rest of the
    // page.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

// Gives null for an empty name and when no engine, project or database is open, so callers test
// just the result.
BVPTablePtr DynamicUserLevelsPage::FindObject(const QString& name) const
{
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project || !project->Database() || name.isEmpty())
        return nullptr;
    return project->Database()->Tables()->Find(name);
}

// Builds one check list from the project's objects and the tables of the related project file,
// then writes the ticks back to where each entry came from.
void DynamicUserLevelsPage::cbTableNameFldButtonClick()
{
    const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    if (!project || !m_context.checkEntries)
        return;
    const QString related = project->RelatedProject().trimmed();
    // A path that does not lead to a file is treated like no related project.
    const bool hasFile = !related.isEmpty() && QFileInfo(related).isFile();
    if (hasFile && m_context.relatedFileGuard && !m_context.relatedFileGuard(related))
        return;
    ContextBookmark bookmark(m_context.tables);
    std::vector<CheckListEntry> entries;
    std::vector<BVPTablePtr> objects; // per entry: the project's object, if it is one
    std::vector<int> positions;       // per entry: the report project table's position, or -1
    // Keeps the three lists in step. With two project objects and two external tables, entry 0 is
    // a heading, 1 and 2 are objects, 3 is a heading, and 4 and 5 have positions 0 and 1, so the
    // tick of entry 4 goes to flags[0].
    auto add = [&](const CheckListEntry& entry, const BVPTablePtr& object, int position) {
        entries.push_back(entry);
        objects.push_back(object);
        positions.push_back(position);
    };
    if (hasFile)
        add({tr("Current Project"), false, true, true}, nullptr, -1);
    if (m_context.loadedObjects) {
        for (const auto& [name, kind] : m_context.loadedObjects()) {
            // A loaded object that the project does not know has no place for the flag and is left
            // out.
            if (const BVPTablePtr object = FindObject(name))
                add({name, object->TblUserLevelPriv()}, object, -1);
        }
    }
    std::vector<engine::RelatedTable> tables;
    if (hasFile) {
        QString error;
        if (!engine::ReadRelatedTables(related, tables, error))
            throw platform::PlatformError(error);
        if (!tables.empty())
            add({tr("External Project [") + QFileInfo(related).fileName() + ']', false, true, true},
                nullptr, -1);
        for (size_t i = 0; i < tables.size(); ++i)
            add({tables[i].name, tables[i].userLevelPriv}, nullptr, int(i));
    }
    const std::optional<QList<bool>> ticks =
        m_context.checkEntries(tr("Select Tables for Permission Setup Page"), entries);
    if (!ticks)
        return;
    // One flag per external table in the order they were read, which is how the positions index
    // them.
    std::vector<bool> flags(tables.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].group)
            continue;
        const bool ticked = ticks->value(qsizetype(i));
        if (positions[i] >= 0)
            flags[size_t(positions[i])] = ticked;
        else if (objects[i])
            objects[i]->SetTblUserLevelPriv(ticked);
    }
    // The project's objects already have their new flags here; a failed write throws and does not
    // take them back.
    if (hasFile && !tables.empty()) {
        QString error;
        if (!engine::WriteRelatedTableFlags(related, flags, error))
            throw platform::PlatformError(error);
    }
}

void DynamicUserLevelsPage::btnCreateTablesClick()
{
    const platform::TdbType kind =
        m_context.databaseKind ? m_context.databaseKind() : platform::dbOther;
    // PrepareShow hides the button for dbOther alone, so another kind without support is turned
    // down here.
    if (!CreateTablesSupported(kind)) {
        ShowInformation(tr("Database type not supported."));
        return;
    }
    if (!m_context.createUserLevelTables)
        return;
    const CreateTablesOutcome outcome = m_context.createUserLevelTables();
    if (outcome.cancelled)
        return;
    if (!outcome.created) {
        ShowError(outcome.error);
        return;
    }
    // The filled edits normally enable Migrate too, through UpdateButtons.
    SetNames(outcome.names);
    ShowInformation(tr("Tables have been created successfully."));
}

void DynamicUserLevelsPage::btnMigrateClick()
{
    if (AskYesNo(tr("Brimvale will migrate the existing static User Levels to the database. "
                    "Existing settings in the User Level Table and User Level Permission Table "
                    "may be overwritten. Do you want to continue?")) != mrYes)
        return;
    const DynamicLevelNames names = Names();
    QString projectId;
    {
        ContextBookmark bookmark(m_context.tables);
        // Both tables are checked before anything is written. A name that FindObject does not know
        // passes this check.
        for (const QString& name : {names.levelTable, names.permissionTable}) {
            const BVPTablePtr table = FindObject(name);
            if (table && table->TblType().compare(u"LINKTABLE", Qt::CaseInsensitive) == 0) {
                ShowError(tr("Migrating data to Linked Table is not supported."));
                return;
            }
        }
        const BVPPtr engine = m_context.tables.engine ? m_context.tables.engine() : nullptr;
        if (const BVPProjectPtr project = engine ? engine->Project() : nullptr)
            projectId = project->ProjectId();
    }
    QString error;
    {
        // The inner block ends the wait cursor before an error or the closing message is shown.
        const platform::WaitCursor wait;
        const TableSecurityList levels = m_dialog.UserLevels();
        // Without static levels there is nothing to copy, and the handler ends without a message.
        if (levels.empty())
            return;
        const std::vector<UserLevelWrite> writes =
            MigrationWrites(names, projectId, m_dialog.AnonymousUser(), levels);
        if (!m_context.writeUserLevelRows)
            return;
        error = m_context.writeUserLevelRows(writes);
    }
    if (!error.isEmpty())
        throw platform::PlatformError(error);
    ShowInformation(tr("User Level permissions have been migrated successfully."));
}

} // namespace brimvale::configuration

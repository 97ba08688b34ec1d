/*
 * Builds a property-grid dialog from a setting definition, a list of language files or a set of
 * XML nodes, and checks the entries before OK closes it. Each loader replaces the rows of the grid
 * and sets m_gridTag, which decides whether the row pictures act as check marks. The window title
 * is the mode switch: GridValueChanged and CanClose compare it with fixed captions, so it has to
 * be set before the user edits or accepts. Data from the store, the engine and the tables arrives
 * through the callbacks and pointers in m_services, which are tested before use. Accepting checks
 * and closes but stores no row value itself.
 */
#include "configuration/SettingDialog.h"

#include "configuration/SettingDefinition.h"
#include "engine/BVP.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPProject.h"
#include "engine/BVPTable.h"
#include "platform/Numbers.h"
#include "platform/Paths.h"
#include "platform/PlatformError.h"
#include "platform/SettingsStore.h"
#include "platform/gui/DialogButtons.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/PropertyGrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace brimvale::configuration
{

using platform::PropertyGrid;
using platform::PropertyGridRow;
using platform::PropertyKind;

namespace
{

// The dynamic property that keeps the text a "General" row showed as the value in force.
constexpr const char* InForceDefaultProperty = "inForceDefault";

// Pictures of the rows.
constexpr int ImageUnchecked = 0;
constexpr int ImageChecked = 1;
// Index 2 is left out on purpose: RowImages puts an empty icon there, so the numbers from here on
// still match the list positions.
constexpr int ImageField = 3;
constexpr int ImageTable = 4;
constexpr int ImageLanguage = 5;

constexpr int SearchPaneHeight = 29;
// Typing has to pause this long before the rows are filtered.
constexpr int SearchDelayMs = 200;
constexpr int ListRows = 12;

// Object names the dialog uses for its own parts. LoadFromFile passes them to CheckRowNames and
// LoadFromNodes compares ids with them, so that a loaded row cannot take the name of a control.
const QStringList& ReservedNames()
{
    static const QStringList names{"DlgButtons",   "splSetting", "spSearch",  "spSetting",
                                   "edSearch",     "btnClear",   "vgSetting", "rSourceTable",
                                   "rTargetTable", "Timer1",     "ImageList1"};
    return names;
}

// A disabled check box drawn by the style, on a transparent 16x16 picture.
QIcon CheckGlyph(const QWidget* widget, bool checked)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = QRect(1, 1, 14, 14);
    option.state = checked ? QStyle::State_On : QStyle::State_Off;
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
    return QIcon(pixmap);
}

// The order is the contract: an icon's position is the number the Image constants use, so a new
// picture belongs at the end or needs the constants changed with it.
QList<QIcon> RowImages(const QWidget* widget)
{
    const QStyle* style = widget->style();
    return {CheckGlyph(widget, false),
            CheckGlyph(widget, true),
            QIcon(),
            style->standardIcon(QStyle::SP_FileIcon),
            style->standardIcon(QStyle::SP_FileDialogDetailedView),
            style->standardIcon(QStyle::SP_MessageBoxInformation)};
}

// The range tests come before the rounding because converting an out-of-range double to int is
// undefined. A bound of 3000000000 becomes INT_MAX, and 2.5 rounds away from zero to 3.
int ClampToInt(double value)
{
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(std::lround(value));
}

// Accepts a real Boolean or the text "True" in any case; other content, such as "1" or an invalid
// value, counts as false.
bool IsTrue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmSetting::TfrmSetting(QWidget* parent, SettingDialogServices services, SearchPane search)
    : QDialog(parent), m_services(std::move(services)), m_grid(new PropertyGrid)
{
    // Starting help topic; LoadFromFiles and LoadFromNodes replace it with their own, while
    // LoadFromFile leaves it as it is.
    FHelp = QStringLiteral("tools.htm#copy");
    setObjectName("frmSetting");
    m_grid->setObjectName("vgSetting");
    m_grid->Tree()->setColumnWidth(0, 200);
    m_grid->SetImages(RowImages(this));
    // These two rows serve the table copy mode. The other loaders begin by clearing the grid, so
    // the rows remain only in a dialog that loads nothing.
    m_source = m_grid->AddRow(nullptr, "rSourceTable", PropertyKind::FixedList, tr("Source table"));
    m_target = m_grid->AddRow(nullptr, "rTargetTable", PropertyKind::FixedList, tr("Target table"));
    m_source->SetImageIndex(ImageTable);
    m_target->SetImageIndex(ImageTable);

    m_timer = new QTimer(this);
    m_timer->setObjectName("Timer1");
    m_timer->setInterval(SearchDelayMs);
    connect(m_timer, &QTimer::timeout, this, &TfrmSetting::Timer1Timer);

    m_splitter = new QSplitter(Qt::Vertical);
    m_splitter->setObjectName("splSetting");
    // Without the search pane m_searchPane, m_search and m_clear are not created here, which is
    // why the code below and Timer1Timer test for them.
    if (search == SearchPane::Shown) {
        m_searchPane = new QWidget;
        m_searchPane->setObjectName("spSearch");
        m_searchPane->setFixedHeight(SearchPaneHeight);
        auto* row = new QHBoxLayout(m_searchPane);
        row->setContentsMargins(2, 2, 2, 2);
        m_search = new QLineEdit;
        m_search->setObjectName("edSearch");
        auto* label = new QLabel(tr("Search"));
        label->setBuddy(m_search);
        m_clear = new QPushButton(tr("Clear"));
        m_clear->setObjectName("btnClear");
        m_clear->setEnabled(false);
        row->addWidget(label);
        row->addWidget(m_search, 1);
        row->addWidget(m_clear);
        m_splitter->addWidget(m_searchPane);
        // Starting a running QTimer restarts its interval, so each keystroke pushes the filtering
        // back and a quick burst of typing filters once.
        connect(m_search, &QLineEdit::textChanged, this, [this] { m_timer->start(); });
        // Clearing the box emits textChanged, so the rows come back through the same delayed path
        // as typing.
        connect(m_clear, &QPushButton::clicked, this, [this] { m_search->clear(); });
    }
    auto* settingPane = new QWidget;
    settingPane->setObjectName("spSetting");
    auto* paneLayout = new QVBoxLayout(settingPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(m_grid);
    m_splitter->addWidget(settingPane);
    m_splitter->setChildrenCollapsible(false);
    if (m_searchPane)
        m_splitter->handle(1)->setEnabled(false); // the search pane's height is locked

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                     QDialogButtonBox::Help);
    m_buttons->setObjectName("DlgButtons");
    connect(m_buttons, &QDialogButtonBox::accepted, this, &TfrmSetting::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The topic is read when Help is pressed, not when the connection is made, so a topic set
    // later by a loader takes effect.
    connect(m_buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (m_services.openHelp)
            m_services.openHelp(FHelp);
    });
    connect(m_grid, &PropertyGrid::ValueChanged, this, &TfrmSetting::GridValueChanged);
    connect(m_grid, &PropertyGrid::ImageClicked, this, &TfrmSetting::GridImageClicked);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_buttons);
    platform::KeepEnterForCellEdits(*this);
    resize(520, 420);
}

TfrmSetting::~TfrmSetting() = default;

void TfrmSetting::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog's own filter has left it without a default button by now.
    if (m_enterPressesOk)
        if (QPushButton* ok = m_buttons->button(QDialogButtonBox::Ok))
            ok->setDefault(true);
}

// A given runner takes the place of exec and must return the dialog's result code; only
// QDialog::Accepted yields true.
bool TfrmSetting::Execute(const std::function<int(QDialog&)>& runner)
{
    return (runner ? runner(*this) : exec()) == QDialog::Accepted;
}

void TfrmSetting::RemoveAllRows()
{
    m_grid->Clear();
}

// Takes either a file name or the document text itself. Loading and the row name check come first
// and may throw, so a bad document leaves the rows already in the grid untouched.
void TfrmSetting::LoadFromFile(const QString& fileName, bool useCheckbox)
{
    const bool isText = IsSettingDocumentText(fileName);
    const IXMLHvsettingType document = isText ? GetHvsetting(fileName) : LoadHvsetting(fileName);
    const QString source = isText ? QStringLiteral("the setting document") : fileName;
    CheckRowNames(*document, source, ReservedNames());

    RemoveAllRows();
    m_grid->BeginUpdate();
    // Ends the grid update on every way out, including an exception thrown while rows are being
    // added.
    const auto resume = qScopeGuard([this] { m_grid->EndUpdate(); });
    const int sections = document->Count();
    for (int s = 0; s < sections; ++s) {
        const TXMLSectionType section = document->Section(s);
        const QString name = section.Name();
        // A section whose name is already taken by a row is skipped with its settings. Category
        // names drop "-" and blanks, so "My-Tables" and "My Tables" both become "MyTables" and
        // only the first is kept.
        if ((!name.isEmpty() && m_grid->Row(name)) ||
            (sections > 1 && m_grid->Row(SectionRowName(name))))
            continue;
        // A document with a single section gets no heading: category stays null and its settings
        // become top-level rows.
        PropertyGridRow* category =
            sections > 1 ? m_grid->AddCategory(SectionRowName(name), name) : nullptr;
        for (int i = 0; i < section.Count(); ++i) {
            const TXMLSettingType setting = section.Setting(i);
            // The first setting with a given id wins; later ones with the same id are ignored, in
            // whichever section they stand.
            if (IsHiddenSetting(setting) || m_grid->Row(setting.Id()))
                continue;
            AddSettingRow(category, name, setting, useCheckbox);
        }
    }
    // Tag 1 turns on the picture check marks that GridValueChanged and GridImageClicked maintain.
    m_gridTag = useCheckbox ? 1 : 0;
}

// Picks the editor from the options and type, then fills the row from the place its section's
// values live. A row with no usable value is left unset rather than given an empty text.
void TfrmSetting::AddSettingRow(PropertyGridRow* category, const QString& section,
                                const TXMLSettingType& setting, bool useCheckbox)
{
    const QStringList options = SettingOptions(setting);
    const QString type = setting.Type().toUpper();
    PropertyKind kind = PropertyKind::Text;
    QStringList items;
    // Options outrank the type, so an INTEGER setting with options becomes a fixed list and gets
    // no range.
    if (!options.isEmpty()) {
        kind = PropertyKind::FixedList;
        items = options;
    } else if (type == QLatin1String("BOOLEAN")) {
        // In check-mark mode a Boolean is a True/False list, because the list can also stay empty
        // to mean that no value was chosen.
        kind = useCheckbox ? PropertyKind::FixedList : PropertyKind::Check;
        if (useCheckbox)
            items = QStringList{QStringLiteral("True"), QStringLiteral("False")};
    } else if (type == QLatin1String("INTEGER")) {
        kind = PropertyKind::Spin;
    } else if (type == QLatin1String("FONT")) {
        kind = PropertyKind::FontList;
    }
    PropertyGridRow* row = m_grid->AddRow(category, setting.Id(), kind, setting.Name());
    // SectionOf reads this back; CanClose relies on it to find the "General" rows.
    row->setProperty("section", section);
    row->SetTag(SettingKind(setting));
    row->SetClearOnDelete(true);
    if (!items.isEmpty())
        row->SetItems(items);
    if (kind == PropertyKind::Spin) {
        // A bound applies only when given; a maximum not above the minimum drops both.
        int minimum = setting.Has("min") ? ClampToInt(setting.Min()) : INT_MIN;
        int maximum = setting.Has("max") ? ClampToInt(setting.Max()) : INT_MAX;
        // Equal bounds count as unusable too: min 5 with max 5 lifts both limits, while min 1 with
        // max 5 is kept.
        if (setting.Has("min") && setting.Has("max") && maximum <= minimum) {
            minimum = INT_MIN;
            maximum = INT_MAX;
        }
        row->SetRange(minimum, maximum);
    }
    if (useCheckbox)
        row->SetImageIndex(ImageUnchecked);

    QVariant value;
    bool shownDefault = false;
    switch (SourceOfSection(section)) {
    case SettingSource::Store:
        if (m_services.store) {
            value = ReadStoreSetting(*m_services.store, setting);
            // Unset, the row shows what applies: the reader's default, which is also what
            // saving it unchanged keeps.
            if (!value.isValid() && m_services.generalDefault &&
                !m_services.store->ValueExists(QStringLiteral("Settings/General"), setting.Id())) {
                // Reached only for a key the store does not hold. A key that exists but is empty
                // or unreadable leaves the row unset, so the default does not hide it.
                value = m_services.generalDefault(setting.Id());
                shownDefault = value.isValid();
            }
            // Runs after the default is chosen, so a stored text and a default text are both
            // turned into the Boolean a check row shows.
            if (kind == PropertyKind::Check && value.isValid())
                value = platform::TextToBool(value.toString()) || IsTrue(value);
        }
        break;
    case SettingSource::Engine: {
        const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
        // With no engine the stored value is invalid, and the row falls back to the setting's
        // "value" attribute.
        const QVariant stored = engine ? engine->GetSetting(setting.Id()) : QVariant();
        value = EngineSettingValue(stored, setting, kind == PropertyKind::Check);
        break;
    }
    case SettingSource::None:
        break;
    }
    // A spin row takes only text that is a whole int: " 12 " becomes 12, while "2.5" or "abc"
    // leaves the row unset.
    if (kind == PropertyKind::Spin && value.isValid()) {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok);
        value = ok ? QVariant(number) : QVariant();
    }
    if (value.isValid())
        row->SetValue(value);
    // Must follow SetValue, since it records the text as the row displays it. InForceDefaultOf
    // returns it, so an untouched default can be told from an entry.
    if (shownDefault)
        row->setProperty(InForceDefaultProperty, row->Text());
}

// Shows one check row per language file, ticked from the entry at the same position in props.
// Files that do not load or have another root element get no row.
void TfrmSetting::LoadFromFiles(const QStringList& files, const QList<const TLangProp*>& props)
{
    FHelp = QStringLiteral("tools.htm#lang");
    RemoveAllRows();
    m_grid->BeginUpdate();
    const auto resume = qScopeGuard([this] { m_grid->EndUpdate(); });
    for (int i = 0; i < files.size(); ++i) {
        const std::optional<TXMLHvlanguageType> language =
            LoadHvlanguage(m_services.baseFolder + QStringLiteral("languages/") + files.at(i));
        if (!language || language->NodeName != QLatin1String("hv-language"))
            continue;
        // The name carries the position in files, not the row number. If file 1 of three is
        // skipped, the rows are "_0" and "_2", so a name still leads back to its file.
        PropertyGridRow* row = m_grid->AddRow(nullptr, QStringLiteral("_%1").arg(i),
                                              PropertyKind::Check, language->Name);
        row->SetImageIndex(ImageLanguage);
        // props may be shorter than files or hold null entries; such rows keep their initial
        // value.
        if (i < props.size() && props.at(i))
            row->SetValue(props.at(i)->Selected);
    }
    m_gridTag = 0;
}

// Makes one row per node, named by its "id" and captioned by its "desc". When the audit table's
// fields are known the row offers them as a list, otherwise it is a plain text row holding the
// stored name.
void TfrmSetting::LoadFromNodes(const pugi::xpath_node_set& nodes)
{
    // Checks every id before anything is changed, so a bad one throws while the old rows, the help
    // topic and the engine settings are still intact.
    for (const pugi::xpath_node& node : nodes) {
        const QString id = QString::fromUtf8(node.node().attribute("id").value());
        if (!IsRowName(id) || ReservedNames().contains(id, Qt::CaseInsensitive))
            throw platform::PlatformError(
                QStringLiteral("The field id \"%1\" cannot be the name of a setting row.").arg(id));
    }
    FHelp = QStringLiteral("aspsetup.htm#audit");
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const QString auditTable = project ? project->AuditTrailTable() : QString();
    QStringList fields;
    if (!auditTable.isEmpty() && m_services.fieldNames)
        fields = m_services.fieldNames(auditTable);
    // Only a table whose fields are listed decides which stored names are stale.
    const bool fieldsKnown = fields.size() > 1;

    RemoveAllRows();
    m_grid->BeginUpdate();
    const auto resume = qScopeGuard([this] { m_grid->EndUpdate(); });
    for (const pugi::xpath_node& node : nodes) {
        const QString id = QString::fromUtf8(node.node().attribute("id").value());
        // A repeated id keeps its first row.
        if (m_grid->Row(id))
            continue;
        const QString desc = QString::fromUtf8(node.node().attribute("desc").value());
        const QString stored = engine ? engine->GetSetting(id).toString() : QString();
        if (fieldsKnown) {
            PropertyGridRow* row = m_grid->AddRow(nullptr, id, PropertyKind::CompletingList, desc);
            row->SetImageIndex(ImageField);
            row->SetItems(fields);
            if (auto* box = qobject_cast<QComboBox*>(row->Editor()))
                box->setMaxVisibleItems(ListRows);
            QString match;
            bool found = false;
            // Finds the stored name without regard to case but shows the table's own spelling:
            // stored "userid" selects the field "UserID".
            for (const QString& field : std::as_const(fields)) {
                if (field.compare(stored, Qt::CaseInsensitive) == 0) {
                    match = field;
                    found = true;
                    break;
                }
            }
            // A stored name that matches no field is blanked in the engine here, during loading,
            // so pressing Cancel afterwards does not bring it back.
            if (found)
                row->SetValue(match);
            else if (engine)
                engine->SetSetting(id, QString());
        } else {
            PropertyGridRow* row = m_grid->AddRow(nullptr, id, PropertyKind::Text, desc);
            row->SetImageIndex(ImageField);
            row->SetValue(stored);
        }
    }
    m_gridTag = 0;
}

// Gives an empty text for a null row and for rows made without a section, such as language or
// field rows.
QString TfrmSetting::SectionOf(const PropertyGridRow* row)
{
    return row ? row->property("section").toString() : QString();
}

// Empty when the row shows a stored value or nothing, so an empty result means no default was put
// on display.
QString TfrmSetting::InForceDefaultOf(const PropertyGridRow* row)
{
    return row ? row->property(InForceDefaultProperty).toString() : QString();
}

// Routes a change to the table copy logic when the title says so, then keeps the check mark in
// step with the row's content.
void TfrmSetting::GridValueChanged(PropertyGridRow* row)
{
    if (windowTitle() == QLatin1String("Copy Field Settings")) {
        if (row == m_target)
            TargetTableChanged();
        else if (row == m_source)
            SourceTableChanged();
    }
    // Giving a row a value ticks it and emptying it unticks it. Rows with other pictures, such as
    // tables and fields, are left alone.
    if (m_gridTag == 1 &&
        (row->ImageIndex() == ImageUnchecked || row->ImageIndex() == ImageChecked))
        row->SetImageIndex(row->Text().isEmpty() ? ImageUnchecked : ImageChecked);
}

// Lets the user tick or untick a row without touching its value; rows outside a category do not
// react.
void TfrmSetting::GridImageClicked(PropertyGridRow* row)
{
    if (m_gridTag != 1 || !row || !row->Category())
        return;
    if (row->ImageIndex() == ImageUnchecked)
        row->SetImageIndex(ImageChecked);
    else if (row->ImageIndex() == ImageChecked)
        row->SetImageIndex(ImageUnchecked);
}

// Rebuilds the field rows under the target table, one per field with the field's name as caption.
// The old rows go first because the new ones reuse the names rTargetField0, rTargetField1 and so
// on.
void TfrmSetting::TargetTableChanged()
{
    if (!m_target)
        return;
    for (PropertyGridRow* child : m_grid->ChildRows(m_target))
        m_grid->RemoveRow(child);
    const QString target = m_target->Text();
    if (!target.isEmpty() && m_services.fieldNames) {
        QStringList fields = m_services.fieldNames(target);
        // The field list may open with an empty entry, a blank choice for a drop-down, which would
        // otherwise become a row without a caption.
        if (!fields.isEmpty() && fields.first().isEmpty())
            fields.removeFirst();
        for (int i = 0; i < fields.size(); ++i) {
            PropertyGridRow* child =
                m_grid->AddRow(m_target, QStringLiteral("rTargetField%1").arg(i),
                               PropertyKind::CompletingList, fields.at(i));
            child->SetImageIndex(ImageField);
            if (auto* box = qobject_cast<QComboBox*>(child->Editor()))
                box->setMaxVisibleItems(ListRows);
        }
        m_target->SetExpanded(true);
    }
    // Runs even when no target is chosen; after a rebuild it gives the new rows their choices and
    // their matching source fields.
    SourceTableChanged();
}

// Gives each target field row the source table's fields to choose from and preselects the one with
// the same name, ignoring case. Target "Email" picks source "EMAIL"; a field without a counterpart
// stays empty.
void TfrmSetting::SourceTableChanged()
{
    if (!m_source || !m_target)
        return;
    const QString source = m_source->Text();
    QStringList fields;
    if (!source.isEmpty() && m_services.fieldNames)
        fields = m_services.fieldNames(source);
    for (PropertyGridRow* child : m_grid->ChildRows(m_target)) {
        // The earlier choice is dropped first, since it may name a field the new source table does
        // not have.
        child->SetValue(QString());
        child->SetItems(fields);
        for (const QString& field : std::as_const(fields)) {
            if (!field.isEmpty() && field.compare(child->Caption(), Qt::CaseInsensitive) == 0) {
                child->SetValue(field);
                break;
            }
        }
    }
}

void TfrmSetting::Timer1Timer()
{
    // The timer repeats by default; stopping it here makes each start filter once.
    m_timer->stop();
    if (!m_search)
        return;
    const QString text = m_search->text();
    m_clear->setEnabled(!text.isEmpty());
    if (text.isEmpty())
        m_grid->Tree()->setFocus(); // closes the active cell editor
    // Headings stay visible even when none of their rows match. The search looks at captions only,
    // not at values or row names.
    for (PropertyGridRow* row : m_grid->Rows()) {
        if (row->IsCategory())
            row->SetVisible(true);
        else
            row->SetVisible(text.isEmpty() || row->Caption().contains(text, Qt::CaseInsensitive));
    }
}

// Checks the "FileName" row, reporting the first problem itself. A missing or blank row gives an
// empty name, which the pattern rejects because it needs at least one character.
bool TfrmSetting::CheckCustomFileName()
{
    PropertyGridRow* row = m_grid->Row(QStringLiteral("FileName"));
    const QString name = row ? row->Text().trimmed() : QString();
    static const QRegularExpression allowed(QStringLiteral("^[\\w\\-\\. ]+$"));
    // The first pattern lets dots and blanks through, so names made only of those, such as "..",
    // need this second test.
    static const QRegularExpression onlyDots(QStringLiteral("^[. ]+$"));
    if (!allowed.match(name).hasMatch() || onlyDots.match(name).hasMatch()) {
        ShowError(QStringLiteral("Invalid file name. Please use alphanumeric characters only."));
        return false;
    }
    // With Tag 1 the current table may keep its own name; without this early exit the search below
    // would find that table and report a duplicate.
    if (Tag == 1 && m_services.currentTable) {
        const BVPTablePtr current = m_services.currentTable();
        if (current && current->TblName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPDatabasePtr database = project ? project->Database() : nullptr;
    bool exists = false;
    if (database) {
        // The position is marked before walking the tables and restored when this block ends,
        // which is before an error message can open.
        if (m_services.setBookmark)
            m_services.setBookmark();
        const auto restore = qScopeGuard([this] {
            if (m_services.gotoBookmark)
                m_services.gotoBookmark();
        });
        // Table positions run from 1 to TableCount inclusive, and the walk stops at the first
        // match.
        for (int i = 1; i <= database->TableCount() && !exists; ++i) {
            const BVPTablePtr table = database->TableAt(i);
            exists = table && table->TblName().compare(name, Qt::CaseInsensitive) == 0;
        }
    }
    if (exists) {
        ShowError(QStringLiteral("File name already exists."));
        return false;
    }
    return true;
}

// Checks the "FldName" row in order: present, well formed, not yet in the current table. The last
// test is skipped when there is no current table or no way to list its fields.
bool TfrmSetting::CheckCustomFieldName()
{
    PropertyGridRow* row = m_grid->Row(QStringLiteral("FldName"));
    const QString name = row ? row->Text().trimmed() : QString();
    if (name.isEmpty()) {
        ShowError(QStringLiteral("Please enter field name."));
        return false;
    }
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!allowed.match(name).hasMatch()) {
        ShowError(QStringLiteral("Invalid field name. Please use alphanumeric characters only."));
        return false;
    }
    const BVPTablePtr table = m_services.currentTable ? m_services.currentTable() : nullptr;
    if (table && m_services.fieldNames) {
        const QStringList fields = m_services.fieldNames(table->TblName());
        if (fields.contains(name, Qt::CaseInsensitive)) {
            ShowError(QStringLiteral("Field '") + name + QStringLiteral("' already exists."));
            return false;
        }
    }
    return true;
}

// Returns whether OK may close the dialog, showing the message itself when it may not. The title
// must match a caption here exactly; a dialog with another title closes without checks.
bool TfrmSetting::CanClose()
{
    const QString caption = windowTitle();
    if (caption == QLatin1String("Copy Field Settings")) {
        // Moves the focus to the offending row before the message opens, so the user returns to
        // the entry that needs changing.
        auto refuse = [this](PropertyGridRow* row, const QString& text) {
            m_grid->SetFocusedRow(row);
            ShowError(text);
            return false;
        };
        if (!m_source || !m_target)
            return true;
        if (m_source->Text().isEmpty())
            return refuse(m_source, QStringLiteral("Missing source table."));
        if (m_target->Text().isEmpty())
            return refuse(m_target, QStringLiteral("Missing target table."));
        if (m_source->Text() == m_target->Text())
            return refuse(m_source, QStringLiteral("Source table and target table should not be "
                                                   "the same table."));
        return true;
    }
    if (caption == QLatin1String("Languages")) {
        for (PropertyGridRow* row : m_grid->Rows()) {
            if (!row->IsCategory() && IsTrue(row->Value()))
                return true;
        }
        ShowError(QStringLiteral("No languages are selected."));
        return false;
    }
    if (caption == QLatin1String("Custom File")) {
        if (!CheckCustomFileName())
            return false;
        PropertyGridRow* folder = m_grid->Row(QStringLiteral("OutputFolder"));
        QString message;
        if (folder && !platform::CheckOutputFolder(folder->Value().toString(), message)) {
            m_grid->SetFocusedRow(folder);
            ShowError(message);
            return false;
        }
        return true;
    }
    if (caption == QLatin1String("Set Field Properties for Selected Fields")) {
        // Records whether there was anything to tick. Without a single check-mark row the dialog
        // may close; with some but none ticked it is refused.
        bool pictured = false;
        for (PropertyGridRow* row : m_grid->Rows()) {
            if (row->ImageIndex() == ImageChecked)
                return true;
            pictured = pictured || row->ImageIndex() == ImageUnchecked;
        }
        if (!pictured)
            return true;
        ShowError(QStringLiteral("No field properties are selected."));
        return false;
    }
    if (caption == QLatin1String("Add Custom Field"))
        return CheckCustomFieldName();
    if (caption == QLatin1String("Advanced Settings")) {
        // The program-wide whole-number rows are stored as numbers: each needs one, or
        // nothing is stored. A row left empty that the store does not hold stays unset.
        for (PropertyGridRow* row : m_grid->Rows()) {
            if (row->IsCategory() || row->Tag() != KindInteger ||
                SectionOf(row) != QLatin1String("General"))
                continue;
            // The editor's text and the row's value are both examined, because text typed but not
            // accepted as a value can differ from the value held.
            const QString typed = row->EditText().trimmed();
            if (typed.isEmpty() && !row->Value().isValid() && m_services.store &&
                !m_services.store->ValueExists(QStringLiteral("Settings/General"),
                                               row->objectName()))
                continue;
            // Empty text also fails the conversion, so clearing a number that the store holds is
            // refused.
            bool ok = false;
            typed.toInt(&ok);
            if (!ok || !row->Value().isValid()) {
                m_grid->SetFocusedRow(row);
                ShowError(
                    QStringLiteral("Please enter a whole number for \"%1\".").arg(row->Caption()));
                return false;
            }
        }
    }
    return true;
}

// The OK button is connected here; when a check fails the dialog simply stays open with its
// entries kept.
void TfrmSetting::accept()
{
    if (CanClose())
        QDialog::accept();
}

} // namespace brimvale::configuration

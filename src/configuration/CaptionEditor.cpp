/*
 * Edits the phrases of a project in several languages, one property at a time. Choosing a tree
 * node offers to save the grid and then refills it: LoadProperty builds the rows, AddCells records
 * the phrase keys of a row in m_cells, and ReadCell finds the texts. Edits stay in the grid until
 * SaveProperty compares it with the m_old snapshot, asks, and writes through the engine's language
 * object. Language i of m_languages, grid column i + 1 and entry i of a row's cell list belong
 * together, so their order must stay the same.
 */
#include "configuration/CaptionEditor.h"

#include "configuration/TableRules.h"
#include "engine/BVP.h"
#include "platform/SettingsStore.h"
#include "platform/gui/DialogButtons.h"
#include "platform/gui/DpiScale.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"
#include "platform/gui/TreeSearch.h"
#include "platform/gui/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::configuration
{

namespace
{

using Kind = CaptionProperty::Kind;

// The table types shown in the grid. LoadProperty goes through the tables once per type, so rows
// come grouped in this order, and a table of a type not named here gets no row.
const char* const ObjectKinds[] = {"TABLE", "VIEW", "CUSTOMVIEW", "REPORT", "LINKTABLE"};

// Splits at commas outside double quotes.
QStringList SplitQuoted(const QString& text)
{
    QStringList parts;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        // The quotes stay in the part for Unquote to remove. A doubled quote flips the flag twice
        // and so leaves the state unchanged: "a ""b"", c",d splits only at the last comma.
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            parts.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts.append(current);
    return parts;
}

// Strips one pair of outer quotes and halves doubled quotes inside, so "say ""hi""" becomes say
// "hi". Text not quoted at both ends is only trimmed; the length check keeps a lone quote
// character from counting as both ends.
QString Unquote(QString text)
{
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith('"') && text.endsWith('"'))
        text = text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return text;
}

QString PropertyText(const BVPObject& object, const QString& name)
{
    return object.HasProperty(name) ? object.GetProperty(name).toString() : QString();
}

// Language cells: column 0 never edits; the display-field properties edit with a combo box.
class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(TfrmCaptions& form, const QStringList& items)
        : QStyledItemDelegate(&form), m_form(form), m_items(items)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // The editable flag covers a whole row of a tree widget, so refusing the editor here is
        // what keeps the name column read-only.
        if (index.column() == 0)
            return nullptr;
        const int number = m_form.CurrentProperty();
        // Numbers 16 to 19 are the display-field properties; FillLinkFields tests the same range,
        // so both must change together. The box is editable, so a phrase outside the list can
        // still be typed.
        if (number >= 16 && number <= 19) {
            auto* box = new QComboBox(parent);
            box->setEditable(true);
            box->addItems(m_items);
            return box;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            box->setEditText(index.data(Qt::EditRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    TfrmCaptions& m_form;
    // A reference to the form's m_linkFields, not a copy, so that a new editor offers what
    // FillLinkFields stored last.
    const QStringList& m_items;
};

} // namespace

const QList<CaptionProperty>& CaptionProperties()
{
    // List order is tree order; Number is the key stored in the node and need not follow it.
    // Captions must stay distinct because SelectProperty looks nodes up by caption. The list is
    // static, so pointers from FindCaptionProperty stay valid for the whole run.
    static const QList<CaptionProperty> list = {
        {1, "TblCaption", "Table Captions", Kind::Table, "Table"},
        {15, "TblPageCaption", "Table Page Names", Kind::Page, "Table/Field"},
        {2, "FldCaption", "Field Captions", Kind::Field, "Table/Field"},
        {3, "FldTitle", "Field Edit Tag Title", Kind::Field, "Table/Field"},
        {4, "FldErrMsg", "Field Error Message", Kind::Field, "Table/Field"},
        {5, "FldAlt", "Field Image Tag Alt", Kind::Field, "Table/Field"},
        {6, "FldTagValue", "Field User Values", Kind::UserValue, "Table/Field"},
        {16, "FldTagLnkDisplay", "Field Display Field #1", Kind::Field, "Table/Field"},
        {17, "FldTagLnkDisp2", "Field Display Field #2", Kind::Field, "Table/Field"},
        {18, "FldTagLnkDisp3", "Field Display Field #3", Kind::Field, "Table/Field"},
        {19, "FldTagLnkDisp4", "Field Display Field #4", Kind::Field, "Table/Field"},
        {9, "MenuText", "Menu Text", Kind::Menu, "Menu"},
        {7, "BodyTitle", "Site Title", Kind::Project, "Property"},
        {8, "FooterText", "Site Footer Text", Kind::Project, "Property"},
    };
    return list;
}

const CaptionProperty* FindCaptionProperty(int number)
{
    for (const CaptionProperty& p : CaptionProperties()) {
        if (p.Number == number)
            return &p;
    }
    return nullptr;
}

// For 1,One|2|"3","Three, x" the result has two entries, number 1 with label One and number 3 with
// label Three, x. The middle item has no label and is dropped but still uses up its number. The
// number becomes part of the phrase key, so renumbering the kept items would tie stored phrases to
// other values.
QList<UserValueCaption> UserValueCaptions(const QString& userValues)
{
    QString text = userValues;
    // The two-character line end must be replaced first; otherwise each one would turn into two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    QStringList items = text.trimmed().split('|', Qt::SkipEmptyParts);
    QList<UserValueCaption> result;
    for (int n = 1; n <= items.size(); ++n) {
        const QStringList parts = SplitQuoted(items.at(n - 1));
        if (parts.size() != 2)
            continue;
        result.append({n, Unquote(parts.at(0)), Unquote(parts.at(1))});
    }
    return result;
}

QString& TfrmCaptions::SearchText()
{
    static QString text;
    return text;
}

TfrmCaptions::TfrmCaptions(CaptionEditorServices services, QWidget* parent)
    : QDialog(parent), m_services(std::move(services)), m_tree(new QTreeWidget),
      m_grid(new QTreeWidget), m_find(new QLineEdit)
{
    setObjectName("frmCaptions");
    setWindowTitle(tr("Unicode Property Editor"));
    m_tree->setObjectName("tvProperty");
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setObjectName("Grid");
    // Snapshot compares texts by position, so rows must keep their load order; sorting would make
    // an untouched grid look changed.
    m_grid->setSortingEnabled(false);
    m_grid->header()->setSectionsMovable(false);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setItemDelegate(new CellDelegate(*this, m_linkFields));

    auto* bar = new QToolBar;
    bar->setObjectName("BarManager1Bar1");
    QFont font = bar->font();
    // pointSize() is -1 for a font sized in pixels; such a font is left as it is.
    if (font.pointSize() > 0)
        font.setPointSize(platform::DPIScale(font.pointSize()));
    bar->setFont(font);
    // The object name is the key that action() searches for. The handler is captured by value
    // because the reference parameter may be gone when the action is triggered.
    const auto add = [this, bar](const char* name, const QString& text,
                                 const std::function<void()>& handler) {
        QAction* action = bar->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, platform::Guarded([handler] { handler(); }));
        return action;
    };
    add("miFullExpand", tr("Expand all"), [this] { m_grid->expandAll(); });
    add("miFullCollapse", tr("Collapse all"), [this] { m_grid->collapseAll(); });
    m_find->setObjectName("miFind");
    m_find->setPlaceholderText(tr("Find"));
    m_find->setFixedWidth(platform::DPIScale(150));
    bar->addWidget(m_find);
    add("miPrev", tr("Previous"), [this] { miPrevClick(); });
    add("miNext", tr("Next"), [this] { miNextClick(); });
    add("miReset", tr("Reset"), [this] { miResetClick(); });
    add("miExport", tr("Export"), [this] { miExportClick(); });
    add("miImport", tr("Import"), [this] { miImportClick(); });
    // textEdited reports only the user's typing, so the setText calls on this field do not start a
    // search.
    connect(m_find, &QLineEdit::textEdited, this,
            platform::Guarded<const QString&>([this](const QString& text) { FindChange(text); }));
    connect(m_find, &QLineEdit::editingFinished, this, [this] { m_find->setText(SearchText()); });

    auto* buttons = new QDialogButtonBox;
    buttons->setObjectName("DlgBtns");
    QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName("btnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* splitter = new QSplitter;
    splitter->addWidget(m_tree);
    splitter->addWidget(m_grid);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    // Adding the toolbar to the layout makes it a child of the dialog; action() can find its
    // actions only from here on.
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);
    platform::KeepEnterForCellEdits(*this);
    resize(900, 560);

    // The chosen languages, in file-name order.
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    const LanguageFileList files =
        GetLanguageFiles(m_services.baseFolder, engine ? engine->Project() : nullptr);
    for (TLangProp prop : files.Props) {
        if (!prop.Selected)
            continue;
        // The id and description from the language file override the listed ones. If the file
        // cannot be loaded, the listed values stay and the language still gets its column.
        if (const auto language = LoadHvlanguage(m_services.baseFolder +
                                                 QStringLiteral("languages/") + prop.XmlFile)) {
            prop.Id = language->Id;
            prop.Desc = language->Desc;
        }
        m_languages.append(prop);
    }

    for (const CaptionProperty& property : CaptionProperties()) {
        auto* node = new QTreeWidgetItem(m_tree, {property.Caption});
        node->setData(0, Qt::UserRole, property.Number);
    }
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            platform::Guarded([this] { TreeSelectionChanged(); }));
    connect(m_grid, &QTreeWidget::currentItemChanged, this,
            platform::Guarded<QTreeWidgetItem*, QTreeWidgetItem*>(
                [this](QTreeWidgetItem* row, QTreeWidgetItem*) { FillLinkFields(row); }));
    // A text left from an earlier opening is shown again without searching for it. The step
    // actions are enabled to match, since FindFrom does nothing with an empty text.
    m_find->setText(SearchText());
    action("miPrev")->setEnabled(!SearchText().isEmpty());
    action("miNext")->setEnabled(!SearchText().isEmpty());
    if (m_services.store)
        platform::RestoreWindowPlacement(*m_services.store, QStringLiteral("CaptionEditor"), this);
}

TfrmCaptions::~TfrmCaptions() = default;

QAction* TfrmCaptions::action(const char* name) const
{
    return findChild<QAction*>(QString::fromLatin1(name));
}

bool TfrmCaptions::SelectProperty(int number)
{
    const CaptionProperty* property = FindCaptionProperty(number);
    if (!property)
        return false;
    return platform::FindTreeNodeByText(m_tree, nullptr, property->Caption, true) != nullptr;
}

// The old property is saved before the new one is loaded, because LoadProperty discards the rows
// that hold the edits. An m_current of 0 means nothing is loaded yet. Choosing the loaded property
// again returns early, which keeps its unsaved edits.
void TfrmCaptions::TreeSelectionChanged()
{
    if (m_loading)
        return;
    QTreeWidgetItem* node = m_tree->currentItem();
    const int number = node ? node->data(0, Qt::UserRole).toInt() : 0;
    if (number == m_current)
        return;
    if (m_current)
        SaveProperty(m_current);
    LoadProperty(number);
}

// Column 0 holds the row's name, so column 1 is entry 0 of the list. The result is null for
// heading rows, which have no cells, and for columns without a language. The pointer leads into
// m_cells, so it must not be kept across LoadProperty.
const TCellProp* TfrmCaptions::Cell(QTreeWidgetItem* row, int column) const
{
    const auto it = m_cells.constFind(row);
    if (it == m_cells.constEnd() || column < 1 || column > it->size())
        return nullptr;
    return &it->at(column - 1);
}

// The stored phrase comes first, and an empty one falls back to the text of the table, field or
// project. For user values and menus the empty phrase is returned as it is, and LoadProperty fills
// in the label or menu text.
QString TfrmCaptions::ReadCell(const CaptionProperty& property, const TCellProp& cell) const
{
    const BVPPtr engine = m_services.engine();
    const BVPProjectPtr project = engine->Project();
    const BVPLanguagePtr language = project->Language();
    const BVPDatabasePtr database = project->Database();
    const BVPTablePtr table =
        database && !cell.TableName.isEmpty() ? database->Table(cell.TableName) : nullptr;
    switch (property.Serves) {
    case Kind::Table: {
        const QString phrase = language->GetTablePhrase(cell.LangId, cell.TableName, cell.PropId);
        return phrase.isEmpty() && table ? PropertyText(*table, cell.PropId) : phrase;
    }
    case Kind::Page: {
        QString phrase = language->GetTablePhrase(cell.LangId, cell.TableName, cell.PropId);
        if (phrase.isEmpty() && table) {
            // The page number is what follows the phrase id: TblPageCaption2 without its first 14
            // characters gives 2, which picks labels.at(1). If that label is missing or empty, the
            // text is Page 2.
            const int page = cell.PropId.mid(property.PhraseId.size()).toInt();
            const QStringList labels = PageLabels(table->TblMultiPageLabels(), page);
            phrase = page >= 1 && page <= labels.size() ? labels.at(page - 1) : QString();
            if (phrase.isEmpty())
                phrase = QStringLiteral("Page %1").arg(page);
        }
        return phrase;
    }
    case Kind::Field:
    case Kind::UserValue: {
        const QString phrase =
            language->GetFieldPhrase(cell.LangId, cell.TableName, cell.FieldName, cell.PropId);
        if (!phrase.isEmpty() || !table || property.Serves == Kind::UserValue)
            return phrase;
        const BVPFieldPtr field = table->Fields()->Item(cell.FieldName);
        return field ? PropertyText(*field, cell.PropId) : QString();
    }
    case Kind::Project: {
        const QString phrase = language->GetProjectPhrase(cell.LangId, cell.PropId);
        if (!phrase.isEmpty())
            return phrase;
        // A setting that is not null wins over the project's property of the same name.
        const QVariant setting = engine->GetSetting(cell.PropId);
        if (!setting.isNull())
            return setting.toString();
        return PropertyText(*project, cell.PropId);
    }
    case Kind::Menu:
        return language->GetMenuPhrase(cell.LangId, cell.PropId, property.PhraseId);
    }
    return QString();
}

// Expects m_current to be a listed property, as the lookup result is used without a test. Entry i
// of the new list belongs to column i + 1, which Cell and SaveProperty rely on. Only rows passed
// through here become editable, so heading rows stay read-only.
void TfrmCaptions::AddCells(QTreeWidgetItem* row, const QString& table, const QString& field,
                            const QString& propId)
{
    const CaptionProperty& property = *FindCaptionProperty(m_current);
    QList<TCellProp> cells;
    for (int i = 0; i < m_languages.size(); ++i) {
        TCellProp cell{table, field, propId, m_languages.at(i).Id};
        row->setText(i + 1, ReadCell(property, cell));
        cells.append(cell);
    }
    m_cells.insert(row, cells);
    if (!cells.isEmpty())
        row->setFlags(row->flags() | Qt::ItemIsEditable);
}

void TfrmCaptions::LoadProperty(int number)
{
    const CaptionProperty* property = FindCaptionProperty(number);
    if (!property)
        return;
    // Set before the grid is filled, because AddCells takes the property from m_current.
    m_current = number;
    // The keys are pointers to rows that m_grid->clear() deletes, so the map has to be emptied
    // with the grid.
    m_cells.clear();
    m_grid->clear();
    QStringList headers{property->FirstHeader};
    for (const TLangProp& language : m_languages)
        headers.append(language.Desc);
    m_grid->setColumnCount(int(headers.size()));
    m_grid->setHeaderLabels(headers);

    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_services.setBookmark)
        m_services.setBookmark();
    m_grid->setUpdatesEnabled(false);
    // Runs however the filling ends, so updates and the cursor come back even after an exception.
    // The snapshot is taken once the fallback texts are in place, so they do not count as edits.
    const auto finish = qScopeGuard([this] {
        m_grid->setUpdatesEnabled(true);
        m_grid->expandAll();
        for (int c = 0; c < m_grid->columnCount(); ++c)
            m_grid->resizeColumnToContents(c);
        m_old = Snapshot();
        if (m_services.gotoBookmark)
            m_services.gotoBookmark();
        QApplication::restoreOverrideCursor();
    });

    const BVPPtr engine = m_services.engine();
    const BVPProjectPtr project = engine ? engine->Project() : nullptr;
    const BVPDatabasePtr database = project ? project->Database() : nullptr;
    switch (property->Serves) {
    case Kind::Table:
    case Kind::Page:
    case Kind::Field:
    case Kind::UserValue:
        for (const char* kind : ObjectKinds) {
            for (int i = 1; database && i <= database->TableCount(); ++i) {
                const BVPTablePtr table = database->TableAt(i);
                if (!table || table->TblType() != QLatin1String(kind) || !table->TblLoaded())
                    continue;
                if (property->Serves == Kind::Page && !IsMultiPage(*table))
                    continue;
                auto* row = new QTreeWidgetItem(m_grid, {table->TblName()});
                const QString name = table->TblName();
                // Only for Kind::Table does the table's own row hold cells; for the other kinds it
                // is a heading above the rows that do.
                if (property->Serves == Kind::Table) {
                    AddCells(row, name, QString(), property->PhraseId);
                } else if (property->Serves == Kind::Page) {
                    for (int p = 1; p <= GetPageCount(*table); ++p)
                        AddCells(new QTreeWidgetItem(row, {QStringLiteral("Page %1").arg(p)}), name,
                                 QString(), property->PhraseId + QString::number(p));
                } else {
                    const BVPFieldsPtr fields = table->Fields();
                    for (int f = 1; fields && f <= fields->Count(); ++f) {
                        const BVPFieldPtr field = fields->ItemAt(f);
                        if (property->Serves == Kind::Field) {
                            AddCells(new QTreeWidgetItem(row, {field->FldName()}), name,
                                     field->FldName(), property->PhraseId);
                            continue;
                        }
                        if (field->FldUserValues().isEmpty())
                            continue;
                        auto* fieldRow = new QTreeWidgetItem(row, {field->FldName()});
                        for (const UserValueCaption& item :
                             UserValueCaptions(field->FldUserValues())) {
                            auto* valueRow = new QTreeWidgetItem(fieldRow, {item.Value});
                            AddCells(valueRow, name, field->FldName(),
                                     QStringLiteral("FldTagCaption%1").arg(item.Number));
                            // Without a phrase the label is what the site shows.
                            for (int c = 0; c < m_languages.size(); ++c) {
                                if (valueRow->text(c + 1).isEmpty())
                                    valueRow->setText(c + 1, item.Label);
                            }
                        }
                    }
                }
                // Lets the window repaint during a long load. User input is held back, so no click
                // can start another load while this one is filling the grid.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        }
        break;
    case Kind::Project:
        AddCells(new QTreeWidgetItem(m_grid, {property->Caption}), QString(), QString(),
                 property->PhraseId);
        break;
    case Kind::Menu: {
        const BVPMenusPtr menus = engine ? engine->Menus() : nullptr;
        const int count = project ? project->MenuCount() : 0;
        // Ids that already have a row. Checking them gives a menu at most one row and ends the
        // recursion even if parent ids form a loop.
        QSet<int> added;
        // Fills the row, then looks through all menus for its children, depth first. Only shown
        // menus are entered, so a hidden one takes its children with it: with 2 under 1 and 3
        // under 2, hiding 2 also leaves out 3.
        std::function<void(QTreeWidgetItem*, const BVPMenuPtr&)> addItem =
            [&](QTreeWidgetItem* row, const BVPMenuPtr& menu) {
                added.insert(menu->Id());
                row->setData(0, Qt::UserRole, menu->Source().isEmpty() ? 0 : 1);
                AddCells(row, QString(), QString(), QString::number(menu->Id()));
                for (int c = 0; c < m_languages.size(); ++c) {
                    if (row->text(c + 1).isEmpty())
                        row->setText(c + 1, menu->Text());
                }
                for (int k = 1; k <= count; ++k) {
                    const BVPMenuPtr child = menus->ItemAt(k);
                    if (child && child->Show() && !added.contains(child->Id()) &&
                        child->ParentId() == menu->Id())
                        addItem(new QTreeWidgetItem(row, {child->Text()}), child);
                }
            };
        for (int k = 1; menus && k <= count; ++k) {
            const BVPMenuPtr menu = menus->ItemAt(k);
            // A parent id of -1 marks a top-level menu; the others are reached only through their
            // parents.
            if (menu && menu->Show() && menu->ParentId() == -1 && !added.contains(menu->Id()))
                addItem(new QTreeWidgetItem(m_grid, {menu->Text()}), menu);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        break;
    }
    }
    setWindowTitle(QStringLiteral("Multi-Language Property Editor (") + property->Caption + ")");
    UpdateTreeFonts();
}

// Lists the texts row by row with all columns: 3 rows with a name and 2 languages give 9 entries.
// Two snapshots can be compared only while the grid keeps the same rows and columns.
QStringList TfrmCaptions::Snapshot() const
{
    QStringList texts;
    QTreeWidgetItemIterator it(m_grid);
    for (; *it; ++it) {
        for (int c = 0; c < m_grid->columnCount(); ++c)
            texts.append((*it)->text(c));
    }
    return texts;
}

// Returns at once for number 0, when nothing is loaded. If the user declines, the grid and m_old
// stay as they are, so a later call for the same grid asks again.
void TfrmCaptions::SaveProperty(int number)
{
    const CaptionProperty* property = FindCaptionProperty(number);
    if (!property)
        return;
    // Text in an open editor is not in the row yet, so this must come before the snapshots are
    // compared.
    if (QWidget* editor = m_grid->focusWidget(); editor && editor != m_grid)
        m_grid->setFocus(); // commits the cell being edited
    m_grid->setCurrentItem(m_grid->currentItem());
    if (Snapshot() == m_old)
        return;
    if (AskYesNo(QStringLiteral("Save the changes for ") + property->Caption + "?") != mrYes)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const BVPLanguagePtr language = m_services.engine()->Project()->Language();
    // One changed text writes all cells of the grid, so fallback texts shown in the others are
    // stored as phrases too. Heading rows have no entry in m_cells and are skipped.
    QTreeWidgetItemIterator it(m_grid);
    for (; *it; ++it) {
        const auto cells = m_cells.constFind(*it);
        if (cells == m_cells.constEnd())
            continue;
        for (int i = 0; i < cells->size(); ++i) {
            const TCellProp& cell = cells->at(i);
            const QString text = (*it)->text(i + 1);
            switch (property->Serves) {
            case Kind::Table:
            case Kind::Page:
                language->SetTablePhrase(cell.LangId, cell.TableName, cell.PropId, text);
                break;
            case Kind::Field:
            case Kind::UserValue:
                language->SetFieldPhrase(cell.LangId, cell.TableName, cell.FieldName, cell.PropId,
                                         text);
                break;
            case Kind::Project:
                language->SetProjectPhrase(cell.LangId, cell.PropId, text);
                break;
            case Kind::Menu:
                language->SetMenuPhrase(cell.LangId, cell.PropId, property->PhraseId, text);
                break;
            }
        }
    }
    // The saved texts become the new baseline, so exporting and then closing does not ask twice.
    m_old = Snapshot();
    UpdateTreeFonts();
}

// Shows a property in bold when the language object reports a phrase set for it. The nodes were
// numbered from CaptionProperties(), so the lookup finds a property for each of them. Pages and
// user values use numbered ids, of which number 1 is checked.
void TfrmCaptions::UpdateTreeFonts()
{
    const BVPPtr engine = m_services.engine ? m_services.engine() : nullptr;
    if (!engine || !engine->Project() || engine->DatabaseCount() <= 0)
        return;
    const BVPLanguagePtr language = engine->Project()->Language();
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = m_tree->topLevelItem(i);
        const CaptionProperty* p = FindCaptionProperty(node->data(0, Qt::UserRole).toInt());
        bool set = false;
        switch (p->Serves) {
        case Kind::Table:
            set = language->TablePhraseSet(p->PhraseId);
            break;
        case Kind::Page:
            set = language->TablePhraseSet(p->PhraseId + "1");
            break;
        case Kind::Field:
            set = language->FieldPhraseSet(p->PhraseId);
            break;
        case Kind::UserValue:
            set = language->FieldPhraseSet(QStringLiteral("FldTagCaption1"));
            break;
        case Kind::Project:
            set = language->ProjectPhraseSet(p->PhraseId);
            break;
        case Kind::Menu:
            set = language->MenuPhraseSet(p->PhraseId);
            break;
        }
        QFont font = node->font(0);
        font.setBold(set);
        node->setFont(0, font);
    }
}

// Prepares the combo box choices when the current row changes, before a cell in it is edited.
// Column 1 is enough because the language cells of a row share one table and field. If the field
// links to no table, the list is left empty and the box takes typed text only.
void TfrmCaptions::FillLinkFields(QTreeWidgetItem* row)
{
    if (m_current < 16 || m_current > 19)
        return;
    const TCellProp* cell = Cell(row, 1);
    if (!cell)
        return;
    const BVPDatabasePtr database = m_services.engine()->Project()->Database();
    const BVPTablePtr table = database ? database->Table(cell->TableName) : nullptr;
    const BVPFieldPtr field = table ? table->Fields()->Item(cell->FieldName) : nullptr;
    if (!field)
        return;
    m_linkFields.clear();
    if (!field->FldLinkTableName().isEmpty() && m_services.linkFields)
        m_linkFields = m_services.linkFields(field->FldLinkTableName());
}

void TfrmCaptions::miResetClick()
{
    const CaptionProperty* property = FindCaptionProperty(m_current);
    if (!property)
        return;
    if (AskOKCancel(QStringLiteral("Reset all unicode phrases for '%1'? This action cannot be "
                                   "undone.")
                        .arg(property->Caption)) != mrOk)
        return;
    QAction* reset = action("miReset");
    reset->setEnabled(false);
    const auto enable = qScopeGuard([reset] { reset->setEnabled(true); });
    const BVPLanguagePtr language = m_services.engine()->Project()->Language();
    switch (property->Serves) {
    case Kind::Table:
        language->ResetTablePhrase(property->PhraseId);
        break;
    case Kind::Field:
        language->ResetFieldPhrase(property->PhraseId);
        break;
    case Kind::UserValue:
        for (int n = 1; language->FieldPhraseSet(QStringLiteral("FldTagCaption%1").arg(n)); ++n)
            language->ResetFieldPhrase(QStringLiteral("FldTagCaption%1").arg(n));
        break;
    case Kind::Project:
        language->ResetProjectPhrase(property->PhraseId);
        break;
    case Kind::Menu:
        language->ResetMenuPhrase(property->PhraseId);
        break;
    case Kind::Page:
        for (int n = 1; language->TablePhraseSet(property->PhraseId + QString::number(n)); ++n)
            language->ResetTablePhrase(property->PhraseId + QString::number(n));
        break;
    }
    // Loads directly instead of going through SaveProperty, which could write the removed phrases
    // back from the grid.
    LoadProperty(m_current);
}

QString TfrmCaptions::ChooseFile(const QString& filter, bool save)
{
    if (m_services.chooseFile)
        return m_services.chooseFile(filter, save);
    return save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
}

// The export is made by the engine, which does not know the edits still in the grid, so these are
// offered for saving first. If the user declines, the export goes on without them.
void TfrmCaptions::miExportClick()
{
    SaveProperty(m_current);
    QString file = ChooseFile(QStringLiteral("XML Files (*.xml)"), true);
    if (file.isEmpty())
        return;
    // A suffix other than xml is replaced, not extended: texts.v2 becomes texts.xml, while
    // texts.XML stays as it is.
    const QFileInfo info(file);
    if (info.suffix().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
        file = info.path() + '/' + info.completeBaseName() + QStringLiteral(".xml");
    if (!m_services.engine()->ExportLanguage(file))
        ShowError(QStringLiteral("Failed to save ") + file);
}

void TfrmCaptions::miImportClick()
{
    const QString file = ChooseFile(QStringLiteral("XML Files (*.xml)"), false);
    if (file.isEmpty())
        return;
    if (!QFileInfo(file).isFile()) {
        ShowError(QStringLiteral("File ") + file + QStringLiteral(" does not exists."));
        return;
    }
    // The grid still shows the phrases from before the import, so it is read again. With no
    // property loaded, LoadProperty returns at once.
    if (m_services.engine()->ImportLanguage(file))
        LoadProperty(m_current);
    else
        ShowError(QStringLiteral("Failed to load ") + file);
}

void TfrmCaptions::FindChange(const QString& text)
{
    SearchText() = text;
    action("miPrev")->setEnabled(!text.isEmpty());
    action("miNext")->setEnabled(!text.isEmpty());
    if (text.isEmpty())
        return;
    // Starts at the topmost visible row and tests it too. FindFrom scrolls a hit to the top where
    // it can, so such a hit stays current while further letters still match it.
    FindFrom(m_grid->itemAt(0, 0), true, true);
}

// Searches the names in column 0, in tree order and including collapsed rows, and stops at either
// end without wrapping. From index 2 of 5 rows, forward tests 3 and 4, backward 1 and 0; index 2
// itself is tested only with includeStart. Without a start row the search begins at the first row,
// or at the last one when going backward.
void TfrmCaptions::FindFrom(QTreeWidgetItem* start, bool forward, bool includeStart)
{
    QList<QTreeWidgetItem*> rows;
    for (QTreeWidgetItemIterator it(m_grid); *it; ++it)
        rows.append(*it);
    if (rows.isEmpty() || SearchText().isEmpty())
        return;
    qsizetype at = start ? rows.indexOf(start) : -1;
    if (at < 0)
        at = forward ? 0 : rows.size() - 1;
    else if (!includeStart)
        at += forward ? 1 : -1;
    for (; at >= 0 && at < rows.size(); at += forward ? 1 : -1) {
        QTreeWidgetItem* row = rows.at(at);
        if (row->text(0).contains(SearchText(), Qt::CaseInsensitive)) {
            for (QTreeWidgetItem* p = row->parent(); p; p = p->parent())
                p->setExpanded(true);
            m_grid->setCurrentItem(row);
            m_grid->scrollToItem(row, QAbstractItemView::PositionAtTop);
            return;
        }
    }
}

void TfrmCaptions::miNextClick()
{
    QTreeWidgetItem* current = m_grid->currentItem();
    FindFrom(current, true, current == nullptr);
}

void TfrmCaptions::miPrevClick()
{
    FindFrom(m_grid->currentItem(), false, false);
}

bool TfrmCaptions::Execute(const std::function<int(QDialog&)>& runner)
{
    return (runner ? runner(*this) : exec()) == QDialog::Accepted;
}

// reject() ends here, so the Close button and Escape offer to save as well. Declining still closes
// the dialog and drops the edits. The placement is kept under the same name from which the
// constructor restores it.
void TfrmCaptions::done(int result)
{
    platform::RunGuarded([this] { SaveProperty(m_current); });
    if (m_services.store)
        platform::KeepWindowPlacement(*m_services.store, QStringLiteral("CaptionEditor"), this);
    QDialog::done(result);
}

} // namespace brimvale::configuration

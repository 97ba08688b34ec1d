/*
 * Edits the event and template code of a project with a tree of entries beside a source editor.
 * The selected entry and the current object together give the key under which code is read from
 * the project; where none is stored, the default code is shown. Edits restart a timer, and the
 * timer or the loss of focus writes the text back, while text equal to the default is deleted from
 * the project instead of stored. LoadCodeBase has to fill the tree before ObjectSelected can fit
 * its per-object groups to an object. The flag m_busy keeps storing and clearing from overlapping.
 */
#include "appearance/EventsPage.h"

#include "appearance/CodeRepository.h"
#include "appearance/SearchDialog.h"
#include "appearance/VBScriptLexer.h"

#include "engine/BVP.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/gui/HandlerGuard.h"
#include "platform/gui/MessageService.h"

#include <Qsci/qscilexerhtml.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::appearance
{

namespace
{

// Used for the editor's display and for SpacesToTabs alike, so indentation stored as tabs looks
// the same when the code is loaded again.
constexpr int TabWidth = 4;
constexpr int SaveDelayMilliseconds = 250;
constexpr int PlaceholderListId = 1;

// A leaf of the event tree owns its entry, so removing the node releases it.
class EventTreeItem : public QTreeWidgetItem
{
public:
    // UserType is the mark EntryOf tests before it casts, so no other class of node in this tree
    // may carry it. The base class is initialised before the member, which is why the name can
    // still be read from the script that is moved afterwards.
    EventTreeItem(QTreeWidgetItem* parent, TCustomScript script)
        : QTreeWidgetItem(parent, {script.ScriptName}, UserType), m_script(std::move(script))
    {
    }
    TCustomScript& Script() { return m_script; }

private:
    TCustomScript m_script;
};

// Draws the leaves whose stored code differs from their default code in bold.
class EventTreeDelegate : public QStyledItemDelegate
{
public:
    EventTreeDelegate(EventsPage& page, QTreeWidget* tree)
        : QStyledItemDelegate(tree), m_page(page), m_tree(tree)
    {
    }

protected:
    // The project is asked while the leaf is being drawn, so no bold state is kept anywhere; after
    // a change of stored code it is enough to update the tree's viewport.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        TCustomScript* entry = EventsPage::EntryOf(m_tree->itemFromIndex(index));
        if (!entry)
            return;
        bool bold = false;
        // If the lookup throws, bold keeps its false and the leaf is drawn in normal weight.
        // Painting can happen very often, so errors are kept silent here.
        platform::RunGuarded([&] { bold = m_page.HasOwnCode(*entry); },
                             platform::HandlerErrors::Silent);
        if (bold)
            option->font.setBold(true);
    }

private:
    EventsPage& m_page;
    QTreeWidget* m_tree;
};

// The name becomes the action's object name, by which Command finds it; caption and hint go
// through tr when the action is made.
struct CommandText {
    const char* name;
    const char* caption;
    const char* hint;
    QKeySequence key;
};

} // namespace

// The order matters: the actions are created and named before the toolbar, the menu and the
// handlers look them up through Command. The editor starts read-only and the commands of the table
// start disabled, until a tree leaf is selected and EnableEditor turns them on.
EventsPage::EventsPage(platform::SettingsStore& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_tvEvents(new QTreeWidget),
      m_tbEvent(new QToolBar(tr("Editor"))), m_smEvent(new QsciScintilla), m_popup(new QMenu(this)),
      m_wordWrap(new QAction(tr("Word wrap"), this)), m_timer3(new QTimer(this))
{
    setObjectName("TabEvents");
    setToolTip(tr("Server Events, Client Scripts and Custom Templates"));
    m_tvEvents->setObjectName("tvEvents");
    m_tvEvents->setHeaderHidden(true);
    m_tvEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tvEvents->setItemDelegate(new EventTreeDelegate(*this, m_tvEvents));
    // Qt sends mouse events to the viewport and key events to the tree itself, so eventFilter has
    // to be installed on both to hold back either kind.
    m_tvEvents->viewport()->installEventFilter(this);
    m_tvEvents->installEventFilter(this);
    m_tbEvent->setObjectName("tbEvent");
    m_popup->setObjectName("CodePopupMenu");

    m_smEvent->setObjectName("smEvent");
    QFont editorFont(QStringLiteral("Courier New"));
    editorFont.setStyleHint(QFont::TypeWriter);
    // 13 * 72 / 96 gives 9.75 points, hence the fractional setter.
    editorFont.setPointSizeF(13 * 72.0 / 96.0); // 13 pixels at 96 dpi
    m_smEvent->setFont(editorFont);
    m_smEvent->setTabWidth(TabWidth);
    m_smEvent->setIndentationsUseTabs(true);
    m_smEvent->setAutoIndent(true);
    m_smEvent->setCaretLineVisible(true);
    m_smEvent->setMarginType(0, QsciScintilla::NumberMargin);
    m_smEvent->setMarginWidth(0, QStringLiteral("00000"));
    m_smEvent->setUtf8(true);
    m_smEvent->setEolMode(QsciScintilla::EolWindows);
    // The editor's own context menu is off because eventFilter opens m_popup when the right button
    // is released.
    m_smEvent->setContextMenuPolicy(Qt::NoContextMenu);
    m_smEvent->setAutoCompletionSource(QsciScintilla::AcsNone);
    m_smEvent->setReadOnly(true);
    m_smEvent->installEventFilter(this);
    m_smEvent->viewport()->installEventFilter(this);

    m_timer3->setObjectName("Timer3");
    m_timer3->setSingleShot(true);
    m_timer3->setInterval(SaveDelayMilliseconds);

    const CommandText commands[] = {
        {"dxBarBtnUndo", "Undo", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"dxBarBtnRedo", "Redo", "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"dxBarBtnFind", "Find", "Find", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"dxBarBtnReplace", "Replace", "Replace", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"dxBarBtnFindNext", "Find next", "Find/Replace next", QKeySequence(Qt::Key_F3)},
        {"dxBarBtnClear", "&Clear", "Clear", {}},
        {"dxBarBtnCopy", "Copy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"dxBarBtnCut", "Cut", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"dxBarBtnPaste", "Paste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"dxBarBtnSelectAll", "Select All", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"dxBarBtnCodeRepository", "Code &Repository...", "Code Repository", {}},
    };
    for (const CommandText& c : commands) {
        auto* action = new QAction(tr(c.caption), this);
        action->setObjectName(c.name);
        action->setToolTip(tr(c.hint));
        action->setShortcut(c.key);
        // The shortcuts work while the focus is in the page or one of its children, so Ctrl+C or
        // Ctrl+F elsewhere in the window does not reach the editor.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        action->setEnabled(false);
        addAction(action);
    }
    m_wordWrap->setObjectName("dxBarBtnWordWrap");
    m_wordWrap->setCheckable(true);
    m_wordWrap->setToolTip(tr("Word wrap"));

    for (const char* name :
         {"dxBarBtnUndo", "dxBarBtnRedo", "dxBarBtnFind", "dxBarBtnReplace", "dxBarBtnFindNext"})
        m_tbEvent->addAction(Command(name));
    m_tbEvent->addAction(m_wordWrap);
    m_tbEvent->addSeparator();
    m_tbEvent->addAction(Command("dxBarBtnClear"));
    m_tbEvent->addSeparator();
    m_tbEvent->addAction(Command("dxBarBtnCodeRepository"));
    for (const char* name : {"dxBarBtnUndo", "dxBarBtnRedo", "dxBarBtnCopy", "dxBarBtnCut",
                             "dxBarBtnPaste", "dxBarBtnSelectAll"})
        m_popup->addAction(Command(name));

    const auto on = [this](const char* name, std::function<void()> handler) {
        connect(Command(name), &QAction::triggered, this,
                platform::Guarded<>([handler = std::move(handler)] { handler(); }));
    };
    on("dxBarBtnUndo", [this] { m_smEvent->undo(); });
    on("dxBarBtnRedo", [this] { m_smEvent->redo(); });
    on("dxBarBtnFind", [this] { dxBarBtnFindClick(); });
    on("dxBarBtnReplace", [this] { dxBarBtnReplaceClick(); });
    on("dxBarBtnFindNext", [this] { dxBarBtnFindNextClick(); });
    on("dxBarBtnClear", [this] { dxBarBtnClearClick(); });
    on("dxBarBtnCopy", [this] { m_smEvent->copy(); });
    on("dxBarBtnCut", [this] { m_smEvent->cut(); });
    on("dxBarBtnPaste", [this] { m_smEvent->paste(); });
    on("dxBarBtnSelectAll", [this] { m_smEvent->selectAll(); });
    on("dxBarBtnCodeRepository", [this] { dxBarBtnCodeRepositoryClick(); });
    connect(m_wordWrap, &QAction::toggled, this,
            platform::Guarded<bool>([this](bool down) { dxBarBtnWordWrapClick(down); }));

    connect(m_tvEvents, &QTreeWidget::currentItemChanged, this,
            platform::Guarded<QTreeWidgetItem*, QTreeWidgetItem*>(
                [this](QTreeWidgetItem* node, QTreeWidgetItem*) { tvEventsChange(node); }));
    // Every change of the document restarts the delay after which it is stored.
    connect(m_smEvent, &QsciScintilla::textChanged, this, [this] {
        // Starting a running timer begins its delay afresh: keystrokes at 0, 100 and 200 ms lead
        // to one store at about 450 ms. Text that LoadEventCode sets starts it too, but the
        // modified flag is cleared there, so SaveEventCode then returns at once.
        m_timer3->start();
        UpdateUndoRedo();
    });
    connect(m_timer3, &QTimer::timeout, this, platform::Guarded<>([this] {
                m_timer3->stop();
                SaveEventCode(false);
            }));
    connect(m_smEvent, &QsciScintilla::userListActivated, this,
            platform::Guarded<int, const QString&>([this](int id, const QString& item) {
                if (id != PlaceholderListId)
                    return;
                int line = 0;
                int index = 0;
                m_smEvent->getCursorPosition(&line, &index);
                const QString typed = TypedWord();
                // The list does not insert the chosen item itself. The typed part is selected and
                // replaced as a whole: with "{{{Na" typed, the item "{{{Name}}}" takes the place
                // of all five characters, so the braces are not doubled.
                m_smEvent->setSelection(line, index - int(typed.size()), line, index);
                m_smEvent->replaceSelectedText(item);
            }));
    auto* complete = new QAction(this);
    complete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    complete->setShortcutContext(Qt::WidgetShortcut);
    m_smEvent->addAction(complete);
    connect(complete, &QAction::triggered, this, platform::Guarded<>([this] { ShowCompletion(); }));

    auto* editor = new QWidget;
    auto* editorLayout = new QVBoxLayout(editor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(m_tbEvent);
    editorLayout->addWidget(m_smEvent);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_tvEvents);
    splitter->addWidget(editor);
    splitter->setStretchFactor(0, 31);
    splitter->setStretchFactor(1, 69);
    splitter->setSizes({310, 690});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // The word-wrap button starts as it was left.
    SetWordWrap(m_settings.ReadBool("Settings\\General", "WordWrap", false));
}

EventsPage::~EventsPage() = default;

// Looks among the page's direct children, where the constructor puts the actions. An unknown name
// gives null, and the callers use the result without a test, so a name passed here must be one
// that the constructor has set.
QAction* EventsPage::Command(const char* name) const
{
    if (m_wordWrap->objectName() == QLatin1String(name))
        return m_wordWrap;
    return findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// ---- Tree -----------------------------------------------------------------------------------

void EventsPage::LoadCodeBase(const QString& baseFolder)
{
    // Without the file the tree and m_codeBase stay as they are, and RebuildEventTree returns
    // early as long as no code base is loaded. Nodes are appended to those present, so a second
    // load needs ReleaseCodeBase first, or each kind would appear twice.
    const QString file = platform::JoinPath(baseFolder, "src/aspcodebase.xml");
    if (!QFileInfo(file).isFile())
        return;
    m_codeBase = TCodeBase::Load(file);

    m_tvEvents->setUpdatesEnabled(false);
    // All sub-groups go in at this point, also those of the per-object groups; RebuildEventTree is
    // what narrows these to the category of the current object.
    for (const auto& kind : m_codeBase->Kinds()) {
        auto* kindNode = new QTreeWidgetItem(m_tvEvents, {kind.desc});
        for (const auto& group : kind.groups) {
            auto* groupNode = new QTreeWidgetItem(kindNode, {group.desc});
            for (const auto& sub : group.scripts)
                AddSubGroup(groupNode, kind.type, group.type, sub);
        }
    }
    m_tvEvents->setUpdatesEnabled(true);
    m_tvEvents->expandAll();
    // Selecting the top node runs tvEventsChange, which finds no entry there, so the editor is
    // emptied and stays read-only.
    if (QTreeWidgetItem* first = m_tvEvents->topLevelItem(0)) {
        m_tvEvents->setCurrentItem(first);
        m_tvEvents->scrollToItem(first);
    }
}

void EventsPage::AddSubGroup(QTreeWidgetItem* parent, const QString& kindType,
                             const QString& groupType, const TCodeBase::Scripts& sub)
{
    auto* subNode = new QTreeWidgetItem(parent, {sub.forText});
    // The parent node takes ownership in the constructor, so the result of new can be dropped. The
    // leaf starts without default code, which GetDefaultCode fills in on demand.
    for (const auto& script : sub.scripts)
        new EventTreeItem(subNode, {kindType, groupType, sub.id, script.name, {}, {}});
}

void EventsPage::ReleaseCodeBase()
{
    // The timer stops first, because SaveEventCode works on the entry of the selected node, and
    // clear() deletes that node. With the tree's signals blocked, tvEventsChange is not run for
    // nodes that are going away.
    m_timer3->stop();
    const QSignalBlocker blocker(m_tvEvents);
    m_tvEvents->clear();
    m_codeBase.reset();
}

// Gives null for no node and for kind, group and sub-group nodes. The pointer leads into the node
// itself, so it must not be kept across a rebuild or a release of the tree.
TCustomScript* EventsPage::EntryOf(QTreeWidgetItem* item)
{
    if (!item || item->type() != QTreeWidgetItem::UserType)
        return nullptr;
    return &static_cast<EventTreeItem*>(item)->Script();
}

void EventsPage::RebuildEventTree()
{
    const BVPTablePtr table = m_context.currentTable ? m_context.currentTable() : nullptr;
    if (!table || !m_codeBase)
        return;
    // The tree depends on the category, not on the single object: going from one table to another
    // keeps the nodes, while going from a table (1) to a report (4) replaces the sub-groups.
    const int kind = ObjectCategory(table->TblType(), table->TblCustomType());
    if (kind == m_builtFor)
        return;

    m_tvEvents->setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { m_tvEvents->setUpdatesEnabled(true); });
    for (const auto& scripts : m_codeBase->Kinds()) {
        for (const auto& group : scripts.groups) {
            if (group.type != QLatin1String("Table"))
                continue;
            // The group's node by its path of captions, matched without regard to case.
            QTreeWidgetItem* node = nullptr;
            for (int i = 0; i < m_tvEvents->topLevelItemCount() && !node; ++i) {
                QTreeWidgetItem* top = m_tvEvents->topLevelItem(i);
                if (top->text(0).compare(scripts.desc, Qt::CaseInsensitive) != 0)
                    continue;
                for (int j = 0; j < top->childCount(); ++j) {
                    if (top->child(j)->text(0).compare(group.desc, Qt::CaseInsensitive) == 0) {
                        node = top->child(j);
                        break;
                    }
                }
                // The first kind node with a matching caption decides, even if it has no matching
                // group; the group is then skipped.
                break;
            }
            if (!node)
                continue;
            {
                // Deleting the selected leaf would otherwise report a change of selection while
                // its siblings are still being removed. The block ends before the new nodes are
                // added.
                const QSignalBlocker blocker(m_tvEvents);
                qDeleteAll(node->takeChildren());
            }
            for (const auto& sub : group.scripts) {
                if (SubGroupApplies(table->TblType(), table->TblCustomType(), sub.id))
                    AddSubGroup(node, scripts.type, group.type, sub);
            }
            node->setExpanded(true);
            for (int j = 0; j < node->childCount(); ++j)
                node->child(j)->setExpanded(true);
        }
    }
    // Noted after all groups are done, so an exception on the way leaves the old value and the
    // next call tries again.
    m_builtFor = kind;
    // A removed selection leaves the tree without a current node (its signal was blocked).
    if (!m_tvEvents->currentItem() && m_tvEvents->topLevelItem(0))
        m_tvEvents->setCurrentItem(m_tvEvents->topLevelItem(0));
    else if (!EntryOf(m_tvEvents->currentItem()))
        tvEventsChange(m_tvEvents->currentItem());
    if (m_tvEvents->currentItem())
        m_tvEvents->scrollToItem(m_tvEvents->currentItem());
}

void EventsPage::ObjectSelected()
{
    RebuildEventTree();
    QTreeWidgetItem* node = m_tvEvents->currentItem();
    if (!node)
        return;
    // Goes down as long as there is no choice: a sub-group with a single event ends at that event.
    // A leaf has no children and ends the loop, and a node with two or more stays selected.
    while (node->childCount() == 1)
        node = node->child(0);
    // Selecting the node that is already current emits no signal. The same leaf may now stand for
    // another object's code, so the load is started directly.
    if (node == m_tvEvents->currentItem())
        tvEventsChange(node);
    else
        m_tvEvents->setCurrentItem(node);
}

void EventsPage::tvEventsChange(QTreeWidgetItem* node)
{
    TCustomScript* entry = EntryOf(node);
    // Comes before LoadEventCode, whose call of UpdateUndoRedo does nothing while the editor is
    // still read-only.
    EnableEditor(entry != nullptr);
    // The repository window follows the kind of the selected entry once this change is done.
    if (entry && m_codeRepository) {
        const int kind = CodeKindOfLanguage(EventLanguage(entry->CustomScriptsType));
        // The queued call is bound to the window, so Qt drops it if the window is destroyed before
        // it runs; the pointer is tested once more inside.
        QMetaObject::invokeMethod(
            m_codeRepository.data(),
            [window = m_codeRepository, kind] {
                if (window)
                    platform::RunGuarded([&] { window->WMSetKind(kind); });
            },
            Qt::QueuedConnection);
    }
    if (entry) {
        LoadEventCode(*entry);
    } else {
        // Blocking the signal keeps this emptying from starting the store timer, and the cleared
        // flag makes a later SaveEventCode return at once.
        const QSignalBlocker blocker(m_smEvent);
        m_smEvent->clear();
        m_smEvent->setModified(false);
    }
    m_tvEvents->viewport()->update();
}

// Word wrap is on the toolbar too, so it is switched along with the rest. Turning everything on
// would also enable Undo and Redo with an empty history, which is why UpdateUndoRedo has to come
// last.
void EventsPage::EnableEditor(bool on)
{
    m_smEvent->setReadOnly(!on);
    for (QAction* action : m_tbEvent->actions())
        action->setEnabled(on);
    for (QAction* action : m_popup->actions())
        action->setEnabled(on);
    if (on)
        UpdateUndoRedo();
}

void EventsPage::UpdateUndoRedo()
{
    if (m_smEvent->isReadOnly())
        return;
    Command("dxBarBtnUndo")->setEnabled(m_smEvent->isUndoAvailable());
    Command("dxBarBtnRedo")->setEnabled(m_smEvent->isRedoAvailable());
}

// ---- Code -----------------------------------------------------------------------------------

BVPProjectPtr EventsPage::Project() const
{
    const BVPPtr engine = m_context.engine ? m_context.engine() : nullptr;
    return engine ? engine->Project() : nullptr;
}

// For a per-object entry the key changes with the current object, so one leaf reaches a different
// piece of code for each table. Without a current object the table part is empty.
CodeKey EventsPage::KeyOf(const TCustomScript& entry) const
{
    const BVPTablePtr table = m_context.currentTable ? m_context.currentTable() : nullptr;
    return EntryKey(entry, table ? table->TblName() : QString());
}

QString EventsPage::GetEventLang() const
{
    const TCustomScript* entry = EntryOf(m_tvEvents->currentItem());
    return entry ? EventLanguage(entry->CustomScriptsType) : QStringLiteral("VBScript");
}

QString EventsPage::GetEventType() const
{
    const TCustomScript* entry = EntryOf(m_tvEvents->currentItem());
    return entry ? entry->ScriptCodeType : QString();
}

QString EventsPage::GetDefaultCode(TCustomScript& entry) const
{
    // The language of the selected entry is asked for, also while another entry is drawn.
    const QString language = GetEventLang();
    if (language == QLatin1String("Template") || !m_codeBase)
        return QString();
    // The code kept in the entry counts for the language it was fetched in; with another language
    // selected it is looked up again and replaced. An empty result is not kept, so it is looked up
    // on each call.
    if (entry.Lang == language && !entry.Code.isEmpty())
        return entry.Code;
    const QString code = m_codeBase->DefaultCodeFor(entry.CustomScriptsType, entry.ScriptCodeType,
                                                    entry.ScriptName, language);
    if (!code.isEmpty()) {
        entry.Code = code;
        entry.Lang = language;
    }
    return code;
}

// A missing project, an unknown key and a null code object all give an empty text. LoadEventCode
// and HasOwnCode treat blank text as no code, so they need no separate case for these.
static QString StoredCode(const BVPProjectPtr& project, const CodeKey& k)
{
    if (!project || !project->CodeExists(k.scriptType, k.codeType, k.name, k.id, k.table, k.field))
        return QString();
    const BVPCodePtr code = project->Code(k.scriptType, k.codeType, k.name, k.id, k.table, k.field);
    return code ? code->Code() : QString();
}

void EventsPage::LoadEventCode(TCustomScript& entry)
{
    // The language comes from the tree's selected node and not from the argument, so the entry
    // passed in has to be the selected one for lexer and text to fit together.
    const QString language = GetEventLang();
    if (language == QLatin1String("JavaScript"))
        m_smEvent->setLexer(new QsciLexerJavaScript(m_smEvent));
    else if (language == QLatin1String("Template"))
        m_smEvent->setLexer(new QsciLexerHTML(m_smEvent));
    else
        m_smEvent->setLexer(new TVBScriptLexer(m_smEvent));
    // A lexer takes the editor's font; without one the default style gets it back.
    if (QsciLexer* lexer = m_smEvent->lexer())
        lexer->setFont(m_smEvent->font());
    else
        m_smEvent->setFont(m_smEvent->font());

    // Stored text that is blank counts as none and gives way to the default code.
    QString text = StoredCode(Project(), KeyOf(entry));
    if (text.trimmed().isEmpty())
        text = GetDefaultCode(entry);
    m_smEvent->setText(text);
    // Without this, Undo could bring the text of the previously selected entry back into this one,
    // where it would be stored under the wrong key.
    m_smEvent->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_smEvent->setModified(false);
    UpdateUndoRedo();
}

void EventsPage::SaveEventCode(bool fromEditor)
{
    // An unmodified editor is left alone, so looking at an entry writes nothing to the project.
    // The scope guard below resets m_busy on every way out, also when the project throws.
    if (m_busy || !m_smEvent->isModified())
        return;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    QString text = m_smEvent->text();
    // Line ends are first reduced to a bare line feed and then widened, so mixed text comes out
    // uniform. Widening directly would turn an existing "\r\n" into "\r\r\n".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\n', "\r\n");
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n")))
        text += QStringLiteral("\r\n");
    text = SpacesToTabs(text, TabWidth);
    TCustomScript* entry = EntryOf(m_tvEvents->currentItem());
    const BVPProjectPtr project = Project();
    if (!entry || !project)
        return;
    const CodeKey k = KeyOf(*entry);
    const bool stored =
        project->CodeExists(k.scriptType, k.codeType, k.name, k.id, k.table, k.field);
    // Text that amounts to the default, or to nothing, is not worth an entry: an existing one is
    // deleted, and the next load shows the default code again.
    if (IsDefaultOrBlank(text, GetDefaultCode(*entry))) {
        if (stored)
            project->DeleteCode(k.scriptType, k.codeType, k.name, k.id, k.table, k.field);
        m_tvEvents->viewport()->update();
        return;
    }
    // A new key has to be added before its code object can be fetched; if adding fails, the text
    // stays in the editor and nothing is written.
    if (stored || project->AddCode(k.scriptType, k.codeType, k.name, k.id, k.table, k.field)) {
        if (const BVPCodePtr code =
                project->Code(k.scriptType, k.codeType, k.name, k.id, k.table, k.field))
            code->SetCode(text);
    }
    // A store by the timer leaves the flag set, so leaving the editor stores the text once more
    // and clears it then.
    if (fromEditor)
        m_smEvent->setModified(false);
    m_tvEvents->viewport()->update();
}

bool EventsPage::HasOwnCode(TCustomScript& entry) const
{
    const BVPPtr engine = m_context.engine ? m_context.engine() : nullptr;
    if (!engine || engine->DatabaseCount() <= 0)
        return false;
    // The comparison ignores white space, so stored code that differs from the default in its
    // indentation or line ends alone does not make the leaf bold.
    const QString text = StoredCode(engine->Project(), KeyOf(entry));
    return !text.trimmed().isEmpty() &&
           WithoutWhiteSpace(text) != WithoutWhiteSpace(GetDefaultCode(entry));
}

void EventsPage::AddGlobalCode(const QString& code)
{
    const TCustomScript* entry = EntryOf(m_tvEvents->currentItem());
    const BVPProjectPtr project = Project();
    if (!entry || !project)
        return;
    // The script type of the selected entry decides which global code receives the piece, so
    // nothing happens while a group node is selected.
    const CodeKey k = GlobalCodeKey(entry->CustomScriptsType);
    if (!project->CodeExists(k.scriptType, k.codeType, k.name, k.id, k.table, k.field))
        project->AddCode(k.scriptType, k.codeType, k.name, k.id, k.table, k.field);
    const BVPCodePtr stored =
        project->Code(k.scriptType, k.codeType, k.name, k.id, k.table, k.field);
    if (!stored)
        return;
    // There is no value when the stored text already holds the piece, so adding the same item
    // twice leaves one copy.
    if (const std::optional<QString> text = AppendedGlobalCode(stored->Code(), code))
        stored->SetCode(*text);
}

// ---- Commands -------------------------------------------------------------------------------

void EventsPage::dxBarBtnClearClick()
{
    if (m_busy)
        return;
    if (::AskYesNo(tr("Are you sure you want to clear? This action cannot be undone.")) != mrYes)
        return;
    // Set after the question is answered, so text can still be stored while the message is open.
    // From here on SaveEventCode stays out and cannot write the old text back during the deletion.
    m_busy = true;
    TCustomScript* entry = EntryOf(m_tvEvents->currentItem());
    // The editor shows the default code again, also when deleting the stored code fails.
    const auto reload = qScopeGuard([this, entry] {
        platform::RunGuarded(
            [&] {
                m_smEvent->clear();
                if (entry)
                    m_smEvent->setText(GetDefaultCode(*entry));
                // The history goes as well, in keeping with the question's warning that clearing
                // cannot be undone.
                m_smEvent->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
                if (m_smEvent->isVisible() && m_smEvent->isEnabled())
                    m_smEvent->setFocus();
            },
            platform::HandlerErrors::Silent);
        // Stands outside the guarded block, so an error while the default code is loaded cannot
        // leave the page busy, with storing and tree input blocked.
        m_busy = false;
        UpdateUndoRedo();
        m_tvEvents->viewport()->update();
    });
    const BVPProjectPtr project = Project();
    if (!entry || !project)
        return;
    const CodeKey k = KeyOf(*entry);
    if (project->CodeExists(k.scriptType, k.codeType, k.name, k.id, k.table, k.field))
        project->DeleteCode(k.scriptType, k.codeType, k.name, k.id, k.table, k.field);
}

bool EventsPage::RunSearchDialog(bool replace)
{
    // The namespace is needed because the member function of the same name hides the free one.
    return appearance::RunSearchDialog(this, m_search, replace, m_smEvent->selectedText());
}

void EventsPage::dxBarBtnFindClick()
{
    if (RunSearchDialog(false))
        RepeatSearch();
}

void EventsPage::dxBarBtnReplaceClick()
{
    if (RunSearchDialog(true))
        RepeatSearch();
}

void EventsPage::dxBarBtnFindNextClick()
{
    RepeatSearch();
}

bool EventsPage::RepeatSearch()
{
    // Before a first search there is neither a mode nor a text, so F3 does nothing.
    if (m_search.mode == EditorSearch::Mode::None || m_search.text.isEmpty())
        return false;
    const auto find = [this] {
        // Searches for plain text, not a regular expression, and goes forward from the cursor
        // without wrapping, so after the last match it returns false.
        return m_smEvent->findFirst(m_search.text, false, m_search.matchCase, m_search.wholeWords,
                                    false, true);
    };
    if (m_search.mode == EditorSearch::Mode::Find)
        return find();
    if (m_smEvent->isReadOnly())
        return false;
    // A match already selected is replaced; otherwise the next one is found and replaced.
    const Qt::CaseSensitivity cs = m_search.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Each call replaces one match at most. Searching for "foo" without regard to case, a selected
    // "FOO" is replaced straight away; with anything else selected the next match is looked for
    // first.
    if (m_smEvent->selectedText().compare(m_search.text, cs) != 0 && !find())
        return false;
    m_smEvent->replaceSelectedText(m_search.replacement);
    return true;
}

void EventsPage::dxBarBtnWordWrapClick(bool down)
{
    m_settings.WriteBool("Settings\\General", "WordWrap", down);
    ApplyWordWrap(down);
}

TfrmCodeRepository* EventsPage::CodeRepository() const
{
    return m_codeRepository.data();
}

void EventsPage::dxBarBtnCodeRepositoryClick()
{
    // One window is kept for the page: a hidden one is shown again and a visible one is brought to
    // the front, so its contents survive between uses.
    if (m_codeRepository) {
        if (m_codeRepository->isVisible()) {
            m_codeRepository->raise();
            m_codeRepository->activateWindow();
        } else {
            m_codeRepository->show();
        }
        if (m_codeRepository->isMinimized() || m_codeRepository->isMaximized())
            m_codeRepository->showNormal();
        return;
    }
    CodeRepositoryHost host;
    // The folder is asked for on each call and not copied, so the window sees a later change of
    // it. The callbacks all refer to this page, so they must not be called once it is gone.
    host.baseFolder = [this] { return m_context.baseFolder ? m_context.baseFolder() : QString(); };
    host.showEventsPage = [this] {
        if (m_context.showPage)
            m_context.showPage();
    };
    host.pasteIntoEditor = [this] { m_smEvent->paste(); };
    host.addGlobalCode = [this](const QString& code) { AddGlobalCode(code); };
    host.settings = &m_settings;
    m_codeRepository = new TfrmCodeRepository(std::move(host), window());
    // Gives the window its first kind; later ones reach it through tvEventsChange when another
    // entry is selected.
    m_codeRepository->SetKind(CodeKindOfLanguage(GetEventLang()));
    m_codeRepository->show();
}

void EventsPage::SetWordWrap(bool wrap)
{
    // Without the block, setting the button would run dxBarBtnWordWrapClick and write the setting
    // back while it is merely being restored.
    const QSignalBlocker blocker(m_wordWrap);
    m_wordWrap->setChecked(wrap);
    ApplyWordWrap(wrap);
}

void EventsPage::ApplyWordWrap(bool wrap)
{
    m_smEvent->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

// ---- Completion and context menu ------------------------------------------------------------

QString EventsPage::TypedWord() const
{
    int line = 0;
    int index = 0;
    m_smEvent->getCursorPosition(&line, &index);
    const QString left = m_smEvent->text(line).left(index);
    // Walks back from the cursor over letters, digits, "_" and "{". With the cursor at the end of
    // "x = {{{Na" it stops at the blank and returns "{{{Na"; right after a blank the result is
    // empty.
    int start = int(left.size());
    while (start > 0 && (left.at(start - 1).isLetterOrNumber() || left.at(start - 1) == '_' ||
                         left.at(start - 1) == '{'))
        --start;
    return left.mid(start);
}

// False means that there is no current object; true with an empty list means that no field
// matches. ShowCompletion treats the two differently.
bool EventsPage::smEventFillCompletionList(QStringList& items, const QString& typed)
{
    const BVPTablePtr table = m_context.currentTable ? m_context.currentTable() : nullptr;
    if (!table)
        return false;
    if (m_context.setBookmark)
        m_context.setBookmark();
    // Created right after the bookmark is set, so the way back is taken on every exit, also when
    // reading a field throws.
    const auto restore = qScopeGuard([this] {
        if (m_context.gotoBookmark)
            m_context.gotoBookmark();
    });
    QStringList names;
    if (const BVPFieldsPtr fields = table->Fields()) {
        // Fields are numbered from 1, so the last index is Count() itself.
        for (int i = 1; i <= fields->Count(); ++i) {
            // A field without a code name of its own is offered by its name.
            if (const BVPFieldPtr field = fields->ItemAt(i))
                names << (field->FldCodeName().isEmpty() ? field->FldName() : field->FldCodeName());
        }
    }
    // Field names carry no braces, so "{{{Na" is matched as "Na". If nothing but braces was typed,
    // the word is empty and every field is offered.
    QString word = typed;
    while (word.startsWith('{'))
        word.remove(0, 1);
    items = FieldPlaceholders(names, word);
    return true;
}

void EventsPage::ShowCompletion()
{
    if (m_smEvent->isReadOnly())
        return;
    QStringList items;
    // Without an object there are no fields to offer, so the words of the document itself serve as
    // completions.
    if (!smEventFillCompletionList(items, TypedWord())) {
        m_smEvent->autoCompleteFromDocument();
        return;
    }
    if (!items.isEmpty())
        m_smEvent->showUserList(PlaceholderListId, items);
}

void EventsPage::smEventMouseUp(const QPoint& globalPos)
{
    const bool on = !m_smEvent->isReadOnly();
    const bool selected = m_smEvent->hasSelectedText();
    // The states are set just before the menu opens, since selection and clipboard may have
    // changed since the last time. Copy needs a selection but no writable editor, while Cut needs
    // both.
    Command("dxBarBtnCopy")->setEnabled(selected);
    Command("dxBarBtnCut")->setEnabled(on && selected);
    Command("dxBarBtnPaste")
        ->setEnabled(on && m_smEvent->SendScintilla(QsciScintillaBase::SCI_CANPASTE) != 0);
    Command("dxBarBtnUndo")->setEnabled(on && m_smEvent->isUndoAvailable());
    Command("dxBarBtnRedo")->setEnabled(on && m_smEvent->isRedoAvailable());
    Command("dxBarBtnSelectAll")->setEnabled(true);
    m_popup->popup(globalPos);
}

bool EventsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tvEvents->viewport() || watched == m_tvEvents) {
        // While code is stored the tree keeps its selection.
        const QEvent::Type type = event->type();
        // Returning true swallows the event, so a click or key cannot move the selection while
        // SaveEventCode or the clearing still works with the selected entry.
        if (m_busy && (type == QEvent::MouseButtonPress || type == QEvent::KeyPress ||
                       type == QEvent::MouseButtonDblClick))
            return true;
    } else if (watched == m_smEvent && event->type() == QEvent::FocusOut) {
        // A click into the tree takes the focus from the editor before the selection moves, so the
        // text is still stored under the entry it belongs to. The event itself is passed on, as
        // the editor needs it too.
        platform::RunGuarded([this] {
            m_timer3->stop();
            SaveEventCode(true);
        });
    } else if (watched == m_smEvent->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // The release is consumed, so the editor does not handle it as well; other buttons
            // pass through.
            platform::RunGuarded([&] { smEventMouseUp(mouse->globalPosition().toPoint()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace brimvale::appearance

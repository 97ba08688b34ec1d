#include "appearance/EventsPage.h"

#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/gui/HandlerGuard.h"

#include <QAction>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brimvale::appearance
{

namespace
{

// A leaf of the event tree owns its entry, so removing the node releases it.
class EventTreeItem : public QTreeWidgetItem
{
public:
    EventTreeItem(QTreeWidgetItem* parent, TCustomScript script)
        : QTreeWidgetItem(parent, {script.ScriptName}, UserType), m_script(std::move(script))
    {
    }
    TCustomScript& Script() { return m_script; }

private:
    TCustomScript m_script;
};

} // namespace

EventsPage::EventsPage(platform::SettingsStore& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_tvEvents(new QTreeWidget),
      m_tbEvent(new QToolBar(tr("Editor"))), m_smEvent(new QPlainTextEdit),
      m_wordWrap(new QAction(tr("Word wrap"), this))
{
    setObjectName("TabEvents");
    m_tvEvents->setObjectName("tvEvents");
    m_tvEvents->setHeaderHidden(true);
    m_tbEvent->setObjectName("tbEvent");
    m_smEvent->setObjectName("smEvent");
    m_smEvent->setReadOnly(true);
    QFont editorFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    editorFont.setPixelSize(13);
    m_smEvent->setFont(editorFont);
    m_wordWrap->setObjectName("dxBarBtnWordWrap");
    m_wordWrap->setCheckable(true);
    m_tbEvent->addAction(m_wordWrap);
    ApplyWordWrap(false);

    connect(m_wordWrap, &QAction::toggled, this, platform::Guarded<bool>([this](bool wrap) {
                ApplyWordWrap(wrap);
                m_settings.WriteBool("Settings\\General", "WordWrap", wrap);
            }));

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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // The word-wrap button starts as it was left.
    SetWordWrap(m_settings.ReadBool("Settings\\General", "WordWrap", false));
}

EventsPage::~EventsPage() = default;

void EventsPage::LoadCodeBase(const QString& baseFolder)
{
    const QString file = platform::JoinPath(baseFolder, "src/aspcodebase.xml");
    if (!QFileInfo(file).isFile())
        return;
    m_codeBase = TCodeBase::Load(file);

    m_tvEvents->setUpdatesEnabled(false);
    for (const auto& kind : m_codeBase->Kinds()) {
        auto* kindNode = new QTreeWidgetItem(m_tvEvents, {kind.desc});
        for (const auto& group : kind.groups) {
            auto* groupNode = new QTreeWidgetItem(kindNode, {group.desc});
            for (const auto& sub : group.scripts) {
                auto* subNode = new QTreeWidgetItem(groupNode, {sub.forText});
                for (const auto& script : sub.scripts)
                    new EventTreeItem(subNode,
                                      {kind.type, group.type, sub.id, script.name, {}, {}});
            }
        }
    }
    m_tvEvents->setUpdatesEnabled(true);
    m_tvEvents->expandAll();
    if (QTreeWidgetItem* first = m_tvEvents->topLevelItem(0)) {
        m_tvEvents->setCurrentItem(first);
        m_tvEvents->scrollToItem(first);
    }
}

void EventsPage::ReleaseCodeBase()
{
    m_tvEvents->clear();
    m_codeBase.reset();
}

TCustomScript* EventsPage::EntryOf(QTreeWidgetItem* item)
{
    if (!item || item->type() != QTreeWidgetItem::UserType)
        return nullptr;
    return &static_cast<EventTreeItem*>(item)->Script();
}

void EventsPage::SetWordWrap(bool wrap)
{
    const QSignalBlocker blocker(m_wordWrap);
    m_wordWrap->setChecked(wrap);
    ApplyWordWrap(wrap);
}

void EventsPage::ApplyWordWrap(bool wrap)
{
    m_smEvent->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

} // namespace brimvale::appearance

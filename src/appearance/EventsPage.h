#pragma once

#include "appearance/CodeBase.h"

#include <QWidget>

#include <memory>

class QAction;
class QPlainTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::appearance
{

// The Code tab of the grids page: the tree of server events, client scripts and custom
// templates (tvEvents) and the event editor smEvent with its toolbar tbEvent.
class EventsPage : public QWidget
{
    Q_OBJECT

public:
    EventsPage(platform::SettingsStore& settings, QWidget* parent = nullptr);
    ~EventsPage() override;

    QTreeWidget* tvEvents() const { return m_tvEvents; }
    QPlainTextEdit* smEvent() const { return m_smEvent; }
    QToolBar* tbEvent() const { return m_tbEvent; }
    QAction* dxBarBtnWordWrap() const { return m_wordWrap; }

    // Loads "src/aspcodebase.xml" of the base folder and builds the whole tree, one entry per
    // leaf. A missing file leaves the tree empty; a malformed one throws PlatformError.
    void LoadCodeBase(const QString& baseFolder);
    const TCodeBase* CodeBase() const { return m_codeBase.get(); }
    // Removes every node with its entry and releases the code base.
    void ReleaseCodeBase();

    // The entry of a leaf; null for group nodes.
    static TCustomScript* EntryOf(QTreeWidgetItem* item);

    // Presses the word-wrap button without storing the setting (start-up).
    void SetWordWrap(bool wrap);

private:
    void ApplyWordWrap(bool wrap);

    platform::SettingsStore& m_settings;
    QTreeWidget* m_tvEvents;
    QToolBar* m_tbEvent;
    QPlainTextEdit* m_smEvent;
    QAction* m_wordWrap;
    std::unique_ptr<TCodeBase> m_codeBase;
};

} // namespace brimvale::appearance

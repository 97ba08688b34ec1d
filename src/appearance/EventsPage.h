#pragma once

#include "appearance/CodeBase.h"
#include "appearance/EventRules.h"
#include "engine/BVPFwd.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTimer;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;

namespace brimvale::platform
{
class SettingsStore;
}

namespace brimvale::appearance
{

class TfrmCodeRepository;

// What the Code tab reads from the main window.
struct EventsPageContext {
    std::function<BVPPtr()> engine;
    // The current object of the main window; null when there is none.
    std::function<BVPTablePtr()> currentTable;
    // Record and restore the engine's current table and field.
    std::function<void()> setBookmark;
    std::function<void()> gotoBookmark;
    // The folder of the definition files, ending with "/" (the code repository's items).
    std::function<QString()> baseFolder;
    // Brings this tab forward in the main window (the code repository's Add to Editor).
    std::function<void()> showPage;
};

// The last search run in an editor, repeated by Find next.
struct EditorSearch {
    enum class Mode { None, Find, Replace };
    Mode mode = Mode::None;
    QString text;
    QString replacement;
    bool matchCase = false;
    bool wholeWords = false;
};

// The Code tab of the grids page: the tree of server events, client scripts and custom
// templates (tvEvents) and the event editor smEvent with its toolbar tbEvent. What is typed is
// stored in the project a quarter of a second after the last change and when the editor loses
// the focus; code equal to the entry's default code is not kept.
class EventsPage : public QWidget
{
    Q_OBJECT

public:
    EventsPage(platform::SettingsStore& settings, QWidget* parent = nullptr);
    ~EventsPage() override;

    void SetContext(EventsPageContext context) { m_context = std::move(context); }

    QTreeWidget* tvEvents() const { return m_tvEvents; }
    QsciScintilla* smEvent() const { return m_smEvent; }
    QToolBar* tbEvent() const { return m_tbEvent; }
    QMenu* CodePopupMenu() const { return m_popup; }
    QAction* dxBarBtnWordWrap() const { return m_wordWrap; }
    QTimer* Timer3() const { return m_timer3; }
    QAction* Command(const char* name) const;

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

    // An object was selected in the object tree: refilters the per-object groups for its kind,
    // brings the selection down through nodes with one child and shows that entry's code.
    void ObjectSelected();
    void RebuildEventTree();
    int BuiltForKind() const { return m_builtFor; }
    bool Busy() const { return m_busy; }

    QString GetEventLang() const;
    QString GetEventType() const;
    QString GetDefaultCode(TCustomScript& entry) const;
    void LoadEventCode(TCustomScript& entry);
    // fromEditor: the editor lost the focus (the modified flag is then cleared after a store).
    void SaveEventCode(bool fromEditor);
    void AddGlobalCode(const QString& code);
    // Whether the leaf is drawn bold: code is stored for it that is not its default code.
    bool HasOwnCode(TCustomScript& entry) const;

    void dxBarBtnClearClick();
    void dxBarBtnFindClick();
    void dxBarBtnReplaceClick();
    void dxBarBtnFindNextClick();
    void dxBarBtnWordWrapClick(bool down);
    // Shows the code repository window, creating it on first use with the kind of the
    // selected entry.
    void dxBarBtnCodeRepositoryClick();
    // The repository window; null until it was first shown.
    TfrmCodeRepository* CodeRepository() const;
    // The search Find next repeats; the find and replace dialogs set it.
    EditorSearch& LastSearch() { return m_search; }
    // Runs the last search once: finds the next match, or replaces it in replace mode.
    bool RepeatSearch();

    // Explicit completion at the cursor: the current object's fields as placeholders. False
    // (not handled) without a current object.
    bool smEventFillCompletionList(QStringList& items, const QString& typed);
    void ShowCompletion();
    void smEventMouseUp(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tvEventsChange(QTreeWidgetItem* node);
    void EnableEditor(bool on);
    void UpdateUndoRedo();
    void ApplyWordWrap(bool wrap);
    void AddSubGroup(QTreeWidgetItem* parent, const QString& kindType, const QString& groupType,
                     const TCodeBase::Scripts& sub);
    CodeKey KeyOf(const TCustomScript& entry) const;
    BVPProjectPtr Project() const;
    QString TypedWord() const;
    bool RunSearchDialog(bool replace);

    platform::SettingsStore& m_settings;
    EventsPageContext m_context;
    QTreeWidget* m_tvEvents;
    QToolBar* m_tbEvent;
    QsciScintilla* m_smEvent;
    QMenu* m_popup;
    QAction* m_wordWrap;
    QTimer* m_timer3;
    std::unique_ptr<TCodeBase> m_codeBase;
    QPointer<TfrmCodeRepository> m_codeRepository;
    EditorSearch m_search;
    int m_builtFor = 0;
    bool m_busy = false;
};

} // namespace brimvale::appearance

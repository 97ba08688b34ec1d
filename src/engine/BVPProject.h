#pragma once

#include "engine/BVPFwd.h"
#include "engine/BVPObject.h"
#include "engine/EngineShared.h"
#include "engine/ProgressSink.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

class QObject;

// The open project: every project-wide option, its database and objects, linked databases,
// relationships, menu, event code, extensions, output files, captions and named settings.
// Positions passed to Menu, Relationship and HistoryItem count from 1.
class BVPProject : public BVPObject
{
public:
    BVPProject(std::shared_ptr<brimvale::engine::ProjectState> state,
               std::shared_ptr<brimvale::engine::EngineShared> engine);

    enum PropIndex : int {
#include "engine/props/AsEnum.inc"
#include "engine/props/BVPProject.def"
#include "engine/props/Undef.inc"
        PropCount
    };
#include "engine/props/AsAccessors.inc"
#include "engine/props/BVPProject.def"
#include "engine/props/Undef.inc"

    static const brimvale::engine::PropertyTable& Properties();

    BVPDatabasePtr Database() const
    {
        return m_database;
    }
    BVPDatabasesPtr LinkDatabases() const
    {
        return m_linkDatabases;
    }
    BVPMenusPtr Menus() const
    {
        return m_menus;
    }
    BVPExtensionsPtr Extensions() const
    {
        return m_extensions;
    }
    BVPFilesPtr Files() const
    {
        return m_files;
    }
    BVPLanguagePtr Language() const
    {
        return m_language;
    }

    // The engine's error slot (the same text as BVP::LastError).
    QString LastError() const
    {
        return m_engine->lastError;
    }
    // Problems found while the project file was read that did not stop it (empty: none).
    QString LoadErrors() const
    {
        return m_loadErrors;
    }
    // The report file of the last synchronisation (empty: no change).
    QString SyncReport() const
    {
        return m_syncReport;
    }
    // The versions listed by the last BVP::LoadHistory, newest first; i from 1.
    int HistoryCount() const
    {
        return int(m_engine->history.size());
    }
    BVPHistoryItemPtr HistoryItem(int i) const;
    // The file the project was last opened from or saved to (empty for a new project).
    QString FileName() const
    {
        return m_fileName;
    }

    // The generation's progress window while a generation runs (not saved). The engine reports
    // to it through ProgressSink when it implements that interface.
    QObject* ProgressWindow() const
    {
        return m_progressWindow;
    }
    brimvale::engine::ProgressSink* Progress() const
    {
        return dynamic_cast<brimvale::engine::ProgressSink*>(m_progressWindow.data());
    }
    void SetProgressWindow(QObject* window)
    {
        m_progressWindow = window;
    }

    // Menu items (the same list as Menus()).
    int MenuCount() const;
    BVPMenuPtr Menu(int position) const;
    bool MenuExists(qint64 id) const;
    // Adds an item; false when the id is taken.
    bool AddMenu(qint64 id, const QString& text, qint64 parentId, bool group, const QString& source,
                 const QString& extUrl, qint64 anonymous, const QString& security,
                 const QString& url, bool customUrl, qint64 level, bool show, qint64 displayOrder,
                 const QString& iconClass);
    // Rewrites an item; false when there is no item with that id.
    bool UpdateMenu(qint64 id, const QString& text, qint64 parentId, bool group,
                    const QString& source, const QString& extUrl, qint64 anonymous,
                    const QString& security, const QString& url, bool customUrl, qint64 level,
                    bool show, qint64 displayOrder, const QString& iconClass);
    void DeleteMenu(qint64 id);

    // Relationships, found by master and detail table (exact names).
    int RelationshipCount() const
    {
        return int(m_relationships.size());
    }
    BVPRelationshipPtr Relationship(int position) const;
    BVPRelationshipPtr FindRelationship(const QString& masterTable,
                                        const QString& detailTable) const;
    // Adds a relationship without field pairs; false when the pair of tables has one already.
    bool AddRelationship(const QString& masterTable, const QString& detailTable);
    void DeleteRelationship(const QString& masterTable, const QString& detailTable);
    void ClearRelationships();
    const std::vector<BVPRelationshipPtr>& relationships() const
    {
        return m_relationships;
    }
    void appendRelationship(BVPRelationshipPtr r); // project file: no change mark

    // Event and template code under its six-part key (exact texts).
    bool CodeExists(const QString& scriptType, const QString& codeType, const QString& name,
                    const QString& id, const QString& table, const QString& field) const;
    BVPCodePtr Code(const QString& scriptType, const QString& codeType, const QString& name,
                    const QString& id, const QString& table, const QString& field) const;
    // Creates an empty entry; false when the key has one already.
    bool AddCode(const QString& scriptType, const QString& codeType, const QString& name,
                 const QString& id, const QString& table, const QString& field);
    void DeleteCode(const QString& scriptType, const QString& codeType, const QString& name,
                    const QString& id, const QString& table, const QString& field);
    const std::vector<BVPCodePtr>& codes() const
    {
        return m_codes;
    }
    void appendCode(BVPCodePtr code); // project file: no change mark

    // Named settings: open-ended names (letter case ignored), variant values. An unknown name
    // gives the null variant; storing the null variant removes the setting.
    QVariant Setting(const QString& name) const;
    void SetSetting(const QString& name, const QVariant& value);
    const std::vector<std::pair<QString, QVariant>>& settings() const
    {
        return m_settings;
    }

    // For the engine.
    const std::shared_ptr<brimvale::engine::ProjectState>& state() const
    {
        return m_props.state();
    }
    const std::shared_ptr<brimvale::engine::EngineShared>& engine() const
    {
        return m_engine;
    }
    bool hasDatabase() const
    {
        return m_hasDatabase;
    }
    void setHasDatabase(bool has)
    {
        m_hasDatabase = has;
    }
    void setFileName(const QString& fileName)
    {
        m_fileName = fileName;
    }
    void setLoadErrors(const QString& errors)
    {
        m_loadErrors = errors;
    }
    void setSyncReport(const QString& report)
    {
        m_syncReport = report;
    }

private:
    int codeIndex(const QString& scriptType, const QString& codeType, const QString& name,
                  const QString& id, const QString& table, const QString& field) const;
    int settingIndex(const QString& name) const;

    std::shared_ptr<brimvale::engine::EngineShared> m_engine;
    BVPDatabasePtr m_database;
    BVPDatabasesPtr m_linkDatabases;
    BVPMenusPtr m_menus;
    BVPExtensionsPtr m_extensions;
    BVPFilesPtr m_files;
    BVPLanguagePtr m_language;
    std::vector<BVPRelationshipPtr> m_relationships;
    std::vector<BVPCodePtr> m_codes;
    std::vector<std::pair<QString, QVariant>> m_settings;
    bool m_hasDatabase = false;
    QString m_fileName;
    QString m_loadErrors;
    QString m_syncReport;
    QPointer<QObject> m_progressWindow;
};

#pragma once

#include "engine/BVPFwd.h"
#include "engine/PropertySet.h"

#include <QString>
#include <map>
#include <memory>
#include <tuple>

// The per-language captions ("phrases") of a multi-language site: one text per language id,
// owner (table, field, project or menu item) and phrase id. Getters give the empty text when
// no phrase is stored; storing the empty text removes the phrase.
class BVPLanguage
{
public:
    enum class Kind { Table, Field, Project, Menu };
    // The name of a kind in the project and language files ("table", "field", "project",
    // "menu"), and the kind of such a name (false for any other name).
    static const char* KindName(Kind kind);
    static bool KindOfName(const char* name, Kind& kind);

    explicit BVPLanguage(std::shared_ptr<brimvale::engine::ProjectState> state);

    QString GetTablePhrase(const QString& languageId, const QString& tableName,
                           const QString& phraseId) const;
    void SetTablePhrase(const QString& languageId, const QString& tableName,
                        const QString& phraseId, const QString& text);
    QString GetFieldPhrase(const QString& languageId, const QString& tableName,
                           const QString& fieldName, const QString& phraseId) const;
    void SetFieldPhrase(const QString& languageId, const QString& tableName,
                        const QString& fieldName, const QString& phraseId, const QString& text);
    QString GetProjectPhrase(const QString& languageId, const QString& phraseId) const;
    void SetProjectPhrase(const QString& languageId, const QString& phraseId, const QString& text);
    // menuId: the item's id in decimal.
    QString GetMenuPhrase(const QString& languageId, const QString& menuId,
                          const QString& phraseId) const;
    void SetMenuPhrase(const QString& languageId, const QString& menuId, const QString& phraseId,
                       const QString& text);

    // Whether any phrase with that id is stored (for any owner and language).
    bool TablePhraseSet(const QString& phraseId) const { return anySet(Kind::Table, phraseId); }
    bool FieldPhraseSet(const QString& phraseId) const { return anySet(Kind::Field, phraseId); }
    bool ProjectPhraseSet(const QString& phraseId) const { return anySet(Kind::Project, phraseId); }
    bool MenuPhraseSet(const QString& phraseId) const { return anySet(Kind::Menu, phraseId); }

    // Removes every stored phrase with that id.
    void ResetTablePhrase(const QString& phraseId) { reset(Kind::Table, phraseId); }
    void ResetFieldPhrase(const QString& phraseId) { reset(Kind::Field, phraseId); }
    void ResetProjectPhrase(const QString& phraseId) { reset(Kind::Project, phraseId); }
    void ResetMenuPhrase(const QString& phraseId) { reset(Kind::Menu, phraseId); }

    // kind, phrase id, language id, owner (table / menu id), field.
    using Key = std::tuple<int, QString, QString, QString, QString>;
    const std::map<Key, QString>& phrases() const { return m_phrases; }
    void load(Kind kind, const QString& languageId, const QString& owner, const QString& field,
              const QString& phraseId, const QString& text); // project file: no change mark

private:
    QString get(Kind kind, const QString& lang, const QString& owner, const QString& field,
                const QString& phraseId) const;
    void set(Kind kind, const QString& lang, const QString& owner, const QString& field,
             const QString& phraseId, const QString& text);
    bool anySet(Kind kind, const QString& phraseId) const;
    void reset(Kind kind, const QString& phraseId);

    std::shared_ptr<brimvale::engine::ProjectState> m_state;
    std::map<Key, QString> m_phrases;
};

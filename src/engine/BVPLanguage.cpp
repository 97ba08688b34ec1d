/*
 * Holds the project's phrases in one ordered map, keyed by kind, phrase id, language, owner and
 * field. The public getters and setters fill the key parts they do not use with empty strings and
 * pass through get and set. Kind and phrase id lead the key, so all entries of one phrase lie side
 * by side, which anySet and reset depend on.
 */
#include "engine/BVPLanguage.h"

#include <cstring>

BVPLanguage::BVPLanguage(std::shared_ptr<brimvale::engine::ProjectState> state)
    : m_state(std::move(state))
{
}

QString BVPLanguage::get(Kind kind, const QString& lang, const QString& owner, const QString& field,
                         const QString& phraseId) const
{
    const auto it = m_phrases.find(Key(int(kind), phraseId, lang, owner, field));
    // An absent phrase reads as empty text, and since empty texts are not stored, the two mean the
    // same.
    return it == m_phrases.end() ? QString() : it->second;
}

void BVPLanguage::set(Kind kind, const QString& lang, const QString& owner, const QString& field,
                      const QString& phraseId, const QString& text)
{
    const Key key(int(kind), phraseId, lang, owner, field);
    const auto it = m_phrases.find(key);
    // Empty text removes the entry, so anySet can take the mere presence of a key as proof that a
    // text is set.
    if (text.isEmpty()) {
        if (it == m_phrases.end())
            return;
        m_phrases.erase(it);
    } else if (it == m_phrases.end()) {
        m_phrases.emplace(key, text);
    } else {
        // Writing the same text again returns before touch, so the project does not count as
        // changed.
        if (it->second == text)
            return;
        it->second = text;
    }
    m_state->touch();
}

bool BVPLanguage::anySet(Kind kind, const QString& phraseId) const
{
    // Empty strings sort first, so this key comes at or before every entry of the phrase. If there
    // is none, the search lands on a later key or the end, hence the checks that follow.
    const auto it =
        m_phrases.lower_bound(Key(int(kind), phraseId, QString(), QString(), QString()));
    return it != m_phrases.end() && std::get<0>(it->first) == int(kind) &&
           std::get<1>(it->first) == phraseId;
}

void BVPLanguage::reset(Kind kind, const QString& phraseId)
{
    auto it = m_phrases.lower_bound(Key(int(kind), phraseId, QString(), QString(), QString()));
    bool removed = false;
    while (it != m_phrases.end() && std::get<0>(it->first) == int(kind) &&
           std::get<1>(it->first) == phraseId) {
        // erase makes the old iterator invalid and returns the next one, so the loop must go on
        // from its result.
        it = m_phrases.erase(it);
        removed = true;
    }
    // Reported once, however many languages and owners were removed.
    if (removed)
        m_state->touch();
}

void BVPLanguage::load(Kind kind, const QString& languageId, const QString& owner,
                       const QString& field, const QString& phraseId, const QString& text)
{
    // Loading does not call touch. If the same key is loaded twice, the later text wins.
    if (!text.isEmpty())
        m_phrases[Key(int(kind), phraseId, languageId, owner, field)] = text;
}

QString BVPLanguage::GetTablePhrase(const QString& languageId, const QString& tableName,
                                    const QString& phraseId) const
{
    return get(Kind::Table, languageId, tableName, QString(), phraseId);
}

void BVPLanguage::SetTablePhrase(const QString& languageId, const QString& tableName,
                                 const QString& phraseId, const QString& text)
{
    set(Kind::Table, languageId, tableName, QString(), phraseId, text);
}

QString BVPLanguage::GetFieldPhrase(const QString& languageId, const QString& tableName,
                                    const QString& fieldName, const QString& phraseId) const
{
    return get(Kind::Field, languageId, tableName, fieldName, phraseId);
}

void BVPLanguage::SetFieldPhrase(const QString& languageId, const QString& tableName,
                                 const QString& fieldName, const QString& phraseId,
                                 const QString& text)
{
    set(Kind::Field, languageId, tableName, fieldName, phraseId, text);
}

QString BVPLanguage::GetProjectPhrase(const QString& languageId, const QString& phraseId) const
{
    // Project phrases have no owner or field, so both stay empty.
    return get(Kind::Project, languageId, QString(), QString(), phraseId);
}

void BVPLanguage::SetProjectPhrase(const QString& languageId, const QString& phraseId,
                                   const QString& text)
{
    set(Kind::Project, languageId, QString(), QString(), phraseId, text);
}

QString BVPLanguage::GetMenuPhrase(const QString& languageId, const QString& menuId,
                                   const QString& phraseId) const
{
    // The menu id takes the owner's place; the kind in the key keeps it apart from a table of the
    // same name.
    return get(Kind::Menu, languageId, menuId, QString(), phraseId);
}

void BVPLanguage::SetMenuPhrase(const QString& languageId, const QString& menuId,
                                const QString& phraseId, const QString& text)
{
    set(Kind::Menu, languageId, menuId, QString(), phraseId, text);
}

const char* BVPLanguage::KindName(Kind kind)
{
    switch (kind) {
    case Kind::Table:
        return "table";
    case Kind::Field:
        return "field";
    case Kind::Project:
        return "project";
    case Kind::Menu:
        return "menu";
    }
    // Reached only for a value outside the enum.
    return "project";
}

bool BVPLanguage::KindOfName(const char* name, Kind& kind)
{
    // Searches through KindName, so both directions share one set of names; a new kind needs
    // adding to this list as well. The match is case-sensitive, name must not be null, and kind is
    // left as it was when nothing matches.
    for (Kind k : {Kind::Table, Kind::Field, Kind::Project, Kind::Menu}) {
        if (std::strcmp(name, KindName(k)) == 0) {
            kind = k;
            return true;
        }
    }
    return false;
}

/*
 * Stores an extension's setting values in one flat list, where scope, table, field and name
 * together form the key. Reads and writes both find their entry through indexOf, so they agree on
 * what counts as the same setting. SetSetting adds, replaces or removes an entry and calls touch
 * only when the list has really changed.
 */
#include "engine/BVPExtension.h"

namespace
{

std::vector<brimvale::engine::PropertyDef> definitions()
{
    return {
#include "engine/props/AsDefs.inc"
#include "engine/props/BVPExtension.def"
#include "engine/props/Undef.inc"
    };
}

} // namespace

const brimvale::engine::PropertyTable& BVPExtension::Properties()
{
    static const brimvale::engine::PropertyTable table("BVPExtension", definitions());
    return table;
}

BVPExtension::BVPExtension(std::shared_ptr<brimvale::engine::ProjectState> state)
    : BVPObject(Properties(), std::move(state))
{
}

// Compares only the key parts the scope uses: a project setting ignores table and field, a table
// setting ignores field. Names must match in letter case too.
int BVPExtension::indexOf(Scope scope, const QString& table, const QString& field,
                          const QString& name) const
{
    for (size_t i = 0; i < m_settings.size(); ++i) {
        const Setting& s = m_settings[i];
        if (s.scope == scope && s.name == name && (scope == Scope::Project || s.table == table) &&
            (scope != Scope::Field || s.field == field))
            return int(i);
    }
    return -1;
}

QVariant BVPExtension::GetSetting(Scope scope, const QString& table, const QString& field,
                                  const QString& name) const
{
    const int i = indexOf(scope, table, field, name);
    return i < 0 ? QVariant() : m_settings[size_t(i)].value;
}

void BVPExtension::SetSetting(Scope scope, const QString& table, const QString& field,
                              const QString& name, const QVariant& value)
{
    const int i = indexOf(scope, table, field, name);
    const bool unset = !value.isValid() || value.isNull();
    if (i < 0) {
        if (unset)
            return;
        // Parts the scope does not use are stored empty, so a table name passed with a project
        // setting is not kept.
        m_settings.push_back({scope, scope == Scope::Project ? QString() : table,
                              scope == Scope::Field ? field : QString(), name, value});
    } else if (unset) {
        m_settings.erase(m_settings.begin() + i);
    } else {
        Setting& s = m_settings[size_t(i)];
        // The type is checked as well, because QVariant finds integer 1 and double 1.0 equal, and
        // that change would otherwise be lost.
        if (s.value.metaType() == value.metaType() && s.value == value)
            return;
        s.value = value;
    }
    touch();
}

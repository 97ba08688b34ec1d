#pragma once

#include "engine/PropertySet.h"

#include <QString>
#include <QVariant>
#include <memory>

// Property tables of the engine interfaces.
//
// Each interface declares its properties once, in src/engine/props/<Interface>.def:
//     BV_PROP(Name, Type, Default)    a setting of the developer
//     BV_SCHEMA(Name, Type, Default)  a value read from the database
//     BV_ALIAS(Alias, Name)           another name under which GetProperty finds Name
// Type is Text, Integer (64 bits), Boolean or Float. From that one table come the typed
// accessors Name() / SetName(v), GetProperty / SetProperty by name, the copying of settings,
// the modified tracking and the project file.

#define BV_CTYPE_Text QString
#define BV_CTYPE_Integer qint64
#define BV_CTYPE_Boolean bool
#define BV_CTYPE_Float double
#define BV_ARG_Text const QString&
#define BV_ARG_Integer qint64
#define BV_ARG_Boolean bool
#define BV_ARG_Float double
#define BV_GET_Text text
#define BV_GET_Integer integer
#define BV_GET_Boolean boolean
#define BV_GET_Float real
#define BV_SET_Text setText
#define BV_SET_Integer setInteger
#define BV_SET_Boolean setBoolean
#define BV_SET_Float setReal

#define BV_ACCESSORS(name, type)                                                                   \
    BV_CTYPE_##type name() const                                                                   \
    {                                                                                              \
        return m_props.BV_GET_##type(P_##name);                                                    \
    }                                                                                              \
    void Set##name(BV_ARG_##type value)                                                            \
    {                                                                                              \
        m_props.BV_SET_##type(P_##name, value);                                                    \
    }

// Base of every engine object that has properties.
class BVPObject
{
public:
    virtual ~BVPObject() = default;

    // Reads a property by name (letter case ignored). Throws EngineError for a name that the
    // interface does not declare.
    virtual QVariant GetProperty(const QString& name) const;
    // Writes a property by name, converting the value to the declared type. Throws
    // EngineError for an undeclared name or a value that cannot be converted.
    virtual void SetProperty(const QString& name, const QVariant& value);
    bool HasProperty(const QString& name) const;

    brimvale::engine::PropertySet& properties() { return m_props; }
    const brimvale::engine::PropertySet& properties() const { return m_props; }

protected:
    BVPObject(const brimvale::engine::PropertyTable& table,
              std::shared_ptr<brimvale::engine::ProjectState> state)
        : m_props(table, std::move(state))
    {
    }
    void touch() const
    {
        if (m_props.state())
            m_props.state()->touch();
    }

    brimvale::engine::PropertySet m_props;
};

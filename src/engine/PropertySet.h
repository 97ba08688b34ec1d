#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace brimvale::engine {

enum class PropType { Text, Integer, Boolean, Float };

struct PropertyDef {
    const char* name;
    PropType type;
    QVariant defaultValue;
};

// The declared properties of one engine interface, in declaration order. Lookups by name
// ignore letter case, as the COM names they mirror do.
class PropertyTable {
public:
    explicit PropertyTable(std::vector<PropertyDef> defs);
    int indexOf(const QString& name) const; // -1 when not declared
    int indexOfChecked(const QString& name) const; // throws EngineError when not declared
    const PropertyDef& at(int index) const { return m_defs[index]; }
    int size() const { return int(m_defs.size()); }

private:
    std::vector<PropertyDef> m_defs;
    struct Index;
    std::shared_ptr<const Index> m_index;
};

struct EngineState;

// Values of one engine object, typed by its table. Setting a value equal to the current one
// does not mark the project modified.
class PropertySet {
public:
    PropertySet(const PropertyTable& table, std::shared_ptr<EngineState> state);
    const PropertyTable& table() const { return *m_table; }

    QVariant value(int index) const;
    QVariant value(const QString& name) const;     // throws EngineError when not declared
    void setValue(int index, const QVariant& v);    // converts to the declared type
    void setValue(const QString& name, const QVariant& v);
    bool isDefault(int index) const;
    void resetToDefaults();

    QString text(int index) const { return value(index).toString(); }
    int integer(int index) const { return value(index).toInt(); }
    bool boolean(int index) const { return value(index).toBool(); }
    double real(int index) const { return value(index).toDouble(); }

private:
    const PropertyTable* m_table;
    std::shared_ptr<EngineState> m_state;
    std::vector<QVariant> m_values; // invalid QVariant: the default
};

} // namespace brimvale::engine

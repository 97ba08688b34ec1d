#pragma once

#include "engine/SmallVector.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brimvale::engine
{

enum class PropType { Text, Integer, Boolean, Float };

// How a property gets its value: Setting is the developer's choice (kept when the object is
// read again from the database and copied by the copy-settings commands); Schema comes from
// the database (refreshed on every read, never copied).
enum class PropKind { Setting, Schema };

struct PropertyDef {
    PropertyDef(const char* n, PropType t, QVariant d, PropKind k = PropKind::Setting)
        : name(n), type(t), defaultValue(std::move(d)), kind(k)
    {
    }

    const char* name;
    PropType type;
    QVariant defaultValue; // of the declared type once the table is built
    PropKind kind = PropKind::Setting;
    // The default in the form values are stored in (set by the table).
    QString defaultText;
    qint64 defaultNumber = 0; // Integer; Boolean as 0 / 1
    double defaultReal = 0.0;
    int boolSlot = -1; // Boolean: its bit in PropertySet
};

// Another name under which a property is also found by name (never written to the file).
struct PropertyAlias {
    const char* alias;
    const char* target;
};

const char* propTypeName(PropType type);

// Converts a value to the declared type. Booleans accept true/false, numbers (non-zero is
// true) and the texts "true"/"false"/"yes"/"no" and integers; integers accept whole numbers
// and integral texts. An invalid (null) value gives the default. False when the value cannot
// be converted; `out` is then left unchanged.
bool convertToType(PropType type, const QVariant& in, const QVariant& defaultValue, QVariant& out);

// The declared properties of one engine interface, in declaration order. Lookups by name try
// the exact spelling first and then ignore letter case, as the names they mirror do.
class PropertyTable
{
public:
    PropertyTable(const char* interfaceName, std::vector<PropertyDef> defs,
                  std::vector<PropertyAlias> aliases = {});
    PropertyTable(const PropertyTable&) = delete;
    PropertyTable& operator=(const PropertyTable&) = delete;

    const char* interfaceName() const { return m_interface; }
    int indexOf(std::string_view name) const;      // -1 when not declared
    int indexOf(const QString& name) const;        // -1 when not declared
    int indexOfChecked(const QString& name) const; // throws EngineError when not declared
    const PropertyDef& at(int index) const { return m_defs[size_t(index)]; }
    int size() const { return int(m_defs.size()); }

    static constexpr int MaxBooleans = 128;
    // The Boolean properties' defaults as bits, and the property of each bit.
    const uint64_t* booleanDefaults() const { return m_boolDefaults; }
    int booleanProperty(int slot) const { return m_boolProps[size_t(slot)]; }

private:
    const char* m_interface;
    uint64_t m_boolDefaults[MaxBooleans / 64] = {};
    std::vector<int> m_boolProps;
    std::vector<PropertyDef> m_defs;
    std::unordered_map<std::string_view, int> m_exact;
    QHash<QString, int> m_folded; // lower-case name (and aliases) -> index
};

// What every object of one open project shares: the unsaved-changes flag. While `loading` is
// above zero (reading a file, reading the schema into new objects) changes do not count.
struct ProjectState {
    bool modified = false;
    int loading = 0;
    void touch()
    {
        if (loading == 0)
            modified = true;
    }
};

// Scope in which changes do not mark the project modified.
class LoadingScope
{
public:
    explicit LoadingScope(ProjectState& state) : m_state(state) { ++m_state.loading; }
    ~LoadingScope() { --m_state.loading; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    ProjectState& m_state;
};

// Stored values of a PropertySet: Integer and Float, and Text.
struct PropertyNumber {
    int index;
    union {
        qint64 number;
        double real;
    };
};
struct PropertyText {
    int index;
    QString text;
};

} // namespace brimvale::engine

Q_DECLARE_TYPEINFO(brimvale::engine::PropertyText, Q_RELOCATABLE_TYPE);

namespace brimvale::engine
{

// Values of one engine object, typed by its table. Booleans are bits; of the other values only
// those that differ from the default are stored (most objects set a handful of their
// properties). Setting a value equal to the current one changes nothing and does not mark the
// project modified.
class PropertySet
{
public:
    PropertySet(const PropertyTable& table, std::shared_ptr<ProjectState> state);
    const PropertyTable& table() const { return *m_table; }
    const std::shared_ptr<ProjectState>& state() const { return m_state; }

    QVariant value(int index) const;
    QVariant value(const QString& name) const;             // throws EngineError when not declared
    void setValue(int index, const QVariant& v);           // converts; throws EngineError when it
    void setValue(const QString& name, const QVariant& v); // cannot be converted
    bool isDefault(int index) const;
    void resetToDefaults();

    QString text(int index) const;
    qint64 integer(int index) const;
    bool boolean(int index) const;
    double real(int index) const;

    void setText(int index, const QString& v);
    void setInteger(int index, qint64 v);
    void setBoolean(int index, bool v);
    void setReal(int index, double v);

    // Copies the values of the other set's Setting properties (both sets share one table).
    void copySettingsFrom(const PropertySet& other);

    // Calls f(index) for every property whose value differs from its default, in declaration
    // order (the project file).
    template <typename F> void forEachStored(F f) const;

    // For the project file: store values of the declared type without marking anything.
    // Values given in increasing index order take the fast path.
    void reserve(int texts, int numbers);
    void loadText(int index, QString v);
    void loadNumber(int index, qint64 v);
    void loadBoolean(int index, bool v);
    void loadReal(int index, double v);

private:
    using Number = PropertyNumber;
    using Text = PropertyText;
    template <typename V> static auto findIn(const V& v, int index) -> decltype(v.begin());
    template <typename V> static auto slotIn(V& v, int index, bool& created) -> decltype(v.begin());
    template <typename V> static void eraseIn(V& v, int index);
    template <typename V> static auto& appendIn(V& v, int index);
    bool bit(int slot) const { return (m_bits[slot / 64] >> (slot % 64)) & 1u; }
    void touch()
    {
        if (m_state)
            m_state->touch();
    }

    const PropertyTable* m_table;
    std::shared_ptr<ProjectState> m_state;
    uint64_t m_bits[PropertyTable::MaxBooleans / 64];
    SmallVector<Number, 6> m_numbers; // Integer and Float; sorted by index, never the default
    SmallVector<Text, 4> m_texts;     // sorted by index, never the default (a configured field
                                      // has its name, type name, caption and edit tag)
};

template <typename V> inline auto PropertySet::findIn(const V& v, int index) -> decltype(v.begin())
{
    const auto it = std::lower_bound(v.begin(), v.end(), index,
                                     [](const auto& e, int i) { return e.index < i; });
    return it != v.end() && it->index == index ? it : nullptr;
}

template <typename V>
inline auto PropertySet::slotIn(V& v, int index, bool& created) -> decltype(v.begin())
{
    const auto it = std::lower_bound(v.begin(), v.end(), index,
                                     [](const auto& e, int i) { return e.index < i; });
    created = false;
    if (it != v.end() && it->index == index)
        return it;
    created = true;
    auto& entry = v.insertAt(int(it - v.begin()));
    entry.index = index;
    return &entry;
}

template <typename V> inline void PropertySet::eraseIn(V& v, int index)
{
    const auto it = std::lower_bound(v.begin(), v.end(), index,
                                     [](const auto& e, int i) { return e.index < i; });
    if (it != v.end() && it->index == index)
        v.eraseAt(int(it - v.begin()));
}

template <typename V> inline auto& PropertySet::appendIn(V& v, int index)
{
    if (v.empty() || v.back().index < index) {
        auto& e = v.emplaceBack();
        e.index = index;
        return e;
    }
    bool created = false;
    return *slotIn(v, index, created);
}

inline void PropertySet::loadText(int index, QString v)
{
    if (v != m_table->at(index).defaultText)
        appendIn(m_texts, index).text = std::move(v);
}

inline void PropertySet::loadNumber(int index, qint64 v)
{
    if (v != m_table->at(index).defaultNumber)
        appendIn(m_numbers, index).number = v;
}

inline void PropertySet::loadBoolean(int index, bool v)
{
    const int slot = m_table->at(index).boolSlot;
    const uint64_t mask = uint64_t(1) << (slot % 64);
    m_bits[slot / 64] = v ? (m_bits[slot / 64] | mask) : (m_bits[slot / 64] & ~mask);
}

template <typename F> void PropertySet::forEachStored(F f) const
{
    // Merge the three sources, each already in declaration order; the Booleans that differ
    // from their defaults come from the bits (slots follow declaration order).
    const uint64_t* defaults = m_table->booleanDefaults();
    int word = 0;
    uint64_t diff = m_bits[0] ^ defaults[0];
    auto nextBoolean = [&]() -> int {
        while (diff == 0) {
            if (++word == PropertyTable::MaxBooleans / 64)
                return INT_MAX;
            diff = m_bits[word] ^ defaults[word];
        }
        return m_table->booleanProperty(word * 64 + __builtin_ctzll(diff));
    };
    int n = 0, t = 0;
    int boolean = nextBoolean();
    for (;;) {
        const int number = n < m_numbers.size() ? m_numbers[n].index : INT_MAX;
        const int text = t < m_texts.size() ? m_texts[t].index : INT_MAX;
        const int next = std::min({number, text, boolean});
        if (next == INT_MAX)
            return;
        if (next == number) {
            ++n;
        } else if (next == text) {
            ++t;
        } else {
            diff &= diff - 1;
            boolean = nextBoolean();
        }
        f(next);
    }
}

} // namespace brimvale::engine

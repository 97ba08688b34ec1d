/*
 * Converts loosely typed values to declared property types and stores them compactly per object. A
 * PropertyTable brings its defaults into stored form once and maps names to indices; a PropertySet
 * then keeps only deviations from those defaults, plus one bit per Boolean. Access by name goes
 * through the table to an index, and from there to the getter or setter of the declared type. The
 * setters mark the shared project state only on a real change, while the load functions leave it
 * alone. Sets point to their table without owning it, so the table must outlive them.
 */
#include "engine/PropertySet.h"

#include "engine/EngineError.h"

#include <algorithm>
#include <cmath>

namespace brimvale::engine
{

const char* propTypeName(PropType type)
{
    switch (type) {
    case PropType::Text:
        return "Text";
    case PropType::Integer:
        return "Integer";
    case PropType::Boolean:
        return "Boolean";
    case PropType::Float:
        return "Float";
    }
    return "";
}

namespace
{

// Blank text counts as false. Other texts must be one of the four words or a whole number: "-1"
// gives true, "0" false, and "1.5" fails with out unchanged.
bool textToBool(const QString& text, bool& out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (t.isEmpty() || t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok)
        return false;
    out = n != 0;
    return true;
}

// Bool is left out on purpose: convertToType handles it before asking here, since true becomes -1
// for numbers and a word for text.
bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

bool convertToType(PropType type, const QVariant& in, const QVariant& defaultValue, QVariant& out)
{
    if (!in.isValid() || in.isNull()) {
        // A null text is still a text: an empty QString counts as the empty text.
        if (in.metaType().id() == QMetaType::QString && type == PropType::Text) {
            out = QVariant(QString());
            return true;
        }
        // The default is passed on unconverted. PropertySet hands in one the table has already
        // typed; the table itself hands in an invalid one and recognises a missing default by the
        // invalid result.
        out = defaultValue;
        return true;
    }
    const int id = in.metaType().id();
    switch (type) {
    case PropType::Text:
        if (id == QMetaType::QString) {
            out = in;
            return true;
        }
        if (id == QMetaType::Bool) {
            // textToBool ignores case, so these words convert back to the same Boolean.
            out = QVariant(in.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
            return true;
        }
        if (!in.canConvert<QString>())
            return false;
        out = QVariant(in.toString());
        return true;
    case PropType::Integer: {
        if (id == QMetaType::Bool) {
            // True is stored as -1, here and for Float; converted back to Boolean, any non-zero
            // number is true again.
            out = QVariant(qint64(in.toBool() ? -1 : 0));
            return true;
        }
        if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = in.toDouble();
            // Only whole, finite values pass: 3.0 gives 3, 3.5 fails. The limit lies just below
            // 2^63 (about 9.223e18), so the cast to qint64 cannot overflow.
            if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.2e18)
                return false;
            out = QVariant(qint64(d));
            return true;
        }
        if (isNumberType(id)) {
            out = QVariant(qint64(in.toLongLong()));
            return true;
        }
        bool ok = false;
        // Text is stricter than a double: " 42 " gives 42, but "3.0" fails although the number 3.0
        // is accepted.
        const qlonglong n = in.toString().trimmed().toLongLong(&ok);
        if (!ok)
            return false;
        out = QVariant(qint64(n));
        return true;
    }
    case PropType::Boolean: {
        if (id == QMetaType::Bool) {
            out = in;
            return true;
        }
        if (isNumberType(id)) {
            // Compared as a double, so a fraction such as 0.5 counts as true.
            out = QVariant(in.toDouble() != 0.0);
            return true;
        }
        bool b = false;
        if (!textToBool(in.toString(), b))
            return false;
        out = QVariant(b);
        return true;
    }
    case PropType::Float: {
        if (id == QMetaType::Bool) {
            out = QVariant(in.toBool() ? -1.0 : 0.0);
            return true;
        }
        bool ok = false;
        const double d =
            isNumberType(id) ? in.toDouble(&ok) : in.toString().trimmed().toDouble(&ok);
        if (!ok)
            return false;
        out = QVariant(d);
        return true;
    }
    }
    return false;
}

// ---- PropertyTable ---------------------------------------------------------------------------

PropertyTable::PropertyTable(const char* interfaceName, std::vector<PropertyDef> defs,
                             std::vector<PropertyAlias> aliases)
    : m_interface(interfaceName), m_defs(std::move(defs))
{
    // The position in m_defs is the index used everywhere else. Boolean slots are handed out in
    // the same order, which forEachStored needs for its merge.
    for (size_t i = 0; i < m_defs.size(); ++i) {
        PropertyDef& def = m_defs[i];
        QVariant typed;
        // A missing default arrives here as an invalid result and gets the same zero, false or
        // empty value as an unusable one, such as "abc" for an Integer.
        if (!convertToType(def.type, def.defaultValue, QVariant(), typed) || !typed.isValid()) {
            // A default that is no value of the declared type is a mistake in the table.
            switch (def.type) {
            case PropType::Text:
                typed = QVariant(QString());
                break;
            case PropType::Integer:
                typed = QVariant(qint64(0));
                break;
            case PropType::Boolean:
                typed = QVariant(false);
                break;
            case PropType::Float:
                typed = QVariant(0.0);
                break;
            }
        }
        def.defaultValue = typed;
        // Only the field matching the declared type carries the default; the others stay empty or
        // zero. The getters and setters of PropertySet use these fields directly, without a
        // QVariant.
        def.defaultText = def.type == PropType::Text ? typed.toString() : QString();
        def.defaultNumber = def.type == PropType::Boolean   ? (typed.toBool() ? 1 : 0)
                            : def.type == PropType::Integer ? typed.toLongLong()
                                                            : 0;
        def.defaultReal = def.type == PropType::Float ? typed.toDouble() : 0.0;
        if (def.type == PropType::Boolean) {
            const int slot = int(m_boolProps.size());
            // Checked before the slot is used, because the bit arrays here and in each PropertySet
            // have room for MaxBooleans only; qFatal ends the program.
            if (slot >= MaxBooleans)
                qFatal("%s declares more than %d Boolean properties", interfaceName, MaxBooleans);
            def.boolSlot = slot;
            m_boolProps.push_back(int(i));
            // Slot 70, for example, is bit 6 of word 1.
            if (def.defaultNumber)
                m_boolDefaults[slot / 64] |= uint64_t(1) << (slot % 64);
        }
        // The key is a view of the name's characters, not a copy, so the name strings must outlive
        // the table. emplace keeps an exact key that is already present, while insert below
        // replaces a folded one.
        m_exact.emplace(std::string_view(def.name), int(i));
        m_folded.insert(QString::fromLatin1(def.name).toLower(), int(i));
    }
    // Aliases come after all definitions so that a target can be found wherever it is declared. An
    // alias with an unknown target is skipped.
    for (const PropertyAlias& a : aliases) {
        const int target = indexOf(std::string_view(a.target));
        if (target < 0)
            continue;
        m_exact.emplace(std::string_view(a.alias), target);
        m_folded.insert(QString::fromLatin1(a.alias).toLower(), target);
    }
}

int PropertyTable::indexOf(std::string_view name) const
{
    const auto it = m_exact.find(name);
    if (it != m_exact.end())
        return it->second;
    return m_folded.value(QString::fromUtf8(name.data(), qsizetype(name.size())).toLower(), -1);
}

int PropertyTable::indexOf(const QString& name) const
{
    // Held in a local because the view used for the lookup points into these bytes.
    const QByteArray latin = name.toUtf8();
    const auto it = m_exact.find(std::string_view(latin.constData(), size_t(latin.size())));
    if (it != m_exact.end())
        return it->second;
    return m_folded.value(name.toLower(), -1);
}

int PropertyTable::indexOfChecked(const QString& name) const
{
    const int index = indexOf(name);
    if (index < 0)
        throw EngineError(
            QStringLiteral("%1 has no property \"%2\".").arg(QLatin1String(m_interface), name));
    return index;
}

// ---- PropertySet -----------------------------------------------------------------------------

PropertySet::PropertySet(const PropertyTable& table, std::shared_ptr<ProjectState> state)
    : m_table(&table), m_state(std::move(state))
{
    // With the default bits copied and both value lists empty, a new set reads as all defaults.
    std::copy_n(table.booleanDefaults(), PropertyTable::MaxBooleans / 64, m_bits);
}

bool PropertySet::isDefault(int index) const
{
    const PropertyDef& def = m_table->at(index);
    switch (def.type) {
    case PropType::Text:
        // The setters and load functions do not store a default, so the absence of an entry is the
        // answer.
        return findIn(m_texts, index) == nullptr;
    case PropType::Boolean:
        return bit(def.boolSlot) == (def.defaultNumber != 0);
    case PropType::Integer:
    case PropType::Float:
        return findIn(m_numbers, index) == nullptr;
    }
    return true;
}

QVariant PropertySet::value(int index) const
{
    const PropertyDef& def = m_table->at(index);
    switch (def.type) {
    case PropType::Text:
        return QVariant(text(index));
    case PropType::Integer:
        return QVariant(integer(index));
    case PropType::Boolean:
        return QVariant(boolean(index));
    case PropType::Float:
        return QVariant(real(index));
    }
    return QVariant();
}

QVariant PropertySet::value(const QString& name) const
{
    return value(m_table->indexOfChecked(name));
}

void PropertySet::setValue(int index, const QVariant& v)
{
    const PropertyDef& def = m_table->at(index);
    QVariant typed;
    // A null value converts to the default, so setting it resets the property. A failed conversion
    // throws before anything is changed.
    if (!convertToType(def.type, v, def.defaultValue, typed))
        throw EngineError(QStringLiteral("%1.%2 expects a %3 value, not \"%4\".")
                              .arg(QLatin1String(m_table->interfaceName()), QLatin1String(def.name),
                                   QLatin1String(propTypeName(def.type)), v.toString()));
    switch (def.type) {
    case PropType::Text:
        setText(index, typed.toString());
        break;
    case PropType::Integer:
        setInteger(index, typed.toLongLong());
        break;
    case PropType::Boolean:
        setBoolean(index, typed.toBool());
        break;
    case PropType::Float:
        setReal(index, typed.toDouble());
        break;
    }
}

void PropertySet::setValue(const QString& name, const QVariant& v)
{
    setValue(m_table->indexOfChecked(name), v);
}

void PropertySet::resetToDefaults()
{
    const uint64_t* defaults = m_table->booleanDefaults();
    // Worked out before the clearing below, which would wipe the evidence; a set already at its
    // defaults does not mark the project modified.
    const bool changed = !m_numbers.empty() || !m_texts.empty() ||
                         !std::equal(m_bits, m_bits + PropertyTable::MaxBooleans / 64, defaults);
    m_numbers.clear();
    m_texts.clear();
    std::copy_n(defaults, PropertyTable::MaxBooleans / 64, m_bits);
    if (changed)
        touch();
}

QString PropertySet::text(int index) const
{
    const auto v = findIn(m_texts, index);
    return v ? v->text : m_table->at(index).defaultText;
}

qint64 PropertySet::integer(int index) const
{
    // Integer and Float entries share one list and a union, so the caller must use the getter of
    // the declared type: the entry does not record which member was written.
    const auto v = findIn(m_numbers, index);
    return v ? v->number : m_table->at(index).defaultNumber;
}

bool PropertySet::boolean(int index) const
{
    return bit(m_table->at(index).boolSlot);
}

double PropertySet::real(int index) const
{
    const auto v = findIn(m_numbers, index);
    return v ? v->real : m_table->at(index).defaultReal;
}

void PropertySet::setText(int index, const QString& v)
{
    // Going back to the default removes the entry instead of storing it. With an empty default,
    // setting "a" adds an entry, "a" again returns early, and an empty text erases it.
    if (v == m_table->at(index).defaultText) {
        if (!findIn(m_texts, index))
            return;
        eraseIn(m_texts, index);
    } else {
        bool created = false;
        const auto entry = slotIn(m_texts, index, created);
        // A new entry must not be compared: the old value was the default, not what the entry
        // holds. If it happened to equal v, the change would go unmarked.
        if (!created && entry->text == v)
            return;
        entry->text = v;
    }
    touch();
}

void PropertySet::setInteger(int index, qint64 v)
{
    if (v == m_table->at(index).defaultNumber) {
        if (!findIn(m_numbers, index))
            return;
        eraseIn(m_numbers, index);
    } else {
        bool created = false;
        // slotIn inserts at the sorted position, which the binary searches in findIn and eraseIn
        // depend on.
        const auto entry = slotIn(m_numbers, index, created);
        if (!created && entry->number == v)
            return;
        entry->number = v;
    }
    touch();
}

void PropertySet::setBoolean(int index, bool v)
{
    const int slot = m_table->at(index).boolSlot;
    if (bit(slot) == v)
        return;
    // The bit is known to differ from v here, so flipping it sets v.
    m_bits[slot / 64] ^= uint64_t(1) << (slot % 64);
    touch();
}

void PropertySet::setReal(int index, double v)
{
    // The comparison is exact, with no tolerance: a value that differs from the default only by
    // rounding is stored, while -0.0 equals a default of 0.0 and is not.
    if (v == m_table->at(index).defaultReal) {
        if (!findIn(m_numbers, index))
            return;
        eraseIn(m_numbers, index);
    } else {
        bool created = false;
        const auto entry = slotIn(m_numbers, index, created);
        if (!created && entry->real == v)
            return;
        entry->real = v;
    }
    touch();
}

void PropertySet::copySettingsFrom(const PropertySet& other)
{
    // Tables are compared by address, since an index means the same property only within one
    // table. A set with another table is ignored without an error.
    if (&other == this || other.m_table != m_table)
        return;
    for (int i = 0; i < m_table->size(); ++i) {
        const PropertyDef& def = m_table->at(i);
        if (def.kind != PropKind::Setting)
            continue;
        // Going through the setters means that a value at its default in the other set erases the
        // entry here, and that the project is marked only if some setting differs.
        switch (def.type) {
        case PropType::Text:
            setText(i, other.text(i));
            break;
        case PropType::Integer:
            setInteger(i, other.integer(i));
            break;
        case PropType::Boolean:
            setBoolean(i, other.boolean(i));
            break;
        case PropType::Float:
            setReal(i, other.real(i));
            break;
        }
    }
}

void PropertySet::reserve(int texts, int numbers)
{
    m_texts.reserve(texts);
    m_numbers.reserve(numbers);
}

void PropertySet::loadReal(int index, double v)
{
    // A default is skipped, not erased: loading 2.5 and then the default for the same index leaves
    // 2.5. Loading therefore expects a set still at its defaults.
    if (v == m_table->at(index).defaultReal)
        return;
    // Appends when the index is above the last one stored, otherwise falls back to a sorted
    // insert; touch is not called on either path.
    appendIn(m_numbers, index).real = v;
}

} // namespace brimvale::engine

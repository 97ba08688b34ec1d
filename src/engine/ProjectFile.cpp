/*
 * Writes a project as one XML document and reads it back into a new project. Writing walks the
 * project's objects and sends elements and attributes to a sink. Reading has parseDocument check
 * encoding, XML, root element and format version first; a Reader then walks the elements and fills
 * each object's properties through readProps. It is strict: the first unknown element or
 * attribute, bad value or repeated name stops it with a message, and no project is returned. Line
 * numbers in messages come from the original bytes, as parsing in place changes the buffer.
 */
#include "engine/ProjectFile.h"

#include "engine/ProjectFileWriter.h"

#include "engine/BVPCode.h"
#include "engine/BVPDatabase.h"
#include "engine/BVPDatabases.h"
#include "engine/BVPExtension.h"
#include "engine/BVPExtensions.h"
#include "engine/BVPField.h"
#include "engine/BVPFields.h"
#include "engine/BVPFile.h"
#include "engine/BVPFiles.h"
#include "engine/BVPLanguage.h"
#include "engine/BVPLinkDatabase.h"
#include "engine/BVPMenu.h"
#include "engine/BVPMenus.h"
#include "engine/BVPProject.h"
#include "engine/BVPRelationship.h"
#include "engine/BVPTable.h"
#include "engine/BVPTables.h"
#include "engine/TextPool.h"
#include "engine/VariantText.h"

#include <QByteArrayView>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <pugixml.hpp>
#include <string>

namespace brimvale::engine
{

namespace
{

// Written as the root element and demanded by parseDocument, so with a changed name the files
// written before could not be opened.
const char* const RootName = "BrimvaleProject";

// ---- Writing ---------------------------------------------------------------------------------

void setAttr(ProjectFileSink& out, const char* name, const QString& value)
{
    out.attribute(name, QStringView(value));
}

void setAttr(ProjectFileSink& out, const char* name, const char* keyword)
{
    // The keyword goes out as the bytes it stands in, without building a QString; the sink takes
    // bytes with a count, so the length is measured here.
    out.attribute(name, keyword, std::strlen(keyword));
}

// Must be called after begin() of the element and before a child is begun, since it sends
// attributes of the open element. Each type becomes text that readProps can parse back. A property
// not visited here gets no attribute, and the reader then leaves it as the new object has it.
void writeProps(ProjectFileSink& out, const PropertySet& props)
{
    const PropertyTable& table = props.table();
    char number[32];
    props.forEachStored([&](int index) {
        const PropertyDef& def = table.at(index);
        switch (def.type) {
        case PropType::Text:
            out.attribute(def.name, QStringView(props.text(index)));
            break;
        case PropType::Integer: {
            // The longest 64-bit number, -9223372036854775808, takes 20 characters, so 32 are
            // enough and the result needs no check. to_chars writes no zero byte, hence the
            // explicit length.
            const auto r = std::to_chars(number, number + sizeof(number), props.integer(index));
            out.attribute(def.name, number, size_t(r.ptr - number));
            break;
        }
        case PropType::Boolean:
            setAttr(out, def.name, props.boolean(index) ? "true" : "false");
            break;
        case PropType::Float: {
            // Seventeen significant digits are enough to get the same double back: 0.1 is written
            // as 0.10000000000000001. With fewer, saving and opening could change a value
            // slightly.
            const QByteArray text = QByteArray::number(props.real(index), 'g', 17);
            out.attribute(def.name, text.constData(), size_t(text.size()));
            break;
        }
        }
    });
}

// An element holding only the object's properties.
void writeObject(ProjectFileSink& out, const char* element, const PropertySet& props)
{
    out.begin(element);
    writeProps(out, props);
    out.end();
}

// Adds two attributes to the element already begun; readVariant is the reverse and uses the tag to
// know how the text is to be read.
void writeVariant(ProjectFileSink& out, const QVariant& value)
{
    setAttr(out, "type", variantTypeTag(value));
    setAttr(out, "value", variantToText(value));
}

// The words are part of the file format: readExtension compares with the same three and refuses
// others, so a new scope needs a change in both places. The return after the switch is reached
// only by a value that is no enumerator.
const char* scopeName(BVPExtension::Scope scope)
{
    switch (scope) {
    case BVPExtension::Scope::Project:
        return "project";
    case BVPExtension::Scope::Table:
        return "table";
    case BVPExtension::Scope::Field:
        return "field";
    }
    return "project";
}

// Serves both the files of an object and those of the project itself; the reader tells them apart
// by the parent element.
void writeFiles(ProjectFileSink& out, const BVPFiles& files)
{
    for (const BVPFilePtr& f : files.items())
        writeObject(out, "File", f->properties());
}

// ---- Reading ---------------------------------------------------------------------------------

// The project's own element is required: without it the file would open as a project without
// a name, which can be neither saved nor closed with a question.
QString noProjectElement(const QString& fileName)
{
    return QStringLiteral("The project file \"%1\" has no <Project> element: it is damaged or not "
                          "a project file.")
        .arg(fileName);
}

// strcmp(a, b) == 0 for the short names of the file, without a library call.
inline bool sameName(const char* a, const char* b)
{
    // Stops at the first difference or at the end of `a`; the final comparison then holds only
    // when both strings end together, so "true" matches neither "tru" nor "trues". Letter case
    // counts.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// A name in lower case, for finding names that differ only in letter case. Names in ASCII
// (nearly all) are lowered without the Unicode case tables, and one already in lower case is
// shared, not copied.
QString lowerName(const QString& name)
{
    const char16_t* chars = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype length = name.size();
    bool upper = false;
    for (qsizetype i = 0; i < length; ++i) {
        // One character outside ASCII sends the whole name to toLower(), since its lower form
        // comes from the Unicode tables and may even have another length.
        if (chars[i] >= 0x80)
            return name.toLower();
        upper = upper || (chars[i] >= u'A' && chars[i] <= u'Z');
    }
    if (!upper)
        return name;
    // The loop below writes each position, so the string can start uninitialized; "OrderId"
    // becomes "orderid" by adding 32 to its two capitals.
    QString lower(length, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(lower.data());
    for (qsizetype i = 0; i < length; ++i)
        out[i] = chars[i] >= u'A' && chars[i] <= u'Z' ? char16_t(chars[i] + 32) : chars[i];
    return lower;
}

inline char16_t lowerAscii(char16_t c)
{
    // Characters outside ASCII come back unchanged, so a caller must have ruled them out or lower
    // the name in another way.
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// The names of one kind read so far (the objects, or the fields of one object), to find a
// name given again that differs only in letter case or not at all: two names are one when
// their lowerName() is. An ASCII name (nearly all) is hashed and compared as it stands,
// lowered letter by letter; only the others are lowered through the Unicode tables. The set
// keeps views of the names: the objects holding them outlive it.
class FoldedNames
{
public:
    // Forgets the names, keeping the room they took.
    void clear()
    {
        // Frees only the slots in use, so clearing costs as much as the number of names held, not
        // the size of the table. This matters for the field names, which are cleared for each
        // object.
        for (const Entry& e : m_entries)
            m_slots[e.slot] = 0;
        m_entries.clear();
        m_folded.clear();
    }

    // The position given with an earlier name that is `name` but for letter case; -1 when
    // there is none, and `name` is then kept with `position`.
    int add(QStringView name, int position)
    {
        Entry entry{name, 0, 0, position, -1};
        uint64_t hash = 0xCBF29CE484222325ull;
        const char16_t* chars = name.utf16();
        for (qsizetype i = 0; i < name.size(); ++i) {
            if (chars[i] >= 0x80) {
                // The index the lowered name gets when it is pushed below. The hash begun so far
                // is dropped and started again over the lowered form, so that names equal after
                // lowering also have equal hashes.
                entry.folded = int(m_folded.size());
                break;
            }
            // Each letter is lowered before it goes into the hash, so "Id" and "ID" get the same
            // value and are looked for from the same slot.
            hash = (hash ^ lowerAscii(chars[i])) * 0x100000001B3ull;
        }
        if (entry.folded >= 0) {
            m_folded.push_back(name.toString().toLower());
            hash = 0xCBF29CE484222325ull;
            for (const QChar c : std::as_const(m_folded.back()))
                hash = (hash ^ c.unicode()) * 0x100000001B3ull;
        }
        // The slot is taken from the low bits only; mixing in the high bits lets them count too.
        entry.hash = hash ^ (hash >> 29);
        // At most half the slots are used: with 64 slots, the 33rd name first makes the table grow
        // to 128. The probe below relies on this, as it ends only at a match or a free slot. An
        // empty table grows here as well, so the mask is valid from the first name on.
        if ((m_entries.size() + 1) * 2 > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(entry.hash) & mask;; i = (i + 1) & mask) {
            const uint32_t slot = m_slots[i];
            if (slot == 0) {
                entry.slot = uint32_t(i);
                m_slots[i] = uint32_t(m_entries.size() + 1);
                m_entries.push_back(entry);
                return -1;
            }
            const Entry& other = m_entries[slot - 1];
            // Comparing the hashes first spares most letter comparisons; same() still decides, as
            // different names may share a hash.
            if (other.hash == entry.hash && same(other, entry)) {
                // The name is not kept, so its lowered form, the last one pushed, goes too;
                // m_folded then holds only forms that an entry refers to.
                if (entry.folded >= 0)
                    m_folded.pop_back();
                return other.position;
            }
        }
    }

private:
    struct Entry {
        QStringView name;
        uint64_t hash;
        // Where the entry stands in m_slots, kept so that clear() can free the slot without
        // probing; grow() has to set it anew.
        uint32_t slot;
        int position;
        int folded; // the name lowered in m_folded, when it is not ASCII; -1 for ASCII
    };

    bool same(const Entry& a, const Entry& b) const
    {
        if (a.folded < 0 && b.folded < 0) {
            if (a.name.size() != b.name.size())
                return false;
            const char16_t* x = a.name.utf16();
            const char16_t* y = b.name.utf16();
            for (qsizetype i = 0; i < a.name.size(); ++i)
                if (lowerAscii(x[i]) != lowerAscii(y[i]))
                    return false;
            return true;
        }
        // A name with a character outside ASCII can lower to pure ASCII: the Kelvin sign U+212A
        // becomes "k". An ASCII entry may therefore equal one kept in m_folded, and both are
        // brought to the same lowered form before comparing.
        const QString x = a.folded < 0 ? lowerName(a.name.toString()) : m_folded[size_t(a.folded)];
        const QString y = b.folded < 0 ? lowerName(b.name.toString()) : m_folded[size_t(b.folded)];
        return x == y;
    }

    void grow()
    {
        // Doubling from 64 keeps the size a power of two, which the mask needs. The entries are
        // placed again by their stored hashes; no names are compared, as the entries are already
        // known to differ.
        const size_t size = std::max<size_t>(64, m_slots.size() * 2);
        m_slots.assign(size, 0);
        for (size_t n = 0; n < m_entries.size(); ++n) {
            Entry& e = m_entries[n];
            size_t i = size_t(e.hash) & (size - 1);
            while (m_slots[i] != 0)
                i = (i + 1) & (size - 1);
            m_slots[i] = uint32_t(n + 1);
            e.slot = uint32_t(i);
        }
    }

    std::vector<uint32_t> m_slots; // an entry's index + 1; 0 is free; a power of two in size
    std::vector<Entry> m_entries;
    std::vector<QString> m_folded;
};

// The file's bytes as they were before parsing in place changed them (for line numbers).
using OriginalBytes = std::function<QByteArray()>;

int lineAt(const QByteArray& bytes, ptrdiff_t offset)
{
    offset = std::clamp<ptrdiff_t>(offset, 0, bytes.size());
    return int(std::count(bytes.constData(), bytes.constData() + offset, '\n')) + 1;
}

class Reader
{
public:
    // Keeps references to all three arguments, so they must outlive the Reader. The message of a
    // failure is written straight into the caller's `error`.
    Reader(const OriginalBytes& original, const QString& fileName, QString& error)
        : m_original(original), m_fileName(fileName), m_error(error)
    {
    }

    bool readProject(pugi::xml_node root, BVPProject& project);

private:
    // Fetches the original bytes on each call and counts line breaks from the start, so it is
    // meant for error messages only, not for the normal path of reading.
    int lineOf(ptrdiff_t offset) const { return lineAt(m_original(), offset); }
    QString where(pugi::xml_node node) const
    {
        return QStringLiteral("element <%1>, line %2")
            .arg(QString::fromUtf8(node.name()))
            .arg(lineOf(node.offset_debug()));
    }
    // Returns false so that a caller can end with "return fail(...)". The callers up the chain
    // stop at false as well, so the first message is the one that stays.
    bool fail(const QString& message)
    {
        m_error = message;
        return false;
    }
    bool unknownElement(pugi::xml_node node)
    {
        return fail(QStringLiteral("The project file \"%1\" contains the unknown element <%2> "
                                   "(line %3).")
                        .arg(m_fileName, QString::fromUtf8(node.name()))
                        .arg(lineOf(node.offset_debug())));
    }
    bool unknownAttribute(pugi::xml_node node, pugi::xml_attribute attr, const char* iface)
    {
        return fail(QStringLiteral("The project file \"%1\" names the unknown property \"%2\" "
                                   "of %3 (%4).")
                        .arg(m_fileName, QString::fromUtf8(attr.name()), QLatin1String(iface),
                             where(node)));
    }
    // XML allows an attribute once per element; the parser keeps both, so the reader says so.
    bool attributeTwice(pugi::xml_node node, pugi::xml_attribute attr)
    {
        return fail(QStringLiteral("The project file \"%1\" gives the attribute \"%2\" twice (%3).")
                        .arg(m_fileName, QString::fromUtf8(attr.name()), where(node)));
    }
    bool badValue(pugi::xml_node node, pugi::xml_attribute attr, const char* type)
    {
        return fail(QStringLiteral("The project file \"%1\" gives the %2 property \"%3\" the "
                                   "value \"%4\", which is not of that type (%5).")
                        .arg(m_fileName, QLatin1String(type), QString::fromUtf8(attr.name()),
                             QString::fromUtf8(attr.value()), where(node)));
    }

    bool readProps(pugi::xml_node node, PropertySet& props);
    bool readFixed(pugi::xml_node node, std::initializer_list<const char*> allowed);
    bool readVariant(pugi::xml_node node, QVariant& out);
    bool readChildren(pugi::xml_node node, const char* allowedChild);
    bool readTable(pugi::xml_node node, BVPDatabase& db, const std::shared_ptr<ProjectState>& s);
    bool readExtension(pugi::xml_node node, BVPExtension& extension);
    bool readRelationship(pugi::xml_node node, BVPRelationship& r);
    bool readPhrase(pugi::xml_node node, BVPLanguage& language);

    // What elements of one kind held lately (which properties follow which, the number of
    // texts and numbers), and each property's pool of texts.
    struct Hints {
        struct Followers {
            // The property tried first, then the one it displaced; -1 while none is known.
            int first = -1;
            int second = -1;
        };
        std::vector<Followers> after; // by the previous attribute's property + 1
        int texts = 0;
        int numbers = 0;
        // Which element last set each property (a number per element read), so a property
        // given twice in one element is found without a search.
        std::vector<unsigned> setIn;
        unsigned element = 0;
        // Each property's name with its zero byte, in whole 8-byte words padded with zeros,
        // for comparing names a word at a time.
        struct Name {
            uint32_t length;
            uint32_t word; // the first of its words in `words`
        };
        std::vector<Name> names;
        std::vector<uint64_t> words;
        // Whether an attribute's name is that of the property. `room` is how many bytes may be
        // read from `name` on: the parser leaves the name, its zero byte, the "=" and a quote
        // before the value, so the bytes up to the value's start are the file's. Without that
        // much room the name is not the property's (or its value is not where the parser puts
        // it), and the lookup by name decides.
        bool isNamed(int index, const char* name, size_t room) const
        {
            const Name& n = names[size_t(index)];
            const size_t total = n.length + 1; // with the zero byte
            // In Id="5" the value begins 4 bytes after the name: two letters, the byte turned to
            // zero and the quote. Here `total` is 3, so a room of 4 is just enough.
            if (room < total + 1)
                return false;
            const uint64_t* expected = &words[n.word];
            size_t i = 0;
            // Whole words first. The zero byte is part of the comparison, so a longer name that
            // merely begins like the property's is refused. A name of seven letters fills one word
            // and is decided right after the loop.
            for (; i + 8 <= total; i += 8) {
                uint64_t w;
                std::memcpy(&w, name + i, 8);
                if (w != *expected++)
                    return false;
            }
            if (i == total)
                return true;
            // The last bytes: as the word that ends with them, or as a word masked to them.
            const char* bytes = reinterpret_cast<const char*>(&words[n.word]);
            // The last 8 bytes may overlap those compared before, which spares a loop over the
            // rest: with 9 letters `total` is 10, the loop covers bytes 0 to 7 and this word bytes
            // 2 to 9. Nothing past `total` is read.
            if (total >= 8) {
                uint64_t w, e;
                std::memcpy(&w, name + total - 8, 8);
                std::memcpy(&e, bytes + total - 8, 8);
                return w == e;
            }
            // On a little-endian machine the first bytes of the name are the low bytes of the
            // word, so the mask keeps the first `total` bytes. For 6 letters `total` is 7, the
            // shift is 8 and the top byte is dropped; the expected word is zero there.
            if constexpr (std::endian::native == std::endian::little) {
                if (room >= 8) {
                    uint64_t w;
                    std::memcpy(&w, name, 8);
                    return (w & (~uint64_t(0) >> (8 * (8 - total)))) == *expected;
                }
            }
            // Left for short names with less than 8 bytes of room, where loading a word would read
            // past the stretch `room` vouches for, and for other byte orders.
            for (size_t k = 0; k < total; ++k)
                if (name[k] != bytes[k])
                    return false;
            return true;
        }
        std::vector<TextPool> pools;
    };
    Hints& hintsFor(const PropertyTable& table);

    // A second object, or a second field of one object, whose name differs from one before
    // only in letter case or not at all: the engine finds objects and fields by name.
    bool sameNameTwice(pugi::xml_node node, const char* what, const QString& first,
                       const QString& second)
    {
        return fail(QStringLiteral("The project file \"%1\" holds two %2 of one name, \"%3\" and "
                                   "\"%4\" (%5).")
                        .arg(m_fileName, QLatin1String(what), first, second, where(node)));
    }

    const OriginalBytes& m_original;
    const QString& m_fileName;
    QString& m_error;
    // One Hints per property table, told by the table's address. They are held by pointer, so a
    // Hints stays in place when the vector grows and references returned by hintsFor stay valid.
    std::vector<std::pair<const PropertyTable*, std::unique_ptr<Hints>>> m_hints;
    FoldedNames m_tableNames; // the objects' names, with each object's position
    FoldedNames m_fieldNames; // those of the fields of the object being read
};

// Finds each attribute's property in up to three steps: the two followers remembered for the
// previous property, the next eight in declaration order, then the lookup by name. The first two
// only save time, so attributes may come in any order. Values are loaded one at a time: on failure
// `props` is left partly filled, and the caller must give the object up.
bool Reader::readProps(pugi::xml_node node, PropertySet& props)
{
    const PropertyTable& table = props.table();
    Hints& cache = hintsFor(table);
    // Elements of one kind mostly carry the same attributes: make room for as many texts and
    // numbers as the last one had.
    props.reserve(cache.texts, cache.numbers);
    // The number stands for this element in setIn, where 0 means not set yet. When the counter
    // wraps to 0, old marks could be taken for new ones, so they are cleared and counting starts
    // again at 1.
    if (++cache.element == 0) {
        std::fill(cache.setIn.begin(), cache.setIn.end(), 0u);
        cache.element = 1;
    }
    const unsigned element = cache.element;
    int texts = 0, numbers = 0;
    int previous = -1;
    for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
        const char* name = attr.name();
        const char* text = attr.value();
        const uintptr_t nameAt = reinterpret_cast<uintptr_t>(name);
        const uintptr_t textAt = reinterpret_cast<uintptr_t>(text);
        const size_t room = textAt > nameAt ? size_t(textAt - nameAt) : 0;
        // Try the two properties that followed the previous one lately (an optional property
        // in between comes and goes) before looking the name up.
        Hints::Followers& followers = cache.after[size_t(previous + 1)];
        int index = -1;
        if (followers.first >= 0 && cache.isNamed(followers.first, name, room)) {
            index = followers.first;
        } else if (followers.second >= 0 && cache.isNamed(followers.second, name, room)) {
            index = followers.second;
            // The one found moves to the front, as the next elements are likely to look alike. If
            // A was followed by B and later by C, the pair is C, B; an element with A, B again
            // finds B in second place and makes the pair B, C.
            std::swap(followers.first, followers.second);
        } else {
            // The writer puts properties in declaration order: the next ones after the previous
            // attribute's property are the likely ones.
            for (int i = previous + 1; i < table.size() && i <= previous + 8; ++i) {
                if (cache.isNamed(i, name, room)) {
                    index = i;
                    break;
                }
            }
            // Reached by attributes in an unusual order and by names isNamed() could not judge for
            // lack of room. Only this lookup can declare a name unknown.
            if (index < 0)
                index = table.indexOf(std::string_view(name));
            if (index < 0)
                return unknownAttribute(node, attr, table.interfaceName());
            // This property becomes the first guess after the previous one; the former first guess
            // moves back and the older second one is forgotten.
            followers.second = followers.first;
            followers.first = index;
        }
        previous = index;
        // Each element has its own number, so an equal mark can only come from an earlier
        // attribute of this same element. Without the check the second value would be loaded as
        // well, unnoticed.
        if (cache.setIn[size_t(index)] == element)
            return attributeTwice(node, attr);
        cache.setIn[size_t(index)] = element;
        const PropertyDef& def = table.at(index);
        switch (def.type) {
        case PropType::Text:
            props.loadText(index, cache.pools[size_t(index)].text(text));
            ++texts;
            break;
        case PropType::Integer: {
            ++numbers;
            // Short unsigned numbers (most of them) directly; the others through from_chars.
            qint64 n = 0;
            const char* p = text;
            // Stops after 18 digits, which cannot overflow: 999999999999999999 is below
            // 9223372036854775807. "42" ends at the zero byte with n = 42. "-5" stops at once and
            // a number of 19 digits stops before its end; both then go through from_chars.
            while (*p >= '0' && *p <= '9' && p - text < 18)
                n = n * 10 + (*p++ - '0');
            if (*p != '\0' || p == text) {
                long long parsed = 0;
                const char* end = text + std::strlen(text);
                const auto r = std::from_chars(text, end, parsed);
                // The whole text must be the number: "12a" leaves r.ptr at the "a", while an empty
                // text, a lone "-" or a number too large for 64 bits gives an error code.
                if (r.ec != std::errc() || r.ptr != end || r.ptr == text)
                    return badValue(node, attr, "Integer");
                n = qint64(parsed);
            }
            props.loadNumber(index, n);
            break;
        }
        case PropType::Boolean:
            // Only these four spellings are accepted, and in this letter case: "True" is refused.
            // The writer uses "true" and "false".
            if (sameName("true", text) || sameName("1", text))
                props.loadBoolean(index, true);
            else if (sameName("false", text) || sameName("0", text))
                props.loadBoolean(index, false);
            else
                return badValue(node, attr, "Boolean");
            break;
        case PropType::Float: {
            ++numbers;
            bool ok = false;
            // QByteArray converts numbers in the C locale whatever the user's settings are, so the
            // decimal sign is a point here as in writeProps.
            const double d = QByteArray(text).toDouble(&ok);
            if (!ok)
                return badValue(node, attr, "Float");
            props.loadReal(index, d);
            break;
        }
        }
    }
    // Stored only after a whole element was read, as the reservation for the next one of its kind.
    // Booleans are in neither count.
    cache.texts = texts;
    cache.numbers = numbers;
    return true;
}

// Builds the hints at the first element of a kind and returns the same ones afterwards. The linear
// search is enough, since the reader knows only a few kinds of elements.
Reader::Hints& Reader::hintsFor(const PropertyTable& table)
{
    for (auto& [t, hints] : m_hints)
        if (t == &table)
            return *hints;
    auto hints = std::make_unique<Hints>();
    hints->pools.resize(size_t(table.size()));
    // One entry more than there are properties: entry 0 holds what comes first in an element, when
    // `previous` is still -1.
    hints->after.resize(size_t(table.size()) + 1);
    hints->setIn.resize(size_t(table.size()));
    for (int i = 0; i < table.size(); ++i) {
        const char* name = table.at(i).name;
        const size_t length = std::strlen(name);
        const size_t first = hints->words.size();
        // The position in `words` is kept, not a pointer, because the resize for each further name
        // may move the storage.
        hints->names.push_back({uint32_t(length), uint32_t(first)});
        // Room for the name and its zero byte, rounded up to whole words: 7 letters take one word,
        // 8 letters take two. New words start as zero, so the terminator and the padding that
        // isNamed() compares need not be copied.
        hints->words.resize(first + (length + 1 + 7) / 8, 0);
        std::memcpy(&hints->words[first], name, length);
    }
    m_hints.emplace_back(&table, std::move(hints));
    return *m_hints.back().second;
}

// Checks the attributes of elements that have no PropertySet. Only unknown and repeated ones are
// refused; a missing one passes and later reads as an empty text, which is what pugixml returns
// for an attribute that is not there.
bool Reader::readFixed(pugi::xml_node node, std::initializer_list<const char*> allowed)
{
    for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
        bool known = false;
        for (const char* a : allowed)
            known = known || std::strcmp(a, attr.name()) == 0;
        if (!known)
            return fail(QStringLiteral("The project file \"%1\" contains the unknown attribute "
                                       "\"%2\" (%3).")
                            .arg(m_fileName, QString::fromUtf8(attr.name()), where(node)));
        // Compares with each attribute before this one. The work grows with the square of their
        // number, which stays small: only names from `allowed` get this far, and the first repeat
        // ends the reading.
        for (pugi::xml_attribute before = node.first_attribute(); before != attr;
             before = before.next_attribute())
            if (std::strcmp(before.name(), attr.name()) == 0)
                return attributeTwice(node, attr);
    }
    return true;
}

bool Reader::readVariant(pugi::xml_node node, QVariant& out)
{
    const QString tag = QString::fromUtf8(node.attribute("type").value());
    const QString text = QString::fromUtf8(node.attribute("value").value());
    // A missing or empty type counts as text. For the other tags variantFromText decides whether
    // the text fits.
    if (!variantFromText(tag.isEmpty() ? QStringLiteral("text") : tag, text, out))
        return fail(QStringLiteral("The project file \"%1\" holds a setting value \"%2\" that is "
                                   "not of type \"%3\" (%4).")
                        .arg(m_fileName, text, tag, where(node)));
    return true;
}

// With nullptr no child element is accepted at all. Nodes other than elements are passed over, so
// text inside an element is ignored, not refused.
bool Reader::readChildren(pugi::xml_node node, const char* allowedChild)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (allowedChild == nullptr || std::strcmp(child.name(), allowedChild) != 0)
            return unknownElement(child);
    }
    return true;
}

// Reads one object with its fields and files. Its own properties come first, because the check
// against earlier objects needs the name. The object joins the database last, once all that it
// holds was read; on failure it is dropped.
bool Reader::readTable(pugi::xml_node node, BVPDatabase& db,
                       const std::shared_ptr<ProjectState>& state)
{
    auto table = std::make_shared<BVPTable>(state);
    if (!readProps(node, table->properties()))
        return false;
    const QString tableName = table->TblName();
    // Count() is the position this object will get when it is appended, so a later clash can find
    // it through items(). This holds because an accepted name is followed either by the append or
    // by a failure that ends the reading.
    const int sameTable = m_tableNames.add(tableName, db.Tables()->Count());
    if (sameTable >= 0)
        return sameNameTwice(node, "objects", db.Tables()->items()[size_t(sameTable)]->TblName(),
                             tableName);
    BVPFields& fields = *table->Fields();
    BVPFiles& files = *table->Files();
    // Field names need to differ within one object only. Without clearing, an "Id" in the second
    // object would clash with the "Id" of the first.
    m_fieldNames.clear();
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        const char* name = child.name();
        if (std::strcmp(name, "Field") == 0) {
            auto field = std::make_shared<BVPField>(state);
            if (!readProps(child, field->properties()) || !readChildren(child, nullptr))
                return false;
            const QString fieldName = field->FldName();
            const int sameField = m_fieldNames.add(fieldName, fields.Count());
            if (sameField >= 0)
                return sameNameTwice(child, "fields", fields.items()[size_t(sameField)]->FldName(),
                                     fieldName);
            fields.append(std::move(field));
        } else if (std::strcmp(name, "File") == 0) {
            auto file = std::make_shared<BVPFile>(state);
            if (!readProps(child, file->properties()) || !readChildren(child, nullptr))
                return false;
            files.append(std::move(file));
        } else {
            return unknownElement(child);
        }
    }
    db.Tables()->append(std::move(table));
    return true;
}

// Reads the extension's own properties, then its settings, of which there may be none. Each
// setting is checked for its attributes, its scope and its value before it is stored.
bool Reader::readExtension(pugi::xml_node node, BVPExtension& extension)
{
    if (!readProps(node, extension.properties()))
        return false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::strcmp(child.name(), "Setting") != 0)
            return unknownElement(child);
        if (!readFixed(child, {"scope", "table", "field", "name", "type", "value"}) ||
            !readChildren(child, nullptr))
            return false;
        const char* scopeText = child.attribute("scope").value();
        // This default stays only when the text is "project". A missing scope arrives as an empty
        // text, matches none of the three words and is refused.
        BVPExtension::Scope scope = BVPExtension::Scope::Project;
        if (std::strcmp(scopeText, "table") == 0)
            scope = BVPExtension::Scope::Table;
        else if (std::strcmp(scopeText, "field") == 0)
            scope = BVPExtension::Scope::Field;
        else if (std::strcmp(scopeText, "project") != 0)
            return fail(QStringLiteral("The project file \"%1\" holds an extension setting of "
                                       "the unknown scope \"%2\" (%3).")
                            .arg(m_fileName, QString::fromUtf8(scopeText), where(child)));
        QVariant value;
        if (!readVariant(child, value))
            return false;
        // The object and field names are passed on as given for each scope. The writer leaves out
        // those a scope does not need, and they then arrive here as empty texts.
        extension.SetSetting(scope, QString::fromUtf8(child.attribute("table").value()),
                             QString::fromUtf8(child.attribute("field").value()),
                             QString::fromUtf8(child.attribute("name").value()), value);
    }
    return true;
}

// The pairs are handed to SetFields one by one in file order, which is the order in which write()
// took them from fieldPairs().
bool Reader::readRelationship(pugi::xml_node node, BVPRelationship& r)
{
    if (!readProps(node, r.properties()))
        return false;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (std::strcmp(child.name(), "FieldPair") != 0)
            return unknownElement(child);
        if (!readFixed(child, {"master", "detail"}) || !readChildren(child, nullptr))
            return false;
        r.SetFields(QString::fromUtf8(child.attribute("master").value()),
                    QString::fromUtf8(child.attribute("detail").value()));
    }
    return true;
}

bool Reader::readPhrase(pugi::xml_node node, BVPLanguage& language)
{
    if (!readFixed(node, {"kind", "lang", "owner", "field", "id", "text"}) ||
        !readChildren(node, nullptr))
        return false;
    const char* kindText = node.attribute("kind").value();
    BVPLanguage::Kind kind;
    // `kind` starts without a value, so it is used only after KindOfName has accepted the text. A
    // missing kind attribute is handed over as an empty text.
    if (!BVPLanguage::KindOfName(kindText, kind))
        return fail(QStringLiteral("The project file \"%1\" holds a phrase of the unknown kind "
                                   "\"%2\" (%3).")
                        .arg(m_fileName, QString::fromUtf8(kindText), where(node)));
    // The writer leaves out an empty owner or field; a missing attribute reads as an empty text
    // here, so nothing is lost by that.
    language.load(kind, QString::fromUtf8(node.attribute("lang").value()),
                  QString::fromUtf8(node.attribute("owner").value()),
                  QString::fromUtf8(node.attribute("field").value()),
                  QString::fromUtf8(node.attribute("id").value()),
                  QString::fromUtf8(node.attribute("text").value()));
    return true;
}

// Walks the children of the root once and hands each to the code for its element name. They may
// come in any order, and all but <Project> may be missing. The two flags keep <Project> and
// <Database> single; menus, link databases and the like are appended as they come, so their order
// in the file is kept.
bool Reader::readProject(pugi::xml_node root, BVPProject& project)
{
    const std::shared_ptr<ProjectState>& state = project.state();
    bool seenProject = false;
    bool seenDatabase = false;
    for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        const char* name = node.name();
        if (std::strcmp(name, "Project") == 0 && !seenProject) {
            seenProject = true;
            if (!readProps(node, project.properties()) || !readChildren(node, nullptr))
                return false;
        } else if (std::strcmp(name, "Setting") == 0) {
            if (!readFixed(node, {"name", "type", "value"}) || !readChildren(node, nullptr))
                return false;
            QVariant value;
            if (!readVariant(node, value))
                return false;
            project.SetSetting(QString::fromUtf8(node.attribute("name").value()), value);
        } else if (std::strcmp(name, "Database") == 0 && !seenDatabase) {
            seenDatabase = true;
            BVPDatabase& db = *project.Database();
            if (!readProps(node, db.properties()))
                return false;
            // Each object's elements are dropped once read: their memory goes to the objects
            // that follow, so opening needs little more than the file and the project.
            for (pugi::xml_node t = node.first_child(); t;) {
                // Taken before `t` is removed, as a removed node can no longer lead to its
                // sibling.
                const pugi::xml_node next = t.next_sibling();
                if (t.type() == pugi::node_element) {
                    if (std::strcmp(t.name(), "Table") != 0)
                        return unknownElement(t);
                    if (!readTable(t, db, state))
                        return false;
                }
                node.remove_child(t);
                t = next;
            }
            // Set also for a <Database> without objects, so that write() puts the element out
            // again.
            project.setHasDatabase(true);
        } else if (std::strcmp(name, "LinkDatabase") == 0) {
            auto db = std::make_shared<BVPLinkDatabase>(state);
            if (!readProps(node, db->properties()) || !readChildren(node, nullptr))
                return false;
            project.LinkDatabases()->append(std::move(db));
        } else if (std::strcmp(name, "Relationship") == 0) {
            auto r = std::make_shared<BVPRelationship>(state);
            if (!readRelationship(node, *r))
                return false;
            project.appendRelationship(std::move(r));
        } else if (std::strcmp(name, "Menu") == 0) {
            auto menu = std::make_shared<BVPMenu>(state);
            if (!readProps(node, menu->properties()) || !readChildren(node, nullptr))
                return false;
            project.Menus()->append(std::move(menu));
        } else if (std::strcmp(name, "Code") == 0) {
            auto code = std::make_shared<BVPCode>(state);
            if (!readProps(node, code->properties()) || !readChildren(node, nullptr))
                return false;
            project.appendCode(std::move(code));
        } else if (std::strcmp(name, "Extension") == 0) {
            auto extension = std::make_shared<BVPExtension>(state);
            if (!readExtension(node, *extension))
                return false;
            project.Extensions()->append(std::move(extension));
        } else if (std::strcmp(name, "Phrase") == 0) {
            if (!readPhrase(node, *project.Language()))
                return false;
        } else if (std::strcmp(name, "File") == 0) {
            auto file = std::make_shared<BVPFile>(state);
            if (!readProps(node, file->properties()) || !readChildren(node, nullptr))
                return false;
            project.Files()->append(std::move(file));
        } else {
            // Also the end for a second <Project> or <Database>: once the flag is set, the name
            // matches no branch and is reported as unknown.
            return unknownElement(node);
        }
    }
    // Can only be judged after the loop, because <Project> may stand anywhere among the children.
    if (!seenProject)
        return fail(noProjectElement(m_fileName));
    return true;
}

// No whitespace conversion in attributes. As a fragment, text outside the root element is kept
// (a document parse drops it silently), so that the reader can refuse it.
const unsigned ParseFlags = pugi::parse_escapes | pugi::parse_fragment;

// Where the first byte lies that is not part of well-formed UTF-8 (overlong forms, surrogates
// and code points past U+10FFFF are not); -1 when there is none. Only for the message: the
// check itself is Qt's, which is faster.
qsizetype firstInvalidUtf8(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    qsizetype i = 0;
    while (i < n) {
        // Skips eight ASCII bytes at a time: the mask tests the top bit of all eight at once,
        // whatever the byte order. memcpy is used because p + i need not be aligned for a word.
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, sizeof(word));
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // the range of the second byte
        // Bytes 80 to BF only continue a character, and C0 and C1 could only start overlong forms,
        // so two-byte characters begin at C2.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0; // no overlong form
            else if (c == 0xED)
                high = 0x9F; // no surrogate
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F; // nothing past U+10FFFF
        } else {
            return i;
        }
        // The length is tested first, so the following bytes are read only when they exist; a
        // character cut off at the end counts as invalid. In Latin-1 an e with acute accent is E9,
        // which asks for three bytes here; a plain letter after it is below 80, so the position of
        // the E9 is returned.
        if (i + length > n || p[i + 1] < low || p[i + 1] > high)
            return i;
        for (int k = 2; k < length; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
        i += length;
    }
    return -1;
}

// Parses `data` (in place when `inPlace`: the buffer is then changed and must outlive `doc`).
// The UTF-16 or UTF-32 form of a file, told by its byte-order mark or by the zero bytes of
// its first character ("<" or a blank); empty for anything else.
const char* WideEncodingOf(const QByteArray& data)
{
    const auto starts = [&data](std::initializer_list<unsigned char> bytes) {
        if (data.size() < qsizetype(bytes.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char b : bytes)
            if (static_cast<unsigned char>(data.at(i++)) != b)
                return false;
        return true;
    };
    // UTF-32 is tested first, because its little-endian mark FF FE 00 00 begins with the UTF-16
    // mark FF FE.
    if (starts({0xFF, 0xFE, 0x00, 0x00}) || starts({0x00, 0x00, 0xFE, 0xFF}))
        return "UTF-32";
    if (starts({0xFF, 0xFE}) || starts({0xFE, 0xFF}))
        return "UTF-16";
    if (data.size() < 4)
        return "";
    // Without a mark the zero bytes tell: "<B" is 3C 00 42 00 in little-endian UTF-16 and 00 3C 00
    // 42 in big-endian, while a single "<" in UTF-32 has three zeros before or after it.
    const bool zero[4] = {data.at(0) == 0, data.at(1) == 0, data.at(2) == 0, data.at(3) == 0};
    if ((!zero[0] && zero[1] && zero[2] && zero[3]) || (zero[0] && zero[1] && zero[2] && !zero[3]))
        return "UTF-32";
    if ((!zero[0] && zero[1] && !zero[2] && zero[3]) ||
        (zero[0] && !zero[1] && zero[2] && !zero[3]))
        return "UTF-16";
    return "";
}

// Checks from the outside in: encoding, XML, one root element, its name, the version and last the
// root's attributes. The first check that fails sets `error` and ends the function. On success
// `doc` holds the tree, and its first element is the project's root.
bool parseDocument(pugi::xml_document& doc, QByteArray& data, bool inPlace,
                   const OriginalBytes& original, const QString& fileName, QString& error)
{
    // Comes before the UTF-8 check, since ASCII letters in UTF-16 are letters and zero bytes,
    // which are valid UTF-8. That check would let them pass, and the XML error would not tell the
    // cause.
    if (const char* wide = WideEncodingOf(data); *wide) {
        error = QStringLiteral("The project file \"%1\" is not written in UTF-8 but in %2: save "
                               "it as UTF-8 and open it again.")
                    .arg(fileName, QLatin1String(wide));
        return false;
    }
    // The parser takes bytes as they are: a file in another encoding would open with its
    // texts silently changed.
    if (!QByteArrayView(data).isValidUtf8()) {
        // This slower search is made only after the check has failed. A result of -1 is raised to
        // 0, so the message names a line in any case.
        const qsizetype bad = firstInvalidUtf8(data);
        error = QStringLiteral("The project file \"%1\" is not valid UTF-8 (line %2): it may be "
                               "written in another encoding, such as Latin-1. Save it as UTF-8 "
                               "and open it again.")
                    .arg(fileName)
                    .arg(lineAt(original(), std::max<qsizetype>(bad, 0)));
        return false;
    }
    // In place, the names and values of the tree point into `data`, and the parser writes zero
    // bytes and resolved escapes over it. Otherwise it works on a copy of its own and `data` stays
    // as it was. The encoding is named so that the parser does not have to guess it.
    const pugi::xml_parse_result result =
        inPlace ? doc.load_buffer_inplace(data.data(), size_t(data.size()), ParseFlags,
                                          pugi::encoding_utf8)
                : doc.load_buffer(data.constData(), size_t(data.size()), ParseFlags,
                                  pugi::encoding_utf8);
    if (!result) {
        error = QStringLiteral("The project file \"%1\" is not valid XML (it may be damaged or "
                               "cut short): %2 at line %3.")
                    .arg(fileName, QString::fromUtf8(result.description()))
                    .arg(lineAt(original(), result.offset));
        return false;
    }
    // One root element and nothing but comments and blanks around it.
    pugi::xml_node root;
    pugi::xml_node stray;
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        // The first element is the root; a further element, or text beside it, is stray. Blanks
        // and comments make no nodes under these flags, so they pass unseen.
        if (node.type() == pugi::node_element && !root)
            root = node;
        else if (!stray && (node.type() == pugi::node_element || node.type() == pugi::node_pcdata ||
                            node.type() == pugi::node_cdata))
            stray = node;
    }
    // As a fragment, even a document without an element parses without an error, so the missing
    // root has to be found here.
    if (!root) {
        error = QStringLiteral("The project file \"%1\" is not valid XML (it may be damaged or "
                               "cut short): no root element.")
                    .arg(fileName);
        return false;
    }
    if (stray) {
        error = QStringLiteral("The project file \"%1\" holds content outside its root element "
                               "(line %2): it may be damaged.")
                    .arg(fileName)
                    .arg(lineAt(original(), stray.offset_debug()));
        return false;
    }
    if (std::strcmp(root.name(), RootName) != 0) {
        error = QStringLiteral("The file \"%1\" is not a project file (its root element is <%2>, "
                               "not <%3>).")
                    .arg(fileName, QString::fromUtf8(root.name()), QLatin1String(RootName));
        return false;
    }
    const pugi::xml_attribute version = root.attribute("version");
    // A missing attribute gives 0, and so does a text that does not begin with a number, so the
    // test for less than 1 catches both along with negative numbers.
    const int v = version.as_int(0);
    if (!version || v < 1) {
        error =
            QStringLiteral("The project file \"%1\" has no valid format version.").arg(fileName);
        return false;
    }
    // Tested before other attributes and elements are looked at, so a file in a later format gets
    // this message and not one about a name this program does not know.
    if (v > ProjectFile::FormatVersion) {
        error = QStringLiteral("The project file \"%1\" was written in format version %2 by a "
                               "newer program; this program reads up to version %3.")
                    .arg(fileName)
                    .arg(v)
                    .arg(ProjectFile::FormatVersion);
        return false;
    }
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        if (std::strcmp(a.name(), "version") != 0) {
            error = QStringLiteral("The project file \"%1\" contains the unknown attribute \"%2\" "
                                   "on its root element.")
                        .arg(fileName, QString::fromUtf8(a.name()));
            return false;
        }
        // `version` is the first attribute of that name. pugixml compares attributes by identity,
        // not by text, so a second one differs from it even when both hold the same number.
        if (a != version) {
            error = QStringLiteral("The project file \"%1\" gives the attribute \"version\" twice "
                                   "on its root element.")
                        .arg(fileName);
            return false;
        }
    }
    return true;
}

} // namespace

// Sends the whole project to the sink; the two other overloads only choose where it goes. Each
// begin() needs its end(), and an element's attributes go before its children. Reader refuses
// names it does not know, so an element or attribute added here has to be added there too.
void ProjectFile::write(const BVPProject& project, ProjectFileSink& out)
{
    out.begin(RootName);
    const QByteArray version = QByteArray::number(FormatVersion);
    out.attribute("version", version.constData(), size_t(version.size()));

    writeObject(out, "Project", project.properties());
    for (const auto& [name, value] : project.settings()) {
        out.begin("Setting");
        setAttr(out, "name", name);
        writeVariant(out, value);
        out.end();
    }
    // Without a database the element is left out altogether, not written empty; readProject takes
    // its presence as the sign that there is one.
    if (project.hasDatabase()) {
        const BVPDatabase& db = *project.Database();
        out.begin("Database");
        writeProps(out, db.properties());
        for (const BVPTablePtr& t : db.Tables()->items()) {
            out.begin("Table");
            writeProps(out, t->properties());
            for (const BVPFieldPtr& f : t->Fields()->items())
                writeObject(out, "Field", f->properties());
            writeFiles(out, *t->Files());
            out.end();
        }
        out.end();
    }
    for (const BVPLinkDatabasePtr& l : project.LinkDatabases()->items())
        writeObject(out, "LinkDatabase", l->properties());
    for (const BVPRelationshipPtr& r : project.relationships()) {
        out.begin("Relationship");
        writeProps(out, r->properties());
        for (const auto& [master, detail] : r->fieldPairs()) {
            out.begin("FieldPair");
            setAttr(out, "master", master);
            setAttr(out, "detail", detail);
            out.end();
        }
        out.end();
    }
    for (const BVPMenuPtr& m : project.Menus()->items())
        writeObject(out, "Menu", m->properties());
    for (const BVPCodePtr& c : project.codes())
        writeObject(out, "Code", c->properties());
    for (const BVPExtensionPtr& e : project.Extensions()->items()) {
        out.begin("Extension");
        writeProps(out, e->properties());
        for (const BVPExtension::Setting& s : e->settings()) {
            out.begin("Setting");
            setAttr(out, "scope", scopeName(s.scope));
            // A project setting names neither object nor field, a table setting only the object,
            // and a field setting both.
            if (s.scope != BVPExtension::Scope::Project)
                setAttr(out, "table", s.table);
            if (s.scope == BVPExtension::Scope::Field)
                setAttr(out, "field", s.field);
            setAttr(out, "name", s.name);
            writeVariant(out, s.value);
            out.end();
        }
        out.end();
    }
    for (const auto& [key, text] : project.Language()->phrases()) {
        out.begin("Phrase");
        // The parts of the key are kind, id, language, owner and field, in this order, while the
        // attributes are written in another one; the index in std::get is what ties them together.
        setAttr(out, "kind", BVPLanguage::KindName(BVPLanguage::Kind(std::get<0>(key))));
        setAttr(out, "lang", std::get<2>(key));
        if (!std::get<3>(key).isEmpty())
            setAttr(out, "owner", std::get<3>(key));
        if (!std::get<4>(key).isEmpty())
            setAttr(out, "field", std::get<4>(key));
        setAttr(out, "id", std::get<1>(key));
        setAttr(out, "text", text);
        out.end();
    }
    writeFiles(out, *project.Files());
    out.end();
}

bool ProjectFile::write(const BVPProject& project, QIODevice& device)
{
    XmlFileWriter out(device);
    write(project, out);
    // Called once the root element is closed; its result is the only one the caller gets.
    return out.finish();
}

QByteArray ProjectFile::write(const BVPProject& project)
{
    QByteArray bytes;
    XmlFileWriter out(bytes);
    write(project, out);
    out.finish();
    return bytes;
}

// Takes the bytes by value, as parsing changes them; `doc` points into `data` and, being a local,
// is destroyed before it. Returns null with `error` set when a check fails, so a half-read project
// never gets out. `original` must return the bytes as they were passed in, or the line numbers in
// messages are wrong.
BVPProjectPtr ProjectFile::read(QByteArray data, const QString& fileName,
                                std::shared_ptr<EngineShared> engine, QString& error,
                                const std::function<QByteArray()>& original)
{
    // Without a way to get the original bytes back, keep them for the messages.
    const QByteArray kept = original ? QByteArray() : QByteArray(data.constData(), data.size());
    // The lambda refers to `kept` and the Reader to `bytes`; both are locals declared before the
    // Reader, so they outlive it.
    const OriginalBytes bytes = original ? original : OriginalBytes([&] { return kept; });
    pugi::xml_document doc;
    if (!parseDocument(doc, data, true, bytes, fileName, error))
        return nullptr;
    auto state = std::make_shared<ProjectState>();
    auto project = std::make_shared<BVPProject>(state, std::move(engine));
    // Lives until the function returns, so it spans all of readProject.
    LoadingScope quiet(*state);
    Reader reader(bytes, fileName, error);
    // document_element() gives the first element of the document, the same one parseDocument has
    // checked as the root.
    if (!reader.readProject(doc.document_element(), *project))
        return nullptr;
    return project;
}

// Checks the frame only: encoding, XML, root element, version and a <Project> child. Properties,
// repeated names and values are not looked at, so read() may still refuse data that passes here.
bool ProjectFile::looksLikeProject(const QByteArray& data, QString& error)
{
    pugi::xml_document doc;
    QByteArray copy = data;
    // The parse below is not in place, so `data` still holds the original bytes and can serve for
    // the line numbers as it is.
    const OriginalBytes bytes = [&] { return data; };
    // Messages show this word where the file name stands otherwise.
    const QString name = QStringLiteral("version");
    if (!parseDocument(doc, copy, false, bytes, name, error))
        return false;
    if (!doc.document_element().child("Project")) {
        error = noProjectElement(name);
        return false;
    }
    return true;
}

} // namespace brimvale::engine

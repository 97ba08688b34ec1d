#pragma once

#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>

namespace brimvale::engine
{

// Turns the UTF-8 texts of one property, read from many objects, into QStrings, handing out
// one shared copy for every repeat of a value (type names, kinds, tags). The bytes looked up
// must stay where they are while the pool lives (the parsed file). A property whose values
// seldom repeat (names, captions) soon stops being pooled, since looking up and sharing would
// then cost more than it saves.
class TextPool
{
public:
    QString text(const char* utf8)
    {
        const size_t length = std::strlen(utf8);
        if (length == 0)
            return emptyText();
        if (m_off)
            return fromUtf8(utf8, length);
        const uint32_t hash = hashOf(utf8, length);
        if (!m_slots)
            m_slots = std::make_unique<Slot[]>(Capacity);
        for (uint32_t i = hash & (Capacity - 1);; i = (i + 1) & (Capacity - 1)) {
            Slot& slot = m_slots[i];
            if (!slot.bytes) {
                ++m_misses;
                QString value = fromUtf8(utf8, length);
                if (m_used < MaxUsed) {
                    slot.bytes = utf8;
                    slot.length = uint32_t(length);
                    slot.hash = hash;
                    slot.value = value;
                    ++m_used;
                }
                if (m_misses > 64 && m_misses > 4 * m_hits) {
                    m_off = true;
                    m_slots.reset();
                }
                return value;
            }
            if (slot.hash == hash && slot.length == length && sameBytes(slot.bytes, utf8, length)) {
                ++m_hits;
                return slot.value;
            }
        }
    }

    // QString::fromUtf8, with a quicker path for plain ASCII (most names and type names).
    static QString fromUtf8(const char* bytes, size_t length)
    {
        size_t i = 0;
        for (; i + 8 <= length; i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            if (word & 0x8080808080808080ull)
                return QString::fromUtf8(bytes, qsizetype(length));
        }
        for (; i < length; ++i) {
            if (static_cast<unsigned char>(bytes[i]) & 0x80)
                return QString::fromUtf8(bytes, qsizetype(length));
        }
        // ASCII is Latin-1 too, which Qt widens in whole vectors.
        return QString::fromLatin1(bytes, qsizetype(length));
    }

private:
    // memcmp(a, b, length) == 0 for the short texts that repeat, without a library call: two
    // overlapping words cover 8 to 16 bytes.
    static bool sameBytes(const char* a, const char* b, size_t length)
    {
        if (length > 16)
            return std::memcmp(a, b, length) == 0;
        if (length >= 8) {
            uint64_t x, y, u, v;
            std::memcpy(&x, a, 8);
            std::memcpy(&y, b, 8);
            std::memcpy(&u, a + length - 8, 8);
            std::memcpy(&v, b + length - 8, 8);
            return x == y && u == v;
        }
        for (size_t i = 0; i < length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }

    // From the length and the first and last bytes, which tell most repeated values apart
    // ("VARCHAR(40)", "VARCHAR(50)"); equal hashes are compared in full.
    static uint32_t hashOf(const char* bytes, size_t length)
    {
        uint64_t head = 0, tail = 0;
        std::memcpy(&head, bytes, length < 8 ? length : 8);
        if (length > 8)
            std::memcpy(&tail, bytes + length - 8, 8);
        uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail * 0xC2B2AE3D27D4EB4Full) ^ length;
        h ^= h >> 29;
        return uint32_t(h ^ (h >> 32));
    }

    static QString emptyText() { return QString(QLatin1String("")); }

    static constexpr uint32_t Capacity = 1024; // a power of two
    static constexpr int MaxUsed = 768;
    struct Slot {
        const char* bytes = nullptr;
        uint32_t length = 0;
        uint32_t hash = 0;
        QString value;
    };
    std::unique_ptr<Slot[]> m_slots;
    int m_used = 0;
    int m_hits = 0;
    int m_misses = 0;
    bool m_off = false;
};

} // namespace brimvale::engine

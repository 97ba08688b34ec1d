#include "engine/ProjectFileWriter.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <type_traits>

namespace brimvale::engine
{

XmlFileWriter::XmlFileWriter(QIODevice& device) : m_device(&device), m_buffer(new char[BufferSize])
{
    putText("<?xml version=\"1.0\"?>\n");
}

XmlFileWriter::XmlFileWriter(QByteArray& bytes) : m_bytes(&bytes), m_buffer(new char[BufferSize])
{
    putText("<?xml version=\"1.0\"?>\n");
}

XmlFileWriter::~XmlFileWriter()
{
    delete[] m_buffer;
}

void XmlFileWriter::flush()
{
    if (m_used == 0)
        return;
    if (m_bytes) {
        m_bytes->append(m_buffer, qsizetype(m_used));
    } else if (!m_failed) {
        if (m_device->write(m_buffer, qint64(m_used)) != qint64(m_used))
            m_failed = true;
    }
    m_used = 0;
}

bool XmlFileWriter::finish()
{
    while (!m_open.empty())
        end();
    flush();
    return !m_failed;
}

void XmlFileWriter::put(const char* bytes, size_t length)
{
    while (length > 0) {
        if (m_used == BufferSize)
            flush();
        const size_t n = std::min(length, BufferSize - m_used);
        std::memcpy(m_buffer + m_used, bytes, n);
        m_used += n;
        bytes += n;
        length -= n;
    }
}

void XmlFileWriter::putText(const char* text)
{
    put(text, std::strlen(text));
}

void XmlFileWriter::indent(size_t depth)
{
    size_t blanks = 2 * depth;
    while (blanks > 0) {
        const size_t n = std::min(blanks, BufferSize / 2);
        std::memset(room(n), ' ', n);
        m_used += n;
        blanks -= n;
    }
}

void XmlFileWriter::closeStartTag()
{
    if (m_startTagOpen) {
        put(">\n", 2);
        m_startTagOpen = false;
    }
}

void XmlFileWriter::begin(const char* element)
{
    closeStartTag();
    if (!m_open.empty())
        m_open.back().hasChildren = true;
    indent(m_open.size());
    put('<');
    putText(element);
    m_open.push_back({element, false});
    m_startTagOpen = true;
}

void XmlFileWriter::end()
{
    const Open closing = m_open.back();
    m_open.pop_back();
    if (!closing.hasChildren) {
        put(" />\n", 4);
        m_startTagOpen = false;
        return;
    }
    indent(m_open.size());
    put("</", 2);
    putText(closing.name);
    put(">\n", 2);
}

namespace
{

// Writes the value of an attribute at `out`, at most 6 bytes for each byte or character, and
// returns where it ended. `Unit` is char (UTF-8) or char16_t (encoded here as QString::toUtf8
// does: surrogate pairs as one character, a lone surrogate as '?').
template <typename Unit> char* escapeInto(char* out, const Unit* p, const Unit* end)
{
    while (p < end) {
        const unsigned c = static_cast<std::make_unsigned_t<Unit>>(*p++);
        if (c >= 32 && c < 0x80) {
            switch (c) {
            case '"':
                std::memcpy(out, "&quot;", 6);
                out += 6;
                break;
            case '&':
                std::memcpy(out, "&amp;", 5);
                out += 5;
                break;
            case '<':
                std::memcpy(out, "&lt;", 4);
                out += 4;
                break;
            default:
                *out++ = char(c);
                break;
            }
        } else if (c == 0) {
            break; // a text ends at its first NUL
        } else if (c == '\t' || c == '\n' || c == '\r') {
            // As references, so that a reader keeps them rather than reading blanks.
            *out++ = '&';
            *out++ = '#';
            *out++ = char('0' + c / 10);
            *out++ = char('0' + c % 10);
            *out++ = ';';
        } else if (c < 32) {
            // Other control characters have no form in XML 1.0, not even as a reference:
            // they are left out, so that every XML reader reads the file.
        } else if constexpr (sizeof(Unit) == 1) {
            *out++ = char(c); // UTF-8 bytes pass as they are
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c == 0xFFFE || c == 0xFFFF) {
            // no characters of XML either
        } else if (c < 0xD800 || c > 0xDFFF) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0xDC00 && p < end && *p >= 0xDC00 && *p <= 0xDFFF) {
            const unsigned u = 0x10000 + ((c - 0xD800) << 10) + (unsigned(*p++) - 0xDC00);
            *out++ = char(0xF0 | (u >> 18));
            *out++ = char(0x80 | ((u >> 12) & 0x3F));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else {
            *out++ = '?';
        }
    }
    return out;
}

// The most bytes one unit of a value can become ("&quot;").
constexpr size_t MaxEscaped = 6;

} // namespace

template <typename Unit>
void XmlFileWriter::writeAttribute(const char* name, const Unit* value, size_t length)
{
    const size_t nameLength = std::strlen(name);
    const size_t most = nameLength + 4;
    // A value is written in pieces small enough to escape into the buffer in one go.
    constexpr size_t Piece = (BufferSize / 2) / MaxEscaped;
    size_t first = std::min(length, Piece);
    char* out = room(most + (first + 1) * MaxEscaped + 1);
    *out++ = ' ';
    std::memcpy(out, name, nameLength);
    out += nameLength;
    *out++ = '=';
    *out++ = '"';
    const Unit* p = value;
    const Unit* const end = value + length;
    for (;;) {
        const Unit* stop = p + first;
        // Keep a surrogate pair in one piece.
        if constexpr (sizeof(Unit) == 2) {
            if (stop < end && stop[-1] >= 0xD800 && stop[-1] < 0xDC00)
                ++stop;
        }
        const Unit* nul = std::find(p, stop, Unit(0));
        out = escapeInto(out, p, nul);
        m_used = size_t(out - m_buffer);
        if (nul != stop || stop == end)
            break;
        p = stop;
        first = std::min(size_t(end - p), Piece);
        out = room((first + 1) * MaxEscaped + 1);
    }
    *out++ = '"';
    m_used = size_t(out - m_buffer);
}

char* XmlFileWriter::room(size_t bytes)
{
    if (BufferSize - m_used < bytes)
        flush();
    return m_buffer + m_used;
}

void XmlFileWriter::attribute(const char* name, const char* utf8, size_t length)
{
    writeAttribute(name, utf8, length);
}

void XmlFileWriter::attribute(const char* name, QStringView value)
{
    writeAttribute(name, value.utf16(), size_t(value.size()));
}

} // namespace brimvale::engine

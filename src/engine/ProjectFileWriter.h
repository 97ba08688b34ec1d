#pragma once

#include <QByteArray>
#include <QStringView>
#include <cstddef>
#include <vector>

class QIODevice;

namespace brimvale::engine
{

// What the project file is made of, in the order it is written: elements, each with its
// attributes before its children. Names are plain ASCII; values are texts.
class ProjectFileSink
{
public:
    virtual ~ProjectFileSink() = default;
    virtual void begin(const char* element) = 0;
    virtual void attribute(const char* name, QStringView value) = 0;
    // A value already in UTF-8 (numbers, keywords).
    virtual void attribute(const char* name, const char* utf8, size_t length) = 0;
    // Closes the element begun last.
    virtual void end() = 0;
};

// Writes the project file as indented XML, straight to a device or into a byte array, through
// a buffer of its own, so that a large project never sits in memory twice. The bytes are
// those of the XML library the file is read with: an XML declaration, two blanks of indent per
// level, childless elements closed by " />", and in attribute values &, <, " and every control
// character written as references (a tab as "&#09;"); a text ends at its first NUL.
class XmlFileWriter final : public ProjectFileSink
{
public:
    explicit XmlFileWriter(QIODevice& device);
    explicit XmlFileWriter(QByteArray& bytes);
    ~XmlFileWriter() override;
    XmlFileWriter(const XmlFileWriter&) = delete;
    XmlFileWriter& operator=(const XmlFileWriter&) = delete;

    void begin(const char* element) override;
    void attribute(const char* name, QStringView value) override;
    void attribute(const char* name, const char* utf8, size_t length) override;
    void end() override;

    // Writes what is left in the buffer; false when the device refused any of it.
    bool finish();

private:
    void put(char c)
    {
        if (m_used == BufferSize)
            flush();
        m_buffer[m_used++] = c;
    }
    void put(const char* bytes, size_t length);
    void putText(const char* text);
    // Room for `bytes` more in the buffer (at most half of it), flushing first if needed.
    char* room(size_t bytes);
    template <typename Unit>
    void writeAttribute(const char* name, const Unit* value, size_t length);
    void indent(size_t depth);
    void closeStartTag();
    void flush();

    static constexpr size_t BufferSize = 64 * 1024;
    QIODevice* m_device = nullptr;
    QByteArray* m_bytes = nullptr;
    char* m_buffer;
    size_t m_used = 0;
    bool m_failed = false;
    bool m_startTagOpen = false; // "<name attr=..." written, its ">" not yet
    struct Open {
        const char* name;
        bool hasChildren;
    };
    std::vector<Open> m_open;
};

} // namespace brimvale::engine

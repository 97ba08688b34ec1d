#pragma once

#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace brimvale::generation
{

// The kind of a console line.
enum class TFontType { ftError, ftSuccess, ftNormal };

// One line of a generation run as the console shows it.
struct ConsoleLine {
    int progress = -1;  // the percentage a progress marker carried; -1 when none
    QString text;       // the text to show; empty: nothing is added
    bool error = false; // shown in the error colour; keeps the console open
};

// Where the steps of a run write their lines (the progress console).
class ConsoleOutput
{
public:
    virtual ~ConsoleOutput() = default;
    virtual void AddMessageToConsole(const QString& text, TFontType kind) = 0;
};

// A progress marker (ESC "[32m" digits "%" ESC "[0m") sets the progress and is removed, colour
// codes are removed, the text is trimmed of blanks and control characters and continuation
// lines lose their indentation. An ftError line gets "Error: " in front; an ftNormal line is an
// error line when it matches one of the error expressions. A marker whose number does not fit
// in 32 bits counts as 100.
ConsoleLine ParseConsoleLine(const QString& text, TFontType kind);

// True for the lines the console shows as errors although they were sent as normal lines:
// script errors ("TypeError: ..."), "Error: " lines, compiler errors ("error CS1234") and stack
// lines that end in a script position ("x.js:10:5)").
bool IsErrorLine(const QString& line);

// Text of a WM_COPYDATA message: at most bytes/2 UTF-16 units, ending earlier at a NUL. Empty
// for a null pointer.
QString CopyDataText(const char16_t* data, qsizetype bytes);

// Cuts output that arrives in blocks into lines: UTF-8 decoded with its state kept between
// blocks, CR LF and lone CR taken as LF (also when the pair is split across blocks), the LF
// itself dropped.
class LineSplitter
{
public:
    // The complete lines the block finishes.
    QStringList Feed(const QByteArray& block);
    // What is left after the last line break once the output has ended (empty when nothing).
    QString Finish();

private:
    QStringDecoder m_decoder{QStringConverter::Utf8};
    QString m_pending;
    bool m_pendingCr = false;
};

} // namespace brimvale::generation

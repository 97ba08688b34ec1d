#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

namespace brimvale::platform
{

// ---- Numbers, Booleans and versions -------------------------------------------------------

// Up to four dot-separated numbers at the start of the text: a*100000000 + b*1000000 +
// c*10000 + d. Parts are not range-checked (1.100.0.0 equals 2.0.0.0). 0 when the text does
// not begin with a digit. Works in 64 bits; a result beyond that saturates at the maximum.
qint64 VersionToInt(const QString& text);

QString BoolToText(bool value); // "True" / "False"
// True for "True" in any letter case and for any integer text (IsInteger) except exactly "0".
bool TextToBool(const QString& text);

// The integer conversion used throughout: leading blanks, optional sign, decimal digits or
// hexadecimal digits after "$" or "0x"; nothing after the number. Decimal values must fit in
// 32 bits; hexadecimal ones may use all 32 bits ("$FFFFFFFF" is -1).
bool TryTextToInt(const QString& text, int& value);
// The same rules over 64 bits.
bool TryTextToInt64(const QString& text, qint64& value);
bool IsInteger(const QString& text);
// Leading blanks, optional sign, digits with "." as decimal point, optional exponent.
bool IsFloat(const QString& text);
bool TryTextToFloat(const QString& text, double& value);
// The value of the longest prefix that IsInteger accepts, growing one character at a time
// and stopping at the first prefix that is not an integer; 0 when none ("-5" and " 7" give 0).
int LeadingInt(const QString& text);
int IntIdentity(int value);

// ---- Paths and files -----------------------------------------------------------------------

// a + "/" + b with exactly one separator between them; an empty part gives the other one.
// Backslashes in b (paths as definition files write them) become "/".
QString JoinPath(const QString& a, const QString& b);

// The path of an existing file with every component spelled as on disk. A path containing
// "*" or "?", or one that does not name an existing file (a folder does not count), comes back
// unchanged.
QString GetExactPath(const QString& path);

// Creates an empty file in the temporary folder named from the prefix's first three
// characters and a hexadecimal number (".tmp" appended) and returns its full path; the caller
// deletes it. Empty text when no file could be created.
QString CreateTempFile(const QString& prefix);

// The whole file decoded as UTF-8 with every line break (LF, CR or CR LF) made CR LF; a
// byte-order mark stays at the start as U+FEFF. Throws PlatformError
// "Cannot open file \"<name>\". <reason>" when the file cannot be opened.
QString LoadUTF8File(const QString& fileName);

// The entries of a "|"-separated list that are absolute paths ("/" first) of existing files,
// joined with one blank in list order; an entry containing a blank is put in double quotes
// (inner double quotes doubled). Empty entries are dropped.
QString JoinExistingFiles(const QString& barList);

// ---- Texts ---------------------------------------------------------------------------------

// The text after the first occurrence of startMarker up to the first occurrence of endMarker
// after it (to the end when missing), both found ignoring letter case; empty when the start
// marker is not found or text or marker is empty. With include, a non-empty result is framed
// by the markers as passed.
QString GetTextBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       bool include);

QString EscapeListText(const QString& text);   // "=" -> "&#61;", then "," -> "&#44;"
QString UnescapeListText(const QString& text); // "&#61;" -> "=", then "&#44;" -> ","

// ---- Colours -------------------------------------------------------------------------------

// "#RRGGBB" in any letter case (the first character is not examined; blanks around the text
// are ignored). False for an empty or malformed text; color is then left unchanged.
bool TryHtmlToColor(const QString& text, QColor& color);
// As TryHtmlToColor, also accepting the short form "#RGB" ("#f80" is "#ff8800"). An invalid
// QColor (the none colour) when the text does not convert, also for an empty text.
QColor HtmlToColor(const QString& text);
// "#RRGGBB" in upper-case hexadecimal; empty text for an invalid colour.
QString ColorToHtml(const QColor& color);

// ---- Trees (a QTreeWidget also stands in for the tree list grids; first column) -----------

// The first child of parent (the top-level items when null) whose text equals name ignoring
// letter case; selected and made current when select is true. Null when none matches.
QTreeWidgetItem* FindTreeNodeByText(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& name,
                                    bool select);
QTreeWidgetItem* FindTreeListNode(QTreeWidget* grid, const QString& name,
                                  QTreeWidgetItem* parent = nullptr);
// The row number, in the fully expanded grid, of the first second-level row whose first
// column equals name ignoring letter case; top-level rows are counted but not compared.
// -1 when none matches.
int FindTreeListNodeIndex(QTreeWidget* grid, const QString& name);

// ---- Screen --------------------------------------------------------------------------------

// value (pixels at 96 dots per inch) * dpi / 96, rounded half away from zero. Without dpi the
// primary screen's logical dots per inch apply (96 without a screen).
int DPIScale(int value, std::optional<double> dpi = std::nullopt);

// ---- Running tools -------------------------------------------------------------------------

struct CaptureResult {
    bool started = false;
    bool timedOut = false; // the process was killed after the time-out
    int exitCode = -1;     // -1 when it did not start, crashed or was killed
    QString output;        // standard output and standard error merged, decoded as UTF-8
};

inline constexpr int DefaultCaptureTimeoutMs = 120000;

// Runs program with its arguments (never through a shell) in workingFolder (the current
// folder when empty), standard input closed, showing the wait cursor while it runs. A program
// still running after timeoutMs (negative: no limit) is killed.
CaptureResult RunAndCapture(const QString& program, const QStringList& arguments,
                            const QString& workingFolder = QString(),
                            int timeoutMs = DefaultCaptureTimeoutMs);
// The collected output of RunAndCapture; empty text when the program could not be started.
QString ExecuteAndCapture(const QString& program, const QStringList& arguments,
                          const QString& workingFolder = QString(),
                          int timeoutMs = DefaultCaptureTimeoutMs);

} // namespace brimvale::platform

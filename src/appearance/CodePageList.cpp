/*
 * Holds the fixed table of charsets and code pages and the conversions between a charset, a row
 * number and a code page. A row number is simply the index into the table, so results can be
 * passed from one function to the next. For example, "utf-8" is found at row 44, row 44 gives
 * 65001, and that is shown as "65001".
 */
#include "appearance/CodePageList.h"

namespace brimvale::appearance
{

namespace
{

// Row numbers follow this order, so inserting or moving an entry shifts the rows after it.
// "(None)" has to stay first: row 0 is what an empty charset finds. Code pages are decimal text,
// as CodePageOfRow parses them.
constexpr CodePageEntry Entries[] = {
    {"(None)", "", ""},
    {"Arabic (ISO)", "iso-8859-6", "28596"},
    {"Arabic (Mac)", "x-mac-arabic", "10004"},
    {"Arabic (Windows)", "windows-1256", "1256"},
    {"Baltic (ISO)", "iso-8859-4", "28594"},
    {"Baltic (Windows)", "windows-1257", "1257"},
    {"Central European (DOS)", "ibm852", "852"},
    {"Central European (ISO)", "iso-8859-2", "28592"},
    {"Central European (Mac)", "x-mac-ce", "10029"},
    {"Central European (Windows)", "windows-1250", "1250"},
    {"Chinese Simplified (GB2312)", "gb2312", "936"},
    {"Chinese Simplified (HZ)", "hz-gb-2312", "52936"},
    {"Chinese Traditional (Big5)", "big5", "950"},
    {"Cyrillic (DOS)", "cp866", "866"},
    {"Cyrillic (ISO)", "iso-8859-5", "28595"},
    {"Cyrillic (KOI8-R)", "koi8-r", "20866"},
    {"Cyrillic (KOI8-U)", "koi8-u", "21866"},
    {"Cyrillic (Mac)", "x-mac-cyrillic", "10007"},
    {"Cyrillic (Windows)", "windows-1251", "1251"},
    {"Greek (ISO)", "iso-8859-7", "28597"},
    {"Greek (Mac)", "x-mac-greek", "10006"},
    {"Greek (Windows)", "windows-1253", "1253"},
    {"Hebrew (ISO-Logical)", "iso-8859-8-i", "38598"},
    {"Hebrew (ISO-Visual)", "iso-8859-8", "28598"},
    {"Hebrew (Mac)", "x-mac-hebrew", "10005"},
    {"Hebrew (Windows)", "windows-1255", "1255"},
    {"Icelandic (Mac)", "x-mac-icelandic", "10079"},
    {"Japanese (EUC)", "euc-jp", "51932"},
    {"Japanese (JIS)", "iso-2022-jp", "50220"},
    {"Japanese (Mac)", "x-mac-japanese", "10001"},
    {"Japanese (Shift-JIS)", "shift_jis", "932"},
    {"Korean (EUC)", "euc-kr", "51949"},
    {"Korean (ISO)", "iso-2022-kr", "50225"},
    {"Korean (Johab)", "Johab", "1361"},
    {"Korean (Mac)", "x-mac-korean", "10003"},
    {"Latin 3 (ISO)", "iso-8859-3", "28593"},
    {"Latin 9 (ISO)", "iso-8859-15", "28605"},
    {"Thai (Windows)", "windows-874", "874"},
    {"Turkish (DOS)", "ibm857", "857"},
    {"Turkish (ISO)", "iso-8859-9", "28599"},
    {"Turkish (Mac)", "x-mac-turkish", "10081"},
    {"Turkish (Windows)", "windows-1254", "1254"},
    {"Unicode (Little-Endian)", "utf-16", "1200"},
    {"Unicode (Big-Endian)", "unicodeFFFE", "1201"},
    {"Unicode (UTF-8)", "utf-8", "65001"},
    {"Vietnamese (Windows)", "windows-1258", "1258"},
    {"Western European (DOS)", "ibm850", "850"},
    {"Western European (ISO)", "iso-8859-1", "28591"},
    {"Western European (Mac)", "macintosh", "10000"},
    {"Western European (Windows)", "windows-1252", "1252"},
};

} // namespace

std::span<const CodePageEntry> CodePageEntries()
{
    // The span refers to a constant array with static lifetime, so callers may keep it.
    return Entries;
}

int FindCharsetRow(const QString& charset)
{
    // The comparison is exact: "Johab" is found at row 33, while "johab" gives -1.
    for (int row = 0; row < int(std::size(Entries)); ++row) {
        if (charset == QLatin1String(Entries[row].charset))
            return row;
    }
    return -1;
}

int CodePageOfRow(int row)
{
    // Also accepts the -1 of a failed FindCharsetRow, so the two calls can be chained without a
    // check between them.
    if (row < 0 || row >= int(std::size(Entries)))
        return 0;
    // The empty text of "(None)" does not parse as a number, and toInt then returns 0.
    return QString::fromLatin1(Entries[row].codePage).toInt();
}

QString CodePageText(qint64 codePage)
{
    // The 0 of "(None)" therefore appears as an empty box rather than as "0".
    return codePage < 1 ? QString() : QString::number(codePage);
}

} // namespace brimvale::appearance

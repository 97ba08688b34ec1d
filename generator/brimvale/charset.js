'use strict';
// The site's code page and charset: what every page answers in (Response.CodePage,
// Response.Charset) and what its markup declares. The pages' own files stay UTF-8 (their
// script directive says 65001); the server converts what they write into the chosen code page.

const { GenerationError } = require('./errors');

// The charset and code page pairs the workbench offers.
const PAIRS = [
  ['iso-8859-6', 28596], ['x-mac-arabic', 10004], ['windows-1256', 1256], ['iso-8859-4', 28594],
  ['windows-1257', 1257], ['ibm852', 852], ['iso-8859-2', 28592], ['x-mac-ce', 10029],
  ['windows-1250', 1250], ['gb2312', 936], ['hz-gb-2312', 52936], ['big5', 950], ['cp866', 866],
  ['iso-8859-5', 28595], ['koi8-r', 20866], ['koi8-u', 21866], ['x-mac-cyrillic', 10007],
  ['windows-1251', 1251], ['iso-8859-7', 28597], ['x-mac-greek', 10006], ['windows-1253', 1253],
  ['iso-8859-8-i', 38598], ['iso-8859-8', 28598], ['x-mac-hebrew', 10005], ['windows-1255', 1255],
  ['x-mac-icelandic', 10079], ['euc-jp', 51932], ['iso-2022-jp', 50220], ['x-mac-japanese', 10001],
  ['shift_jis', 932], ['euc-kr', 51949], ['iso-2022-kr', 50225], ['Johab', 1361],
  ['x-mac-korean', 10003], ['iso-8859-3', 28593], ['iso-8859-15', 28605], ['windows-874', 874],
  ['ibm857', 857], ['iso-8859-9', 28599], ['x-mac-turkish', 10081], ['windows-1254', 1254],
  ['utf-16', 1200], ['unicodeFFFE', 1201], ['utf-8', 65001], ['windows-1258', 1258],
  ['ibm850', 850], ['iso-8859-1', 28591], ['macintosh', 10000], ['windows-1252', 1252],
];

// The code page and charset of the site: the stored ones; a code page of 0 (none chosen, as a
// charset typed in another letter case leaves it) is the stored charset's, and a missing
// charset the code page's; with neither, UTF-8.
function siteEncoding(project, settings) {
  const charset = String(project.charset || '').trim();
  if (charset && !/^[A-Za-z0-9][A-Za-z0-9_.:-]*$/.test(charset))
    throw new GenerationError('The charset "' + charset + '" is not a charset name; no page is written.');
  let codePage = Math.trunc(Number(settings.CodePage)) || 0;
  if (codePage < 0 || codePage > 65535) codePage = 0;
  const byName = charset ? PAIRS.find(([name]) => name.toLowerCase() === charset.toLowerCase()) : null;
  const byPage = codePage ? PAIRS.find(([, page]) => page === codePage) : null;
  if (!codePage) codePage = byName ? byName[1] : 65001;
  const name = charset || (byPage ? byPage[0] : codePage === 65001 ? 'utf-8' : '');
  return { codePage: String(codePage), charsetVbs: '"' + name + '"', charsetHtml: name || 'utf-8' };
}

module.exports = { siteEncoding };

'use strict';
// The texts a multi-language site looks up (hv_P), one file per language, which functions.asp
// reads at run time and keeps in the application until the file changes, so that neither a
// page's code nor a request's work grows with the number of texts.
//
// The texts go in groups: a key's first two "|"-separated parts ("field|customers" for
// "field|customers|city|FldCaption", "P|Edit" for "P|Edit"), so that a page reads the groups of
// the tables it shows and no others. One line per group:
//   group<TAB>key<TAB>text<TAB>key<TAB>text...
// In each of them "\" stands as "\\", a line feed as "\n", a carriage return as "\r" and a tab
// as "\t", so any text stays on its line and inside its field. The file is UTF-16 with its
// byte order mark, as the server's text files read it (as the menu's file), and starts with an
// empty line. It lives in a folder whose web.config serves nothing.

const { closedConfig } = require('./safety');

const FOLDER = 'hv_phrases/';

const CLOSED_CONFIG = closedConfig("The site's texts in each language: read by its pages, never served.");

// The file of a language (its id is letters, digits, "-" and "_"; the prefix keeps a name such
// as "con" from being a device name).
function phrasesFile(language) {
  return FOLDER + 'phrases_' + language + '.txt';
}

const ESCAPES = { '\\': '\\\\', '\n': '\\n', '\r': '\\r', '\t': '\\t' };

function field(text) {
  return String(text).replace(/[\\\n\r\t]/g, (c) => ESCAPES[c]);
}

// The group of a key (hv_P finds it the same way).
function groupOf(key) {
  const first = key.indexOf('|');
  const second = first < 0 ? -1 : key.indexOf('|', first + 1);
  return second < 0 ? key : key.slice(0, second);
}

// texts: [key, text] pairs of one language.
function phrasesFileText(texts) {
  const groups = new Map();
  for (const [key, text] of texts) {
    const k = String(key);
    const g = groupOf(k);
    if (!groups.has(g)) groups.set(g, []);
    groups.get(g).push(field(k), field(text ?? ''));
  }
  let out = '\r\n';
  for (const [g, fields] of groups) out += field(g) + '\t' + fields.join('\t') + '\r\n';
  return Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(out, 'utf16le')]);
}

// The routines of functions.asp that read the files (VBScript). hv_P gives a text of the
// visitor's language ("" for a key the file does not hold). The file is looked at once per
// request, through hv_ReadKeyedFile (in functions.asp, which reads the menu's file too): when
// its date or size has changed it is read again, each group kept as it stands in the
// application under the file's path (should two sites share one application), and the groups
// of the file read before that it does not hold go (a group it holds is replaced, never missing
// while it is read). A request unpacks the groups of the keys it looks up.
const READ_VBS = [
  'Dim hv_PhrasesAt, hv_Phrases, hv_PhraseGroups',
  'Function hv_P(key)',
  '\tDim at, group, parts, i',
  '\tIf IsEmpty(hv_PhrasesAt) Then',
  '\t\thv_PhrasesAt = hv_ReadPhrases("' + FOLDER + 'phrases_" & hv_Lang & ".txt")',
  '\t\tSet hv_Phrases = Server.CreateObject("Scripting.Dictionary")',
  '\t\tSet hv_PhraseGroups = Server.CreateObject("Scripting.Dictionary")',
  '\tEnd If',
  '\tIf Not hv_Phrases.Exists(key) Then',
  '\t\tat = InStr(1, key, "|", vbBinaryCompare)',
  '\t\tIf at > 0 Then at = InStr(at + 1, key, "|", vbBinaryCompare)',
  '\t\tIf at > 0 Then group = Left(key, at - 1) Else group = key',
  '\t\tIf Not hv_PhraseGroups.Exists(group) Then',
  '\t\t\thv_PhraseGroups(group) = True',
  '\t\t\tparts = Split(hv_Str(Application(hv_PhrasesAt & group)), vbTab, -1, vbBinaryCompare)',
  '\t\t\tFor i = 0 To UBound(parts) - 1 Step 2',
  '\t\t\t\thv_Phrases(hv_FileText(parts(i))) = hv_FileText(parts(i + 1))',
  '\t\t\tNext',
  '\t\tEnd If',
  '\t\tIf Not hv_Phrases.Exists(key) Then hv_Phrases(key) = ""',
  '\tEnd If',
  '\thv_P = hv_Phrases(key)',
  'End Function',
  'Function hv_ReadPhrases(name)',
  '\tDim path, prefix',
  '\tpath = Server.MapPath(hv_PageToDest & name)',
  '\tprefix = "hv_P|" & path & "|"',
  '\thv_ReadKeyedFile path, prefix',
  '\thv_ReadPhrases = prefix',
  'End Function',
];

// The files of the languages (ids) and their folder's web.config; textsOf(id) gives the
// [key, text] pairs of a language when its file is written.
function phrasesFiles(ids, textsOf) {
  return ids
    .map((id) => ({ outputName: phrasesFile(id), read: () => phrasesFileText(textsOf(id)) }))
    .concat([{ outputName: FOLDER + 'web.config', read: () => CLOSED_CONFIG }]);
}

module.exports = { phrasesFiles, phrasesFileText, phrasesFile, PHRASES_READ_VBS: READ_VBS };

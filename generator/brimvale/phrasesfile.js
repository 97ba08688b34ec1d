'use strict';
// The texts a multi-language site looks up (hv_P), one file per language, which functions.asp
// reads at run time and keeps in the application until the file changes, so that no page's
// code, nor a request's work, grows with the number of texts. The file is UTF-8, one line per
// text, "key<TAB>value"; in both, "\" stands as "\\", a line feed as "\n", a carriage return
// as "\r" and a tab as "\t", so any text stays on its line and inside its field. The files live
// in a folder whose web.config serves nothing.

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

// texts: [key, text] pairs of one language.
function phrasesFileText(texts) {
  let out = '';
  for (const [key, text] of texts) out += field(key) + '\t' + field(text ?? '') + '\r\n';
  return Buffer.from(out, 'utf8');
}

// The routines of functions.asp that read the files (VBScript). hv_P gives a text of the
// visitor's language ("" for a key the file does not hold); the file is looked at once per
// request, read again when its date or size changes, and the texts of the file read before
// go with it. The texts are kept under the file's path, should two sites share one
// application.
const READ_VBS = [
  'Dim hv_PhrasesAt',
  'Function hv_P(key)',
  '\tIf IsEmpty(hv_PhrasesAt) Then hv_PhrasesAt = hv_ReadPhrases("' + FOLDER + 'phrases_" & hv_Lang & ".txt")',
  '\thv_P = hv_Str(Application(hv_PhrasesAt & key))',
  'End Function',
  'Function hv_PhraseText(s)',
  '\tDim parts, i',
  '\thv_PhraseText = s',
  '\tIf InStr(1, s, "\\", vbBinaryCompare) = 0 Then Exit Function',
  '\tparts = Split(s, "\\\\", -1, vbBinaryCompare)',
  '\tFor i = 0 To UBound(parts)',
  '\t\tparts(i) = Replace(Replace(Replace(parts(i), "\\n", vbLf, 1, -1, vbBinaryCompare), "\\r", vbCr, 1, -1, vbBinaryCompare), "\\t", vbTab, 1, -1, vbBinaryCompare)',
  '\tNext',
  '\thv_PhraseText = Join(parts, "\\")',
  'End Function',
  'Function hv_ReadPhrases(name)',
  '\tDim fso, path, file, stamp, prefix, stream, lines, keys, i, tab, k',
  '\tSet fso = Server.CreateObject("Scripting.FileSystemObject")',
  '\tpath = Server.MapPath(hv_PageToDest & name)',
  '\tprefix = "hv_P|" & path & "|"',
  '\thv_ReadPhrases = prefix',
  '\tIf Not fso.FileExists(path) Then Exit Function',
  '\tSet file = fso.GetFile(path)',
  '\tstamp = CStr(file.DateLastModified) & "|" & CStr(file.Size)',
  '\tIf hv_Str(Application("hv_PStamp|" & path)) = stamp Then Exit Function',
  '\tApplication.Lock',
  '\tIf hv_Str(Application("hv_PStamp|" & path)) <> stamp Then',
  '\t\tFor Each k In Split(hv_Str(Application("hv_PKeys|" & path)), vbLf)',
  '\t\t\tIf k <> "" Then Application.Contents.Remove prefix & hv_PhraseText(k)',
  '\t\tNext',
  '\t\tSet stream = Server.CreateObject("ADODB.Stream")',
  '\t\tstream.Type = 2',
  '\t\tstream.Charset = "utf-8"',
  '\t\tstream.Open',
  '\t\tstream.LoadFromFile path',
  '\t\tlines = Split(stream.ReadText, vbCrLf)',
  '\t\tstream.Close',
  '\t\tReDim keys(UBound(lines) + 1)',
  '\t\tFor i = 0 To UBound(lines)',
  '\t\t\ttab = InStr(lines(i), vbTab)',
  '\t\t\tIf tab > 1 Then',
  '\t\t\t\tkeys(i) = Left(lines(i), tab - 1)',
  '\t\t\t\tApplication(prefix & hv_PhraseText(keys(i))) = hv_PhraseText(Mid(lines(i), tab + 1))',
  '\t\t\tEnd If',
  '\t\tNext',
  '\t\tApplication("hv_PKeys|" & path) = Join(keys, vbLf)',
  '\t\tApplication("hv_PStamp|" & path) = stamp',
  '\tEnd If',
  '\tApplication.UnLock',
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

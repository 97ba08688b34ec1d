'use strict';
// Files kept in the database: a field of a binary type (a BLOB, bytea or LONGBLOB column) is
// shown on the list, view and delete pages as an image read from the database by the record's
// keys (its view tag IMAGE, with the tag's width, height and resize), and takes an upload into its
// column on the add and edit pages (its edit tag FILE: the tag's allowed types and size, one file
// a field, checked by the table's write routine); an edit without a new file keeps the stored
// bytes. A table whose pages show such images gets a file page of its own beside them, which
// sends the bytes behind the rights and the owner condition of the pages that show them. A
// setting that cannot apply to such a field is told on the console, with the page it concerns.

const { vbs } = require('./escape');
const S = require('./settings');
const O = require('./owner');
const Safety = require('./safety');
const { permissionVbs } = require('./security');

const isBinary = (f) => S.BINARY_TYPES.has(f.adoType);
const isImage = (f) => isBinary(f) && S.text(f, 'FldViewTag').toUpperCase() === 'IMAGE';
const isUpload = (f) => isBinary(f) && S.text(f, 'FldEditTag').toUpperCase() === 'FILE';

const has = (obj, page) => (obj.files || []).some((x) => x.page === page);

// The rights under which the file page sends field f's image: those of the pages that show it
// (list 8, view 32, delete 2 with the list's fields, edit 4 beside the upload).
function rightsOf(obj, f) {
  if (!isImage(f) || f.custom) return [];
  const bits = [];
  if (f.list && has(obj, 'list')) bits.push(8);
  if (f.view && has(obj, 'view')) bits.push(32);
  if (f.list && has(obj, 'delete')) bits.push(2);
  if (f.edit && has(obj, 'edit') && !f.autoIncrement && isUpload(f)) bits.push(4);
  return bits;
}

// The file page's name: beside the object's pages, named after the first of them.
function fileName(obj) {
  const page = (obj.files || []).find((f) => ['list', 'view', 'edit', 'delete'].includes(f.page));
  if (/(list|view|edit|delete)\.asp$/i.test(page.outputName)) return page.outputName.replace(/(list|view|edit|delete)\.asp$/i, 'file.asp');
  return page.outputName.replace(/(\.asp)?$/i, '_file.asp');
}

// Adds the file page to an object's files when one of its pages shows an image kept in the
// database (and the object has keys to find its records by).
function addFilePage(obj, withFields) {
  if (obj.kind === 'REPORT' || obj.files.some((f) => f.page === 'file') || !(obj.keyFields || []).length) return;
  if (!['list', 'view', 'edit', 'delete'].some((p) => has(obj, p))) return;
  const full = withFields(obj);
  if (!(full.fields || []).some((f) => rightsOf(obj, f).length)) return;
  const name = fileName(obj);
  const id = name.split('/').pop();
  obj.files.push({ page: 'file', id, name: id, outputName: name, generate: true, noHeaderFooter: true });
}

// What a page needs to show field f's image in a record: the condition that the record holds
// bytes (`presentVbs`) and the address of the file page for them (`srcVbs`), from the record's
// key values (`keyValuesVbs`, VBScript). Null when the object has no file page.
function imageSource(oc, f, presenceVbs, keyValuesVbs) {
  const url = oc.urlOf('file', oc.obj.outputFolder || '');
  if (url === null || !oc.keys.length) return null;
  const query = keyValuesVbs.map((v, j) => vbs('&k' + j + '=') + ' & Server.URLEncode(hv_Str(' + v + '))').join(' & ');
  return { presentVbs: 'hv_Str(' + presenceVbs + ') = "1"', srcVbs: vbs(url + '?f=' + f.n) + ' & ' + query };
}

// A warning on the console, once a run, for a field a page leaves out or a setting that cannot
// apply (`of`: the object whose field it is, a detail's on its master's page).
function note(site, oc, page, f, why, what = 'leaves out', of = oc) {
  if (!site.note) return;
  const file = oc.files.get(page);
  site.note('Warning: ' + (file ? file.outputName : oc.obj.name) + ' ' + what + ' ' + of.obj.name + '.' + f.name + ': ' + why);
}

// The binary fields a page shows, and the console lines of the others it was asked to show:
// `ticked` the fields ticked for the page.
function shownOnRecordPage(site, oc, page, ticked) {
  const out = [];
  for (let i = 0; i < ticked.length; i++) {
    const f = ticked[i];
    if (!isBinary(f)) continue;
    if (isImage(f) && !f.custom) out.push(f);
    else note(site, oc, page, f, 'a field of a binary type is shown as an image only (View Tag IMAGE).');
  }
  return out;
}

// The binary fields an add or edit form takes, and the console lines of the others.
function takenOnForm(site, oc, page, ticked) {
  const out = [];
  for (const f of ticked) {
    if (!isBinary(f)) continue;
    if (!isUpload(f)) {
      note(site, oc, page, f, 'a field of a binary type takes a file upload only (Edit Tag FILE).');
      continue;
    }
    out.push(f);
    if (S.flag(f, 'FldResizeImage') && !(page === 'edit' && S.flag(f, 'FldReadOnly')))
      note(site, oc, page, f, '"Resize image" resizes the files of an upload folder, not those kept in the database (the view tag\'s resize still applies).', 'stores as uploaded');
  }
  return out;
}

// The console lines of binary fields ticked where a page uses no bytes (search, exports, the
// rows of a grid; `of`: the object whose fields they are).
function leftOutOf(site, oc, page, ticked, why, of = oc) {
  for (let i = 0; i < ticked.length; i++) if (isBinary(ticked[i])) note(site, oc, page, ticked[i], why, 'leaves out', of);
}

// The context of the file page: the fields it sends, each with its column's SELECT and the
// rights it is sent under, and the record's keys.
function fileContext(ctx, oc, site) {
  const filter = S.text(oc.obj, 'TblFilter').trim();
  const keyWhere = oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ') + (filter ? ' AND (' + filter + ')' : '');
  const rights = permissionVbs(site.security, oc.obj, 'view');
  const owner = O.ownerOf(site, oc);
  ctx.keyCheckVbs = Safety.keyCheckVbs(oc);
  ctx.files = oc.fields
    .map((f) => ({ f, bits: rightsOf(oc.obj, f) }))
    .filter((x) => x.bits.length)
    .map(({ f, bits }) => ({ n: f.n, selectVbs: vbs('SELECT ' + oc.q(f.name) + ' FROM ' + oc.from + ' WHERE ' + keyWhere), bitsVbs: 'Array(' + bits.join(', ') + ')' }));
  // (the visitor's rights on the table: all of them without a login)
  ctx.rightsVbs = rights ? 'hv_Permission(' + rights.slice(rights.indexOf(', ') + 2) + ')' : '255';
  ctx.ownerLimitedVbs = owner ? 'hv_OwnerLimited(' + owner.viewAll + ', hv_b)' : 'False';
  ctx.narrowVbs = O.narrowVbs(site, oc, 'cmd', 'hv_bit');
}

module.exports = { isBinary, isImage, isUpload, rightsOf, addFilePage, imageSource, shownOnRecordPage, takenOnForm, leftOutOf, fileContext, note };

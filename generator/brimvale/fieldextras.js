'use strict';
// The field settings that add to a control or a display beyond its edit and view tag: the modal
// lookup dialog, lists in a drop-down panel, the password strength check and generator, the HTML
// editor, the tooltip of a set width, the search of a lookup by its display value, the upload of
// several files with the file's facts written to other fields, image resizing, and the server
// check that a dependent lookup's value belongs to its parent's.

const { vbs } = require('./escape');
const S = require('./settings');
const { GenerationError } = require('./errors');
const O = require('./owner');

// A size in pixels of a setting: a whole number from 1 to 99999, else 0 (not set).
function pixels(f, name) {
  const n = S.integer(f, name);
  return n > 0 ? Math.min(n, 99999) : 0;
}

// Modal lookup: a table lookup chosen in a dialog instead of a list (a HIDDEN field is not shown,
// so it keeps its hidden input).
function isModalLookup(f, lookup, tag) {
  return Boolean(lookup && lookup.kind === 'table' && S.flag(f, 'FldModalLookup') && ['TEXT', 'SELECT', 'RADIO', 'CHECKBOX'].includes(tag));
}

// The rows a page of the modal lookup shows (10 when the setting is not set).
function modalPageSize(f) {
  return pixels(f, 'FldModalLookupPageSize') || 10;
}

// The control of a modal lookup: the value in a hidden input, its label beside it, a button that
// opens the dialog, and the dialog with the lookup's records, a search box and a pager. With
// `server`, the dialog asks the page for each page of records it shows (modalLookupAnswer).
function modalLookupControl(f, i, opts) {
  const id = 'x' + i;
  const cur = 'hv_v(' + i + ')';
  const multiple = opts.multiple ? 'True' : 'False';
  const label = f.pleaseSelectHtml || 'Please select';
  return (
    '<span class="hv-modal-lookup-field">' +
    '<input type="hidden" id="' + id + '" name="' + id + '" value="<%= hv_Html(' + cur + ') %>"' + opts.fillsAttr + opts.clientAttr + opts.custom + '>' +
    '<input type="text" id="' + id + '_label" class="hv-modal-lookup-label" readonly placeholder="' + label + '" value="<%= hv_Html(hv_LookupLabel(hv_lk' + opts.lookupIndex + ', ' + cur + ', ' + multiple + ')) %>">' +
    ' <button type="button" class="hv-modal-lookup-open" data-hv-modal="' + id + '_modal">...</button></span>' +
    '<dialog id="' + id + '_modal" class="hv-modal-lookup" data-hv-for="' + id + '" data-hv-page-size="' + modalPageSize(f) + '"' + (opts.server ? ' data-hv-server="1"' : '') + (opts.multiple ? ' data-hv-multiple="1"' : '') + (opts.parentIds && opts.parentIds.length ? ' data-hv-lookup-parents="' + opts.parentIds.join(',') + '"' : '') + '>' +
    '<p><input type="search" class="hv-modal-search" aria-label="Search"></p>' +
    '<table class="hv-table"><tbody>' + (opts.server ? '' : '<% hv_WriteModalRows ' + (opts.rowsVbs || 'hv_lk' + opts.lookupIndex) + ', ' + cur + ', ' + multiple + ', ' + opts.rowAttrVbs + ' %>') + '</tbody></table>' +
    '<p class="hv-modal-pager"></p>' +
    '<p>' + (opts.multiple ? '<button type="button" class="hv-modal-done">OK</button> ' : '') + '<button type="button" class="hv-modal-close">Close</button></p>' +
    '</dialog>'
  );
}

// The answer of a page to its dialogs' requests for records ("hv_lookup" naming the control, the
// search text, the page and the parents' values under their controls' names): one page of the
// records, and nothing else. `lookups` are the controls' form index, multiple flag, row
// attributes, page size and rows (VBScript taking `conn`).
function modalLookupAnswer(lookups) {
  if (!lookups.length) return '';
  const cases = lookups.map((l) => '\tCase "x' + l.i + '"\n\t\thv_WriteModalPage ' + l.rowsVbs + ', Request.QueryString("x' + l.i + '"), ' + (l.multiple ? 'True' : 'False') + ', ' + l.rowAttrVbs + ', ' + l.size + '\n').join('');
  return (
    'If Request.QueryString("hv_lookup") <> "" Then\n\thv_AnswerModalLookup\n\tResponse.End\nEnd If\n' +
    'Sub hv_AnswerModalLookup()\n\tDim conn\n\tSet conn = hv_OpenConnection()\n\tSelect Case hv_Str(Request.QueryString("hv_lookup"))\n' + cases + '\tEnd Select\n\tconn.Close\nEnd Sub\n'
  );
}

// "Use dropdown": a list's choices in a panel that drops down from a button showing the chosen
// labels, at least the dropdown width wide and at most the dropdown height high.
function useDropdown(f, tag) {
  return S.flag(f, 'FldUseDropdown') && ['RADIO', 'CHECKBOX', 'SELECT'].includes(tag);
}

function dropdownStyle(f) {
  const style = [];
  const w = pixels(f, 'FldDropdownWidth');
  const h = pixels(f, 'FldDropdownHeight');
  if (w) style.push('min-width: ' + w + 'px');
  if (h) style.push('max-height: ' + h + 'px');
  return style.join('; ');
}

function dropdown(f, choicesHtml) {
  const style = dropdownStyle(f);
  return (
    '<details class="hv-dropdown"><summary class="hv-dropdown-toggle" data-hv-empty="' + (f.pleaseSelectHtml || 'Please select') + '">' + (f.pleaseSelectHtml || 'Please select') + '</summary>' +
    '<div class="hv-dropdown-menu"' + (style ? ' style="' + style + '"' : '') + '>' + choicesHtml + '</div></details>'
  );
}

// The password's strength meter and generator button (after the input), and the attribute the
// site script checks before the form is sent.
function passwordAttributes(f) {
  return S.flag(f, 'FldCheckPwdStrength') ? ' data-hv-pwd-strength="1"' : '';
}

function passwordExtras(f, i) {
  return passwordBoxExtras(f, 'x' + i);
}

// The meter and generator of the password box `id` (of any form).
function passwordBoxExtras(f, id) {
  let out = '';
  if (S.flag(f, 'FldCheckPwdStrength')) out += ' <span class="hv-pwd-meter" id="' + id + '_strength" aria-live="polite"></span>';
  if (S.flag(f, 'FldGenPwd')) out += ' <button type="button" class="hv-gen-pwd" data-hv-for="' + id + '">Generate password</button>';
  return out;
}

// The server check of a password's strength (VBScript lines, tab-indented once).
function passwordCheck(f, i) {
  return passwordValueCheck(f, 'hv_v(' + i + ')', f.caption);
}

// The same check of a password held in the VBScript variable `valueVbs`.
function passwordValueCheck(f, valueVbs, caption) {
  if (!S.flag(f, 'FldCheckPwdStrength')) return '';
  return '\tIf ' + valueVbs + ' <> "" And Not hv_StrongPassword(' + valueVbs + ') Then hv_errors = hv_AddError(hv_errors, ' + vbs('Password is too weak - ' + caption) + ')\n';
}

// "Use HTML editor" of a TEXTAREA: the text is HTML, kept to the safe tags on the server.
function htmlEditor(f, tag) {
  return tag === 'TEXTAREA' && S.flag(f, 'FldTAEditor');
}

// The tooltip of a list or view cell: a box of the tooltip width (the browser's own tooltip when
// no width is set).
function tooltipWidth(f) {
  return pixels(f, 'FldTooltipWidth');
}

function tooltipBox(f, textVbs) {
  return '<span class="hv-tooltip" role="tooltip" style="width: ' + tooltipWidth(f) + 'px"><%= hv_Html(' + textVbs + ') %></span>';
}

// An image shown resized: kept within the width and height with its proportions.
function resizedImageAttrs(f) {
  const w = S.integer(f, 'FldImageWidth');
  const h = S.integer(f, 'FldImageHeight');
  const style = [];
  if (w > 0) style.push('max-width: ' + w + 'px');
  if (h > 0) style.push('max-height: ' + h + 'px');
  return ' class="hv-resized"' + (style.length ? ' style="' + style.join('; ') + '; width: auto; height: auto"' : '');
}

// The search of a table lookup by its display value ("Allow sort/search" with "Text input for
// search", no lookup filter): the SQL of the first display field of the record's lookup row.
function searchesDisplay(f) {
  return (
    S.flag(f, 'FldAllowSort') && S.flag(f, 'FldAllowSearch') && !S.text(f, 'FldLinkFilter').trim() &&
    S.text(f, 'FldLinkTableName') !== '' && S.text(f, 'FldLinkFld') !== '' && S.text(f, 'FldLinkDispFld1') !== '' &&
    S.text(f, 'FldLookupType').toLowerCase() !== 'values'
  );
}

// A table lookup sorted and quick-searched by its display value ("Allow sort/search", no lookup
// filter): the first display field of the record's lookup row, read in the page's own statement
// (so the lookup table is in the page's database).
function sortsByDisplay(f, oc) {
  if (f.custom || !S.flag(f, 'FldAllowSort') || S.text(f, 'FldLinkFilter').trim() || !S.text(f, 'FldLinkDispFld1')) return false;
  const lookup = oc.lookup(f);
  return !!lookup && lookup.kind === 'table' && !lookup.connVbs;
}

function displayColumn(f, oc) {
  const ref = oc.tableRef(S.text(f, 'FldLinkTableName'));
  // A custom view comes aliased already.
  const alias = / hv_lt$/.test(ref) ? 'hv_lt' : 'hv_ls';
  const from = alias === 'hv_lt' ? ref : ref + ' hv_ls';
  const outer = / hv_t$/.test(oc.from) ? 'hv_t' : oc.from;
  // A lookup table with an owner field: the label of a record the user may list only, its
  // condition put in by the page (owner.js), as for every other read of the lookup.
  const lookup = oc.lookup(f);
  const owned = lookup && lookup.ownerArgsOfVbs ? O.labelOwnerPlace(oc.labelOwners || (oc.labelOwners = new Map()), lookup.ownerArgsOfVbs(alias)) + ' AND ' : '';
  return '(SELECT ' + alias + '.' + oc.q(S.text(f, 'FldLinkDispFld1')) + ' FROM ' + from + ' WHERE ' + owned + alias + '.' + oc.q(S.text(f, 'FldLinkFld')) + ' = ' + outer + '.' + oc.q(f.name) + ')';
}

// Uploads: several files in one field (their saved names joined by ","), at most the maximum
// number of files.
function uploadMultiple(f) {
  return S.flag(f, 'FldUploadMultiple') && S.TEXT_TYPES.has(f.adoType);
}

function maxFileCount(f) {
  return uploadMultiple(f) ? Math.max(0, S.integer(f, 'FldMaxFileCount')) : 1;
}

// The fields an upload writes its file's facts to (name, type, size, image width and height):
// the other fields of the object that the settings name.
const UPLOAD_FACTS = [
  ['FldFileNameFld', 'name'],
  ['FldFileTypeFld', 'type'],
  ['FldFileSizeFld', 'size'],
  ['FldFileWidthFld', 'width'],
  ['FldFileHeightFld', 'height'],
];

function uploadFacts(f, oc) {
  const out = [];
  const seen = new Set([f.name.toLowerCase()]);
  for (const [name, fact] of UPLOAD_FACTS) {
    const named = S.text(f, name).trim();
    const target = named ? oc.field(named) : null;
    if (named && !target) throw new GenerationError('The setting ' + name + ' of ' + oc.obj.name + '.' + f.name + ' names no field of ' + oc.obj.name + ': ' + named);
    if (!target || seen.has(target.name.toLowerCase()) || S.BINARY_TYPES.has(target.adoType) || target.autoIncrement) continue;
    seen.add(target.name.toLowerCase());
    out.push({ field: target, fact });
  }
  return out;
}

// Whether an upload field needs the saving of several files, with their facts and resize.
function uploadFiles(f, oc) {
  return uploadMultiple(f) || S.flag(f, 'FldResizeImage') || uploadFacts(f, oc).length > 0;
}

// The resize of an uploaded image, as the arguments of hv_SaveUploads (0 for none).
function resizeArgs(f) {
  if (!S.flag(f, 'FldResizeImage')) return '0, 0';
  return Math.max(0, S.integer(f, 'FldResizeWidth')) + ', ' + Math.max(0, S.integer(f, 'FldResizeHeight'));
}

// The save of an upload field's files (VBScript, two tabs in).
function uploadSave(f, i, folder) {
  return '\t\thv_v(' + i + ') = hv_SaveUploads("x' + i + '", ' + folder + ', ' + resizeArgs(f) + ')\n';
}

// The server check of a field's uploads: each file's type and size, and their number.
function uploadCheck(f, i) {
  return '\thv_errors = hv_CheckUploads(hv_errors, "x' + i + '", ' + vbs(S.text(f, 'FldAllowedFileExt')) + ', ' + Math.max(0, S.integer(f, 'FldMaxFileSize')) + ', ' + maxFileCount(f) + ', ' + vbs(f.caption) + ')\n';
}

// The dependent lookup's check: its value is one of the lookup's records whose filter fields
// hold the parents' posted values (VBScript lines, tab-indented once). `parents` are pairs of
// the parent's form index and field, and the lookup's filter field.
function dependentCheck(f, i, oc, parents) {
  if (!S.flag(f, 'FldDependentLookup') || !parents.length) return '';
  const conditions = [oc.q(S.text(f, 'FldLinkFld')) + ' = ?'].concat(parents.map((p) => oc.q(p.filter) + ' = ?'));
  const sql = 'SELECT COUNT(*) FROM ' + oc.tableRef(S.text(f, 'FldLinkTableName')) + ' WHERE ' + conditions.join(' AND ');
  const lines = ['If hv_v(' + i + ') <> ""' + parents.map((p) => ' And hv_v(' + p.index + ') <> ""').join('') + ' Then'];
  // the lookup table's connection where it lies in another database than the page's
  const lookup = oc.lookup(f);
  const connVbs = (lookup && lookup.connVbs) || 'conn';
  // (of a lookup table with an owner field, only the records the user may list count)
  if (lookup && lookup.ownerArgsVbs)
    lines.push('\tSet cmd = hv_OwnedCommand(' + connVbs + ', ' + vbs(lookup.ownerPlace(sql)) + ', ' + lookup.ownerArgsVbs + ')');
  else lines.push('\tSet cmd = hv_Command(' + connVbs + ', ' + vbs(sql) + ')');
  lines.push('\thv_AddParam cmd, ' + oc.paramType(f) + ', hv_v(' + i + ')');
  for (const p of parents) lines.push('\thv_AddParam cmd, ' + oc.paramType(p.field) + ', hv_v(' + p.index + ')');
  lines.push('\tIf hv_Count(cmd) = 0 Then hv_errors = hv_AddError(hv_errors, ' + vbs('Incorrect value - ' + f.caption) + ')');
  lines.push('End If');
  return lines.map((l) => '\t' + l + '\n').join('');
}

module.exports = {
  isModalLookup,
  modalPageSize,
  modalLookupControl,
  modalLookupAnswer,
  useDropdown,
  dropdown,
  dropdownStyle,
  passwordAttributes,
  passwordExtras,
  passwordCheck,
  passwordBoxExtras,
  passwordValueCheck,
  htmlEditor,
  tooltipWidth,
  tooltipBox,
  resizedImageAttrs,
  searchesDisplay,
  sortsByDisplay,
  displayColumn,
  uploadMultiple,
  maxFileCount,
  uploadFacts,
  uploadFiles,
  uploadSave,
  uploadCheck,
  dependentCheck,
};

'use strict';
// "Allow add" of a lookup field: a button beside the control opens a small form of the lookup
// table's add-option fields; it posts to the lookup table's add-option page, which inserts the
// record and answers the new option, which the control then gains and selects.

const { html, vbs, urlPath } = require('./escape');
const S = require('./settings');
const { permissionVbs } = require('./security');
const W = require('./writepath');
const { allowAddTo } = require('./fieldscan');


// The name of an object's add-option page (beside its add page).
function pageName(obj) {
  const add = (obj.files || []).find((x) => x.page === 'add');
  if (!add) return '';
  return /add\.asp$/i.test(add.outputName) ? add.outputName.replace(/add\.asp$/i, 'addopt.asp') : '';
}

// The fields of the lookup table's small form: those marked for it that a visitor can enter.
function formFields(oc) {
  return oc.fields.filter((f) => S.flag(f, 'FldAddOption') && !f.autoIncrement && !S.BINARY_TYPES.has(f.adoType));
}

function offers(obj) {
  return S.flag(obj, 'TblAddOption') && obj.kind !== 'CUSTOMVIEW' && obj.kind !== 'VIEW' && pageName(obj) !== '';
}

// The lookup fields of the project whose "Allow add" posts to the add-option page of `obj`.
function allowAddFields(data, obj, withFields) {
  return allowAddTo(data, obj, withFields);
}

// The fields an answer may name: the link and display fields of the lookups that add here.
function answerNames(data, obj, withFields) {
  const names = new Set();
  for (const f of allowAddFields(data, obj, withFields)) {
    for (const n of [S.text(f, 'FldLinkFld'), S.text(f, 'FldLinkDispFld1'), S.text(f, 'FldLinkDispFld2'), S.text(f, 'FldLinkDispFld3'), S.text(f, 'FldLinkDispFld4')])
      if (n) names.add(n.toLowerCase());
  }
  return names;
}

// The pages to write: one for each table that offers added options.
function addOptionJobs(data, site, withFields, render) {
  const jobs = [];
  for (const obj of data.objects || []) {
    if (!offers(obj)) continue;
    jobs.push({ file: { outputName: pageName(obj) }, run: () => render(pageContext(data, site, obj, withFields)) });
  }
  return jobs;
}

function pageContext(data, site, obj, withFields) {
  const oc = site.objectContextOf(obj);
  const fields = formFields(oc);
  const names = answerNames(data, obj, withFields);
  const answered = oc.fields.filter((f) => names.has(f.name.toLowerCase()) && !S.BINARY_TYPES.has(f.adoType));
  const folder = obj.outputFolder || '';
  const toDest = folder ? folder.split('/').filter(Boolean).map(() => '../').join('') : '';
  const link = oc.keys.length === 1 ? oc.keys[0] : null;
  return Object.assign({}, site, {
    header: false,
    openConnectionVbs: oc.openConnectionVbs,
    objectCaptionText: String(obj.caption || obj.name).replace(/[\r\n]/g, ' '),
    includePrefix: toDest,
    toDestVbs: vbs(toDest),
    permissionVbs: permissionVbs(site.security, obj, 'add'),
    valueCount: String(Math.max(fields.length - 1, 0)),
    hasFields: fields.length > 0,
    // (what only the administrator or the server sets, the table's write routine decides)
    postVbs: fields.map((f, i) => 'hv_v(' + i + ') = hv_Form("x' + i + '")\n').join(''),
    valuesVbs: W.valuesVbs('hv_d', fields.map((f, i) => ({ name: f.name, valueVbs: 'hv_v(' + i + ')' })), true),
    writeRoutine: W.names(obj).write,
    writeIncludeHtml: W.includeHtml(obj, toDest),
    // The new record: by its posted key, else by the database's last generated number, as the
    // write routine read it.
    keyVbs: !link ? '""' : 'hv_Str(hv_d("!key"))',
    selectVbs: link && answered.length ? vbs('SELECT ' + answered.map((f) => oc.q(f.name)).join(', ') + ' FROM ' + oc.from + ' WHERE ' + oc.q(link.name) + ' = ?') : '',
    keyParamType: link ? String(oc.paramType(link)) : '202',
    answers: answered.map((f, j) => ({ nameVbs: vbs(f.name), j: String(j) })),
  });
}

// The "Add new" control (its inputs carry no names: the dialog sits inside the page's form, which
// must not send them) of lookup field `f` at form index `i`, or '' when the lookup table
// offers no add-option page (the caller then shows its plain link).
function addOptionControl(site, oc, f, i, toDest) {
  if (!S.flag(f, 'FldAllowAdd') || !oc.lookup(f) || oc.lookup(f).kind !== 'table') return '';
  const other = oc.objects.get(S.text(f, 'FldLinkTableName').toLowerCase());
  if (!other || !offers(other)) return '';
  const loc = site.objectContextOf(other);
  const fields = formFields(loc);
  if (!fields.length) return '';
  const id = 'x' + i + '_addopt';
  const display = [1, 2, 3, 4].map((k) => S.text(f, 'FldLinkDispFld' + k)).filter(Boolean);
  const inputs = fields.map((g, j) => '<p><label for="' + id + '_x' + j + '">' + html(g.caption || g.name) + '</label> ' +
    '<input type="text" id="' + id + '_x' + j + '" data-hv-name="x' + j + '"></p>').join('');
  return ' <button type="button" class="hv-add-option" data-hv-add-option="' + id + '">Add new</button>' +
    '<dialog id="' + id + '" class="hv-add-option-dialog" data-hv-for="x' + i + '" data-hv-action="' + html(toDest + urlPath(pageName(other))) + '"' +
    ' data-hv-link="' + html(S.text(f, 'FldLinkFld')) + '" data-hv-display="' + html((display.length ? display : [S.text(f, 'FldLinkFld')]).join('|')) + '">' +
    inputs +
    '<p class="hv-add-option-error"></p><p><button type="button" class="hv-add-option-save">' + (site.t && site.t.Add ? site.t.Add : 'Add') + '</button> <button type="button" class="hv-add-option-close">Close</button></p></dialog>';
}

module.exports = { addOptionJobs, addOptionControl, pageName };

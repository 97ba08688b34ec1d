'use strict';
// Updating several records at once: the list selects the records, the update page takes the new
// values of the fields marked for it (each with its own "change this field" box), optionally
// shows them once more for confirmation, and writes them to every selected record.

const { html, vbs } = require('./escape');
const S = require('./settings');
const { permissionVbs } = require('./security');
const F = require('./fields');
const FX = require('./fieldextras');
const EV = require('./events');
const O = require('./owner');
const W = require('./writepath');

// The fields an update page offers: those marked for it, neither keys nor binary.
function updateFields(obj) {
  const keys = new Set((obj.keyFields || []).map((k) => String(k).toLowerCase()));
  // (a file is taken from an upload only, which the update page has not)
  return (obj.fields || []).filter((f) => S.flag(f, 'FldMultiUpdate') && !keys.has(f.name.toLowerCase()) && !f.autoIncrement && !S.BINARY_TYPES.has(f.adoType) && F.editTag(f) !== 'FILE');
}

function isOn(obj) {
  return S.flag(obj, 'TblMultiUpdate') && (obj.keyFields || []).length > 0 && (obj.files || []).some((f) => f.page === 'list' && f.generate);
}

// Adds the update page to the object's files when the object has it; `withFields` reads the
// object's fields (only for objects with the option on).
function addUpdateFile(obj, withFields) {
  if (!isOn(obj) || obj.files.some((f) => f.page === 'update')) return;
  if (!updateFields(withFields(obj)).length) return;
  const list = obj.files.find((f) => f.page === 'list');
  const name = /list\.asp$/i.test(list.outputName) ? list.outputName.replace(/list(\.asp)$/i, 'update$1') : list.outputName.replace(/(\.asp)?$/i, '_update.asp');
  const id = name.split('/').pop();
  obj.files.push({ page: 'update', id, name: id, outputName: name, generate: true, noHeaderFooter: list.noHeaderFooter });
}

// The list's selection and its "Update selected" button; `keyIndex`: the record set's columns
// of the object's keys.
function listSelection(values, oc, keyIndex) {
  const folder = oc.obj.outputFolder || '';
  const url = oc.urlOf('update', folder);
  values.multiUpdate = false;
  if (url !== null && oc.files.get('update').generate) {
    const formOpen = '<form id="hv-multi-update" method="post" action="' + html(url) + '"' +
      " onsubmit=\"var b = document.querySelectorAll('input[name=hv_key]:checked'); if (!b.length) return false; for (var i = 0; i < b.length; i++) if (b[i].form !== this) { var h = document.createElement('input'); h.type = 'hidden'; h.name = 'hv_key'; h.value = b[i].value; this.appendChild(h); }\">";
    values.multiUpdate = {
      formHtml: formOpen + '<%= hv_TokenField() %><p class="hv-actions"><button type="submit">Update selected</button></p></form>',
      modalHtml: S.flag(oc.obj, 'TblModalUpdate') ? modalScript() : '',
    };
  }
  values.selectRows = values.multiDelete || values.multiUpdate
    ? { formId: values.multiDelete ? 'hv-multi-delete' : 'hv-multi-update', keyValuesVbs: keyIndex.map((k) => 'rs.Fields(' + k + ').Value').join(', ') }
    : false;
}

// The update page opened in a dialog over the list: the selection is posted in the background
// to the page's modal mode, and its forms post on inside the dialog.
function modalScript() {
  return '<dialog id="hv-update-modal" class="hv-modal"><form method="dialog" class="hv-modal-close"><button type="submit" aria-label="Close">&times;</button></form><div class="hv-modal-body"></div></dialog>\n' +
    '<script>\n(function () {\n' +
    '  var form = document.getElementById("hv-multi-update"), dialog = document.getElementById("hv-update-modal");\n' +
    '  var modal = window.hv_ModalPage;\n' +
    '  if (!form || !modal || !modal.usable(dialog)) return;\n' +
    '  form.addEventListener("submit", function (e) {\n' +
    '    if (e.defaultPrevented) return;\n' +
    '    e.preventDefault();\n' +
    '    modal.open(dialog, form.action, { method: "POST", body: new FormData(form) }).catch(function () { form.submit(); });\n' +
    '  });\n' +
    '})();\n</script>\n';
}

// The update page's values.
function updateContext(ctx, oc, site) {
  const obj = oc.obj;
  const filter = S.text(obj, 'TblFilter').trim();
  const keyWhere = oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ') + (filter ? ' AND (' + filter + ')' : '');
  ctx.permissionVbs = permissionVbs(site.security, obj, 'edit');
  ctx.keyCount = String(oc.keys.length);
  ctx.confirm = S.flag(obj, 'TblMultiUpdateConfirm');
  ctx.firstStep = ctx.confirm ? 'confirm' : 'update';
  ctx.updateStartVbs = vbs('UPDATE ' + oc.from + ' SET ');
  ctx.updateWhereVbs = vbs(' WHERE ' + keyWhere);
  const fields = updateFields(obj);
  const byName = new Map(fields.map((f) => [f.name.toLowerCase(), f.n]));
  const formIndexOf = (name) => byName.get(String(name).toLowerCase());
  const lookups = [];
  const sqlCtx = { page: 'update', from: oc.from, q: oc.q, keys: oc.keys, paramType: oc.paramType };
  const serverChecks = EV.serverValidation(site.projectSettings);
  const routine = W.names(obj);
  ctx.checkRoutine = routine.check;
  ctx.writeRoutine = routine.write;
  ctx.writeIncludeHtml = W.includeHtml(obj, ctx.includePrefix);
  ctx.updateFields = fields.map((f) => {
    const lookup = oc.lookup(f);
    if (lookup) lookups.push('Dim hv_lk' + f.n + ': ' + F.lookupLoad(lookup, f.n));
    return {
      n: String(f.n),
      captionHtml: html(f.caption || f.name),
      setVbs: vbs(oc.q(f.name) + ' = ?'),
      paramType: String(oc.paramType(f)),
      postVbs: postVbs(f, lookup),
      controlHtml: updateControl(f, lookup, formIndexOf),
      nameVbs: vbs(f.name.toLowerCase()),
      shownVbs: lookup ? F.displayExpr(f, 'hv_v(' + f.n + ')', f.n) : 'hv_v(' + f.n + ')',
    };
  });
  ctx.valueCount = String(Math.max(0, ...fields.map((f) => f.n)));
  ctx.lookupLoadVbs = lookups.map((l) => l + '\n').join('');
}

// The edit control of a field on the update page, as on the edit page; a required field may be
// left empty (its box unticked), and a file or hidden field is a text box here.
function updateControl(f, lookup, formIndexOf) {
  const tag = F.editTag(f);
  const shown = tag === 'FILE' || tag === 'HIDDEN' ? Object.assign({}, f, { settings: Object.assign({}, f.settings, { FldEditTag: 'TEXT' }), customEdit: undefined }) : f;
  const validation = Object.assign({}, F.validation(shown), { required: false });
  return F.editControl(shown, f.n, { page: 'update', validation, lookup, lookupIndex: f.n, formIndexOf, typedWhenLarge: true });
}

// The posted value of a field's control (VBScript line).
function postVbs(f, lookup) {
  const tag = F.editTag(f);
  const n = f.n;
  if (F.isMultiple(f)) return 'hv_v(' + n + ') = hv_FormList("x' + n + '")';
  if (tag === 'CHECKBOX' && !lookup) return 'hv_v(' + n + ') = hv_FormBool("x' + n + '")';
  if (FX.htmlEditor(f, tag)) return 'hv_v(' + n + ') = hv_SafeHtml(hv_Form("x' + n + '"))';
  return 'hv_v(' + n + ') = hv_Form("x' + n + '")';
}

module.exports = { addUpdateFile, listSelection, updateContext, isOn, updateFields };

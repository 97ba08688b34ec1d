'use strict';
// Updating several records at once: the list selects the records, the update page takes the new
// values of the fields marked for it (each with its own "change this field" box), optionally
// shows them once more for confirmation, and writes them to every selected record.

const { html, vbs } = require('./escape');
const S = require('./settings');
const { permissionVbs } = require('./security');
const O = require('./owner');

// The fields an update page offers: those marked for it, neither keys nor binary.
function updateFields(obj) {
  const keys = new Set((obj.keyFields || []).map((k) => String(k).toLowerCase()));
  return (obj.fields || []).filter((f) => S.flag(f, 'FldMultiUpdate') && !keys.has(f.name.toLowerCase()) && !f.autoIncrement && !S.BINARY_TYPES.has(f.adoType));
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
  const keyValuesVbs = keyIndex.map((k) => 'rs.Fields(' + k + ').Value').join(', ');
  values.selectRows = values.multiDelete || values.multiUpdate
    ? { formId: values.multiDelete ? 'hv-multi-delete' : 'hv-multi-update', keyValuesVbs }
    : false;
}

// The update page opened in a dialog over the list: the selection is posted in the background
// and the page's form shown in the dialog; its own posts go on as usual.
function modalScript() {
  return '<dialog id="hv-update-modal" class="hv-modal"><form method="dialog" class="hv-modal-close"><button type="submit" aria-label="Close">&times;</button></form><div class="hv-modal-body"></div></dialog>\n' +
    '<script>\n(function () {\n' +
    '  var form = document.getElementById("hv-multi-update"), dialog = document.getElementById("hv-update-modal");\n' +
    '  if (!form || !dialog || typeof dialog.showModal !== "function" || !window.fetch || !window.DOMParser || !window.FormData) return;\n' +
    '  form.addEventListener("submit", function (e) {\n' +
    '    if (e.defaultPrevented) return;\n' +
    '    e.preventDefault();\n' +
    '    var data = new FormData(form);\n' +
    '    data.append("modal", "1");\n' +
    '    fetch(form.action, { method: "POST", body: data, credentials: "same-origin" }).then(function (r) { return r.text(); }).then(function (text) {\n' +
    '      var page = new DOMParser().parseFromString(text, "text/html");\n' +
    '      var body = dialog.querySelector(".hv-modal-body");\n' +
    '      body.textContent = "";\n' +
    '      page.querySelectorAll("h1, .hv-message, form.hv-form").forEach(function (n) { body.appendChild(document.importNode(n, true)); });\n' +
    '      body.querySelectorAll("form.hv-form").forEach(function (f) { f.action = new URL(f.getAttribute("action"), form.action).href; });\n' +
    '      dialog.showModal();\n' +
    '    }, function () { form.submit(); });\n' +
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
  // (the owner of a record is changed on its edit page only)
  const owner = O.ownerFieldName(site, oc);
  ctx.updateFields = updateFields(obj).filter((f) => f.name.toLowerCase() !== owner).map((f) => ({
    n: String(f.n),
    captionHtml: html(f.caption || f.name),
    setVbs: vbs(oc.q(f.name) + ' = ?'),
    paramType: String(oc.paramType(f)),
  }));
}

module.exports = { addUpdateFile, listSelection, updateContext, isOn, updateFields };

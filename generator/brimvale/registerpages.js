'use strict';
// The registration form laid out as the user table's multi-page form ("Registration page" of
// the multi-page settings): its fields grouped by their page numbers, in the table's (else the
// project's) multi-page type and with the table's page labels.

const S = require('./settings');
const { formPages } = require('./pages');
const W = require('./writepath');
const { vbs } = require('./escape');

// Sets `register.registerFormPages` of the account context: one page holding every field unless the
// multi-page registration is on and the fields lie on more than one page.
function registerPages(site, data) {
  const register = site.account && site.account.register;
  if (!register) return;
  const items = register.items;
  const on = S.truthy((site.projectSettings || {}).RegisterMultiPage);
  const mp = (data.security || {}).userMultiPage || {};
  const fields = items.map((it) => Object.assign(it, { field: { settings: { FldPageNo: Math.max(1, Math.floor(Number(it.pageNo) || 0)) } } }));
  const oc = {
    obj: { settings: { TblMultiPageLabels: String(mp.labels || '') } },
    option: (name) => (name === 'TblMultiPageType' ? String(mp.type || '') : ''),
    projectSettings: site.projectSettings || {},
    multiPage: () => new Set(fields.map((f) => f.field.settings.FldPageNo)).size > 1,
  };
  register.registerFormPages = formPages(oc, fields, on).map((p) => ({ openHtml: p.openHtml, closeHtml: p.closeHtml, items: p.fields }));
  // The account is written by the user table's write routine.
  const table = String((site.projectSettings || {}).SecurityTable || '').toLowerCase();
  const user = (data.objects || []).find((o) => String(o.name).toLowerCase() === table);
  register.writeRoutine = W.registrationWrites(user) ? W.names(user).write : '';
  // (the user table's write file is written for it)
  if (register.writeRoutine) site.registerUser = String(user.name).toLowerCase();
  register.writeIncludeHtml = register.writeRoutine ? W.includeHtml(Object.assign({}, user, { files: [{ page: 'write', outputName: W.fileName(user) }] }), '') : '';
  register.valuesVbs = W.valuesVbs('hv_d', items.map((it) => ({ name: it.name, valueVbs: 'hv_v(' + it.i + ')' })), true, 2);
  register.activatedNameVbs = vbs('!' + String((site.projectSettings || {}).ActivatedField || '').trim().toLowerCase());
}

module.exports = { registerPages };

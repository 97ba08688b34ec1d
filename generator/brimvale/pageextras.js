'use strict';
// Options of the list, view and edit pages beyond the basic ones: multiple delete from the list,
// the previous/next record links of the view and edit pages, the list as a PDF file and the list
// sent by e-mail. The
// helpers they need go into functions.asp only when an object of the site uses them.

const { html, vbs } = require('./escape');
const S = require('./settings');
const A = require('./audit');
const { GenerationError } = require('./errors');
const MU = require('./multiupdate');
const O = require('./owner');
const Account = require('./account');

// What an object's pages add, from its options (without its fields).
function objectExtras(obj, projectSettings, globals) {
  const option = S.objectOptions(obj, projectSettings, globals);
  const opt = (name) => S.truthy(option(name));
  const keyed = (obj.keyFields || []).length > 0;
  // (the kinds of pages the object has, in one pass over its files)
  let list = false;
  let remove = false;
  let view = false;
  let edit = false;
  const files = obj.files || [];
  for (let i = 0; i < files.length; i++) {
    const page = files[i].page;
    if (page === 'list') list = true;
    else if (page === 'delete') remove = true;
    else if (page === 'view') view = true;
    else if (page === 'edit') edit = true;
  }
  const listExport = list && opt('TblListPageExport');
  return {
    multiDelete: keyed && list && remove && opt('TblMultiDelete'),
    viewPager: keyed && view && opt('TblViewPagePager'),
    editPager: keyed && edit && opt('TblEditPagePager'),
    emailExport: listExport && opt('TblExportEmail'),
    pdfExport: listExport && opt('TblExportPDF'),
    viewPdfExport: view && opt('TblViewPageExport') && opt('TblExportPDF'),
  };
}

// The helpers functions.asp holds for the site; null when no page needs any.
function siteExtras(data, site, globals) {
  const extras = { multiDelete: false, recordPager: false, emailExport: false, pdfExport: false, mail: false };
  for (const obj of data.objects || []) {
    const x = objectExtras(obj, site.projectSettings, globals);
    // (the key helpers of the selection serve the multiple update too)
    extras.multiDelete = extras.multiDelete || x.multiDelete || MU.isOn(obj);
    extras.recordPager = extras.recordPager || x.viewPager || x.editPager;
    extras.emailExport = extras.emailExport || x.emailExport;
    extras.pdfExport = extras.pdfExport || x.pdfExport || x.viewPdfExport;
  }
  if (extras.emailExport || (site.account && site.account.mail)) extras.mail = Account.mailContext(site.projectSettings || {});
  return extras.multiDelete || extras.recordPager || extras.emailExport || extras.pdfExport || extras.mail ? extras : null;
}

// The list page's multiple delete, PDF and e-mail export. `keyIndex`: the record set's columns of
// the object's keys.
function listExtras(ctx, oc, site, keyIndex, globals) {
  const x = objectExtras(oc.obj, site.projectSettings, globals);
  const folder = oc.obj.outputFolder || '';
  ctx.multiDelete = x.multiDelete
    ? { deleteUrlAttr: html(oc.urlOf('delete', folder)), keyValuesVbs: keyIndex.map((k) => 'rs.Fields(' + k + ').Value').join(', ') }
    : false;
  // PDF: a link among the other formats, the file written by the page itself.
  ctx.pdfExport = x.pdfExport;
  if (x.pdfExport) {
    const pdf = { format: 'pdf', labelHtml: 'PDF' };
    if (ctx.exportLinks) ctx.exportLinks.formats.push(pdf);
    else ctx.exportLinks = { formats: [pdf], dropdown: S.truthy(oc.option('TblExportOptionBtnDropdown')) };
    ctx.exportFormatsVbs = vbs(ctx.exportLinks.formats.map((f) => f.format).join('|'));
  }
  ctx.emailExport = false;
  if (x.emailExport) {
    if (!String((site.projectSettings || {}).SenderEmail || '').trim())
      throw new GenerationError('The e-mail export of ' + oc.obj.name + ' needs the sender e-mail address of the e-mail settings.');
    const formats = ctx.exportLinks ? ctx.exportLinks.formats.map((f) => f.format) : [];
    ctx.exportFormatsVbs = vbs(formats.concat(['email']).join('|'));
    ctx.emailExport = { backVbs: vbs(oc.urlOf('list', folder) + '?start=') + ' & start & hv_KeepQuery(' + ctx.searchNamesVbs + ')' };
  }
}

// The delete page's deletion of the records chosen on the list, each under the page's audit trail:
// `keyWhere` the page's condition of one record, `entries` the fields its audit trail writes.
function deleteExtras(ctx, oc, site, globals, keyWhere, entries) {
  const x = objectExtras(oc.obj, site.projectSettings, globals);
  if (!x.multiDelete) {
    ctx.multiDelete = false;
    return;
  }
  // (each record through the table's delete routine)
  ctx.multiDelete = { keyCount: String(oc.keys.length), auditBeforeVbs: '', auditAfterVbs: '' };
}

// The previous and next record links of a view or edit page, in the order of the keys.
function recordPager(ctx, oc, page, site, globals) {
  const x = objectExtras(oc.obj, site.projectSettings, globals);
  ctx.recordPager = false;
  if (!(page === 'view' ? x.viewPager : page === 'edit' ? x.editPager : false)) return;
  const keys = oc.keys;
  const filter = S.text(oc.obj, 'TblFilter').trim();
  const neighbour = (op, dir) => {
    // (k1 op ?) OR (k1 = ? AND k2 op ?) ...: the records after (or before) this one.
    const terms = [];
    const params = [];
    keys.forEach((k, i) => {
      const parts = keys.slice(0, i).map((e) => oc.q(e.name) + ' = ?').concat([oc.q(k.name) + ' ' + op + ' ?']);
      terms.push('(' + parts.join(' AND ') + ')');
      for (let j = 0; j <= i; j++) params.push(j);
    });
    const sql = 'SELECT ' + keys.map((k) => oc.q(k.name)).join(', ') + ' FROM ' + oc.from + ' WHERE (' + terms.join(' OR ') + ')' +
      (filter ? ' AND (' + filter + ')' : '') + ' ORDER BY ' + keys.map((k) => oc.q(k.name) + ' ' + dir).join(', ');
    const types = 'Array(' + params.map((j) => oc.paramType(keys[j])).join(', ') + '), Array(' + params.map((j) => 'hv_Request("k' + j + '")').join(', ') + ')';
    // (with an owner field: the neighbours the user may open)
    const owned = O.neighbourVbs(site, oc, page === 'view' ? 32 : 4, sql.slice(0, sql.lastIndexOf(' ORDER BY ')), sql.slice(sql.lastIndexOf(' ORDER BY ')), types);
    if (owned) return owned;
    return 'hv_NeighbourQuery(conn, ' + vbs(sql) + ', ' + types + ')';
  };
  const self = ctx.selfUrlAttr;
  ctx.recordPager = {
    html: '<%\nDim hv_prevRecord, hv_nextRecord\nhv_prevRecord = ' + neighbour('<', 'DESC') + '\nhv_nextRecord = ' + neighbour('>', 'ASC') + '\n%>' +
      '<p class="hv-pager hv-record-pager"><% If hv_prevRecord <> "" Then %><a href="' + self + '?<%= hv_Html(hv_prevRecord) %>">' + site.t.Previous + '</a> <% End If %>' +
      '<% If hv_nextRecord <> "" Then %><a href="' + self + '?<%= hv_Html(hv_nextRecord) %>">' + site.t.Next + '</a><% End If %></p>',
  };
}

module.exports = { siteExtras, listExtras, deleteExtras, recordPager, objectExtras };

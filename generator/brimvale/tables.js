'use strict';
// The table options that reach beyond one page: editing records on the list page (inline add,
// copy and edit, grid add and edit), master/detail over the project's relationships (links
// from the master's list, the detail's list filtered by its master, the details on the master's
// view and add pages), the conflict check of the edit page and the mails sent on add, edit and
// delete.

const { html, vbs, urlPath } = require('./escape');
const S = require('./settings');
const F = require('./fields');
const { permissionVbs, offeredActions } = require('./security');
const { captionHtml } = require('./languages');
const { GenerationError } = require('./errors');
const CF = require('./customfields');
const LS = require('./listsettings');
const O = require('./owner');
const L = require('./linked');
const W = require('./writepath');
const SF = require('./storedfiles');
const Account = require('./account');

// Blank rows of a grid add (list page, or details on the master's add page).
const BLANK_ROWS = 3;
// A master's detail rows in the list's table look, up to the first row of the headings.
const DETAIL_TABLE_OPEN = '<div class="table-responsive"><table class="table table-bordered table-hover hv-table hv-detail-table"><thead><tr>';
const DETAIL_TABLE_CLOSE = '</tbody></table></div>';
// Edit tags a row of a grid can show; the others keep the record's shown value.
const GRID_TAGS = new Set(['TEXT', 'TEXTAREA', 'SELECT', 'RADIO', 'CHECKBOX', 'HIDDEN']);

// What every page's `tbl` layer holds; a template shows only what a page fills in.
function emptyLayer() {
  return {
    beforeVbs: '', afterWriteVbs: '', checkVbs: '', formHtml: '', afterHtml: '', topHtml: '', hiddenHtml: '',
    gridOpenHtml: '', gridCloseHtml: '', rowSetupVbs: '', blankRowsHtml: '', linksHtml: '', loadVbs: '',
  };
}

// The relationships in which an object is master (or detail), with both objects.
// (indexed once per run by role and object: each object's pages ask several times)
const NO_RELATIONS = [];
const relationIndex = new WeakMap(); // the site's relationships -> role -> object -> its relationships
function relationsOf(site, name, role) {
  const all = site.relationships || NO_RELATIONS;
  if (!all.length) return [];
  let index = relationIndex.get(all);
  if (!index) {
    index = new Map();
    relationIndex.set(all, index);
  }
  let byName = index.get(role);
  if (!byName) {
    byName = new Map();
    for (const r of all) {
      const k = String(r[role]).toLowerCase();
      if (!byName.has(k)) byName.set(k, []);
      byName.get(k).push(r);
    }
    index.set(role, byName);
  }
  return (byName.get(String(name).toLowerCase()) || []).slice();
}

// The connection through which a page of `oc` reaches the table of `dc`: the page's own where
// both lie in one database, else the other database's (opened once for the page).
function connFor(oc, dc) {
  const id = (c) => (c && c.link ? String(c.link.id) : '');
  return id(oc) === id(dc) ? 'conn' : 'hv_DatabaseConnection(' + vbs(id(dc)) + ')';
}

// A detail's lookup load on its master's page: a lookup into the detail's own database goes
// through the detail's connection.
function detailLookup(oc, dc, lookup) {
  const c = connFor(oc, dc);
  return lookup.kind === 'table' && !lookup.connVbs && c !== 'conn' ? Object.assign({}, lookup, { connVbs: c }) : lookup;
}

function detailLookupLoad(oc, dc, lookup, n) {
  return F.lookupLoad(detailLookup(oc, dc, lookup), n);
}

// No statement joins tables of two databases: the master's values of the link are read first
// (on the page's connection, by the master's keys) and bound to the detail's statement. Lines
// that set `cmd` to `head` + " WHERE " + the link's conditions + `rest` on `connVbs`, binding
// `headBinds`, the link's values and `restBinds`; without the master record it finds nothing.
function crossLinkVbs(oc, dc, r, tag, cmd, connVbs, head, headBinds, rest, restBinds, keyExprs) {
  const mcmd = 'hv_mcmd' + tag;
  const mrs = 'hv_mrs' + tag;
  const masterSql = 'SELECT ' + r.masterFields.map((m) => oc.q(oc.field(m).name)).join(', ') + ' FROM ' + oc.from + ' WHERE ' + oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ');
  const link = r.detailFields.map((d) => dc.q(dc.field(d).name) + ' = ?').join(' AND ');
  return [
    'Dim ' + mcmd + ', ' + mrs,
    'Set ' + mcmd + ' = hv_Command(conn, ' + vbs(masterSql) + ')',
    ...oc.keys.map((k, j) => 'hv_AddParam ' + mcmd + ', ' + oc.paramType(k) + ', ' + keyExprs[j]),
    'Set ' + mrs + ' = ' + mcmd + '.Execute()',
    'If ' + mrs + '.EOF Then',
    '\tSet ' + cmd + ' = hv_Command(' + connVbs + ', ' + vbs(head + ' WHERE 1 = 0') + ')',
    ...headBinds.map((l) => '\t' + l),
    'Else',
    '\tSet ' + cmd + ' = hv_Command(' + connVbs + ', ' + vbs(head + ' WHERE ' + link + rest) + ')',
    ...headBinds.map((l) => '\t' + l),
    ...r.detailFields.map((d, j) => '\thv_AddParam ' + cmd + ', ' + dc.paramType(dc.field(d)) + ', ' + mrs + '.Fields(' + j + ').Value'),
    ...restBinds.map((l) => '\t' + l),
    'End If',
    mrs + '.Close',
  ];
}

function hasPage(obj, page) {
  return (obj.files || []).some((f) => f.page === page && f.generate !== false);
}

// The site's relationships whose objects are both in the project and whose field pairs
// are complete.
function siteRelationships(data) {
  const objects = new Map((data.objects || []).map((o) => [String(o.name).toLowerCase(), o]));
  const out = [];
  for (const r of data.relationships || []) {
    const master = objects.get(String(r.master).toLowerCase());
    const detail = objects.get(String(r.detail).toLowerCase());
    const mf = r.masterFields || [];
    const df = r.detailFields || [];
    if (!master || !detail || master === detail || !mf.length || mf.length !== df.length) continue;
    out.push({ master: master.name, detail: detail.name, masterObj: master, detailObj: detail, masterFields: mf, detailFields: df });
  }
  return out;
}

// The table options whose pages send mail, and those whose pages call the table functions.
const MAIL_OPTIONS = ['TblSendMailOnAdd', 'TblSendMailOnEdit', 'TblSendMailOnDelete'];
const FUNCTION_OPTIONS = ['TblDetailShowCount', 'TblDetailAdd', 'TblCheckConcurrentUpdate', 'TblAddCaptcha', 'TblEditCaptcha'];

// Site-wide: the relationships, and the mail function when a table sends mail (which it does
// only with the project's sender and recipient addresses).
function siteTables(data, site) {
  site.relationships = siteRelationships(data);
  const st = site.projectSettings || {};
  const objects = data.objects || [];
  const any = (names) => (obj) => names.some((n) => S.flag(obj, n));
  site.tableMail = Boolean(String(st.SenderEmail || '').trim() && String(st.RecipientEmail || '').trim()) && objects.some(any(MAIL_OPTIONS));
  if (site.tableMail) {
    if (!site.extras) site.extras = { multiDelete: false, recordPager: false, emailExport: false, pdfExport: false, mail: false };
    if (!site.extras.mail) site.extras.mail = Account.mailContext(st);
  }
  // The functions the pages call: only when a table uses one of them.
  site.tableFunctions = site.tableMail || objects.some(any(FUNCTION_OPTIONS));
}

// Renames a control's or code's names for one row of a grid: the value array, the lookups and
// the form names (suffixed with the row number held in `row`).
function forRow(text, { values, lookups, row }) {
  let out = String(text);
  if (values) out = out.replace(/\bhv_v\(/g, values + '(');
  if (lookups) out = out.replace(/\bhv_lk(\d+)/g, lookups + '$1');
  if (row) {
    out = out.replace(/(id|name|list|for)="x(\d+)(_list)?"/g, (m, attr, i, list) => attr + '="x' + i + '_<%= ' + row + ' %>' + (list || '') + '"');
    out = out.replace(/hv_Form(Bool|List)?\("([xk])(\d+)"\)/g, (m, kind, p, i) => 'hv_Form' + (kind || '') + '("' + p + i + '_" & ' + row + ')');
    // (the name of each radio button or check box a lookup's choices write)
    out = out.replace(/"x(\d+)", "(radio|checkbox)"/g, (m, i, kind) => '"x' + i + '_" & ' + row + ', "' + kind + '"');
  }
  return out;
}

// The fields of an object a grid row edits on `page` ("add" or "edit"), with their controls and
// code for index i of the row's value array; `except` leaves out fields set otherwise.
function gridItems(oc, fields, page, except) {
  const items = [];
  for (const f of fields) {
    if (S.BINARY_TYPES.has(f.adoType) || !f[page] || f.autoIncrement || f.customEdit) continue;
    if (except && except.has(f.name.toLowerCase())) continue;
    const tag = F.editTag(f);
    if (!GRID_TAGS.has(tag) || F.isMultiple(f)) continue;
    if (page === 'edit' && S.flag(f, 'FldReadOnly')) continue;
    if (LS.autoUpdateVbs(f, oc.obj.name)) continue; // the server sets it
    items.push({ f, tag });
  }
  const formIndex = new Map(items.map((it, i) => [it.f.name.toLowerCase(), i]));
  const formIndexOf = (name) => formIndex.get(String(name).toLowerCase());
  const sqlCtx = { page, from: oc.from, q: oc.q, keys: oc.keys, paramType: oc.paramType };
  return items.map((it, i) => {
    const f = it.f;
    const lookup = oc.lookup(f);
    const validation = F.validation(f, page);
    const single = it.tag === 'CHECKBOX' && !lookup;
    const def = S.text(f, 'FldDefaultValue').trim();
    return {
      f,
      i,
      controlHtml: F.editControl(f, i, { page, validation, lookup, lookupIndex: f.n, formIndexOf: () => undefined, typedWhenLarge: true }),
      postVbs: 'hv_v(' + i + ') = ' + (single ? 'hv_FormBool' : 'hv_Form') + '("x' + i + '")',
      checkVbs: F.serverCheck(f, i, validation, sqlCtx),
      filledVbs: single ? '' : 'hv_v(' + i + ') <> ""',
      initialVbs: page === 'add' && def ? 'hv_v(' + i + ') = hv_Str(' + S.vbsExpression(def, 'The default value of ' + f.name) + ')' : 'hv_v(' + i + ') = ""',
      formIndexOf,
    };
  });
}

function indent(lines, tabs) {
  const pad = '\t'.repeat(tabs);
  return lines
    .join('\n')
    .split('\n')
    .filter((l) => l.trim() !== '')
    .map((l) => pad + l.replace(/^\t+/, ''))
    .join('\n') + '\n';
}

// The check of the signed-in user's permission on another object's page: a VBScript condition
// ("True" without a login), or a statement that stops the page without it.
function permittedVbs(site, obj, page) {
  const p = permissionVbs(site.security, obj, page);
  if (!p) return 'True';
  const at = p.indexOf(', ');
  return '((hv_Permission(' + p.slice(at + 2) + ') And ' + p.slice(0, at) + ') <> 0)';
}

function requireVbs(site, obj, page) {
  const p = permissionVbs(site.security, obj, page);
  return p ? 'hv_RequirePermission ' + p : '';
}

// ---- list page -------------------------------------------------------------------------------

// The list page's inline and grid editing and its master/detail parts. `cols` is the page's
// record set columns; `listFields` the shown fields, `keyIndex` the columns of the keys.
function listTable(values, oc, site, cols, listFields, keyIndex, lk) {
  const obj = oc.obj;
  const folder = obj.outputFolder || '';
  const self = oc.urlOf('list', folder) || '';
  const layer = emptyLayer();
  values.tbl = layer;
  masterLinks(values, oc, site, cols, keyIndex, folder);
  detailFilter(values, oc, site, layer);
  if (values.table && oc.keys.length) listEditing(values, oc, site, cols, listFields, keyIndex, lk, self, layer);
  modalLinks(values, oc, folder, layer);
  values.selectVbs = cols.selectVbs();
}

// The record links of a master's list to each of its details' lists (with their record counts
// when the master shows them).
function masterLinks(values, oc, site, cols, keyIndex, folder) {
  const obj = oc.obj;
  const relations = relationsOf(site, obj.name, 'master');
  if (!relations.length) return;
  const toDest = '../'.repeat(folder ? folder.split('/').filter(Boolean).length : 0);
  const count = S.flag(obj, 'TblDetailShowCount');
  const links = [];
  relations.forEach((r, d) => {
    const list = (r.detailObj.files || []).find((f) => f.page === 'list');
    if (!list || r.masterFields.some((m) => !oc.field(m))) return;
    // (offered to a visitor who may list the detail's records)
    const offered = offeredActions(site.security, r.detailObj, 'hv_detailRights' + d);
    if (offered.readVbs) values.rightsVbs += offered.readVbs + '\n';
    const at = r.masterFields.map((m) => cols.add(m));
    const query = vbs('showmaster=' + encodeURIComponent(obj.name)) + ' & ' + at.map((c, j) => vbs('&fk' + j + '=') + ' & Server.URLEncode(hv_Str(rs.Fields(' + c + ').Value))').join(' & ');
    let countHtml = '';
    if (count) {
      const dc = site.objectContextOf ? site.objectContextOf(r.detailObj) : null;
      const dq = dc ? dc.q : oc.q;
      const dconn = dc ? connFor(oc, dc) : 'conn';
      const from = dc ? dc.from : dq(r.detail);
      const sql = 'SELECT COUNT(*) FROM ' + from + ' WHERE ' + r.detailFields.map((d) => dq(d) + ' = ?').join(' AND ');
      const types = r.detailFields.map((d) => (dc && dc.field(d) ? dc.paramType(dc.field(d)) : 202));
      const args = vbs(sql) + ', Array(' + types.join(', ') + '), Array(' + at.map((c) => 'rs.Fields(' + c + ').Value').join(', ') + ')';
      // (with an owner field: the details the user may list)
      const owned = dc ? O.countVbs(site, dc, 8, args, dconn) : '';
      countHtml = ' <span class="hv-detail-count">(<%= ' + (owned || 'hv_DetailCount(' + dconn + ', ' + args + ')') + ' %>)</span>';
    }
    links.push({ urlAttr: html(toDest + urlPath(list.outputName)), labelHtml: captionHtml(r.detailObj) + countHtml, keyQueryExpr: query, extra: '', openHtml: offered.open('list'), closeHtml: offered.close() });
  });
  if (!links.length) return;
  if (values.recordLinks) values.recordLinks.links.push(...links);
  else {
    const recordLinks = { links, linkClass: S.truthy(oc.option('TblLinkButton')) ? 'hv-link hv-button' : 'hv-link', dropdown: S.truthy(oc.option('TblListOptionBtnDropdown')) };
    values.recordLinks = recordLinks;
    if (S.truthy(oc.option('TblLinksOnLeft'))) values.recordLinksLeft = recordLinks;
    else values.recordLinksRight = recordLinks;
  }
}

// A detail's list shown for one master record: only its records, the master named above them,
// and the add link carrying the master's values.
function detailFilter(values, oc, site, layer) {
  const obj = oc.obj;
  const masters = relationsOf(site, obj.name, 'detail').filter((r) => r.detailFields.every((d) => oc.field(d)));
  if (!masters.length) return;
  const lines = ['hv_masterQuery = ""'];
  const folder = obj.outputFolder || '';
  const toDest = '../'.repeat(folder ? folder.split('/').filter(Boolean).length : 0);
  masters.forEach((r) => {
    lines.push('If LCase(Request.QueryString("showmaster")) = ' + vbs(String(r.master).toLowerCase()) + ' Then');
    r.detailFields.forEach((d, j) => {
      const f = oc.field(d);
      lines.push('\twhere = hv_AndWhere(where, ' + vbs(oc.q(f.name) + ' = ?') + ')');
      lines.push('\thv_AddParam cmd, ' + oc.paramType(f) + ', Request.QueryString("fk' + j + '")');
    });
    lines.push('\thv_masterQuery = ' + vbs('showmaster=' + encodeURIComponent(r.master)) + ' & ' + r.detailFields.map((d, j) => vbs('&fk' + j + '=') + ' & Server.URLEncode(Request.QueryString("fk' + j + '"))').join(' & '));
    lines.push('\thv_masterCaption = ' + vbs(r.masterObj.caption));
    const masterList = (r.masterObj.files || []).find((f) => f.page === 'list');
    lines.push('\thv_masterUrl = ' + vbs(masterList ? toDest + urlPath(masterList.outputName) : ''));
    lines.push('End If');
  });
  values.whereVbs = 'Dim hv_masterQuery, hv_masterCaption, hv_masterUrl\n' + lines.join('\n') + '\n' + values.whereVbs;
  const longest = Math.max(...masters.map((r) => r.detailFields.length));
  const fkNames = Array.from({ length: longest }, (x, j) => 'fk' + j).join(',');
  values.searchNamesVbs += ' & ' + vbs(',showmaster,' + fkNames);
  values.keepNamesVbs += ' & ' + vbs(',showmaster,' + fkNames);
  layer.topHtml +=
    '<% If hv_masterQuery <> "" Then %><p class="hv-master">' + html('Master record: ') + '<% If hv_masterUrl <> "" Then %><a href="<%= hv_Html(hv_masterUrl) %>"><%= hv_Html(hv_masterCaption) %></a><% Else %><%= hv_Html(hv_masterCaption) %><% End If %></p><% End If %>\n';
  const add = oc.urlOf('add', folder);
  if (add) values.addUrlAttr = html(add) + '<% If hv_masterQuery <> "" Then %>?<%= hv_Html(hv_masterQuery) %><% End If %>';
}

// Inline add, copy and edit, grid add and edit: the modes the list page offers, each a form of
// rows inside the list, posted back to the list page.
function listEditing(values, oc, site, cols, listFields, keyIndex, lk, self, layer) {
  const obj = oc.obj;
  const gridEdit = S.flag(obj, 'TblGridEdit');
  const inlineEdit = S.flag(obj, 'TblInlineEdit');
  const gridAdd = S.flag(obj, 'TblGridAdd');
  const inlineAdd = S.flag(obj, 'TblInlineAdd');
  if (!gridEdit && !inlineEdit && !gridAdd && !inlineAdd) return;
  const canEdit = hasPage(obj, 'edit') || S.flag(obj, 'TblEdit');
  const canAdd = hasPage(obj, 'add') || S.flag(obj, 'TblAdd');
  const modes = [];
  if (gridEdit && canEdit) modes.push('gridedit');
  if (inlineEdit && canEdit) modes.push('edit');
  if (gridAdd && canAdd) modes.push('gridadd');
  if (inlineAdd && canAdd) modes.push('add');
  if (S.flag(obj, 'TblInlineCopy') && inlineAdd && canAdd) modes.push('copy');
  if (!modes.length) return;
  const editing = modes.some((m) => m === 'gridedit' || m === 'edit');
  const adding = modes.some((m) => m === 'gridadd' || m === 'add' || m === 'copy');
  const shown = new Set(listFields.map((f) => f.name.toLowerCase()));
  // (the owner of a record is changed on its edit page only)
  const ownerName = O.ownerFieldName(site, oc);
  const editItems = editing ? gridItems(oc, listFields, 'edit', ownerName ? new Set([ownerName]) : null) : [];
  const addItems = adding ? gridItems(oc, oc.fields.filter((f) => shown.has(f.name.toLowerCase())), 'add') : [];
  SF.leftOutOf(site, oc, 'list', listFields.filter((f) => (editing && f.edit) || (adding && f.add)), 'an inline or grid row takes no file.');
  // (the owner's value is the write routine's; only the administrator is offered the field)
  O.gridOwner(site, oc, addItems);
  const t = site.t;
  const keyQuery = oc.keys.map((k, j) => vbs((j ? '&' : '') + 'k' + j + '=') + ' & Server.URLEncode(hv_Str(rs.Fields(' + keyIndex[j] + ').Value))').join(' & ');
  const security = site.security;

  // The post: every row checked first, then every row written, then back to the list.
  const post = [];
  values.writeIncludeHtml = W.includeHtml(obj, '../'.repeat((obj.outputFolder || '').split('/').filter(Boolean).length));
  post.push('Dim hv_gridMode, hv_gridAction, hv_rows, hv_r, hv_editRow, hv_errors, hv_filled, hv_d');
  post.push('hv_errors = ""');
  post.push('hv_r = 0');
  post.push('hv_gridMode = hv_Operator(Request.QueryString("a"), ' + vbs(modes.join('|')) + ')');
  // (a mode the visitor's rights allow; the list's own rights are read above)
  const offered = offeredActions(security, obj, 'hv_rights');
  if (offered.readVbs) {
    if (editing) post.push('If (hv_gridMode = "gridedit" Or hv_gridMode = "edit") And Not ' + offered.test('edit') + ' Then hv_gridMode = ""');
    if (adding) post.push('If (hv_gridMode = "gridadd" Or hv_gridMode = "add" Or hv_gridMode = "copy") And Not ' + offered.test('add') + ' Then hv_gridMode = ""');
  }
  post.push('If Request.ServerVariables("REQUEST_METHOD") = "POST" And hv_Form("hv_gridaction") <> "" Then');
  // A change from the list's own form only: its token.
  post.push('\thv_RequireToken');
  post.push('\thv_gridAction = hv_Operator(hv_Form("hv_gridaction"), ' + vbs([editing ? 'update' : '', adding ? 'insert' : ''].filter(Boolean).join('|')) + ')');
  post.push('\thv_rows = hv_PositiveInt(hv_Form("hv_rows"), 0)');
  if (security) {
    if (editing) post.push('\tIf hv_gridAction = "update" Then hv_RequirePermission ' + permissionVbs(security, obj, 'edit'));
    if (adding) post.push('\tIf hv_gridAction = "insert" Then hv_RequirePermission ' + permissionVbs(security, obj, 'add'));
  }
  const keyExpr = (j) => 'hv_Form("k' + j + '_" & hv_r)';
  // Each row goes through the table's write routine: every row checked first, then written.
  const routine = W.names(obj);
  const pass = (items, action, write) => {
    const rowLines = [];
    rowLines.push('For hv_r = 1 To hv_rows');
    for (const it of items) rowLines.push(forRow(it.postVbs, { row: 'hv_r' }));
    const filled = items.map((it) => it.filledVbs).filter(Boolean);
    rowLines.push('hv_filled = ' + (action === 'insert' ? (filled.length ? '(' + filled.join(' Or ') + ')' : 'False') : 'True'));
    rowLines.push('If hv_filled Then');
    rowLines.push(W.valuesVbs('hv_d', items.map((it) => ({ name: it.f.name, valueVbs: 'hv_v(' + it.i + ')' })), true).trimEnd());
    const keys = action === 'insert' ? 'Array()' : 'Array(' + oc.keys.map((k, j) => keyExpr(j)).join(', ') + ')';
    rowLines.push(W.callVbs('hv_errors', write ? routine.write : routine.check, 'conn, "' + (action === 'insert' ? 'add' : 'edit') + '", ' + keys + ', hv_d'));
    if (write && write.length) rowLines.push('If hv_errors = "" Then', ...write, 'End If');
    rowLines.push('End If');
    rowLines.push('Next');
    return rowLines;
  };
  const mail = mailVbs(site, oc, 'add');
  const mailEdit = mailVbs(site, oc, 'edit');
  const valueDim = 'Dim hv_v(' + Math.max(0, Math.max(editItems.length, addItems.length) - 1) + ')';
  if (editing) {
    post.push('\tIf hv_gridAction = "update" Then');
    post.push(indent(pass(editItems, 'update'), 2).trimEnd());
    post.push('\t\tIf hv_errors = "" Then');
    // (the rows are written together, or none when one of them is refused)
    post.push('\t\t\thv_BeginWrites conn');
    post.push(indent(pass(editItems, 'update', mailEdit ? [mailEdit] : []), 3).trimEnd());
    post.push('\t\t\thv_EndWrites conn, hv_errors');
    post.push('\t\t\tIf hv_errors = "" Then');
    post.push('\t\t\t\tconn.Close');
    post.push('\t\t\t\tResponse.Redirect ' + vbs(self + '?') + ' & hv_KeepQuery(hv_keep)');
    post.push('\t\t\tEnd If');
    post.push('\t\tEnd If');
    post.push('\tEnd If');
  }
  if (adding) {
    post.push('\tIf hv_gridAction = "insert" Then');
    post.push(indent(pass(addItems, 'insert'), 2).trimEnd());
    post.push('\t\tIf hv_errors = "" Then');
    // (the rows are written together, or none when one of them is refused)
    post.push('\t\t\thv_BeginWrites conn');
    post.push(indent(pass(addItems, 'insert', mail ? [mail] : []), 3).trimEnd());
    post.push('\t\t\thv_EndWrites conn, hv_errors');
    post.push('\t\t\tIf hv_errors = "" Then');
    post.push('\t\t\t\tconn.Close');
    post.push('\t\t\t\tResponse.Redirect ' + vbs(self + '?') + ' & hv_KeepQuery(hv_keep)');
    post.push('\t\t\tEnd If');
    post.push('\t\tEnd If');
    post.push('\tEnd If');
  }
  post.push('End If');
  layer.beforeVbs = valueDim + '\n' + post.join('\n') + '\n';

  // The links to the modes.
  const links = [];
  const offer = (page, linkHtml) => offered.open(page) + linkHtml + offered.close();
  if (modes.includes('gridedit')) links.push(offer('edit', '<a class="hv-grid-edit" href="' + html(self) + '?a=gridedit<%= hv_KeepQuery(hv_keep) %>">' + html('Edit all') + '</a>'));
  if (modes.includes('gridadd')) links.push(offer('add', '<a class="hv-grid-add" href="' + html(self) + '?a=gridadd<%= hv_KeepQuery(hv_keep) %>">' + html('Add rows') + '</a>'));
  if (modes.includes('add')) links.push(offer('add', '<a class="hv-inline-add" href="' + html(self) + '?a=add<%= hv_KeepQuery(hv_keep) %>">' + html('Add inline') + '</a>'));
  layer.linksHtml = '<% If hv_gridMode = "" Then %><p class="hv-actions hv-list-edit">' + links.join(' ') + '</p><% End If %>\n';
  const rowLinks = [];
  if (modes.includes('edit')) rowLinks.push({ urlAttr: html(self), labelHtml: html('Edit inline'), keyQueryExpr: keyQuery, extra: '&amp;a=edit', openHtml: offered.open('edit'), closeHtml: offered.close() });
  if (modes.includes('copy')) rowLinks.push({ urlAttr: html(self), labelHtml: html('Copy inline'), keyQueryExpr: keyQuery, extra: '&amp;a=copy', openHtml: offered.open('add'), closeHtml: offered.close() });
  if (rowLinks.length) {
    if (values.recordLinks) values.recordLinks.links.push(...rowLinks);
    else {
      const recordLinks = { links: rowLinks, linkClass: 'hv-link', dropdown: false };
      values.recordLinks = recordLinks;
      if (S.truthy(oc.option('TblLinksOnLeft'))) values.recordLinksLeft = recordLinks;
      else values.recordLinksRight = recordLinks;
    }
  }

  // The form around the table while a mode is on.
  layer.gridOpenHtml =
    '<%= hv_ErrorList(hv_errors) %><% If hv_gridMode <> "" Then %><form method="post" action="' + html(self) + '?<%= hv_Html(hv_KeepQuery(hv_keep)) %>" class="hv-form hv-grid-form" novalidate>' +
    '<input type="hidden" name="hv_gridaction" value="<% If hv_gridMode = "gridedit" Or hv_gridMode = "edit" Then %>update<% Else %>insert<% End If %>"><%= hv_TokenField() %><% End If %>\n';
  layer.gridCloseHtml =
    '<% If hv_gridMode <> "" Then %><input type="hidden" name="hv_rows" value="<%= hv_r %>"><p><button type="submit">' + t.Save + '</button> <a href="' + html(self) + '?<%= hv_Html(hv_KeepQuery(hv_keep)) %>">' + t.Cancel + '</a></p></form><% End If %>\n';

  // Editing rows: the record's values into hv_v, each shown column a control where it has one.
  if (editing) {
    const keyMatch = oc.keys.map((k, j) => 'hv_Str(rs.Fields(' + keyIndex[j] + ').Value) = hv_Str(Request.QueryString("k' + j + '"))').join(' And ');
    const setup = ['hv_editRow = (hv_gridMode = "gridedit")' + (modes.includes('edit') ? ' Or (hv_gridMode = "edit" And ' + keyMatch + ')' : '')];
    setup.push('If hv_editRow Then');
    setup.push('\thv_r = hv_r + 1');
    for (const it of editItems) setup.push('\thv_v(' + it.i + ') = hv_Str(' + F.storedValue(it.f, 'rs.Fields(' + cols.add(it.f.name) + ').Value') + ')');
    setup.push('End If');
    layer.rowSetupVbs = setup.join('\n') + '\n';
    const byName = new Map(editItems.map((it) => [it.f.name.toLowerCase(), it]));
    const keysHtml = oc.keys.map((k, j) => '<input type="hidden" name="k' + j + '_<%= hv_r %>" value="<%= hv_Html(hv_Str(rs.Fields(' + keyIndex[j] + ').Value)) %>">').join('');
    values.columns = values.columns.map((c, n) => {
      const it = byName.get(listFields[c.i].name.toLowerCase());
      const hidden = n === 0 ? keysHtml : '';
      if (!it && !hidden) return c;
      const control = it ? forRow(it.controlHtml, { row: 'hv_r' }) : c.cellHtml;
      return Object.assign({}, c, { cellHtml: '<% If hv_editRow Then %>' + hidden + control + '<% Else %>' + c.cellHtml + '<% End If %>' });
    });
  } else layer.rowSetupVbs = 'hv_editRow = False\n';

  // Blank rows (add, grid add) or the copied record (copy) above the records.
  if (adding) {
    const byName = new Map(addItems.map((it) => [it.f.name.toLowerCase(), it]));
    const lead = (values.selectRows ? 1 : 0) + (values.rowNumbers ? 1 : 0) + (values.recordLinksLeft ? 1 : 0);
    const trail = (values.recordLinksRight ? 1 : 0) + (values.userActions ? 1 : 0);
    const cells = values.columns.map((c) => {
      const it = byName.get(listFields[c.i].name.toLowerCase());
      // (with its column's caption, shown where a phone stacks the row)
      return '<td' + (c.cellAttr || '') + '>' + (it ? forRow(it.controlHtml, { row: 'hv_r' }) : '') + '</td>';
    });
    const init = addItems.map((it) => it.initialVbs);
    const copy = [];
    if (modes.includes('copy')) {
      const cc = new (cols.constructor)(oc);
      for (const it of addItems) cc.add(it.f.name);
      const filter = S.text(obj, 'TblFilter').trim();
      const where = oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ') + (filter ? ' AND (' + filter + ')' : '');
      copy.push('If hv_gridMode = "copy" Then');
      copy.push('\tDim hv_copyCmd, hv_copyRs');
      copy.push('\tSet hv_copyCmd = hv_Command(conn, ' + vbs(cc.select() + ' WHERE ' + where) + ')');
      oc.keys.forEach((k, j) => copy.push('\thv_AddParam hv_copyCmd, ' + oc.paramType(k) + ', Request.QueryString("k' + j + '")'));
      const narrowCopy = O.narrowVbs(site, oc, 'hv_copyCmd', 32);
      if (narrowCopy) copy.push('\t' + narrowCopy);
      copy.push('\tSet hv_copyRs = hv_copyCmd.Execute()');
      copy.push('\tIf Not hv_copyRs.EOF Then');
      for (const it of addItems) copy.push('\t\thv_v(' + it.i + ') = hv_Str(' + F.storedValue(it.f, 'hv_copyRs.Fields(' + cc.add(it.f.name) + ').Value') + ')');
      copy.push('\tEnd If');
      copy.push('\thv_copyRs.Close');
      copy.push('End If');
    }
    layer.blankRowsHtml =
      '<% If hv_gridMode = "add" Or hv_gridMode = "copy" Or hv_gridMode = "gridadd" Then\n' +
      'Dim hv_blank: If hv_gridMode = "gridadd" Then hv_blank = ' + BLANK_ROWS + ' Else hv_blank = 1\n' +
      'For hv_r = 1 To hv_blank\n' + init.join('\n') + '\n' + copy.join('\n') + '\n%>' +
      '<tr class="hv-new-row">' + '<td></td>'.repeat(lead) + cells.join('') + '<td></td>'.repeat(trail) + '</tr>\n' +
      '<% Next\nhv_r = hv_blank\nEnd If %>';
  }
}

// ---- search option and modal pages ------------------------------------------------------------

// The list's quick or advanced search with the object's search option ("NONE", "BASIC",
// "ADVANCED", "BOTH") when one is set; `own` the search's own setting.
function searchOn(obj, kind, own) {
  const option = S.text(obj, 'TblSearchOption').trim().toUpperCase();
  if (!['NONE', 'BASIC', 'ADVANCED', 'BOTH'].includes(option)) return own;
  if (option === 'NONE') return false;
  if (kind === 'quick') return option === 'BASIC' || option === 'BOTH';
  return own && (option === 'ADVANCED' || option === 'BOTH');
}

const MODAL_PAGES = [['view', 'TblModalView'], ['edit', 'TblModalEdit'], ['add', 'TblModalAdd'], ['search', 'TblModalSearch']];

// The pages a list opens in a dialog over itself: the links to them carry data-hv-modal, and the
// list's script shows the page's content (its heading, form or record) in the dialog.
function modalLinks(values, oc, folder, layer) {
  const obj = oc.obj;
  let modal = null;
  for (let i = 0; i < MODAL_PAGES.length; i++) {
    const page = MODAL_PAGES[i][0];
    if (S.flag(obj, MODAL_PAGES[i][1]) && oc.urlOf(page, folder)) (modal || (modal = new Map())).set(html(oc.urlOf(page, folder)), page);
  }
  if (!modal) return;
  // The record links carry the mark after their address; the page's add and search links get it
  // from the script.
  if (values.recordLinks) for (const l of values.recordLinks.links) if (modal.has(l.urlAttr) && !l.extra.includes('a=')) l.extra = l.extra + '" data-hv-modal="1';
  const marked = [...modal.values()].filter((p) => p === 'add' || p === 'search').map((p) => 'a.hv-' + p);
  layer.topHtml +=
    '<dialog id="hv-modal" class="hv-modal"><form method="dialog" class="hv-modal-close"><button type="submit" aria-label="Close">&times;</button></form><div class="hv-modal-body"></div></dialog>\n' +
    '<script>\n(function () {\n' +
    '  var dialog = document.getElementById("hv-modal");\n' +
    (marked.length ? '  document.addEventListener("DOMContentLoaded", function () { document.querySelectorAll(' + JSON.stringify(marked.join(', ')) + ').forEach(function (a) { a.setAttribute("data-hv-modal", "1"); }); });\n' : '') +
    '  document.addEventListener("click", function (e) {\n' +
    '    var a = e.target.closest ? e.target.closest("a[data-hv-modal]") : null;\n' +
    '    var modal = window.hv_ModalPage;\n' +
    '    if (!a || !modal || !modal.usable(dialog) || dialog.contains(a)) return;\n' +
    '    e.preventDefault();\n' +
    '    modal.open(dialog, a.href).catch(function () { window.location.href = a.href; });\n' +
    '  });\n' +
    '})();\n</script>\n';
}

// ---- mails -----------------------------------------------------------------------------------

// The notice of an add, edit or delete to the project's recipient, with the record's key.
function mailVbs(site, oc, page) {
  const setting = { add: 'TblSendMailOnAdd', edit: 'TblSendMailOnEdit', delete: 'TblSendMailOnDelete' }[page];
  if (!S.flag(oc.obj, setting)) return '';
  const st = site.projectSettings || {};
  if (!String(st.SenderEmail || '').trim() || !String(st.RecipientEmail || '').trim())
    throw new GenerationError('The e-mail notification of ' + oc.obj.name + ' needs the sender and recipient e-mail addresses of the e-mail settings.');
  const action = { add: 'added', edit: 'changed', delete: 'deleted' }[page];
  return 'hv_TableMail ' + vbs(String(st.RecipientEmail).trim()) + ', ' + vbs(oc.obj.caption) + ', ' + vbs(action);
}

// ---- record pages ----------------------------------------------------------------------------

// A detail object's context, with its fields.
function detailContext(site, r) {
  return site.objectContextOf ? site.objectContextOf(r.detailObj) : null;
}

// The FROM of an object's context under another alias.
function aliased(from, alias) {
  return from.endsWith(' hv_t') ? from.slice(0, -5) + ' ' + alias : from + ' ' + alias;
}

// The details a master's page shows: the first alone unless "Multiple Detail Tables" is ticked
// for the master (the console says which it leaves out).
function shownDetails(site, oc, page, details) {
  if (details.length < 2 || S.flag(oc.obj, 'TblShowMultipleDetails')) return details;
  const file = oc.files.get(page);
  const names = details.map((r) => r.detailObj.name).join(', ');
  site.note('Warning: ' + (file ? file.outputName : oc.obj.name) + ' (the ' + page + ' page of ' + oc.obj.name + ') shows the first of its ' + details.length + ' detail tables only (' + names + '): tick "Multiple Detail Tables" for ' + oc.obj.name + ' in the table grid.');
  return details.slice(0, 1);
}

// The details shown on a master's view page, below the master record.
function viewDetails(ctx, oc, site) {
  const layer = ctx.tbl || (ctx.tbl = emptyLayer());
  const details = relationsOf(site, oc.obj.name, 'master').filter((r) => S.flag(r.detailObj, 'TblDetailView') && r.masterFields.every((m) => oc.field(m)));
  const shown = shownDetails(site, oc, 'view', details);
  const out = [];
  shown.forEach((r, d) => {
    const dc = detailContext(site, r);
    if (!dc || r.detailFields.some((f) => !dc.field(f))) return;
    const fields = dc.fields.filter((f) => f.list && !S.BINARY_TYPES.has(f.adoType));
    SF.leftOutOf(site, oc, 'view', dc.fields.filter((f) => f.list), 'a detail row shows no file.', dc);
    const names = fields.map((f) => dc.q(f.name));
    const link = r.masterFields.map((m, j) => 'hv_m.' + oc.q(oc.field(m).name) + ' = hv_d.' + dc.q(dc.field(r.detailFields[j]).name));
    const keyWhere = oc.keys.map((k) => 'hv_m.' + oc.q(k.name) + ' = ?');
    const head = 'SELECT ' + (names.length ? fields.map((f) => CF.selectItem(dc.q, dc.field, f.name, 'hv_d.')).join(', ') : 'hv_d.*') + ' FROM ' + aliased(dc.from, 'hv_d');
    const sql = head +
      ' WHERE EXISTS (SELECT 1 FROM ' + aliased(oc.from, 'hv_m') + ' WHERE ' + link.concat(keyWhere).join(' AND ') + ')';
    const rs = 'hv_drs' + d;
    const lookups = 'hv_dlk' + d + '_';
    const loads = [];
    // (a table lookup's labels: those of the detail records' values, read once the records are)
    const shownLoads = [];
    const cells = fields.map((f, k) => {
      const lookup = dc.lookup(f);
      const shown = lookup && !f.custom ? F.shownLookupLoad(f, lookup, dc, f.n, k, '-1', rs, connFor(oc, dc)) : '';
      if (shown) shownLoads.push('Dim ' + lookups + f.n + ': ' + forRow(shown, { lookups }));
      else if (lookup) loads.push('Dim ' + lookups + f.n + ': ' + forRow(detailLookupLoad(oc, dc, lookup, f.n), { lookups }));
      return forRow(F.viewCell(f, () => rs + '.Fields(' + k + ').Value', { page: 'list', lookupIndex: lookup ? f.n : undefined, projectUploadFolder: site.projectSettings.UploadFolder }), { lookups });
    });
    const dconn = connFor(oc, dc);
    const code = ['<%', ...loads, 'Dim ' + rs + ', hv_dcmd' + d];
    const keyExprs = oc.keys.map((k, j) => 'Request.QueryString("k' + j + '")');
    if (dconn !== 'conn') code.push(...crossLinkVbs(oc, dc, r, 'v' + d, 'hv_dcmd' + d, dconn, head, [], '', [], keyExprs));
    else {
      code.push('Set hv_dcmd' + d + ' = hv_Command(conn, ' + vbs(sql) + ')');
      oc.keys.forEach((k, j) => code.push('hv_AddParam hv_dcmd' + d + ', ' + oc.paramType(k) + ', ' + keyExprs[j]));
    }
    const narrowDetail = O.narrowVbs(site, dc, 'hv_dcmd' + d, 8, 'hv_d');
    if (narrowDetail) code.push(narrowDetail);
    if (shownLoads.length) code.push('Set ' + rs + ' = Server.CreateObject("ADODB.Recordset")', rs + '.CursorLocation = 3', rs + '.Open hv_dcmd' + d, ...shownLoads, '%>');
    else code.push('Set ' + rs + ' = hv_dcmd' + d + '.Execute()', '%>');
    const allowed = permittedVbs(site, r.detailObj, 'list');
    code.splice(1, 0, 'If ' + allowed + ' Then');
    code.splice(code.length - 1, 0, 'End If');
    out.push(
      code.join('\n') + '\n<% If ' + allowed + ' Then %><section class="hv-detail"><h2>' + captionHtml(r.detailObj) + '</h2>\n' + DETAIL_TABLE_OPEN +
        fields.map((f) => '<th>' + captionHtml(f) + '</th>').join('') + '</tr></thead><tbody>\n<% Do While Not ' + rs + '.EOF %><tr>' +
        cells.map((c, k) => '<td data-label="' + captionHtml(fields[k]) + '">' + c + '</td>').join('') + '</tr>\n<% ' + rs + '.MoveNext\nLoop\n' + rs + '.Close %>' + DETAIL_TABLE_CLOSE + '</section><% End If %>\n'
    );
  });
  layer.afterHtml = out.join('');
}

// The details added with a master on its add page: blank rows of each detail whose Detail Add is
// on, written after the master with the master's values in their link fields.
function addDetails(ctx, oc, site, formIndex) {
  const layer = ctx.tbl;
  const details = relationsOf(site, oc.obj.name, 'master').filter((r) => S.flag(r.detailObj, 'TblDetailAdd') && r.masterFields.every((m) => oc.field(m)));
  const shown = shownDetails(site, oc, 'add', details);
  const formHtml = [];
  const checks = [];
  const writes = [];
  const loads = [];
  const dims = [];
  let needsId = false;
  const includes = new Set();
  shown.forEach((r, d) => {
    const dc = detailContext(site, r);
    if (!dc || r.detailFields.some((f) => !dc.field(f))) return;
    const linkNames = new Set(r.detailFields.map((f) => f.toLowerCase()));
    // (a detail's owner is the user who adds it)
    const detailOwner = O.ownerFieldName(site, dc);
    if (detailOwner) linkNames.add(detailOwner);
    const items = gridItems(dc, dc.fields, 'add', linkNames);
    SF.leftOutOf(site, oc, 'add', dc.fields.filter((f) => f.add), 'a detail row takes no file.', dc);
    if (!items.length) return;
    const values = 'hv_dv' + d;
    const lookups = 'hv_dlk' + d + '_';
    const row = 'hv_dr' + d;
    // The detail's names: its own value array, lookups and form names (d<n>x<i>_<row>).
    const rename = (s) =>
      forRow(forRow(s, { values, lookups }), { row })
        .replace(/"x(\d+)_" & hv_dr/g, '"d' + d + 'x$1_" & hv_dr')
        .replace(/"x(\d+)_<%= hv_dr/g, '"d' + d + 'x$1_<%= hv_dr');
    for (const it of items) {
      const lookup = dc.lookup(it.f);
      if (lookup) loads.push('Dim ' + lookups + it.f.n + ': ' + forRow(detailLookupLoad(oc, dc, lookup, it.f.n), { lookups }));
    }
    // The master's values of the link: from its form, or the key the database gave it.
    const masterValues = r.masterFields.map((m) => {
      const f = oc.field(m);
      const at = formIndex.get(f.name.toLowerCase());
      if (at !== undefined) return 'hv_v(' + at + ')';
      if (f.autoIncrement) {
        needsId = true;
        return 'hv_masterId';
      }
      throw new GenerationError('The master/detail add of ' + r.detail + ' needs ' + f.name + ' of ' + oc.obj.name + ' on its add form.');
    });
    const extra = r.detailFields.map((df, j) => ({ f: dc.field(df), value: masterValues[j] }));
    if (detailOwner && !r.detailFields.some((df) => df.toLowerCase() === detailOwner)) extra.push({ f: O.ownerOf(site, dc).field, value: 'hv_UserId()' });
    const filled = items.filter((it) => it.filledVbs).map((it) => rename(it.filledVbs));
    const rows = (lines) => [
      'For ' + row + ' = 1 To ' + BLANK_ROWS,
      ...items.map((it) => rename(it.postVbs)),
      'If ' + (filled.length ? filled.join(' Or ') : 'False') + ' Then',
      ...lines,
      'End If',
      'Next',
    ];
    const dd = 'hv_dd' + d;
    dims.push('Dim ' + values + '(' + Math.max(0, items.length - 1) + '), ' + row + ', ' + dd);
    const need = site.security ? [requireVbs(site, r.detailObj, 'add')] : [];
    // (each row through the detail table's write routine, its link to the master set last)
    const routine = W.names(r.detailObj);
    const entries = items.map((it) => ({ name: it.f.name, valueVbs: 'hv_v(' + it.i + ')' }));
    const dconn = connFor(oc, dc);
    checks.push(indent(rows(need.concat([rename(W.valuesVbs(dd, entries, true)), W.callVbs('hv_errors', routine.check, dconn + ', "add", Array(), ' + dd)])), 1));
    const linkEntries = extra.filter((e) => !O.ownerOf(site, dc) || e.f !== O.ownerOf(site, dc).field).map((e) => ({ name: e.f.name, valueVbs: e.value }));
    // (the link's values are the master's own, written after the row's names are the detail's)
    writes.push(indent(rows([rename(W.valuesVbs(dd, entries, true)) + W.valuesVbs(dd, linkEntries, false), W.callVbs('hv_errors', routine.write, dconn + ', "add", Array(), ' + dd)]), 2));
    // (the shared part of the write routines comes with the master's own write file)
    includes.add(W.includeHtml(r.detailObj, ctx.includePrefix, false));
    const head = items.map((it) => '<th>' + captionHtml(it.f) + '</th>').join('');
    const cellsHtml = items.map((it) => '<td data-label="' + captionHtml(it.f) + '">' + rename(it.controlHtml) + '</td>').join('');
    // (offered to a user who may add the detail's records)
    formHtml.push(
      '<% If ' + permittedVbs(site, r.detailObj, 'add') + ' Then %><section class="hv-detail hv-detail-add"><h2>' + captionHtml(r.detailObj) + '</h2>\n' + DETAIL_TABLE_OPEN + head + '</tr></thead><tbody>\n' +
        // (a refused form shows its rows as they were typed)
        '<% For ' + row + ' = 1 To ' + BLANK_ROWS + '\nIf Request.ServerVariables("REQUEST_METHOD") = "POST" Then\n' + items.map((it) => rename(it.postVbs)).join('\n') +
        '\nElse\n' + items.map((it) => rename(it.initialVbs)).join('\n') + '\nEnd If\n%><tr>' + cellsHtml + '</tr>\n<% Next %>' + DETAIL_TABLE_CLOSE + '</section><% End If %>\n'
    );
  });
  if (!formHtml.length) return;
  // (the new key is read from the database the master went into)
  const lastId = L.lastIdSql(oc.link ? oc.link.kind : site.dbKind);
  if (needsId && !lastId) throw new GenerationError('The master/detail add of ' + oc.obj.name + ' needs the new key of the record, which this database does not give.');
  layer.beforeVbs += dims.join('\n') + '\n';
  layer.checkVbs += checks.join('');
  // (the master's new key as its write routine read it)
  const keyOfWrite = oc.keys.length === 1 && oc.keys[0].autoIncrement;
  layer.afterWriteVbs += (needsId ? '\t\tDim hv_masterId: hv_masterId = ' + (keyOfWrite ? 'hv_Str(hv_d("!key"))' : 'hv_LastId(conn, ' + vbs(lastId) + ')') + '\n' : '') + writes.join('');
  ctx.detailIncludeHtml = [...includes].join('');
  layer.formHtml += formHtml.join('');
  layer.loadVbs += loads.join('\n') + (loads.length ? '\n' : '');
}

// The details edited with their master on its edit page: each detail record of the master whose
// Detail Edit is on as a row of the form, saved after the master; a row is written only while
// it belongs to that master.
function editDetails(ctx, oc, site) {
  const layer = ctx.tbl;
  const details = relationsOf(site, oc.obj.name, 'master').filter((r) => S.flag(r.detailObj, 'TblDetailEdit') && r.masterFields.every((m) => oc.field(m)));
  const shown = shownDetails(site, oc, 'edit', details);
  shown.forEach((r, d) => {
    const dc = detailContext(site, r);
    if (!dc || !dc.keys.length || r.detailFields.some((f) => !dc.field(f))) return;
    const items = gridItems(dc, dc.fields, 'edit', new Set(r.detailFields.map((f) => f.toLowerCase()).concat([O.ownerFieldName(site, dc)])));
    if (dc.obj.kind !== 'CUSTOMVIEW') SF.leftOutOf(site, oc, 'edit', dc.fields.filter((f) => f.edit), 'a detail row takes no file.', dc);
    if (!items.length) return;
    const values = 'hv_ev' + d;
    const lookups = 'hv_elk' + d + '_';
    const row = 'hv_er' + d;
    const rename = (text) =>
      forRow(forRow(text, { values, lookups }), { row })
        .replace(/"([xk])(\d+)_" & hv_er/g, '"e' + d + '$1$2_" & hv_er')
        .replace(/"([xk])(\d+)_<%= hv_er/g, '"e' + d + '$1$2_<%= hv_er');
    const link = r.masterFields.map((m, j) => 'hv_m.' + oc.q(oc.field(m).name) + ' = ' + dc.from + '.' + dc.q(dc.field(r.detailFields[j]).name));
    const masterKeys = oc.keys.map((k) => 'hv_m.' + oc.q(k.name) + ' = ?');
    // (a custom view is not written; a table's name may hold spaces)
    if (dc.obj.kind === 'CUSTOMVIEW' || !masterKeys.length) return;
    const filter = S.text(dc.obj, 'TblFilter').trim();
    const update = 'SELECT COUNT(*) FROM ' + dc.from + ' WHERE ' + dc.keys.map((k) => dc.q(k.name) + ' = ?').join(' AND ') +
      (filter ? ' AND (' + filter + ')' : '') + ' AND EXISTS (SELECT 1 FROM ' + aliased(oc.from, 'hv_m') + ' WHERE ' + link.concat(masterKeys).join(' AND ') + ')';
    const rows = (lines) => ['For ' + row + ' = 1 To hv_PositiveInt(hv_Form("e' + d + 'rows"), 0)', ...items.map((it) => rename(it.postVbs)), ...lines, 'Next'];
    const dconn = connFor(oc, dc);
    const setBinds = [];
    const keyBinds = dc.keys.map((k, j) => 'hv_AddParam cmd, ' + dc.paramType(k) + ', hv_Form("e' + d + 'k' + j + '_" & ' + row + ')');
    let write;
    if (dconn !== 'conn') {
      const head = 'SELECT COUNT(*) FROM ' + dc.from;
      const rest = ' AND ' + dc.keys.map((k) => dc.q(k.name) + ' = ?').join(' AND ') + (filter ? ' AND (' + filter + ')' : '');
      write = crossLinkVbs(oc, dc, r, 'w' + d, 'cmd', dconn, head, setBinds, rest, keyBinds, oc.keys.map((k, j) => 'hv_Form("k' + j + '")'));
    } else {
      write = ['Set cmd = hv_Command(conn, ' + vbs(update) + ')', ...setBinds, ...keyBinds];
      oc.keys.forEach((k, j) => write.push('hv_AddParam cmd, ' + oc.paramType(k) + ', hv_Form("k' + j + '")'));
    }
    // A row is written, through the detail table's write routine, only while it belongs to the
    // master.
    const routine = W.names(r.detailObj);
    const dd = 'hv_ed' + d;
    const entries = items.map((it) => ({ name: it.f.name, valueVbs: 'hv_v(' + it.i + ')' }));
    const rowKeys = 'Array(' + dc.keys.map((k, j) => 'hv_Form("e' + d + 'k' + j + '_" & ' + row + ')').join(', ') + ')';
    write = [...write, 'If hv_Count(cmd) > 0 Then', rename(W.valuesVbs(dd, entries, true)), W.callVbs('hv_errors', routine.write, dconn + ', "edit", ' + rowKeys + ', ' + dd), 'End If'];
    layer.beforeVbs += 'Dim ' + values + '(' + Math.max(0, items.length - 1) + '), ' + row + ', hv_edrs' + d + ', ' + dd + '\n';
    const need = site.security ? ['If ' + row + ' = 1 Then ' + requireVbs(site, r.detailObj, 'edit')] : [];
    layer.checkVbs += indent(rows(need.concat([rename(W.valuesVbs(dd, entries, true)), W.callVbs('hv_errors', routine.check, dconn + ', "edit", ' + rowKeys + ', ' + dd)])), 1);
    layer.afterWriteVbs += indent(rows(write), 3);
    const detailInclude = W.includeHtml(r.detailObj, ctx.includePrefix, false);
    ctx.detailIncludeHtml = (ctx.detailIncludeHtml || '') + (String(ctx.detailIncludeHtml || '').includes(detailInclude) ? '' : detailInclude);
    // (a row keeps its record's value among the options where the lookup's filter leaves it
    // out, as the edit page does: each row from the options as loaded)
    const kept = [];
    for (const it of items) {
      const lookup = dc.lookup(it.f);
      if (!lookup) continue;
      layer.loadVbs += 'Dim ' + lookups + it.f.n + ': ' + forRow(detailLookupLoad(oc, dc, lookup, it.f.n), { lookups }) + '\n';
      const keep = F.keptChoiceLoad(it.f, detailLookup(oc, dc, lookup), dc, it.f.n, 'hv_v(' + it.i + ')', 'hv_lk' + it.f.n + 'o');
      if (!keep) continue;
      layer.loadVbs += 'Dim ' + lookups + it.f.n + 'o: ' + lookups + it.f.n + 'o = ' + lookups + it.f.n + '\n';
      kept.push(forRow(keep, { values, lookups }));
    }
    // The form: the master's detail records, each with its keys.
    const cols = items.map((it) => it.f).concat(dc.keys);
    const selectHead = 'SELECT ' + cols.map((f) => (f.textInBytes ? CF.columnItem(dc.q, f, f.name, 'hv_d.') : 'hv_d.' + dc.q(f.name))).join(', ') + ' FROM ' + aliased(dc.from, 'hv_d');
    const select = selectHead + ' WHERE EXISTS (SELECT 1 FROM ' + aliased(oc.from, 'hv_m') + ' WHERE ' +
      r.masterFields.map((m, j) => 'hv_m.' + oc.q(oc.field(m).name) + ' = hv_d.' + dc.q(dc.field(r.detailFields[j]).name)).concat(masterKeys).join(' AND ') + ')';
    const formKeys = oc.keys.map((k, j) => 'hv_Request("k' + j + '")');
    const readVbs = dconn !== 'conn' ? crossLinkVbs(oc, dc, r, 'e' + d, 'cmd', dconn, selectHead, [], '', [], formKeys) : ['Set cmd = hv_Command(conn, ' + vbs(select) + ')', ...oc.keys.map((k, j) => 'hv_AddParam cmd, ' + oc.paramType(k) + ', ' + formKeys[j])];
    const open = ['<%', ...readVbs, O.narrowVbs(site, dc, 'cmd', 4, 'hv_d'), 'Set hv_edrs' + d + ' = cmd.Execute()', row + ' = 0', '%>'].filter(Boolean);
    const load = items.map((it, n) => values + '(' + it.i + ') = hv_Str(' + F.storedValue(it.f, 'hv_edrs' + d + '.Fields(' + n + ').Value') + ')').concat(kept);
    const keysHtml = dc.keys.map((k, j) => '<input type="hidden" name="e' + d + 'k' + j + '_<%= ' + row + ' %>" value="<%= hv_Html(hv_Str(hv_edrs' + d + '.Fields(' + (items.length + j) + ').Value)) %>">').join('');
    // (offered to a user who may edit the detail's records)
    layer.formHtml +=
      '<% If ' + permittedVbs(site, r.detailObj, 'edit') + ' Then %>' + open.join('\n') + '<section class="hv-detail hv-detail-edit"><h2>' + captionHtml(r.detailObj) + '</h2>\n' + DETAIL_TABLE_OPEN + items.map((it) => '<th>' + captionHtml(it.f) + '</th>').join('') + '</tr></thead><tbody>\n' +
      '<% Do While Not hv_edrs' + d + '.EOF\n' + row + ' = ' + row + ' + 1\n' + load.join('\n') + '\n%><tr>' + items.map((it, n) => '<td data-label="' + captionHtml(it.f) + '">' + (n === 0 ? keysHtml : '') + rename(it.controlHtml) + '</td>').join('') + '</tr>\n' +
      '<% hv_edrs' + d + '.MoveNext\nLoop\nhv_edrs' + d + '.Close %>' + DETAIL_TABLE_CLOSE + '<input type="hidden" name="e' + d + 'rows" value="<%= ' + row + ' %>"></section><% End If %>\n';
  });
}


// ---- edit page: conflicts --------------------------------------------------------------------

// "Check conflicts": the form carries a digest of the record as it was loaded; a save is refused
// when the stored record no longer matches it.
function editConflicts(ctx, oc, site) {
  const layer = ctx.tbl;
  if (!S.flag(oc.obj, 'TblCheckConcurrentUpdate') || !oc.keys.length) return;
  const fields = oc.fields.filter((f) => !S.BINARY_TYPES.has(f.adoType));
  const names = fields.map((f) => CF.selectItem(oc.q, oc.field, f.name));
  const sql = 'SELECT ' + names.join(', ') + ' FROM ' + oc.from + ' WHERE ' + oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ');
  const read = (keyExpr) =>
    ['Set cmd = hv_Command(conn, ' + vbs(sql) + ')', ...oc.keys.map((k, j) => 'hv_AddParam cmd, ' + oc.paramType(k) + ', ' + keyExpr(j)), 'hv_rowDigest = hv_RecordDigest(cmd)'];
  layer.beforeVbs += 'Dim hv_rowDigest\n';
  layer.checkVbs += indent(
    [
      'If hv_errors = "" Then',
      ...read((j) => 'hv_Form("k' + j + '")'),
      'If hv_rowDigest <> hv_Form("hv_digest") Then hv_errors = hv_AddError(hv_errors, ' + vbs('The record has been changed by another user since you opened it. Reload the record to see the changes.') + ')',
      'End If',
    ],
    1
  );
  layer.loadVbs += indent(['If hv_rowDigest = "" Then', ...read((j) => 'hv_Request("k' + j + '")'), 'End If'], 0);
  layer.hiddenHtml += '<input type="hidden" name="hv_digest" value="<%= hv_Html(hv_rowDigest) %>">\n';
}

// ---- CAPTCHA ---------------------------------------------------------------------------------

// The add or edit form's question, answered before the record is written.
function captcha(layer, oc, page) {
  const name = vbs(page + '_' + oc.obj.name);
  layer.checkVbs = '\tIf Not hv_FormCaptchaPassed(' + name + ') Then hv_errors = hv_AddError(hv_errors, ' + vbs('The answer to the question is not correct.') + ')\n' + layer.checkVbs;
  layer.formHtml += '<p class="hv-captcha"><label for="hv_captcha"><%= hv_Html(hv_FormCaptchaQuestion(' + name + ')) %></label>\n<input type="text" id="hv_captcha" name="hv_captcha" autocomplete="off" required></p>\n';
}

// ---- pages -----------------------------------------------------------------------------------

// What the view, add, edit and delete pages add; `formIndex`: the add or edit form's fields.
function recordTable(ctx, oc, site, page, formIndex) {
  ctx.tbl = emptyLayer();
  if (page === 'view') viewDetails(ctx, oc, site);
  if (page === 'add') {
    addDetails(ctx, oc, site, formIndex);
    // The detail's add page opened from its master's list: the master's values preset.
    const presets = [];
    relationsOf(site, oc.obj.name, 'detail').forEach((r) => {
      const at = r.detailFields.map((d) => formIndex.get(String(d).toLowerCase()));
      if (at.some((i) => i === undefined)) return;
      presets.push('If LCase(Request.QueryString("showmaster")) = ' + vbs(String(r.master).toLowerCase()) + ' Then');
      at.forEach((i, j) => presets.push('\thv_v(' + i + ') = hv_Str(Request.QueryString("fk' + j + '"))'));
      presets.push('End If');
    });
    ctx.initialVbs = (ctx.initialVbs || '') + (presets.length ? presets.join('\n') + '\n' : '');
  }
  if (page === 'edit') {
    editConflicts(ctx, oc, site);
    editDetails(ctx, oc, site);
  }
  if ((page === 'add' && S.flag(oc.obj, 'TblAddCaptcha')) || (page === 'edit' && S.flag(oc.obj, 'TblEditCaptcha'))) captcha(ctx.tbl, oc, page);
  const mail = mailVbs(site, oc, page);
  if (mail) ctx.tbl.afterWriteVbs += '\t\t' + mail + '\n';
}

module.exports = { searchOn, siteTables, listTable, recordTable, emptyLayer, forRow, gridItems, BLANK_ROWS };

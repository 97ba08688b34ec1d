'use strict';
// The contexts of an object's pages: what the list, view, add, edit, delete and search templates
// insert, built from the object's table settings (caption, filter, sort, search kinds, paging,
// copy, return pages, multi-page forms) and its fields' settings (fields.js).

const { html, vbs, vbsList, sqlIdentifier, urlPath } = require('./escape');
const S = require('./settings');
const F = require('./fields');
const { permissionVbs, offeredActions } = require('./security');
const AO = require('./addoption');
const X = require('./extensions');
const E = require('./pageextras');
const { captionHtml } = require('./languages');
const FX = require('./fieldextras');
const Safety = require('./safety');
const T = require('./tables');
const EV = require('./events');
const MU = require('./multiupdate');
const L = require('./linked');
const CF = require('./customfields');
const LS = require('./listsettings');
const O = require('./owner');
const W = require('./writepath');
const SF = require('./storedfiles');

// Options of the list, view and edit pages that an object takes from the project while "use
// global" is on.
const GLOBAL_OPTIONS = {
  TblRecPerPage: 'RecordsPerPage',
  TblPageSizes: 'PageSizes',
  TblPagerStyle: 'PagerStyle',
  TblTopPager: 'PageLinkAtTop',
  TblBottomPager: 'PageLinkAtBottom',
  TblMultiDelete: 'MultipleDelete',
  TblMultiColumn: 'RecordsPerRow',
  TblSortType: 'SortType',
  TblLinksOnLeft: 'LinkOnLeft',
  TblInlineDelete: 'InlineDelete',
  TblLinkButton: 'UseLinkButtons',
  TblListOptionBtnDropdown: 'ListOptionButtonDropdown',
  TblExportOptionBtnDropdown: 'ExportButtonDropdown',
  TblPagerBtnDropdown: 'PagerButtonDropdown',
  TblExportXML: 'ExportXml',
  TblExportCSV: 'ExportCsv',
  TblExportHTML: 'ExportHtml',
  TblExportEmail: 'ExportEmail',
  TblExportType: 'ExportType',
  TblViewPagePager: 'ViewPaging',
  TblEditPagePager: 'EditPaging',
  TblViewPageExport: 'ViewExport',
  TblListPageExport: 'ListExport',
  TblExportPrint: 'ExportPrint',
  TblExportWord: 'ExportWord',
  TblExportExcel: 'ExportExcel',
  TblExportPDF: 'ExportPdf',
  TblMultiPageType: 'MultiPageType',
};
// The download formats of a list page's export, in the order of its links.
const EXPORT_FORMATS = [
  ['TblExportPrint', 'print', 'Printer Friendly'],
  ['TblExportExcel', 'excel', 'Excel'],
  ['TblExportWord', 'word', 'Word'],
  ['TblExportHTML', 'html', 'HTML'],
  ['TblExportXML', 'xml', 'XML'],
  ['TblExportCSV', 'csv', 'CSV'],
];
const RETURN_PAGES = { _LIST: 'list', _VIEW: 'view', _EDIT: 'edit', _DELETE: 'delete', _ADD: 'add' };

// Builds what the pages of one object share. (Its parts are made by the functions below it,
// each small: a large project makes a thousand of these.)
function objectContext(site, mainDb, obj, objects) {
  const source = objectSource(site, mainDb, obj, objects);
  const { links, link, db, q, tableRef } = source;
  const fields = obj.fields;
  const { indexOf, firstOf, binary } = prepareFields(site, obj);
  const field = (name) => {
    const n = indexOf.get(String(name).toLowerCase());
    return n === undefined ? undefined : fields[n];
  };
  const files = filesOf(obj);
  let multiPage;
  const lookups = new Array(fields.length); // field n -> its lookup (null: none), once asked for
  // Every member is in the literal (no accessor, nothing added later): a large project builds a
  // thousand of these, and each change of shape after creation costs the collector dearly.
  const oc = {
    obj, q, from: source.from, plainSelect: source.plainSelect, tableRef, textInBytesOf: source.textInBytesOf, fields, field, indexOf, firstOf, binary,
    keys: keyFieldsOf(obj, field), files, urlOf: pageUrls(files, obj.outputFolder || ''), paramType, option: S.objectOptions(obj, site.projectSettings, GLOBAL_OPTIONS), objects,
    link, openConnectionVbs: L.openVbs(link), pagingKind: pagingKindOf(db), dbKind: String(db.kind || ''),
    // the function that gives the length of a column's bytes
    byteLength: BYTE_LENGTH[db.kind] || 'LENGTH',
    // a field's value in a condition or sort: a custom field's expression, else its name
    column: (f) => CF.columnSql(q, f),
    projectSettings: site.projectSettings || {},
    // what every page of the object shows alike (pageShared), made for its first page
    pageShared: null,
    // the owner conditions of the lookup labels a list page searches and sorts by (listContext)
    labelOwners: null,
    // more than one distinct page number among the fields
    multiPage: () => {
      if (multiPage === undefined) multiPage = new Set(fields.map((f) => S.integer(f, 'FldPageNo'))).size > 1;
      return multiPage;
    },
    lookup: (f) => {
      let lookup = lookups[f.n];
      if (lookup === undefined) {
        lookup = F.lookupOf(f, oc);
        if (lookup && lookup.kind === 'table') lookup.connVbs = L.lookupTable(links, mainDb, link, S.text(f, 'FldLinkTableName')).connVbs;
        // (a lookup table with an owner field: the records the user may see)
        const lookupObj = lookup && lookup.kind === 'table' && site.owner && site.objectContextOf ? objects.get(S.text(f, 'FldLinkTableName').toLowerCase()) : null;
        if (lookupObj) O.ownedLookup(site, site.objectContextOf(lookupObj), lookup, tableRef(S.text(f, 'FldLinkTableName')));
        lookups[f.n] = lookup;
      }
      return lookup;
    },
  };
  return oc;
}

// Where an object's records are read: its database (a linked table lives in its linked
// database, under its name there), the names quoted for it, the FROM of its pages' SQL, and its
// lookup tables as the SQL names them.
function objectSource(site, mainDb, obj, objects) {
  const links = site.links || L.siteLinks({});
  const link = L.linkOf(links, obj);
  const db = link || mainDb;
  const q = (name) => sqlIdentifier(name, db.quoteStart, db.quoteEnd);
  const from = obj.kind === 'CUSTOMVIEW' && obj.sql ? '(' + obj.sql + ') hv_t' : L.qualifiedIn(db, L.sourceName(obj));
  // A lookup table: an object of the project (a custom view by its SQL) or a table by its name.
  const tableRef = (name) => {
    const other = objects.get(String(name).toLowerCase());
    if (other && other.kind === 'CUSTOMVIEW' && other.sql) return '(' + other.sql + ') hv_lt';
    return L.lookupTable(links, mainDb, link, name).ref;
  };
  // (a lookup table's columns that reach the page as bytes though they hold text)
  const textInBytesOf = (name) => (site.textInBytesOf ? site.textInBytesOf(name) : NO_COLUMNS);
  return { links, link, db, q, from, tableRef, textInBytesOf, plainSelect: plainSelectOf(db, from) };
}

// (Columns.selectVbs: the database's quotes and the FROM inside a VBScript literal)
function plainSelectOf(db, from) {
  const quotes = plainQuotes(db);
  return quotes && !PLAIN_UNSAFE.test(from) ? { start: quotes.start, end: quotes.end, quoteCodes: quotes.quoteCodes, from: from.replaceAll('"', '""') } : null;
}

// The object's key fields that it has (`field` finds a field by its name).
// (The arrays a page's code goes through are built by loops: an array that map() or filter()
// makes has another shape in optimised code than in the interpreter's, and code made for one
// is thrown away on meeting the other.)
function keyFieldsOf(obj, field) {
  const keys = [];
  for (let i = 0; i < obj.keyFields.length; i++) {
    const k = field(obj.keyFields[i]);
    if (k) keys.push(k);
  }
  return keys;
}

// The object's files by their kind of page.
function filesOf(obj) {
  const files = new Map();
  for (let i = 0; i < obj.files.length; i++) files.set(obj.files[i].page, obj.files[i]);
  return files;
}

// Each page's address from a folder (`files` the object's by kind; asked for several times a
// page from the object's own folder, whose answers are kept).
function pageUrls(files, ownFolder) {
  const urls = new Map();
  return (page, fromFolder) => {
    if (fromFolder === ownFolder && urls.has(page)) return urls.get(page);
    const f = files.get(page);
    const url = f ? urlPath(f.outputName.slice(fromFolder.length)) : null;
    if (fromFolder === ownFolder) urls.set(page, url);
    return url;
  };
}

// The ADO type a field's value is passed to the database as.
function paramType(f) {
  return S.TEXT_TYPES.has(f.adoType) ? 202 : f.adoType;
}

// One pass over an object's fields before its pages are built: each is adjusted for them
// (Safety.prepareField, CF.prepareField) and learns its position in the object (the name of its
// search parameters). Gives the fields by name, without regard to case: the first of equal names,
// its position by its lower-case name in `indexOf`, and in `firstOf[n]` for field n; and whether
// a field of a binary type is among them.
function prepareFields(site, obj) {
  const fields = obj.fields;
  const rules = Safety.fieldRules(site, obj);
  const indexOf = new Map();
  const firstOf = new Array(fields.length);
  let binary = false;
  let refused = null; // (the first custom field whose expression is refused: the fields after it are left unmarked)
  for (let n = 0; n < fields.length; n++) {
    const f = fields[n];
    Safety.prepareField(f, rules);
    if (refused === null && !CF.prepareField(f)) refused = f;
    f.n = n;
    if (S.BINARY_TYPES.has(f.adoType)) binary = true;
    const key = f.name.toLowerCase();
    const first = indexOf.get(key);
    if (first === undefined) indexOf.set(key, n);
    firstOf[n] = first === undefined ? n : first;
  }
  if (refused !== null) throw CF.refusal(refused, obj.name);
  return { indexOf, firstOf, binary };
}

// Where an object's options of its pages come from: "global" (the project's, while it uses
// the global options), "none" (it sets none of them: each is left out) or "own".
function optionSourceOf(obj) {
  if (S.flag(obj, 'TblOptionsUseGlobal')) return 'global';
  const names = obj.settings ? Object.keys(obj.settings) : [];
  for (let i = 0; i < names.length; i++) if (Object.prototype.hasOwnProperty.call(GLOBAL_OPTIONS, names[i])) return 'own';
  return 'none';
}

// The function of each database kind that gives the length of a binary column's bytes (LENGTH
// elsewhere).
const BYTE_LENGTH = { mssql: 'DATALENGTH', access: 'LEN', postgresql: 'OCTET_LENGTH' };

// The quotes a database puts around a name without quotes of its own (as VBScript literal text),
// and the characters a name must not hold to be put between them as it stands: the quotes, the
// double quote, "%" (no "%>" can form) and the control characters; null when the quotes
// themselves hold any of the latter. (Once per database of the run.)
const PLAIN_UNSAFE = /[\x00-\x1f\x7f\u2028\u2029%]/;
const quotesOf = new WeakMap();
function plainQuotes(db) {
  if (quotesOf.has(db)) return quotesOf.get(db);
  const probe = sqlIdentifier('x', db.quoteStart, db.quoteEnd).split('x');
  let quotes = null;
  if (probe.length === 2 && !PLAIN_UNSAFE.test(probe[0] + probe[1])) {
    quotes = { start: probe[0].replaceAll('"', '""'), end: probe[1].replaceAll('"', '""'), quoteCodes: quoteCodesOf(probe[0] + probe[1] + '"') };
  }
  quotesOf.set(db, quotes);
  return quotes;
}

// The character codes of the quotes and the double quote, as three (repeated where fewer).
function quoteCodesOf(chars) {
  const codes = [...new Set(chars)].map((c) => c.charCodeAt(0));
  return { a: codes[0], b: codes[1 % codes.length], c: codes[2 % codes.length], more: codes.length > 3 ? codes : null };
}

// (once per database of the run)
const pagingKinds = new WeakMap();
function pagingKindOf(db) {
  if (db === null || typeof db !== 'object') return pagingKind(db);
  let kind = pagingKinds.get(db);
  if (kind === undefined) pagingKinds.set(db, (kind = pagingKind(db)));
  return kind;
}

// (each paging kind as a VBScript literal)
const PAGING_KIND_VBS = new Map(['limit', 'fetch', 'offset', 'top', ''].map((kind) => [kind, vbs(kind)]));

// How a list reads only its page on a database: "limit" (LIMIT/OFFSET), "fetch" (OFFSET ...
// FETCH of SQL Server 2012 on), "offset" (the same of Oracle 12c on), "top" (the first records
// up to the page's end: Access and older SQL Servers), or "" (every record read, the page
// skipping to its first).
function pagingKind(d) {
  const kind = String((d && d.kind) || '');
  const version = String((d && d.version) || '');
  if (['sqlite', 'mysql', 'postgresql'].includes(kind)) return 'limit';
  if (kind === 'access') return 'top';
  const year = /\b(?:19|20)(\d\d)\b/.exec(version);
  const major = /\b(\d+)(?:\.\d+|[cgi]\b)/.exec(version);
  if (kind === 'mssql') {
    if (year) return Number(year[1]) >= 12 && Number(year[1]) < 90 ? 'fetch' : 'top';
    return major && Number(major[1]) >= 11 ? 'fetch' : 'top';
  }
  if (kind === 'oracle') return major && Number(major[1]) >= 12 ? 'offset' : '';
  return '';
}

// The columns of a page's record set: field names in order, each added once.
class Columns {
  constructor(oc) {
    this.oc = oc;
    this.names = [];
    this.fields = []; // (each column's field, or null for a name the object does not have)
    this.atField = []; // field n -> its column
    this.atName = null; // the lower-case name of a column the object has no field of -> the column
    this.presence = null; // binary field n -> its presence column (addPresence)
  }
  add(name) {
    const key = name.toLowerCase();
    const n = this.oc.indexOf.get(key);
    if (n !== undefined) return this.atFieldOf(n);
    if (!this.atName) this.atName = new Map();
    let at = this.atName.get(key);
    if (at === undefined) {
      at = this.names.length;
      this.atName.set(key, at);
      this.names.push(name);
      this.fields.push(null);
    }
    return at;
  }
  // add() of one of the object's own fields
  addField(f) {
    const oc = this.oc;
    return oc.fields[f.n] === f ? this.atFieldOf(oc.firstOf[f.n]) : this.add(f.name);
  }
  atFieldOf(n) {
    let at = this.atField[n];
    if (at === undefined) {
      const f = this.oc.fields[n];
      at = this.names.length;
      this.atField[n] = at;
      this.names.push(f.name);
      this.fields.push(f);
    }
    return at;
  }
  value(name) {
    return 'rs.Fields(' + this.add(name) + ').Value';
  }
  // A column that tells whether binary field f holds bytes (1) or none (0), read in place of
  // the bytes themselves.
  addPresence(f) {
    if (!this.presence) this.presence = new Map();
    let at = this.presence.get(f.n);
    if (at === undefined) {
      at = this.names.length;
      this.presence.set(f.n, at);
      this.names.push('hv_has' + f.n);
      const q = this.oc.q;
      // (no bytes at all, NULL or of length 0, is no picture)
      const sql = 'CASE WHEN ' + q(f.name) + ' IS NULL THEN 0 WHEN ' + this.oc.byteLength + '(' + q(f.name) + ') = 0 THEN 0 ELSE 1 END';
      this.fields.push({ custom: true, name: 'hv_has' + f.n, settings: { FldSQL: sql } });
    }
    return at;
  }
  // vbs() of select(): names that need no quoting in either language go between the
  // database's quotes as they stand.
  selectVbs() {
    const plain = this.oc.plainSelect;
    if (plain && this.names.length && this.plainNames(plain.quoteCodes))
      return '"SELECT ' + plain.start + this.names.join(plain.end + ', ' + plain.start) + plain.end + ' FROM ' + plain.from + '"';
    return vbs(this.select());
  }
  // Whether every column is selected by its name, and no name holds one of the quotes (or the
  // double quote), a control character or "%": tested character by character, with no list of
  // the names joined for the test.
  plainNames(quotes) {
    for (let i = 0; i < this.names.length; i++) {
      if (CF.selectedByExpression(this.fields[i])) return false;
      const name = this.names[i];
      for (let j = 0; j < name.length; j++) {
        const c = name.charCodeAt(j);
        if (c < 32 || c === 37 || c === 127 || c === 0x2028 || c === 0x2029 || c === quotes.a || c === quotes.b || c === quotes.c || (quotes.more !== null && quotes.more.includes(c))) return false;
      }
    }
    return true;
  }
  select() {
    if (!this.names.length) return 'SELECT * FROM ' + this.oc.from;
    const q = this.oc.q;
    let list = '';
    for (let i = 0; i < this.names.length; i++) list += (i ? ', ' : '') + CF.columnItem(q, this.fields[i] || undefined, this.names[i]);
    return 'SELECT ' + list + ' FROM ' + this.oc.from;
  }
}

// The page-level loads of the lookups a page uses (VBScript), and each field's lookup index; the
// lookups a form chooses in a dialog (`dialog(f, lookup)`) read no options.
function lookupLoads(oc, fields, dialog = null) {
  let lines = null;
  let index = null;
  for (let i = 0; i < fields.length; i++) {
    const f = fields[i];
    const lookup = oc.lookup(f);
    if (!lookup) continue;
    if (!index) {
      index = new Map();
      lines = [];
    }
    index.set(f.n, f.n);
    lines.push('Dim hv_lk' + f.n + ': ' + F.lookupLoad(lookup, f.n, !!dialog && dialog(f, lookup)));
  }
  return index ? { code: lines.join('\n') + '\n', index } : NO_LOOKUPS;
}
// The lookups of a view or delete page, with the record's fields added to its columns: a table
// lookup's labels read for the record's own value once the record is read (`recordCode`), the
// other lookups loaded before (`code`).
function recordLookupLoads(oc, fields, cols) {
  for (const f of fields) cols.addField(f);
  const lk = lookupLoads(oc, fields);
  if (!lk.index.size) return Object.assign({ recordCode: '' }, lk);
  const before = [];
  const after = [];
  for (const f of fields) {
    if (!lk.index.has(f.n)) continue;
    const shown = f.custom ? '' : F.shownLookupLoad(f, oc.lookup(f), oc, f.n, cols.addField(f));
    if (shown) after.push('Dim hv_lk' + f.n + ': ' + shown);
    else before.push('Dim hv_lk' + f.n + ': ' + F.lookupLoad(oc.lookup(f), f.n));
  }
  const lines = (list) => list.join('\n') + (list.length ? '\n' : '');
  return { code: lines(before), recordCode: lines(after), index: lk.index };
}

// (the loads of fields without lookups: read only, as every result of lookupLoads)
const NO_COLUMNS = new Set();
const NO_FIELDS = new Set();
const NO_FIELD_LIST = Object.freeze([]);
// The pages whose actions a list offers, and what it shows around each where every action is
// offered (no login: read only).
const OFFERED_PAGES = ['add', 'edit', 'delete', 'view', 'search'];
const ALL_OFFERED = Object.freeze(Object.fromEntries(OFFERED_PAGES.map((page) => [page, Object.freeze({ open: '', close: '' })])));
const NO_LOOKUPS = Object.freeze({ code: '', index: new Map() });

// The form pages of a multi-page form: the fields grouped by page number, with their labels.
function formPages(oc, fields, multi) {
  const obj = oc.obj;
  if (!multi || !oc.multiPage()) return [{ openHtml: '', closeHtml: '', fields }];
  // The table's own type (the project's under "Use global settings"), else the project's.
  const type = (String(oc.option('TblMultiPageType') || '').trim() || S.text({ settings: oc.projectSettings }, 'MultiPageType')).toLowerCase();
  const labels = S.pageLabels(S.text(obj, 'TblMultiPageLabels'));
  const groups = new Map();
  for (const f of fields) {
    const p = Math.max(1, S.integer(f.field, 'FldPageNo'));
    if (!groups.has(p)) groups.set(p, []);
    groups.get(p).push(f);
  }
  const numbers = [...groups.keys()].sort((a, b) => a - b);
  const label = (p) => (obj.pageLabelsHtml && obj.pageLabelsHtml.get(p)) || html(labels[p - 1] ? labels[p - 1] : 'Page ' + p);
  if (type === 'accordion')
    return numbers.map((p, i) => ({ openHtml: '<details class="hv-page"' + (i === 0 ? ' open' : '') + '><summary>' + label(p) + '</summary>\n', closeHtml: '</details>\n', fields: groups.get(p) }));
  const kind = type === 'pills' ? 'hv-pills' : 'hv-tabs';
  const nav = '<ul class="hv-page-nav ' + kind + (kind === 'hv-pills' ? ' nav nav-pills' : ' nav nav-tabs') + '">' + numbers.map((p) => '<li><a href="#hv-page-' + p + '" data-hv-page="' + p + '">' + label(p) + '</a></li>').join('') + '</ul>\n';
  return numbers.map((p, i) => ({ openHtml: (i === 0 ? nav : '') + '<section class="hv-page" id="hv-page-' + p + '">\n', closeHtml: '</section>\n', fields: groups.get(p) }));
}

// The address a form returns to after add or edit: a page of the object (with the record's
// keys where it needs them) or the developer's own page.
function returnUrl(oc, folder, stored, keyExprs) {
  const value = String(stored || '').trim();
  const page = RETURN_PAGES[value.toUpperCase()] || (value ? null : 'list');
  const list = oc.urlOf('list', folder) || '';
  if (!page) return vbs(value);
  const url = oc.urlOf(page, folder);
  if (!url) return vbs(list);
  if (page === 'list' || page === 'add') return vbs(url);
  if (!keyExprs || !keyExprs.length) return vbs(list);
  // (a key the database gave the new record: known once it is written, else the list)
  if (keyExprs.written) return 'hv_RecordUrl(' + vbs(url) + ', Array(' + keyExprs.join(', ') + '), ' + vbs(list) + ')';
  return vbs(url + '?') + ' & ' + keyExprs.map((e, j) => vbs((j ? '&' : '') + 'k' + j + '=') + ' & Server.URLEncode(hv_Str(' + e + '))').join(' & ');
}

// The way up from an object's output folder to the destination: "../" for each folder.
function toDestination(folder) {
  return folder ? '../'.repeat(folder.split('/').filter(Boolean).length) : '';
}
// (and as a literal, once for each folder of the run's objects)
const waysToDestination = new Map();
function wayToDestination(folder) {
  let way = waysToDestination.get(folder);
  if (way === undefined) {
    const toDest = toDestination(folder);
    waysToDestination.set(folder, (way = { toDest, toDestVbs: vbs(toDest) }));
  }
  return way;
}

// The administrator's buttons on each account of the user table's list page: each posts the
// action and the account's login name to the page that carries it out.
function userListActions(site, oc, cols, folder) {
  const list = site.account && site.account.userList;
  const loginField = String((site.projectSettings || {}).LoginNameField || '');
  if (!list || String(oc.obj.name).toLowerCase() !== String(list.table).toLowerCase() || !oc.field(loginField)) return false;
  const column = cols.add(loginField);
  return {
    urlAttr: html(toDestination(folder) + 'useractions.asp'),
    buttons: list.actions.map((a) => ({ labelHtml: a.labelHtml, valueHtml: a.key + ':<%= hv_Html(hv_Str(rs.Fields(' + column + ').Value)) %>' })),
  };
}

// The list page's own values (a layer above the page's shared ones). Each step below adds the
// columns it reads in turn, so the order of the steps is the order of the SELECT's columns.
function listContext(oc, site) {
  const obj = oc.obj;
  const folder = obj.outputFolder || '';
  const cols = new Columns(oc);
  const fields = oc.fields;
  // (the fields ticked for the list, and for its exports)
  const ticked = [];
  const exportTicked = [];
  for (let n = 0; n < fields.length; n++) {
    if (fields[n].list) ticked.push(fields[n]);
    if (S.flag(fields[n], 'FldExport')) exportTicked.push(fields[n]);
  }
  // (a binary field as its image, read from the file page; the fields shown as values)
  let images = NO_FIELDS;
  let listFields = ticked;
  let valueFields = ticked;
  if (oc.binary) {
    images = new Set(SF.shownOnRecordPage(site, oc, 'list', ticked));
    listFields = ticked.filter((f) => !S.BINARY_TYPES.has(f.adoType) || images.has(f));
    valueFields = listFields.filter((f) => !images.has(f));
  }
  const lk = lookupLoads(oc, valueFields);
  for (let i = 0; i < valueFields.length; i++) cols.addField(valueFields[i]);
  const keyIndex = [];
  for (let j = 0; j < oc.keys.length; j++) keyIndex.push(cols.addField(oc.keys[j]));
  const options = listOptions(oc, site);
  const sortType = options.sortType;
  const columns = listColumns(listFields, cols, lk, sortType, site, oc, keyIndex);
  // (the owner conditions of the labels the list searches and sorts by, numbered as they come)
  oc.labelOwners = new Map();
  const search = listSearch(oc, site);
  const order = listOrder(oc, columns, listFields, sortType);
  const labelOwners = O.labelOwnersVbs(oc.labelOwners);
  if (labelOwners) {
    search.where.unshift(labelOwners);
    // (the sort's conditions come after the search's, as in the statement)
    order[order.length - 1] = 'If hv_orderBy <> "" Then sql = sql & " ORDER BY " & hv_OwnerFill(cmd, hv_orderBy)';
  }
  const totals = listAggregates(images.size ? listFields.map((f) => (images.has(f) ? null : f)) : listFields, columns, cols);
  // (the actions the visitor's rights allow: read once for the page)
  const offered = offeredActions(site.security, obj, 'hv_rights');
  const offer = offered.readVbs ? {} : ALL_OFFERED;
  if (offered.readVbs) for (const page of OFFERED_PAGES) offer[page] = { open: offered.open(page), close: offered.close() };
  const recordLinks = listRecordLinks(oc, site, folder, keyIndex, offer, options);
  const onLeft = options.onLeft;
  const userActions = userListActions(site, oc, cols, folder);
  const paging = options.paging;
  const exports = listExports(oc, valueFields, cols, lk, exportTicked, options);
  if (oc.binary) SF.leftOutOf(site, oc, 'list', exportTicked, 'an export writes no bytes.');
  const extendedFields = search.extended ? search.fields.filter((f) => S.flag(f, 'FldExtSearch')) : NO_FIELD_LIST;
  // (the extended search reads no lookup table: a table lookup's value is typed there)
  const searchLk = extendedFields.length ? lookupLoads(oc, extendedFields.filter((f) => !lk.index.has(f.n) && !typedInSearch(oc, f))) : NO_LOOKUPS;
  const pageLk = pageLookups(oc, listFields, lk, extendedFields, cols, exports.exportOnly);
  const values = {
    selectVbs: '', // (the columns are complete only after the table's parts: T.listTable)
    rightsVbs: offered.readVbs ? offered.readVbs + '\n' : '',
    offer,
    pageLookupVbs: pageLk.code,
    // (the record count is read for the numbered pager only)
    countVbs: paging.values.numericPager ? vbs('SELECT COUNT(*) FROM ' + oc.from) : '',
    pagingKindVbs: PAGING_KIND_VBS.get(oc.pagingKind),
    lookupLoadVbs: pageLk.rest + searchLk.code,
    whereVbs: search.where.join('\n') + '\n',
    orderVbs: order.join('\n') + '\n',
    pageSize: paging.values.pageSize,
    pageSizesVbs: paging.values.pageSizesVbs,
    pageSizes: paging.values.pageSizes,
    numericPager: paging.values.numericPager,
    pagerDropdown: paging.values.pagerDropdown,
    cards: paging.values.cards,
    table: paging.values.table,
    exportLinks: exports.exportLinks,
    exportFormatsVbs: exports.exportFormatsVbs,
    exportAllVbs: exports.exportAllVbs,
    exportCaptionsVbs: exports.exportCaptionsVbs,
    exportColumnsVbs: exports.exportColumnsVbs,
    exportNameVbs: exports.exportNameVbs,
    columns,
    recordLinksLeft: onLeft ? recordLinks : false,
    recordLinksRight: onLeft ? false : recordLinks,
    recordLinks,
    userActions,
    rowNumbers: S.flag(obj, 'TblDisplayRowCount'),
    aggregateRow: totals.row,
    aggregateDim: totals.dim,
    accumulateVbs: totals.accumulate,
    searchNamesVbs: search.namesVbs,
    keepNamesVbs: search.keepNamesVbs,
    quickSearch: search.quick,
    extendedSearch: extendedSearchRows(oc, extendedFields, lk, searchLk),
    blankMessage: search.blank,
    // the words searched for, marked in the cells by the site script
    highlightAttr:
      S.flag(obj, 'TblSearchHighlight') && (search.quick || search.fields.length)
        ? ' data-hv-highlight="<%= hv_Html(hv_HighlightWords(' + vbs(['psearch', ...search.fields.map((f) => 'z' + f.n)].join(',')) + ')) %>"'
        : '',
    // (several sort columns: a link back to the list's own sort)
    sortReset: sortType === 2 && columns.some((c) => S.flag(listFields[c.i], 'FldSort')),
    topPager: paging.top,
    bottomPager: paging.bottom,
    searchUrlAttr: search.advanced ? html(oc.urlOf('search', folder)) : '',
    // (set below, by the list's parts and its events)
    multiDelete: undefined, pdfExport: undefined, emailExport: undefined, multiUpdate: undefined, selectRows: undefined,
    tbl: undefined, recordsetSelectedVbs: undefined, rowRenderingVbs: undefined, templateHeaderHtml: undefined, pageFootHtml: undefined,
  };
  E.listExtras(values, oc, site, keyIndex, GLOBAL_OPTIONS);
  MU.listSelection(values, oc, keyIndex);
  if (values.selectRows) {
    // (a record is selected for an action the visitor may take)
    const tests = [values.multiDelete ? offered.test('delete') : '', values.multiUpdate ? offered.test('edit') : ''].filter(Boolean);
    values.selectRows.openHtml = offered.readVbs ? '<% If ' + tests.join(' Or ') + ' Then %>' : '';
    values.selectRows.closeHtml = offered.readVbs ? '<% End If %>' : '';
  }
  T.listTable(values, oc, site, cols, listFields, keyIndex, lk);
  return values;
}

// The lookups of a list whose labels are read for the page's records only (the page reads its
// records in SQL, and no form on the list offers the lookup's options), and the loads of the rest.
// The former take the link values from the page's record set, read ahead once; so do the labels
// of the rest's values that their filter or owner leaves out of the options, and those of the lookups that
// only the exports show.
function pageLookups(oc, listFields, lk, extendedFields, cols, exportOnly = []) {
  if (!lk.index.size && !exportOnly.length) return NO_PAGE_LOOKUPS;
  const forms = ['TblGridEdit', 'TblGridAdd', 'TblInlineEdit', 'TblInlineAdd', 'TblInlineCopy', 'TblMultiUpdate'].some((name) => S.flag(oc.obj, name));
  const searched = new Set(extendedFields.filter((f) => !typedInSearch(oc, f)).map((f) => f.n));
  const pagedKind = ['limit', 'fetch', 'offset'].includes(oc.pagingKind);
  const rows = pagedKind ? 'pageSize' : '-1';
  const paged = [];
  const rest = [];
  for (const f of listFields) {
    if (!lk.index.has(f.n)) continue;
    const lookup = oc.lookup(f);
    const pagedLoad = pagedKind && !forms && !searched.has(f.n) && !f.custom ? F.shownLookupLoad(f, lookup, oc, f.n, cols.addField(f), 'pageSize') : '';
    if (pagedLoad) paged.push('Dim hv_lk' + f.n + ': ' + pagedLoad);
    else {
      rest.push('Dim hv_lk' + f.n + ': ' + F.lookupLoad(lookup, f.n));
      const kept = lookup.kind === 'table' && lookup.sql && !f.custom ? 'hv_lk' + f.n + ' = hv_WithChoices(hv_lk' + f.n + ', ' + F.keptRowsVbs(f, lookup, oc, 'hv_ShownValues(rs, ' + cols.addField(f) + ', ' + (F.isMultiple(f) ? 'True' : 'False') + ', ' + rows + ')') + ', False)' : '';
      // (and those of a lookup whose options were not read)
      if (kept) paged.push(F.keepsStoredValue(f, lookup) ? kept : 'If hv_LookupLarge(hv_lk' + f.n + ') Then ' + kept);
    }
  }
  for (const f of exportOnly) {
    const lookup = oc.lookup(f);
    const shown = lookup.kind === 'table' && !f.custom ? F.shownLookupLoad(f, lookup, oc, f.n, cols.addField(f), rows) : '';
    paged.push('Dim hv_lk' + f.n, 'If hv_exportAs <> "" Then ' + (shown || F.lookupLoad(lookup, f.n)));
  }
  const lines = (list) => list.join('\n') + (list.length ? '\n' : '');
  return { code: lines(paged), rest: lines(rest) };
}

const NO_PAGE_LOOKUPS = Object.freeze({ code: '', rest: '' });

// The list's columns: each field's heading (a sort link where sorting is on) and cell.
function listColumns(listFields, cols, lk, sortType, site, oc, keyIndex) {
  // (a cell's own value is its field's column)
  let current = null;
  const valueOf = (name) => (current && name === current.name ? 'rs.Fields(' + cols.addField(current) + ').Value' : cols.value(name));
  const storedImage = (g) => SF.imageSource(oc, g, 'rs.Fields(' + cols.addPresence(g) + ').Value', keyIndex.map((k) => 'rs.Fields(' + k + ').Value'));
  const cellCtx = { page: 'list', lookupIndex: undefined, projectUploadFolder: site.projectSettings.UploadFolder, fieldOf: oc.field, lookupIndexOf: (g) => lk.index.get(g.n), storedImage };
  const columns = [];
  for (let i = 0; i < listFields.length; i++) {
    const f = listFields[i];
    cellCtx.lookupIndex = lk.index.get(f.n);
    current = f;
    const cell = F.viewCell(f, valueOf, cellCtx);
    const caption = captionHtml(f);
    let headHtml = caption;
    // (several columns: the column is added to the request's sort, or its direction turned; bytes
    // are not sorted by)
    if (S.BINARY_TYPES.has(f.adoType)) {
      // (no sort link)
    } else if (sortType === 2 && S.flag(f, 'FldSort'))
      headHtml = '<a href="?<%= hv_SortQueryAdd(' + i + ') %>">' + headHtml + '</a><%= hv_SortMark(' + i + ') %>';
    else if (sortType && S.flag(f, 'FldSort'))
      headHtml = '<a href="?order=' + i + '<%= hv_SortQuery(' + i + ') %>">' + headHtml + '</a><%= hv_SortMark(' + i + ') %>';
    const attrs = LS.columnAttrs(f, oc.obj.name);
    // (the caption again on each cell, shown before the value where a phone stacks the row)
    columns.push({ i, headHtml, cellHtml: cell, headAttr: attrs.headAttr, cellAttr: ' data-label="' + caption + '"' + attrs.cellAttr });
  }
  return columns;
}

// Search: the table's filter, the quick search, the advanced and extended search fields, and
// the query names a search keeps.
function listSearch(oc, site) {
  const obj = oc.obj;
  const where = [];
  const filter = S.text(obj, 'TblFilter').trim();
  if (filter) where.push('where = hv_AndWhere(where, ' + vbs('(' + filter + ')') + ')');
  const owned = O.listWhereVbs(site, oc);
  if (owned) where.push(owned);
  where.push('hv_w0 = where');
  const names = SORT_AND_SIZE.slice();
  let quick = false;
  if (T.searchOn(obj, 'quick', S.flag(obj, 'TblBasicSearch'))) {
    const qf = oc.fields.filter((f) => S.flag(f, 'FldBasicSearch') && (S.TEXT_TYPES.has(f.adoType) || S.NUMERIC_TYPES.has(f.adoType) || S.DATE_TYPES.has(f.adoType)));
    if (!qf.length) warnOfNoSearchField(site, oc, 'quick search', 'Quick Search', 'of text, numbers or dates');
    if (qf.length) {
      quick = true;
      const def = S.text(obj, 'TblBasicSearchDefault').trim();
      const type = S.text(obj, 'TblBasicSearchType').toUpperCase();
      where.push('hv_psearch = ' + (def ? 'hv_QueryOr("psearch", ' + S.vbsExpression(def, 'The quick search default value of ' + obj.name) + ')' : 'Request.QueryString("psearch")'));
      where.push('hv_psearchtype = hv_Operator(Request.QueryString("psearchtype"), "OR|AND|=")');
      where.push('If hv_psearchtype = "" And Request.QueryString("psearchtype").Count = 0 Then hv_psearchtype = ' + vbs(type === 'OR' || type === 'AND' ? type : '=') + '');
      // (a lookup that sorts by its display value is searched by that text too)
      const byDisplay = (f) => FX.sortsByDisplay(f, oc);
      where.push('where = hv_AndWhere(where, hv_QuickSearch(cmd, Array(' + qf.map((f) => vbs(byDisplay(f) ? FX.displayColumn(f, oc) : oc.column(f))).join(', ') + '), Array(' + qf.map((f) => (byDisplay(f) || S.TEXT_TYPES.has(f.adoType) ? 202 : S.DATE_TYPES.has(f.adoType) ? (f.adoType === 146 ? 7 : f.adoType) : oc.paramType(f))).join(', ') + '), hv_psearch, hv_psearchtype))');
      names.push('psearch', 'psearchtype');
    }
  }
  const advanced = T.searchOn(obj, 'advanced', oc.files.has('search'));
  const extended = S.flag(obj, 'TblExtendedBasicSearch');
  const fields = advanced || extended ? oc.fields.filter((f) => !S.BINARY_TYPES.has(f.adoType) && ((advanced && f.search) || (extended && S.flag(f, 'FldExtSearch')))) : [];
  if (extended && !fields.some((f) => S.flag(f, 'FldExtSearch'))) warnOfNoSearchField(site, oc, 'extended search', 'Ext. Search', 'that are not binary');
  for (const f of fields) {
    where.push(F.searchCode(f, oc).trimEnd());
    names.push('z' + f.n, 'y' + f.n, 'c' + f.n, 'so' + f.n, 'sp' + f.n);
  }
  where.push('hv_searched = (where <> hv_w0)');
  const blank = S.flag(obj, 'TblShowBlankListPage');
  if (blank) where.push('If Not hv_searched Then where = hv_AndWhere(where, "1=0")');
  // (the names as literals; a list without a search has the same ones as every other)
  const plain = names.length === SORT_AND_SIZE.length;
  const namesVbs = plain ? SORT_AND_SIZE_VBS : vbs(names.join(','));
  const keepNamesVbs = plain ? SIZE_VBS : vbs(names.filter((n) => n !== 'order' && n !== 'dir').join(','));
  return { where, names, namesVbs, keepNamesVbs, quick, advanced, extended, fields, blank };
}
// The query names of every list: its sort and its page size (a search keeps the size only).
const SORT_AND_SIZE = ['order', 'dir', 'size'];
const SORT_AND_SIZE_VBS = vbs(SORT_AND_SIZE.join(','));
const SIZE_VBS = vbs('size');

// A search of the list ticked for the object that no field of it takes: the list shows none.
function warnOfNoSearchField(site, oc, search, column, which) {
  const file = oc.files.get('list');
  site.note('Warning: ' + (file ? file.outputName : oc.obj.name) + ' (the list page of ' + oc.obj.name + ') shows no ' + search + ': tick fields ' + which + ' in the ' + column + ' column of its field grid.');
}

// The record pages ticked for an object without a key field, which are never written.
function warnOfKeylessPages(site, oc) {
  if (oc.obj.keyFields.length) return;
  const asked = [];
  for (const [page, setting] of [['view', 'TblView'], ['edit', 'TblEdit'], ['delete', 'TblDelete']]) if (S.flag(oc.obj, setting) && !oc.files.has(page)) asked.push(page);
  if (!asked.length) return;
  const pages = asked.join(', ').replace(/, (\w+)$/, ' and $1') + (asked.length > 1 ? ' pages are' : ' page is');
  site.note('Warning: ' + oc.obj.name + ' has no key field, so its ' + pages + ' not written: tick its key fields in the Primary Key column of its field grid, or untick ' + (asked.length > 1 ? 'them' : 'it') + ' in the table grid.');
}

// The SQL a field's column sorts by: a lookup's display value where it sorts by that.
function sortColumn(oc, f) {
  return FX.sortsByDisplay(f, oc) ? FX.displayColumn(f, oc) : oc.column(f);
}

// Sort: the user's columns (when sorting is on: one, or several with "Multiple column"), else
// the fields' sort levels; the key columns (without a key, the shown ones) follow, so that the
// pages neither repeat nor skip records where the sorted values repeat. The request names columns by their position only, and
// only the sortable ones' SQL is written into the page.
function listOrder(oc, columns, listFields, sortType) {
  const order = [];
  // (the key, or the shown columns of an object without one: every sort ends with them)
  const keys = Safety.tieColumns(oc, listFields);
  const fields = oc.fields;
  const levels = [];
  for (let n = 0; n < fields.length; n++) if (fields[n].settings && fields[n].settings.FldSortOrder > 0) levels.push(fields[n]);
  if (levels.length) {
    if (levels.length > 1) levels.sort((a, b) => S.integer(a, 'FldSortOrder') - S.integer(b, 'FldSortOrder'));
    if (levels.length > 6) levels.length = 6;
    const sorted = levels.map((f) => sortColumn(oc, f) + (S.text(f, 'FldSortType').toUpperCase() === 'DESC' ? ' DESC' : ' ASC'));
    const sortedColumns = levels.map((f) => sortColumn(oc, f));
    for (const k of keys) if (!sortedColumns.includes(k)) sorted.push(k + ' ASC');
    order.push('hv_orderBy = ' + vbs(sorted.join(', ')));
  } else {
    // Without a sort of its own the list is in key order (or its shown columns' without a key).
    let byKeys = '';
    for (let i = 0; i < keys.length; i++) byKeys += (i ? ', ' : '') + keys[i] + ' ASC';
    order.push('hv_orderBy = ' + vbs(byKeys));
  }
  const sortable = sortType ? new Set(columns.filter((c) => S.flag(listFields[c.i], 'FldSort') && !S.BINARY_TYPES.has(listFields[c.i].adoType)).map((c) => c.i)) : NO_COLUMNS;
  if (sortable.size) {
    const cols = listFields.map((f, i) => (sortable.has(i) ? vbs(sortColumn(oc, f)) : '""'));
    order.push('hv_orderBy = hv_SortOrder(Array(' + cols.join(', ') + '), ' + (sortType === 2 ? sortable.size : 1) + ', Array(' + keys.map(vbs).join(', ') + '), hv_orderBy)');
  }
  order.push('If hv_orderBy <> "" Then sql = sql & " ORDER BY " & hv_orderBy');
  return order;
}

// Aggregates of the fields on the page's records: the totals row, its arrays and the code that
// adds each record in.
function listAggregates(listFields, columns, cols) {
  const aggregates = [];
  for (let i = 0; i < listFields.length; i++) {
    const f = listFields[i];
    if (!f || !f.settings || !f.settings.FldAggregate) continue;
    const kind = S.text(f, 'FldAggregate').toUpperCase();
    if (!['TOTAL', 'COUNT', 'AVERAGE'].includes(kind)) continue;
    if (kind !== 'COUNT' && !S.NUMERIC_TYPES.has(f.adoType)) continue;
    aggregates.push({ i, kind, k: cols.addField(f), f });
  }
  if (!aggregates.length) return { row: false, dim: '', accumulate: '' };
  const last = Math.max(0, listFields.length - 1);
  return {
    row: {
      cells: columns.map((c) => {
        const a = aggregates.find((x) => x.i === c.i);
        if (!a) return { cellHtml: '' };
        const value = 'hv_AggregateValue(hv_agSum(' + c.i + '), hv_agCount(' + c.i + '), "' + a.kind + '")';
        const shown = a.kind === 'COUNT' ? value : F.displayExpr(a.f, value, null);
        return { cellHtml: '<span class="hv-aggregate">' + html(a.kind === 'TOTAL' ? 'Total' : a.kind === 'COUNT' ? 'Count' : 'Average') + ': <%= hv_Html(' + shown + ') %></span>' };
      }),
    },
    dim: 'Dim hv_agSum(' + last + '), hv_agCount(' + last + ')\n',
    accumulate: aggregates.map((a) => '\thv_Accumulate hv_agSum, hv_agCount, ' + a.i + ', rs.Fields(' + a.k + ').Value\n').join(''),
  };
}

// Record links: view, edit, copy, delete, each offered where the visitor's rights allow it.
function listRecordLinks(oc, site, folder, keyIndex, offer, options) {
  if (!oc.keys.length || !['view', 'edit', 'add', 'delete'].some((p) => oc.files.has(p))) return false;
  let keyQueryExpr = '';
  for (let j = 0; j < oc.keys.length; j++) keyQueryExpr += (j ? ' & ' : '') + vbs((j ? '&' : '') + 'k' + j + '=') + ' & Server.URLEncode(hv_Str(rs.Fields(' + keyIndex[j] + ').Value))';
  const links = [];
  const url = (p) => html(oc.urlOf(p, folder));
  const guard = (page) => ({ openHtml: offer[page].open, closeHtml: offer[page].close });
  if (oc.files.has('view')) links.push({ urlAttr: url('view'), labelHtml: site.t.View, keyQueryExpr, extra: '', ...guard('view') });
  if (oc.files.has('edit')) links.push({ urlAttr: url('edit'), labelHtml: site.t.Edit, keyQueryExpr, extra: '', ...guard('edit') });
  if (oc.files.has('add') && S.flag(oc.obj, 'TblCopy')) links.push({ urlAttr: url('add'), labelHtml: site.t.Copy, keyQueryExpr, extra: '&amp;copy=1', ...guard('add') });
  if (oc.files.has('delete')) {
    // Inline delete: the list's own button posts the record's keys to the delete page, asked
    // for in a confirmation dialog, and the visitor comes back to the list. The table's own
    // box counts also under the global options, which do not compare it.
    const inlineDeletePost = options.inlineDelete || S.flag(oc.obj, 'TblInlineDelete')
      ? { keyFieldsHtml: oc.keys.map((k, j) => '<input type="hidden" name="k' + j + '" value="<%= hv_Html(hv_Str(rs.Fields(' + keyIndex[j] + ').Value)) %>">').join('') }
      : false;
    links.push({ urlAttr: url('delete'), labelHtml: site.t.Delete, keyQueryExpr, extra: '', inlineDeletePost, dangerLink: true, ...guard('delete') });
  }
  if (!links.length) return false;
  return { links, linkClass: options.linkClass, dropdown: options.linkDropdown };
}

// The list page's values that the object's options alone decide: its paging, its export
// formats, the look of its record links and its kind of sort. They are the same for every
// object that takes its options from the project, and for every object that sets none of them:
// those two are worked out once a run.
const listOptionSets = new WeakMap(); // the run's site -> the values by the options' source
function listOptions(oc, site) {
  const source = optionSourceOf(oc.obj);
  if (source === 'own') return listOptionsOf(oc.option, site);
  let sets = listOptionSets.get(site);
  if (!sets) listOptionSets.set(site, (sets = { global: null, none: null }));
  if (source === 'global') return sets.global || (sets.global = listOptionsOf(oc.option, site));
  return sets.none || (sets.none = listOptionsOf(oc.option, site));
}

function listOptionsOf(option, site) {
  // Export: the formats chosen for the list page; "ALL" exports every record, the others the
  // shown page.
  const listExport = S.truthy(option('TblListPageExport'));
  const formats = [];
  let formatsText = '';
  if (listExport)
    for (let i = 0; i < EXPORT_FORMATS.length; i++)
      if (S.truthy(option(EXPORT_FORMATS[i][0]))) {
        formatsText += (formats.length ? '|' : '') + EXPORT_FORMATS[i][1];
        formats.push(EXPORT_FORMATS[i]);
      }
  return {
    sortType: Number(option('TblSortType')) || 0,
    onLeft: S.truthy(option('TblLinksOnLeft')),
    linkClass: S.truthy(option('TblLinkButton')) ? 'hv-link hv-button' : 'hv-link',
    linkDropdown: S.truthy(option('TblListOptionBtnDropdown')),
    inlineDelete: S.truthy(option('TblInlineDelete')),
    paging: listPaging(option, site),
    exporting: listExport && (formats.length > 0 || S.truthy(option('TblExportPDF')) || S.truthy(option('TblExportEmail'))),
    // (each page's list of its links is a copy of these)
    exportFormats: formats.map(([, format, label]) => ({ format, labelHtml: html(label) })),
    exportFormatsVbs: vbs(formatsText),
    exportAllVbs: String(option('TblExportType') || '') === 'ALL' ? 'True' : 'False',
    exportDropdown: S.truthy(option('TblExportOptionBtnDropdown')),
  };
}

// Paging: records per page (-1 all), the selectable sizes, the pager's places and style, and
// records per row.
function listPaging(option, site) {
  const own = Number(option('TblRecPerPage'));
  const siteSize = Number(site.recordsPerPage);
  const pageSize = own === -1 ? 1000000000 : own > 0 ? own : siteSize > 0 ? siteSize : 20;
  // A size is a whole number or "ALL" (every record on one page).
  const sizesText = String(option('TblPageSizes') || '');
  const sizes = sizesText === ''
    ? []
    : sizesText
      .split(',')
      .map((s) => s.trim().toUpperCase())
      .filter((s) => (/^\d+$/.test(s) && Number(s) > 0) || s === 'ALL');
  const top = S.truthy(option('TblTopPager'));
  // Records per row: more than 0 lays the records out as cards.
  const perRowCards = Math.max(0, Math.min(12, Math.floor(Number(option('TblMultiColumn')) || 0)));
  const values = {
    pageSize: String(Math.floor(pageSize)),
    pageSizesVbs: vbs(sizes.join(',')),
    pageSizes: sizes.length ? { sizes: sizes.map((s) => ({ size: s, label: s === 'ALL' ? 'All' : s, sizeVbs: vbs(s) })) } : false,
    // 1 numbered pages (the record count is read), else previous and next.
    numericPager: Number(option('TblPagerStyle')) === 1,
    // the pager's links in a drop-down under the current page's number
    pagerDropdown: S.truthy(option('TblPagerBtnDropdown')),
    cards: perRowCards > 0 ? { perRow: String(perRowCards) } : false,
    table: perRowCards === 0,
  };
  return { values, top, bottom: S.truthy(option('TblBottomPager')) || !top };
}

// Export: the formats chosen for the list page (listOptions), the fields it writes and their
// captions (selected records need the record's keys and fall back to the page).
function listExports(oc, listFields, cols, lk, ticked, options) {
  const exporting = options.exporting;
  const exported = LS.exportFields(listFields, ticked);
  // (the columns as the list shows them: a lookup's by its labels, read with the page's; the
  // page's own index unless the exports add to it)
  const captionList = [];
  let lookupIndex = lk.index;
  const exportOnly = [];
  for (let i = 0; i < exported.length; i++) {
    const f = exported[i];
    captionList.push(f.caption);
    if (!lookupIndex.has(f.n) && oc.lookup(f) && exporting) {
      if (lookupIndex === lk.index) lookupIndex = new Map(lk.index);
      lookupIndex.set(f.n, f.n);
      exportOnly.push(f);
    }
  }
  let columns = '';
  for (let i = 0; i < exported.length; i++) columns += (i ? ', ' : '') + exportColumn(exported[i], cols.addField(exported[i]), lookupIndex);
  return {
    exportOnly,
    // (a list of its own: the page's extras add to it)
    exportLinks: options.exportFormats.length ? { formats: options.exportFormats.slice(), dropdown: options.exportDropdown } : false,
    exportFormatsVbs: options.exportFormatsVbs,
    exportAllVbs: options.exportAllVbs,
    exportCaptionsVbs: 'Array(' + vbsList(captionList) + ')',
    exportColumnsVbs: 'Array(' + columns + ')',
    exportNameVbs: plainNameVbs(oc.obj.name),
  };
}

// An exported column: its place in the record set, with the lookup whose labels it shows (the
// page's hv_lk<n>) and whether its value is multiple where it has one.
function exportColumn(f, k, lookupIndex) {
  const n = lookupIndex.get(f.n);
  return n === undefined ? String(k) : 'Array(' + k + ', hv_lk' + n + ', ' + (F.isMultiple(f) ? 'True' : 'False') + ')';
}

// An object's name as an export's file name: letters, digits and "_" only.
function plainName(name) {
  return String(name).replace(/[^A-Za-z0-9_]/g, '_');
}
// (as a VBScript literal: those characters stand in it as they are)
function plainNameVbs(name) {
  return '"' + plainName(name) + '"';
}

// Export from the view page: the record in the formats chosen for the object's exports (PDF
// among them), its fields those the view page shows.
function viewExport(oc, shownFields, cols, lookupIndex) {
  if (!S.truthy(oc.option('TblViewPageExport'))) return false;
  const formats = EXPORT_FORMATS.filter(([name]) => S.truthy(oc.option(name))).map(([, format, label]) => ({ format, labelHtml: html(label) }));
  if (S.truthy(oc.option('TblExportPDF'))) formats.push({ format: 'pdf', labelHtml: 'PDF' });
  if (!formats.length || !oc.keys.length) return false;
  return {
    formats,
    dropdown: S.truthy(oc.option('TblExportOptionBtnDropdown')),
    pdf: formats.some((f) => f.format === 'pdf'),
    formatsVbs: vbs(formats.map((f) => f.format).join('|')),
    keyQueryVbs: oc.keys.map((k, j) => vbs('&k' + j + '=') + ' & Server.URLEncode(hv_Str(Request.QueryString("k' + j + '")))').join(' & '),
    captionsVbs: 'Array(' + vbsList(shownFields.map((f) => f.caption)) + ')',
    columnsVbs: 'Array(' + shownFields.map((f) => exportColumn(f, cols.addField(f), lookupIndex)).join(', ') + ')',
    nameVbs: plainNameVbs(oc.obj.name),
  };
}

// The record's own buttons on its view page: edit, copy and delete, each where the table has
// that page and the visitor's level may open it (one look-up of the level's rights for all).
function viewActions(oc, site) {
  if (!oc.keys.length) return false;
  const folder = oc.obj.outputFolder || '';
  const rights = permissionVbs(site.security, oc.obj, 'edit');
  const rightsArgs = rights ? rights.slice(rights.indexOf(', ') + 2) : '';
  const action = (kind, page, labelHtml, btnClass, extra, bitPage) => {
    const bit = permissionVbs(site.security, oc.obj, bitPage).split(',')[0];
    return {
      kind,
      urlAttr: html(oc.urlOf(page, folder)),
      labelHtml,
      btnClass,
      extra,
      ifHtml: rights ? '<% If (hv_viewRights And ' + bit + ') <> 0 Then %>' : '',
      endIfHtml: rights ? '<% End If %>' : '',
    };
  };
  const actions = [];
  if (oc.files.has('edit')) actions.push(action('edit', 'edit', site.t.Edit, 'btn-primary', '', 'edit'));
  if (oc.files.has('add') && S.flag(oc.obj, 'TblCopy')) actions.push(action('copy', 'add', site.t.Copy, 'btn-default', '&amp;copy=1', 'add'));
  if (oc.files.has('delete')) actions.push(action('delete', 'delete', site.t.Delete, 'btn-danger', '', 'delete'));
  if (!actions.length) return false;
  return {
    actions,
    rightsVbsHtml: rights ? '<% Dim hv_viewRights: hv_viewRights = hv_Permission(' + rightsArgs + ') %>' : '',
    keyQueryVbs: oc.keys.map((k, j) => vbs((j ? '&' : '') + 'k' + j + '=') + ' & Server.URLEncode(hv_Str(Request.QueryString("k' + j + '")))').join(' & '),
  };
}

// Whether the list's extended search takes a field's value typed: a table lookup's, whose options
// the list never reads.
function typedInSearch(oc, f) {
  const lookup = oc.lookup(f);
  return !!lookup && lookup.kind === 'table';
}

// The extended search's fields in rows of the table's fields per row.
function extendedSearchRows(oc, fields, lk, searchLk) {
  if (!fields.length) return false;
  const perRow = Math.max(1, S.integer(oc.obj, 'TblExtSearchFldPerRow') || 1);
  return {
    rows: chunk(
      fields.map((f) => ({ captionHtml: captionHtml(f), s: f.n, controlHtml: F.searchControls(f, { q: oc.q, oc, lookupIndex: typedInSearch(oc, f) ? undefined : lk.index.has(f.n) ? f.n : searchLk.index.get(f.n) }) })),
      perRow
    ).map((cells) => ({ cells })),
  };
}

function chunk(items, size) {
  const out = [];
  for (let i = 0; i < items.length; i += size) out.push(items.slice(i, i + size));
  return out;
}

function recordContext(ctx, oc, page, site) {
  // view and delete: the record's fields shown, in the view's formats
  const obj = oc.obj;
  const cols = new Columns(oc);
  const ticked = oc.fields.filter((f) => f[page === 'delete' ? 'list' : 'view']);
  // (a binary field as its image, read from the file page by the request's keys)
  const images = new Set(SF.shownOnRecordPage(site, oc, page, ticked));
  const shownFields = ticked.filter((f) => !S.BINARY_TYPES.has(f.adoType));
  const lk = recordLookupLoads(oc, shownFields, cols);
  const keyValues = oc.keys.map((k, j) => 'Request.QueryString("k' + j + '")');
  const storedImage = (g) => SF.imageSource(oc, g, 'rs.Fields(' + cols.addPresence(g) + ').Value', keyValues);
  const cells = ticked.filter((f) => !S.BINARY_TYPES.has(f.adoType) || images.has(f)).map((f) => ({
    field: f,
    captionHtml: captionHtml(f),
    cellHtml: F.viewCell(f, (name) => cols.value(name), { page, lookupIndex: lk.index.get(f.n), projectUploadFolder: site.projectSettings.UploadFolder, fieldOf: oc.field, lookupIndexOf: (g) => lk.index.get(g.n), storedImage }),
  }));
  oc.keys.forEach((k) => cols.addField(k));
  if (page === 'view') {
    ctx.viewExport = viewExport(oc, shownFields, cols, lk.index);
    ctx.viewActions = viewActions(oc, site);
  }
  Object.assign(ctx, {
    selectVbs: cols.selectVbs(),
    lookupLoadVbs: lk.code,
    recordLookupVbs: lk.recordCode,
    formPages: formPages(oc, cells, page === 'view' && S.flag(obj, 'TblMultiPageView')),
  });
}

// "Allow add" of a lookup: a link to the add page of the lookup table, when it has one.
function addOptionLink(oc, f, toDest) {
  if (!S.flag(f, 'FldAllowAdd') || !oc.lookup(f) || oc.lookup(f).kind !== 'table') return '';
  const other = oc.objects.get(S.text(f, 'FldLinkTableName').toLowerCase());
  const add = other && other.files.find((x) => x.page === 'add');
  if (!add) return '';
  return ' <a class="hv-add-option" href="' + html(toDest + urlPath(add.outputName)) + '" target="_blank">Add</a>';
}

function formContext(ctx, oc, page, site) {
  const obj = oc.obj;
  const folder = obj.outputFolder || '';
  const autos = LS.autoUpdates(oc);
  const autoNames = new Set(autos.map((x) => x.field.name.toLowerCase()));
  const ticked = oc.fields.filter((f) => f[page] && !f.autoIncrement && !autoNames.has(f.name.toLowerCase()));
  // (a binary field takes an upload into its column)
  const uploads = new Set(SF.takenOnForm(site, oc, page, ticked));
  let fields = ticked.filter((f) => !S.BINARY_TYPES.has(f.adoType) || uploads.has(f));
  const formIndex = new Map(fields.map((f, i) => [f.name.toLowerCase(), i]));
  const formIndexOf = (name) => formIndex.get(String(name).toLowerCase());
  // (a lookup chosen in a dialog reads no options: the dialog asks the page for its records)
  const lk = lookupLoads(oc, fields, (f, lookup) => !(page === 'edit' && S.flag(f, 'FldReadOnly')) && !f.customEdit && FX.isModalLookup(f, lookup, F.editTag(f)));
  const sqlCtx = { page, from: oc.from, q: oc.q, keys: oc.keys, paramType: oc.paramType };
  const serverChecks = EV.serverValidation(site.projectSettings);
  // (the edit form's record, read on its first look: whether each binary field holds bytes)
  const cols = page === 'edit' ? new Columns(oc) : null;
  const keyValues = oc.keys.map((k, j) => 'hv_Request("k' + j + '")');
  const storedImage = cols ? (g) => SF.imageSource(oc, g, 'hv_v(' + formIndexOf(g.name) + ')', keyValues) : null;
  // (a field the write routine refused: its group marked, its message in its help block)
  const refusedArgs = vbs(W.names(obj).write) + ', ';
  const items = fields.map((f, i) => {
    const validation = F.validation(f, page);
    const tag = F.editTag(f);
    const multiple = F.isMultiple(f);
    const single = tag === 'CHECKBOX' && !multiple && !lk.index.has(f.n);
    const hidden = S.text(f, 'FldHiddenValue').trim();
    const fixedValue = tag === 'HIDDEN' && hidden ? 'hv_v(' + i + ') = hv_Str(' + S.vbsExpression(hidden, 'The custom value of ' + f.name) + ')' : '';
    const readOnly = page === 'edit' && S.flag(f, 'FldReadOnly');
    let post;
    if (readOnly) post = '';
    else if (fixedValue) post = '\t' + fixedValue + '\n';
    else if (multiple) post = '\thv_v(' + i + ') = hv_FormList("x' + i + '")\n';
    else if (single) post = '\thv_v(' + i + ') = hv_FormBool("x' + i + '")\n';
    else if (tag === 'FILE') post = '';
    else if (FX.htmlEditor(f, tag)) post = '\thv_v(' + i + ') = hv_SafeHtml(hv_Form("x' + i + '"))\n';
    else post = '\thv_v(' + i + ') = hv_Form("x' + i + '")\n';
    const def = S.text(f, 'FldDefaultValue').trim();
    const initial = page === 'add' ? (fixedValue || (def ? 'hv_v(' + i + ') = hv_Str(' + S.vbsExpression(def, 'The default value of ' + f.name) + ')' : '')) : fixedValue;
    let saveVbs = '';
    if (uploads.has(f)) {
      // (the write routine takes the upload's bytes)
    } else if (tag === 'FILE' && !readOnly) {
      const folder = F.uploadFolder(f, site.projectSettings.UploadFolder);
      if (!folder) throw new F.GenerationError('The upload folder of ' + f.name + ' is not set.');
      saveVbs = FX.uploadFiles(f, oc) ? FX.uploadSave(f, i, folder) : '\t\thv_v(' + i + ') = hv_SaveUpload("x' + i + '", ' + folder + ')\n';
    }
    return {
      field: f,
      i,
      tag,
      saveVbs,
      readOnly,
      hidden: tag === 'HIDDEN',
      password: tag === 'PASSWORD',
      captionHtml: captionHtml(f),
      requiredHtml: validation.required ? '<span class="hv-required">*</span>' : '',
      refusedClassHtml: '<%= hv_FieldClass(' + refusedArgs + f.n + ') %>',
      refusedMessageHtml: '<%= hv_FieldMessage(' + refusedArgs + f.n + ') %>',
      controlHtml: F.editControl(f, i, { page, validation, lookup: lk.index.has(f.n) ? oc.lookup(f) : null, lookupIndex: f.n, formIndexOf, oc, storedImage, dialogs: true }) + (AO.addOptionControl(site, oc, f, i, ctx.includePrefix) || addOptionLink(oc, f, ctx.includePrefix)) + (tag === 'HIDDEN' ? '' : X.fieldHintHtml(site, obj.name, f.name)),
      clientArgs: validation.clientArgs ? { id: 'x' + i, argsJs: S.jsExpression(validation.clientArgs, 'The client-side arguments of ' + f.name) } : false,
      postVbs: post,
      // (the upload's type and size; every other check is the write routine's)
      checkVbs: readOnly || tag !== 'FILE' || uploads.has(f) ? '' : F.serverCheck(f, i, serverChecks ? validation : EV.typeCheckOnly(validation, S.text(f, 'FldValidate').trim() ? '' : validation.kind, f), sqlCtx),
      initialVbs: initial ? initial + '\n' : '',
    };
  });
  uploadFactsOf(oc, page, items, formIndexOf, uploads);
  ctx.modalLookupVbs = FX.modalLookupAnswer(dialogLookups(site, oc, page, items, lk, formIndexOf));
  // The fields that only the administrator sets are shown to everybody else; the table's write
  // routine decides what is written.
  const ownerName = O.ownerFieldName(site, oc);
  for (const it of items) {
    if (it.readOnly || !(it.field.userLevel || (ownerName && it.field.name.toLowerCase() === ownerName))) continue;
    it.controlHtml = '<% If hv_UserLevelId() = -1 Then %>' + it.controlHtml + '<% Else %><span class="hv-readonly" id="x' + it.i + '"><%= hv_Html(hv_v(' + it.i + ')) %></span><% End If %>';
    if (page === 'add' && it.field.userLevel) it.initialVbs = (it.initialVbs || '') + 'If hv_UserLevelId() <> -1 Then hv_v(' + it.i + ') = "0"\n';
  }
  const visible = items.filter((it) => !it.hidden);
  const hiddenItems = items.filter((it) => it.hidden);
  const editable = items.filter((it) => !it.readOnly);
  const keyWhere = oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ');
  const filter = S.text(obj, 'TblFilter').trim();
  const filtered = (w) => (filter ? w + ' AND (' + filter + ')' : w);
  const facts = items.flatMap((it) => it.extraFacts || []);
  // The record goes through the table's write routine: its values checked with the page's
  // checks first, then written once the uploads are saved.
  const routine = W.names(obj);
  const entries = editable.filter((it) => it.tag !== 'FILE').map((it) => ({ name: it.field.name, valueVbs: 'hv_v(' + it.i + ')' }))
    .concat(editable.filter((it) => uploads.has(it.field)).map((it) => ({ name: '!' + it.field.name, valueVbs: 'hv_UploadData("x' + it.i + '")' })));
  const keysVbs = page === 'edit' ? 'Array(' + oc.keys.map((k, j) => 'hv_Form("k' + j + '")').join(', ') + ')' : 'Array()';
  ctx.writeIncludeHtml = W.includeHtml(obj, ctx.includePrefix);
  const checkCall = W.valuesVbs('hv_d', entries, true, 1) + W.callVbs('\thv_errors', routine.check, 'conn, "' + page + '", ' + keysVbs + ', hv_d') + '\n';
  ctx.writeVbs = W.valuesVbs('hv_d', entries, false, 2) +
    editable.filter((it) => it.tag === 'FILE' && !uploads.has(it.field)).map((it) => '\t\thv_d(' + vbs('!' + it.field.name.toLowerCase()) + ') = hv_v(' + it.i + ')\n').join('') +
    facts.map((x) => '\t\tIf ' + x.givenVbs + ' Then hv_d(' + vbs(x.field.name.toLowerCase()) + ') = ' + x.valueVbs + '\n').join('') +
    W.callVbs('\t\thv_errors', routine.write, 'conn, "' + page + '", ' + keysVbs + ', hv_d') + '\n';
  if (page === 'add') {
    let keyExprs = oc.keys.every((k) => formIndex.has(k.name.toLowerCase())) ? oc.keys.map((k) => 'hv_v(' + formIndex.get(k.name.toLowerCase()) + ')') : null;
    // (the write routine leaves the key of the record it added, an auto-increment one too)
    if (!keyExprs && oc.keys.length === 1) keyExprs = Object.assign(['hv_d("!key")'], { written: true });
    ctx.returnUrlVbs = returnUrl(oc, folder, S.text(obj, 'TblReturnOnAdd'), keyExprs);
    // Copy: the add page filled from the record whose keys it was given.
    const copy = S.flag(obj, 'TblCopy') && oc.keys.length ? new Columns(oc) : null;
    if (copy) {
      const copied = items.filter((it) => !it.password && !it.hidden && !uploads.has(it.field));
      copied.forEach((it) => copy.add(it.field.name));
      ctx.copy = {
        selectVbs: vbs(copy.select() + ' WHERE ' + filtered(keyWhere)),
        keys: oc.keys.map((k, j) => ({ k: j, paramType: oc.paramType(k) })),
        copyVbs: copied.map((it) => '\t\thv_v(' + it.i + ') = hv_Str(' + F.storedValue(it.field, 'rs.Fields(' + copy.add(it.field.name) + ').Value') + ')\n').join(''),
        // (only a record the user may view is copied)
        narrowVbs: O.narrowVbs(site, oc, 'cmd', 32) ? '\t\t' + O.narrowVbs(site, oc, 'cmd', 32) + '\n' : '',
      };
    } else ctx.copy = false;
  }
  if (page === 'edit') {
    ctx.returnUrlVbs = returnUrl(oc, folder, S.text(obj, 'TblReturnOnEdit'), oc.keys.map((k, j) => 'hv_Form("k' + j + '")'));
    const column = (it) => (uploads.has(it.field) ? cols.addPresence(it.field) : cols.add(it.field.name));
    items.forEach(column);
    ctx.selectVbs = vbs(cols.select());
    ctx.loadVbs = items.filter((it) => !it.password).map((it) => '\t\thv_v(' + it.i + ') = hv_Str(' + F.storedValue(it.field, 'rs.Fields(' + column(it) + ').Value') + ')\n').join('');
    ctx.keyWhereVbs = vbs(filtered(keyWhere));
  }
  const multi = S.flag(obj, page === 'add' ? 'TblMultiPageAdd' : 'TblMultiPageEdit');
  Object.assign(ctx, {
    valueCount: String(Math.max(0, items.length - 1)),
    // (an edit form keeps the record's value among its lookup's options where the filter leaves it out)
    // (and a form whose lookup's options were not read, the label of its value)
    lookupLoadVbs: lk.code + items.map((it) => (lk.index.has(it.field.n) ? keptChoice(oc, it, page) : '')).filter(Boolean).map((l) => l + '\n').join(''),
    postVbs: items.map((it) => it.postVbs).join(''),
    checkVbs: items.map((it) => it.checkVbs).join('') + checkCall,
    saveVbs: items.map((it) => it.saveVbs).join(''),
    enctype: items.some((it) => it.tag === 'FILE' && !it.readOnly) ? ' enctype="multipart/form-data"' : '',
    initialVbs: items.map((it) => it.initialVbs).join(''),
    formPages: formPages(oc, visible, multi),
    hiddenFields: hiddenItems,
    clientArgs: items.filter((it) => it.clientArgs).map((it) => it.clientArgs),
    confirm: (S.flag(obj, page === 'add' ? 'TblAddConfirm' : 'TblEditConfirm') ? ' data-hv-confirm="1"' : '') + EV.clientValidationAttr(site.projectSettings),
  });
  T.recordTable(ctx, oc, site, page, formIndex);
}

// The facts of each upload (file name, type, size, image width and height) for the fields the
// upload names: a field on the form takes the value when a file came (after the save), a field
// off it is written beside the form's fields.
function uploadFactsOf(oc, page, items, formIndexOf, uploads) {
  for (const it of items) {
    if (it.tag !== 'FILE' || it.readOnly || !FX.uploadFiles(it.field, oc)) continue;
    const extra = [];
    // (a file came: the saved file's name, or for one kept in the column its upload)
    const givenVbs = uploads.has(it.field) ? 'Not IsEmpty(hv_UploadOf("x' + it.i + '"))' : 'hv_v(' + it.i + ') <> ""';
    for (const x of FX.uploadFacts(it.field, oc)) {
      const valueVbs = 'hv_UploadFact("x' + it.i + '", "' + x.fact + '")';
      const at = formIndexOf(x.field.name);
      if (at !== undefined && !items[at].readOnly) it.saveVbs += '\t\tIf ' + givenVbs + ' Then hv_v(' + at + ') = ' + valueVbs + '\n';
      else if (at === undefined) extra.push({ field: x.field, i: it.i, valueVbs, givenVbs });
    }
    it.extraFacts = extra;
  }
}

// The statement that keeps a form's stored value among its lookup's options (F.keptChoiceLoad):
// the edit form's always, the add form's (a default or a copied value) where the options were
// not read.
function keptChoice(oc, it, page) {
  const kept = F.keptChoiceLoad(it.field, oc.lookup(it.field), oc, it.field.n, 'hv_v(' + it.i + ')');
  if (page === 'edit' || !kept || kept.startsWith('If ')) return kept;
  return 'If hv_LookupLarge(hv_lk' + it.field.n + ') Then ' + kept;
}

// The table lookups of a form chosen in a dialog (the modal lookups, and the others where their
// table holds more than their options sent whole): the page answers the dialogs' requests for a
// page of records, searched, of the parents' values where they follow parent fields. The console
// names the lookups that switch to the dialog.
function dialogLookups(site, oc, page, items, lk, formIndexOf) {
  const out = [];
  const switched = [];
  for (const it of items) {
    const f = it.field;
    const lookup = lk.index.has(f.n) ? oc.lookup(f) : null;
    const modal = FX.isModalLookup(f, lookup, it.tag);
    if (it.readOnly || f.customEdit || !(modal || F.searchedInDialog(f, lookup, it.tag))) continue;
    if (!modal) switched.push(f.name);
    const multiple = F.isMultiple(f);
    const fills = multiple ? [] : F.fillLinks(f, lookup, formIndexOf);
    const size = FX.modalPageSize(f);
    const rowsVbs = F.lookupPageVbs(f, lookup, oc, formIndexOf, (at) => 'Request.QueryString("x' + at + '")', size);
    out.push({ i: it.i, multiple, rowAttrVbs: fills.length ? vbs(F.rowAttrSpec([], fills)) : '""', rowsVbs, size });
  }
  const file = oc.files.get(page);
  if (switched.length && site.note)
    site.note((file ? file.outputName : oc.obj.name) + ': ' + switched.join(', ') + ' offer their records in a searched dialog where their lookup table holds more than ' + F.LOOKUP_LIMIT.toLocaleString('en-US') + ' records.');
  return out;
}

// The check of a dependent lookup on the server: its parents' fields on the form.
function dependentCheck(oc, f, i, formIndexOf, fields, lk) {
  const lookup = lk.index.has(f.n) ? oc.lookup(f) : null;
  if (!lookup || lookup.kind !== 'table') return '';
  const parents = [];
  for (let k = 1; k <= 4; k++) {
    const parent = S.text(f, 'FldParentFld' + k);
    const filter = S.text(f, 'FldFilterFld' + k);
    const at = parent && filter ? formIndexOf(parent) : undefined;
    if (at !== undefined) parents.push({ index: at, field: fields[at], filter });
  }
  return FX.dependentCheck(f, i, oc, parents);
}

function searchContext(ctx, oc) {
  const obj = oc.obj;
  const searchFields = oc.fields.filter((f) => f.search && !S.BINARY_TYPES.has(f.adoType));
  SF.leftOutOf(ctx, oc, 'search', oc.fields.filter((f) => f.search), 'bytes are not searched.');
  if (!searchFields.length)
    ctx.note('Warning: ' + oc.files.get('search').outputName + ' (the search page of ' + obj.name + ') shows no field: tick fields that are not binary in the Search column of its field grid.');
  const lk = lookupLoads(oc, searchFields);
  const items = searchFields.map((f) => ({
    field: f,
    s: f.n,
    captionHtml: captionHtml(f),
    controlHtml: F.searchControls(f, { q: oc.q, oc, lookupIndex: lk.index.get(f.n) }),
  }));
  Object.assign(ctx, {
    lookupLoadVbs: lk.code,
    needsConnection: lk.code !== '' || Boolean(ctx.security && ctx.security.dynamic),
    formPages: formPages(oc, items, S.flag(obj, 'TblMultiPageSearch')),
  });
}

// The file page: the images kept in the table's records that its pages show.
function fileContext(ctx, oc, site) {
  SF.fileContext(ctx, oc, site);
  ctx.loginRights = ctx.rightsVbs !== '255';
  ctx.fileNameVbs = vbs(plainName(oc.obj.name) + '_');
}

// The developer's per-object code of that script type and name, trimmed; '' when none.
function objectCode(codes, scriptType, name, object) {
  const c = EV.tableCode(codes, scriptType, 'Table', name, object);
  return c ? String(c.code || '').trim() : '';
}

// The values every page of an object shows alike.
function pageShared(site, oc) {
  const obj = oc.obj;
  warnOfKeylessPages(site, oc);
  const folder = obj.outputFolder || '';
  const way = wayToDestination(folder);
  const url = (p) => {
    const u = oc.urlOf(p, folder);
    return u === null ? '' : html(u);
  };
  const listUrl = oc.urlOf('list', folder) || '';
  return {
    toDest: way.toDest,
    toDestVbs: way.toDestVbs,
    // a server-script comment: only plain characters, so it cannot end the script block
    objectCaptionText: obj.caption.replace(/[^A-Za-z0-9 _.,()-]/g, '_'),
    captionHtml: captionHtml(obj),
    keys: oc.keys.map((k, j) => ({ k: j, paramType: oc.paramType(k) })),
    listUrlAttr: html(listUrl),
    listUrlVbs: vbs(listUrl),
    addUrlAttr: url('add'),
    searchUrlAttr: url('search'),
    serverPageLoad: EV.pageLoad(objectCode(site.codes, 'Server', 'Page_Load', obj.name), obj.name),
  };
}

// A page's context. The site's values are its prototype (set to the run's site before a context
// is made); a list page's own values are a layer above it.
function PageContext(site, oc, file, shared, self) {
  const obj = oc.obj;
  const page = file.page;
  this.header = !file.noHeaderFooter;
  this.includePrefix = shared.toDest;
  this.toDestVbs = shared.toDestVbs;
  this.objectCaptionText = shared.objectCaptionText;
  this.captionHtml = shared.captionHtml;
  this.keys = shared.keys;
  this.listUrlAttr = shared.listUrlAttr;
  this.listUrlVbs = shared.listUrlVbs;
  this.selfUrlAttr = self === null ? '' : html(self);
  this.addUrlAttr = shared.addUrlAttr;
  this.searchUrlAttr = shared.searchUrlAttr;
  this.openConnectionVbs = oc.openConnectionVbs;
  this.serverPageLoad = shared.serverPageLoad;
  this.permissionVbs = permissionVbs(site.security, obj, page);
  this.auditBeforeVbs = '';
  this.auditAfterVbs = '';
  this.writeIncludeHtml = '';
  this.detailIncludeHtml = '';
  this.keyCheckVbs = page === 'view' || page === 'edit' || page === 'delete' ? Safety.keyCheckVbs(oc) + Safety.adminAccountGuardVbs(site, oc, page) + O.recordGuardVbs(site, oc, page) : '';
  // What the parts below give the pages, held from the start (a value left undefined reads as
  // one the page does not have; none of these is a site value): the page contexts of every
  // kind then share one shape, which each later setting keeps.
  this.pageEndVbs = undefined;
  this.pageEndHtml = undefined;
  this.pageFootHtml = undefined;
  this.templateHeaderHtml = undefined;
  this.tbl = undefined;
  this.recordPager = undefined;
  this.viewExport = undefined;
  this.viewActions = undefined;
  this.selectVbs = undefined;
  this.loadVbs = undefined;
  this.lookupLoadVbs = undefined;
  this.recordLookupVbs = undefined;
  this.formPages = undefined;
  this.keyWhereVbs = undefined;
  this.modalLookupVbs = undefined;
  this.writeVbs = undefined;
  this.returnUrlVbs = undefined;
  this.copy = undefined;
  this.valueCount = undefined;
  this.postVbs = undefined;
  this.checkVbs = undefined;
  this.saveVbs = undefined;
  this.enctype = undefined;
  this.initialVbs = undefined;
  this.hiddenFields = undefined;
  this.clientArgs = undefined;
  this.confirm = undefined;
  this.deleteRoutine = undefined;
  this.deleteKeysVbs = undefined;
  this.multiDelete = undefined;
  this.needsConnection = undefined;
  this.routineVbs = undefined;
  this.keyCount = undefined;
  this.firstStep = undefined;
  this.updateStartVbs = undefined;
  this.updateWhereVbs = undefined;
  this.checkRoutine = undefined;
  this.writeRoutine = undefined;
  this.updateFields = undefined;
}

function pageContext(site, db, oc, file) {
  const obj = oc.obj;
  const page = file.page;
  const shared = oc.pageShared || (oc.pageShared = pageShared(site, oc));
  const self = oc.urlOf(page, obj.outputFolder || '');
  if (PageContext.prototype !== site) PageContext.prototype = site;
  const ctx = new PageContext(site, oc, file, shared, self);
  if (page === 'list') {
    const values = listContext(oc, site);
    EV.pageEvents(site, oc, page, ctx, values);
    return [ctx, values];
  } else if (page === 'view' || page === 'delete') {
    recordContext(ctx, oc, page, site);
    const filter = S.text(obj, 'TblFilter').trim();
    const keyWhere = oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ') + (filter ? ' AND (' + filter + ')' : '');
    ctx.keyWhereVbs = vbs(keyWhere);
    if (page === 'delete') {
      // (the table's delete routine: its guards, its audit entry, its files)
      ctx.deleteRoutine = W.names(obj).remove;
      ctx.deleteKeysVbs = 'Array(' + oc.keys.map((k, j) => 'Request.Form("k' + j + '")').join(', ') + ')';
      ctx.writeIncludeHtml = W.includeHtml(obj, ctx.includePrefix);
      E.deleteExtras(ctx, oc, site, GLOBAL_OPTIONS, keyWhere, []);
    }
  } else if (page === 'add' || page === 'edit') {
    EV.defaultMaxFileSize(oc.fields, db);
    formContext(ctx, oc, page, site);
  }
  else if (page === 'search') searchContext(ctx, oc);
  else if (page === 'file') fileContext(ctx, oc, site);
  else if (page === 'write') W.writeContext(ctx, oc, site);
  else if (page === 'update') {
    MU.updateContext(ctx, oc, site);
    SF.leftOutOf(site, oc, 'update', oc.fields.filter((f) => S.flag(f, 'FldMultiUpdate')), 'a multiple update takes no file.');
  }
  if (page === 'view' || page === 'delete') T.recordTable(ctx, oc, site, page, null);
  if (page === 'view' || page === 'edit') E.recordPager(ctx, oc, page, site, GLOBAL_OPTIONS);
  EV.pageEvents(site, oc, page, ctx);
  return ctx;
}

module.exports = { objectContext, pageContext, formPages, GLOBAL_OPTIONS };

'use strict';
// Records owned by users: a table whose owner field holds a user ID shows, searches, exports,
// views, edits and deletes only the signed-in user's records (and their child users' where the
// user table has a parent user ID field). "Allow View All" keeps a mask of rights that apply
// to every record; the administrator sees everything. An added record gets its owner from the
// session, never from the form, and an edit never moves a record to another owner. Every
// condition binds the user's ID as a parameter.

const { vbs, sqlIdentifier } = require('./escape');
const S = require('./settings');

const ALL = 1 | 2 | 4 | 8 | 32 | 64;
const same = (a, b) => String(a || '').toLowerCase() === String(b || '').toLowerCase();

// What the common functions need: the user table's ID fields; null when no user signs in from a
// table or the user table names no user ID field.
function ownerSite(data, site) {
  const sec = data.security || {};
  const st = site.projectSettings || {};
  if (!site.security || !site.security.useTable || !String(sec.userIdField || '').trim()) return null;
  const db = data.database || {};
  const q = (name) => sqlIdentifier(name, db.quoteStart, db.quoteEnd);
  const table = db.schema && ['postgresql', 'mssql', 'oracle'].includes(db.kind) ? q(db.schema) + '.' + q(st.SecurityTable) : q(st.SecurityTable);
  const where = ' FROM ' + table + site.security.keyWhere;
  const parent = String(sec.parentUserIdField || '').trim();
  return {
    idsSqlVbs: vbs('SELECT ' + q(sec.userIdField) + (parent ? ', ' + q(parent) : '') + where),
    parent: parent
      ? { childrenSqlVbs: vbs(' IN (SELECT ' + q(sec.userIdField) + ' FROM ' + table + ' WHERE ' + q(parent) + ' = ?)') }
      : false,
  };
}

// An object's owner: its owner field's column and parameter type, and the mask of rights that
// apply to every record; null when the object has none (or the site no user IDs).
function ownerOf(site, oc) {
  if (!site.owner) return null;
  const name = String(oc.obj.userIdField || S.text(oc.obj, 'TblUserIDFld')).trim();
  if (!name) return null;
  const f = oc.field(name);
  if (!f) return null;
  const viewAll = Number(oc.obj.allowViewAll !== undefined ? oc.obj.allowViewAll : S.integer(oc.obj, 'TblAllowViewAll'));
  return { field: f, colVbs: vbs(oc.q(f.name)), type: oc.paramType(f), viewAll: Number.isFinite(viewAll) && viewAll > 0 ? viewAll & ALL : 0 };
}

// The arguments every owner function takes after the command: column, type, mask, right.
function args(o, bit, col) {
  return (col || o.colVbs) + ', ' + o.type + ', ' + o.viewAll + ', ' + bit;
}

// The list page's condition (its right: List), before the search adds its own.
function listWhereVbs(site, oc) {
  const o = ownerOf(site, oc);
  return o ? 'where = hv_AndWhere(where, hv_OwnerWhere(cmd, ' + args(o, 8) + '))' : '';
}

// A VBScript condition: the user may use the right `bit` on the record with these key values.
function ownsVbs(site, oc, bit, keyValues) {
  const o = ownerOf(site, oc);
  if (!o || !oc.keys.length) return '';
  const filter = S.text(oc.obj, 'TblFilter').trim();
  const sql = 'SELECT COUNT(*) FROM ' + oc.from + ' WHERE ' + oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ') + (filter ? ' AND (' + filter + ')' : '');
  return 'hv_OwnsRecord(' + vbs(sql) + ', Array(' + oc.keys.map((k) => oc.paramType(k)).join(', ') + '), Array(' + keyValues.join(', ') + '), ' + args(o, bit) + ')';
}

// The guard of a view, edit or delete page: the record of the request's keys is the user's.
function recordGuardVbs(site, oc, page) {
  const bit = { view: 32, edit: 4, delete: 2 }[page];
  const owns = bit ? ownsVbs(site, oc, bit, oc.keys.map((k, j) => 'hv_Request("k' + j + '")')) : '';
  if (!owns) return '';
  if (page !== 'delete') return 'If Not ' + owns + ' Then hv_NotOwned\n';
  // (a selection of the list names its records in hv_key, each checked as it is deleted)
  const noKeys = oc.keys.map((k, j) => 'hv_Request("k' + j + '") = ""').join(' And ');
  return 'If Not (Request.Form("hv_multi") = "1" And ' + noKeys + ') Then\n\tIf Not ' + owns + ' Then hv_NotOwned\nEnd If\n';
}

// The statement that narrows a command whose text ends in its WHERE condition to the user's
// records of `oc`, its column written as `col` (an alias's); the parameters come last.
function narrowVbs(site, oc, cmd, bit, alias) {
  const o = ownerOf(site, oc);
  if (!o) return '';
  return cmd + '.CommandText = ' + cmd + '.CommandText & hv_OwnerAnd(' + cmd + ', ' + args(o, bit, alias ? vbs(alias + '.' + oc.q(o.field.name)) : null) + ')';
}

// The record pager's query of a neighbour record, narrowed to the user's records: the SQL up to
// its ORDER BY, the ORDER BY, and the key types and values.
function neighbourVbs(site, oc, bit, whereSql, orderSql, typesAndValues) {
  const o = ownerOf(site, oc);
  return o ? 'hv_OwnedNeighbour(conn, ' + vbs(whereSql) + ', ' + vbs(orderSql) + ', ' + typesAndValues + ', ' + args(o, bit) + ')' : '';
}

// A count of records ("SELECT COUNT(*) ... WHERE ...", its types and values) narrowed to the
// user's records, on the page's connection or `connVbs`.
function countVbs(site, oc, bit, sqlTypesAndValues, connVbs) {
  const o = ownerOf(site, oc);
  return o ? 'hv_OwnedCount(' + (connVbs || 'conn') + ', ' + sqlTypesAndValues + ', ' + args(o, bit) + ')' : '';
}

// A lookup into a table with an owner field offers only the records the user may list there
// (their own, their child users', every one with Allow View All or for the administrator): each
// SQL text of the lookup gets a place for the owner condition right after its table (`ref` as the
// SQL names it), which each load fills with the user's ID bound as a parameter.
const OWNER_PLACE = '{hv_owner}';
function ownedLookup(site, loc, lookup, ref) {
  const o = loc && lookup && lookup.kind === 'table' ? ownerOf(site, loc) : null;
  if (!o) return;
  const from = ' FROM ' + ref;
  // (the table's first mention is the statement's own; its parameters are bound once)
  const place = (text) => {
    const at = text.indexOf(from);
    if (at < 0) return null;
    const rest = text.slice(at + from.length);
    return text.slice(0, at + from.length) + (rest.startsWith(' WHERE ') ? ' WHERE ' + OWNER_PLACE + ' AND ' + rest.slice(7) : ' WHERE ' + OWNER_PLACE + rest);
  };
  if (place(lookup.sql) === null) return;
  lookup.ownerPlace = (text) => place(text) || text;
  lookup.ownerArgsVbs = args(o, 8);
  // (the same condition on the lookup table under an alias, where a statement reads a label)
  lookup.ownerArgsOfVbs = (alias) => args(o, 8, vbs(alias + '.' + loc.q(o.field.name)));
}

// The place of the owner condition of an owned lookup's label in a list's statement (searched or
// sorted by it): "{hv_owner:<n>}", n the condition's number among the page's (`places`, a Map of
// their arguments that the page turns into hv_ownerPlaces).
function labelOwnerPlace(places, argsVbs) {
  if (!places.has(argsVbs)) places.set(argsVbs, places.size);
  return '{hv_owner:' + places.get(argsVbs) + '}';
}

// The page's owner conditions of its labels (a VBScript statement; "" for none).
function labelOwnersVbs(places) {
  return places.size ? 'hv_ownerPlaces = Array(' + [...places.keys()].map((a) => 'Array(' + a + ')').join(', ') + ')' : '';
}

// A grid's insert rows: the owner's value in place of the posted one for anybody but the
// administrator (who alone is offered the field); the extra column of the user's ID where the
// grid does not show the field.
function gridOwner(site, oc, items) {
  const o = ownerOf(site, oc);
  if (!o) return null;
  const it = items.find((x) => same(x.f.name, o.field.name));
  if (!it) return [{ f: o.field, value: 'hv_UserId()' }];
  it.postVbs += '\nhv_v(' + it.i + ') = hv_OwnerValue(hv_v(' + it.i + '))';
  // (the user's ID alone does not make a blank row one to insert)
  it.filledVbs = '';
  it.checkVbs = it.checkVbs ? 'If hv_UserLevelId() = -1 Then\n' + it.checkVbs + '\nEnd If\n' : '';
  it.controlHtml = '<% If hv_UserLevelId() = -1 Then %>' + it.controlHtml + '<% End If %>';
  return null;
}

// The owner field's name in lower case, for the grids that leave it out of their edit rows.
function ownerFieldName(site, oc) {
  const o = ownerOf(site, oc);
  return o ? o.field.name.toLowerCase() : '';
}

module.exports = { ownedLookup, labelOwnerPlace, labelOwnersVbs, ownerSite, ownerOf, neighbourVbs, countVbs, listWhereVbs, ownsVbs, recordGuardVbs, narrowVbs, gridOwner, ownerFieldName };

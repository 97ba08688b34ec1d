'use strict';
// Linked tables: an object of a linked database is read and written through that database's
// own connection (conn.asp opens one per linked database by its id), with that database's
// quotes and schema, under the name its table has there. A lookup into a table of another
// database than the page's loads through that database's connection.

const { vbs, sqlIdentifier } = require('./escape');
const { GenerationError } = require('./errors');

const MAIN_CONNECTION_VBS = 'hv_OpenConnection()';

// The project's linked databases by id, and the linked tables by their names in the project.
function siteLinks(data) {
  const byId = new Map();
  for (const d of data.linkDatabases || []) byId.set(String(d.id), d);
  const tables = new Map();
  for (const obj of data.objects || []) {
    if (String(obj.kind).toUpperCase() !== 'LINKTABLE') continue;
    tables.set(String(obj.name).toLowerCase(), obj);
  }
  for (const d of data.linkDatabases || [])
    for (const t of d.tables || []) if (!tables.has(String(t.name).toLowerCase())) tables.set(String(t.name).toLowerCase(), { name: t.name, kind: 'LINKTABLE', settings: { TblLinkDatabase: d.id, TblSrcTable: t.sourceTable } });
  return { byId, tables };
}

// The entries of conn.asp: each linked database a linked table of the site uses.
function connections(links) {
  const used = new Set();
  for (const t of links.tables.values()) used.add(String((t.settings || {}).TblLinkDatabase || ''));
  const out = [];
  for (const [id, d] of links.byId) {
    if (!used.has(id)) continue;
    const cs = String(d.connectionString || '');
    if (!cs || /[\r\n]/.test(cs) || cs.includes('%>')) continue; // its tables' pages say why
    out.push({ idVbs: vbs(id), connectionString: cs });
  }
  return out;
}

// The linked database of an object (null for one of the project's own database).
function linkOf(links, obj) {
  if (!obj || String(obj.kind).toUpperCase() !== 'LINKTABLE') return null;
  const id = String((obj.settings || {}).TblLinkDatabase || '');
  const d = links.byId.get(id);
  if (!d) throw new GenerationError('The linked database "' + id + '" of ' + obj.name + ' is not in the project.');
  const cs = String(d.connectionString || '');
  if (!cs) throw new GenerationError('The linked database ' + (d.name || id) + ' of ' + obj.name + ' has no site connection string.');
  if (/[\r\n]/.test(cs) || cs.includes('%>')) throw new GenerationError('The connection string of the linked database ' + (d.name || id) + ' holds a line break or "%>".');
  return d;
}

// The table's name in its own database: the linked database's table for a linked table.
function sourceName(obj) {
  const src = obj && String(obj.kind).toUpperCase() === 'LINKTABLE' ? String((obj.settings || {}).TblSrcTable || '').trim() : '';
  return src || obj.name;
}

// A table's name quoted (and with its schema where the kind uses one) for database `d`.
function qualifiedIn(d, name) {
  const q = (n) => sqlIdentifier(n, d.quoteStart, d.quoteEnd);
  return d.schema && ['postgresql', 'mssql', 'oracle'].includes(d.kind) ? q(d.schema) + '.' + q(name) : q(name);
}

// The VBScript expression that opens the connection of a database (null: the project's).
function openVbs(link) {
  return link ? 'hv_OpenLinkedConnection(' + vbs(String(link.id)) + ')' : MAIN_CONNECTION_VBS;
}

// The lookup table `name` as the page's SQL names it, and the connection its rows load through
// when that is not the page's own ('' then).
function lookupTable(links, db, pageLink, name) {
  const other = links.tables.get(String(name).toLowerCase());
  const link = other ? linkOf(links, other) : null;
  const d = link || db;
  const same = (link ? String(link.id) : '') === (pageLink ? String(pageLink.id) : '');
  return { ref: qualifiedIn(d, other ? sourceName(other) : name), connVbs: same ? '' : openVbs(link) };
}

// The SQL that reads the key a database of `kind` gave the record just inserted ('' where it
// gives none).
function lastIdSql(kind) {
  return { sqlite: 'SELECT last_insert_rowid()', mysql: 'SELECT LAST_INSERT_ID()', mssql: 'SELECT @@IDENTITY', access: 'SELECT @@IDENTITY', postgresql: 'SELECT lastval()' }[kind] || '';
}

module.exports = { siteLinks, connections, linkOf, sourceName, qualifiedIn, openVbs, lookupTable, lastIdSql, MAIN_CONNECTION_VBS };

'use strict';
// The administrator's permission setup page of a site whose user levels live in the database:
// the levels of the level table, and for every object marked for the page a row of check boxes
// of its rights; saving writes each object's mask of the chosen level to the permission table.

const { html, vbs, sqlIdentifier } = require('./escape');
const S = require('./settings');

// The rights in the order of the page's columns.
const RIGHTS = [
  { bit: 1, label: 'Add/Copy' },
  { bit: 2, label: 'Delete' },
  { bit: 4, label: 'Edit' },
  { bit: 8, label: 'List' },
  { bit: 64, label: 'Search' },
  { bit: 32, label: 'View' },
];

// The page's values; null when the site has no dynamic user levels or no object is marked.
function userPrivContext(data, site) {
  const security = site.security;
  const sec = data.security || {};
  if (!security || !security.dynamic || !sec.userLevelTable || !sec.userLevelIdField || !sec.userLevelNameField) return null;
  const marked = (data.objects || []).filter((o) => (o.userLevelPriv !== undefined ? S.truthy(o.userLevelPriv) : S.flag(o, 'TblUserLevelPriv')));
  if (!marked.length) return null;
  const db = data.database || {};
  const q = (name) => sqlIdentifier(name, db.quoteStart, db.quoteEnd);
  const qualified = (name) => (db.schema && ['postgresql', 'mssql', 'oracle'].includes(db.kind) ? q(db.schema) + '.' + q(name) : q(name));
  const levels = qualified(sec.userLevelTable);
  const perms = qualified(sec.permissionTable);
  const key = ' WHERE ' + q(sec.permissionUserLevelField) + ' = ? AND ' + q(sec.permissionTableNameField) + ' = ?';
  return {
    levelsSqlVbs: vbs('SELECT ' + q(sec.userLevelIdField) + ', ' + q(sec.userLevelNameField) + ' FROM ' + levels + ' WHERE ' + q(sec.userLevelIdField) + ' <> -1 ORDER BY ' + q(sec.userLevelIdField)),
    levelSqlVbs: vbs('SELECT ' + q(sec.userLevelNameField) + ' FROM ' + levels + ' WHERE ' + q(sec.userLevelIdField) + ' = ?'),
    maskSqlVbs: vbs('SELECT ' + q(sec.permissionField) + ' FROM ' + perms + key),
    countSqlVbs: vbs('SELECT COUNT(*) FROM ' + perms + key),
    updateSqlVbs: vbs('UPDATE ' + perms + ' SET ' + q(sec.permissionField) + ' = ?' + key),
    insertSqlVbs: vbs('INSERT INTO ' + perms + ' (' + q(sec.permissionUserLevelField) + ', ' + q(sec.permissionTableNameField) + ', ' + q(sec.permissionField) + ') VALUES (?, ?, ?)'),
    projectIdVbs: vbs(sec.projectId || ''),
    namesVbs: marked.map((o) => vbs(o.name)).join(', '),
    last: String(marked.length - 1),
    rightsHead: RIGHTS.map((r) => ({ labelHtml: html(r.label) })),
    objects: marked.map((o, i) => {
      // A report or custom file has the list right only.
      const report = String(o.kind || '').toUpperCase() === 'REPORT';
      return {
        i: String(i),
        captionHtml: html(o.caption || o.name),
        rights: RIGHTS.map((r) => ({ name: 'p' + i + '_' + r.bit, i: String(i), bit: String(r.bit), labelHtml: html(r.label), offered: !report || r.bit === 8 })),
      };
    }),
  };
}

module.exports = { userPrivContext, RIGHTS };

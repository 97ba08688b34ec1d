'use strict';
// The audit trail of the generated site: what the add, edit and delete pages of objects with
// "Audit Trail" on record, one entry per field, either as lines of a log file in a folder
// below the application root or as rows of the project's audit-trail table.

const { vbs, sqlIdentifier } = require('./escape');
const { GenerationError } = require('./errors');
const S = require('./settings');
const CF = require('./customfields');

// The audit record's fields in the order of the SQL definitions; the project maps each to a
// column of the audit-trail table by a named setting of that id (the id itself when unset).
const FIELDS = ['DateTime', 'Script', 'User', 'Action', 'Table', 'Field', 'KeyValue', 'OldValue', 'NewValue'];
// The ADO types of the values hv_AddParam binds for them.
const TYPES = { DateTime: 135 };

// The log folder below the application root, "/"-separated and ending with "/"; null when it
// is empty, absolute, an address, or leaves the root.
function logFolder(configured) {
  let folder = String(configured || '').trim().replace(/\\/g, '/');
  while (folder.startsWith('~/')) folder = folder.slice(2);
  if (!folder || folder.startsWith('/') || /^[A-Za-z]:/.test(folder) || folder.includes(':')) return null;
  const parts = folder.split('/').filter((p) => p !== '' && p !== '.');
  if (!parts.length || parts.some((p) => p === '..' || !/^[A-Za-z0-9_\-. ]+$/.test(p))) return null;
  return parts.join('/') + '/';
}

// What the pages share of the audit trail: null when no object records one; otherwise either
// an error text (the pages that record cannot be written) or the code of functions.asp.
function siteAudit(data) {
  const used = (data.objects || []).some((o) => S.flag(o, 'TblAuditTrail')) ||
    S.flag({ settings: (data.project || {}).settings || {} }, 'AuditTrailLoginLogout');
  if (!used) return null;
  const project = data.project || {};
  const settings = { settings: project.settings || {} };
  const named = project.namedSettings || {};
  const db = data.database || {};
  if (S.flag(settings, 'AuditTrailToDatabase')) {
    const table = S.text(settings, 'AuditTrailTable').trim();
    if (!table) return { error: 'The audit trail table is not set.' };
    const q = (name) => sqlIdentifier(name, db.quoteStart, db.quoteEnd);
    const qualified = db.schema && ['postgresql', 'mssql', 'oracle'].includes(db.kind) ? q(db.schema) + '.' + q(table) : q(table);
    const columns = FIELDS.map((id) => String(named[id] || '').trim() || id);
    const insert = 'INSERT INTO ' + qualified + ' (' + columns.map(q).join(', ') + ') VALUES (' + columns.map(() => '?').join(', ') + ')';
    return {
      toDatabase: {
        insertVbs: vbs(insert),
        params: FIELDS.map((id, n) => ({ type: String(TYPES[id] || 202), value: 'hv_a(' + n + ')' })),
      },
      toFile: false,
    };
  }
  const folder = logFolder(S.text(settings, 'AuditTrailFolder'));
  if (!folder) {
    const configured = S.text(settings, 'AuditTrailFolder').trim();
    return { error: configured ? 'The audit trail folder "' + configured + '" is not a folder below the application root.' : 'The audit trail folder is not set.' };
  }
  return { toDatabase: false, toFile: { folderVbs: vbs(folder.slice(0, -1).replace(/\//g, '\\')) } };
}

module.exports = { siteAudit, logFolder };

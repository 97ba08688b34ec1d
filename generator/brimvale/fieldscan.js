'use strict';
// What the parts of a run that look across the project need from the tables' fields, read in
// one pass over every table (the fields themselves are read again only while a table's own
// pages are written): the lookups whose "Allow add" posts to each table, and the upload fields.

const S = require('./settings');

const scans = new WeakMap(); // project data -> its scan
// The settings the scan reads: a table whose fields' data names neither is passed over.
const SCANNED = ['"FldAllowAdd"', '"FldEditTag"'];

// data: the project data; withFields: gives an object with its fields.
function scanFields(data, withFields) {
  let scan = scans.get(data);
  if (scan) return scan;
  scan = { allowAdd: new Map(), uploads: [] };
  for (const o of data.objects || []) {
    for (const f of withFields(o, SCANNED).fields || []) {
      if (S.flag(f, 'FldAllowAdd')) {
        const to = S.text(f, 'FldLinkTableName').toLowerCase();
        if (!scan.allowAdd.has(to)) scan.allowAdd.set(to, []);
        scan.allowAdd.get(to).push(f);
      }
      if (String((f.settings || {}).FldEditTag || '').toUpperCase() === 'FILE') scan.uploads.push(f);
    }
  }
  scans.set(data, scan);
  return scan;
}

// The lookup fields of the project whose "Allow add" posts to the add-option page of `obj`.
function allowAddTo(data, obj, withFields) {
  return scanFields(data, withFields).allowAdd.get(String(obj.name).toLowerCase()) || [];
}

module.exports = { scanFields, allowAddTo };

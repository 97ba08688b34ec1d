'use strict';
// The one write path of a table: each table's site gets one routine that writes a record and one
// that deletes one, written into a file of their own beside the table's pages, and every page or
// part that changes the table's records (add, copy, edit, grid and inline editing, multiple
// update and delete, add-option, the detail rows of master/detail, registration) calls them. The
// guards live there once: the table's right and the owner condition, the user level and the
// administrators' accounts, the password's hash, the HTML editor's cleaning, the server-set and
// never-written fields, the file fields, the field's checks and the audit entry.
//
// What is the same for every table (reading the values by each field's kind, the standard
// checks, the INSERT/UPDATE/DELETE, the audit entries, the removal of replaced uploads) is one
// shared routine beside functions.asp (writerecord.inc, written as writerecord.asp), driven by the table's description, a list
// of its written fields that the write file holds; the write file keeps only what is code of
// the table: its guards, the checks that call code (a lookup's list, a dependent lookup, a
// validation function or pattern, a password's strength, the user levels) and the server-set
// values. A table gets its write file only when some page writes to it.
//
// A caller hands the values in a dictionary by field name in lower case, as a form gave them;
// a name that starts with "!" carries a value the site made itself (the name of a saved upload,
// the activated flag of a registration), which only the fields without a guard of their own take.
// Every statement runs through hv_RunWrite, so that a multi-record write can be wrapped in one
// transaction there.

const { vbs, urlPath } = require('./escape');
const S = require('./settings');
const F = require('./fields');
const FX = require('./fieldextras');
const EV = require('./events');
const LS = require('./listsettings');
const O = require('./owner');
const L = require('./linked');
const { permissionVbs } = require('./security');
const { levelCheckVbs, isUserTable } = require('./safety');
const CF = require('./customfields');
const SF = require('./storedfiles');

const same = (a, b) => String(a || '').toLowerCase() === String(b || '').toLowerCase();
const NO_RIGHT = 'You do not have permission to use this page.';
const ADMIN_ACCOUNT = "Only the administrator can change an administrator's account.";

// The routines' names: the object's name in plain characters and a short hash of it, so that two
// objects never share one.
function routineId(name) {
  let h = 2166136261;
  for (const c of name) h = Math.imul(h ^ c.charCodeAt(0), 16777619) >>> 0;
  return name.replace(/[^A-Za-z0-9]/g, '_').slice(0, 30) + '_' + h.toString(36);
}

// (by the object's name: the pages ask for them many times)
const namesOf = new Map();
function names(obj) {
  const name = String(obj.name);
  let n = namesOf.get(name);
  if (!n) {
    const id = routineId(name);
    namesOf.set(name, (n = Object.freeze({ check: 'hv_Check_' + id, write: 'hv_Write_' + id, remove: 'hv_Delete_' + id, adminAccount: 'hv_AdminAccount_' + id })));
  }
  return n;
}

// The object's write file: beside its pages, named after the first of them.
function fileName(obj) {
  const page = (obj.files || []).find((f) => ['list', 'add', 'edit', 'delete', 'view', 'search'].includes(f.page));
  if (page && /(list|add|edit|delete|view|search)\.asp$/i.test(page.outputName)) return page.outputName.replace(/(list|add|edit|delete|view|search)\.asp$/i, 'write.asp');
  return (obj.outputFolder || '') + String(obj.name).replace(/[^A-Za-z0-9_]/g, '_').toLowerCase() + 'write.asp';
}

const has = (obj, page) => (obj.files || []).some((f) => f.page === page);

// An object a page of its own writes to or deletes from: its add, edit, delete and update pages,
// and its list page's grid or inline editing.
function ownWriters(obj) {
  if (obj.kind === 'CUSTOMVIEW' || obj.kind === 'REPORT') return false;
  if (has(obj, 'add') || has(obj, 'edit') || has(obj, 'delete') || has(obj, 'update')) return true;
  if (!has(obj, 'list')) return false;
  const canEdit = S.flag(obj, 'TblEdit');
  const canAdd = S.flag(obj, 'TblAdd');
  return ((S.flag(obj, 'TblGridEdit') || S.flag(obj, 'TblInlineEdit')) && canEdit) || ((S.flag(obj, 'TblGridAdd') || S.flag(obj, 'TblInlineAdd')) && canAdd);
}

// Whether registration adds the user table's accounts through its write routine: a table with
// pages, or a view whose pages change its records.
function registrationWrites(obj) {
  if (!obj || obj.kind === 'CUSTOMVIEW' || obj.kind === 'REPORT') return false;
  const editing = ['TblGridEdit', 'TblGridAdd', 'TblInlineEdit', 'TblInlineAdd', 'TblMultiUpdate', 'TblMultiDelete'].some((n) => S.flag(obj, n));
  const pages = obj.kind === 'VIEW' && !editing ? ['add', 'edit', 'delete'] : ['list', 'add', 'edit', 'delete', 'view'];
  return pages.some((p) => has(obj, p));
}

// The objects other objects' pages write to, by name in lower case: the details a master's add
// or edit page writes, and the user table registration adds to.
function writtenByOthers(site, data) {
  const out = new Set();
  const objects = new Map((data.objects || []).map((o) => [String(o.name).toLowerCase(), o]));
  for (const r of site.relationships || []) {
    const detail = objects.get(String(r.detail).toLowerCase());
    const master = objects.get(String(r.master).toLowerCase());
    if (!detail || !master) continue;
    if ((S.flag(detail, 'TblDetailAdd') && has(master, 'add')) || (S.flag(detail, 'TblDetailEdit') && has(master, 'edit'))) out.add(String(detail.name).toLowerCase());
  }
  if (site.registerUser) out.add(site.registerUser);
  return out;
}

// Whether the object gets its write file: a page of its own or another object's writes to it.
function writable(obj, others) {
  if (obj.kind === 'CUSTOMVIEW' || obj.kind === 'REPORT') return false;
  return ownWriters(obj) || Boolean(others && others.has(String(obj.name).toLowerCase()));
}

// Adds the write file to an object's files when some page writes to the object (other objects'
// pages include it too).
function addWriteFile(obj, others) {
  if (!writable(obj, others) || obj.files.some((f) => f.page === 'write')) return;
  const name = fileName(obj);
  obj.files.push({ page: 'write', id: name.split('/').pop(), name: name.split('/').pop(), outputName: name, generate: true, noHeaderFooter: true });
}

// The shared part of every table's write routine (writerecord.inc), beside functions.asp.
const SHARED_FILE = 'writerecord.asp';

// The include of `obj`'s write file on a page whose way up to the destination is `toDest`, after
// the shared part's (`shared` false: for a page that includes the shared part with its own
// table's write file already: once on a page).
function includeHtml(obj, toDest, shared = true) {
  const f = (obj.files || []).find((x) => x.page === 'write');
  if (!f) return '';
  return (shared ? '<!--#include file="' + toDest + SHARED_FILE + '"-->\n' : '') + '<!--#include file="' + toDest + urlPath(f.outputName) + '"-->\n';
}

// Statements that fill the dictionary `d` (made when `make`) from values by field name.
function valuesVbs(d, entries, make, tabs) {
  const t = '\t'.repeat(tabs || 0);
  return (make ? t + 'Set ' + d + ' = hv_NewValues()\n' : '') + entries.map((e) => t + d + '(' + vbs(String(e.name).toLowerCase()) + ') = ' + e.valueVbs + '\n').join('');
}

// The messages of a routine's call added to `errors` (a VBScript statement).
function callVbs(errorsVbs, routine, args) {
  return errorsVbs + ' = hv_AddErrors(' + errorsVbs.trim() + ', ' + routine + '(' + args + '))';
}

// What the routine writes of each field: the fields of the table that are columns (of a binary
// type, those that take an upload).
function writtenFields(site, oc) {
  const profile = String((site.securityData || {}).profileField || '').trim();
  const userTable = isUserTable(site, oc.obj);
  return oc.fields.filter((f) => !f.autoIncrement && !f.notUpdatable && !f.custom && !CF.isCustom(f) && (!S.BINARY_TYPES.has(f.adoType) || SF.isUpload(f)) && !(userTable && profile && same(f.name, profile)));
}

// Lines of generated code under `pad`, from pieces that are texts of lines (blank lines left out;
// `strip`: a piece's own first tab taken off each line).
function padLines(out, pieces, pad, strip) {
  for (const piece of pieces) {
    if (!piece) continue;
    for (const l of String(piece).split('\n')) {
      if (l.trim() === '') continue;
      out.push(pad + (strip && l[0] === '\t' ? l.slice(1) : l));
    }
  }
  return out;
}

const FLAG = { HTML: 1, READONLY: 2, HASH: 4, REQUIRED: 8, KEEPEMPTY: 16, DUPLICATE: 32, RANGE: 64, DATE: 128, MASKED: 256, OLDFILE: 512, PRIMARY: 1024, DATEFORM: 2048, TEXTINBYTES: 4096, LOGIN: 8192, DEFAULTED: 16384, ONELINE: 65536 };
const KIND = { VALUE: 0, PASSWORD: 1, FILE: 2, LEVEL: 3, OWNER: 4, AUTO: 5, BYTES: 6 };

// A field of the table's description (writerecord.inc), and its checks that are code: `before`
// runs after the standard checks of stage 1 (its own validation), `after` after those of stage 2
// (its lookup's list, a dependent lookup, a password's strength, the user level's list).
function fieldEntry(site, oc, f, cx) {
  const i = f.n;
  const tag = F.editTag(f);
  const name = String(f.name);
  const key = name.toLowerCase();
  const caption = String(f.caption);
  const pw = tag === 'PASSWORD' || f.userPassword;
  let kind = KIND.VALUE;
  if (cx.autoSet.has(f)) kind = KIND.AUTO;
  else if (cx.levelField && f === cx.levelField) kind = KIND.LEVEL;
  else if (cx.owner && f === cx.owner.field) kind = KIND.OWNER;
  else if (SF.isUpload(f)) kind = KIND.BYTES;
  else if (tag === 'FILE') kind = KIND.FILE;
  else if (pw) kind = KIND.PASSWORD;
  let flags = 0;
  if (pw) flags |= FLAG.MASKED;
  if (oc.keys.includes(f)) flags |= FLAG.PRIMARY;
  if (f.textInBytes) flags |= FLAG.TEXTINBYTES;
  if (f.defaultFills && kind === KIND.VALUE) flags |= FLAG.DEFAULTED;
  const upload = cx.oldFiles.get(f);
  if (upload) flags |= FLAG.OLDFILE;
  const hashed = Boolean(f.userPassword && site.security && site.security.hashed);
  if (kind === KIND.VALUE && FX.htmlEditor(f, tag)) flags |= FLAG.HTML;
  if (kind === KIND.VALUE && tag === 'TEXT' && !f.customEdit && S.TEXT_TYPES.has(f.adoType)) flags |= FLAG.ONELINE;
  if ((kind === KIND.VALUE || kind === KIND.PASSWORD) && S.flag(f, 'FldReadOnly')) flags |= FLAG.READONLY;
  if (kind === KIND.PASSWORD && f.userPassword && site.security && site.security.hashed) flags |= FLAG.HASH;
  // (a server-set field is neither checked nor named by a refused statement)
  const validation = kind === KIND.AUTO ? null : F.validation(f);
  const entry = { i, before: [], after: [] };
  let vkind = '';
  let min = '';
  let max = '';
  let size = 0;
  let precision = 0;
  let scale = 0;
  let requiredVbs = '""';
  let adminName = '""';
  if (kind === KIND.BYTES && validation.required) {
    flags |= FLAG.REQUIRED;
    if (validation.requiredMessage !== 'Please enter required field - ' + caption) requiredVbs = validation.requiredMessageVbs;
  }
  if (kind !== KIND.AUTO && kind !== KIND.FILE && kind !== KIND.BYTES) {
    const v = 'hv_v(' + i + ')';
    const multiple = F.isMultiple(f);
    const used = cx.serverChecks ? validation : EV.typeCheckOnly(validation, S.text(f, 'FldValidate').trim() ? '' : validation.kind, f);
    // (a key the form posts is never written empty, whatever the database allows)
    if (used.required || (oc.keys.includes(f) && !f.rowidKey)) {
      flags |= FLAG.REQUIRED;
      if (tag === 'PASSWORD') flags |= FLAG.KEEPEMPTY;
      const standard = 'Please enter required field - ' + caption;
      if (used.requiredMessage !== standard || used.requiredMessageVbs !== vbs(standard)) requiredVbs = used.requiredMessageVbs;
    }
    if (used.kind === 'REGEX') {
      const pattern = used.serverArgs ? S.vbsExpression(used.serverArgs, 'The server-side arguments of ' + f.name) : '""';
      entry.before.push('If Not hv_IsValid(' + v + ', "REGEX", ' + pattern + ', "") Then hv_errors = hv_AddError(hv_errors, ' + used.messageVbs + ')');
    } else if (used.kind) {
      vkind = used.kind;
      min = used.min;
      max = used.max;
    } else if (used.custom) {
      const args = used.serverArgs ? S.vbsExpression(used.serverArgs, 'The server-side arguments of ' + f.name) : '""';
      entry.before.push('If ' + v + ' <> "" Then', '\tIf Not ' + used.custom + '(' + v + ', ' + args + ') Then hv_errors = hv_AddError(hv_errors, ' + used.messageVbs + ')', 'End If');
    }
    if (S.flag(f, 'FldCheckDuplicate') && !S.BINARY_TYPES.has(f.adoType)) flags |= FLAG.DUPLICATE;
    if (!multiple && S.NUMERIC_TYPES.has(f.adoType)) flags |= FLAG.RANGE;
    if (S.TEXT_TYPES.has(f.adoType) && !S.MEMO_TYPES.has(f.adoType) && f.size > 0 && !hashed) size = f.size;
    if (!multiple && (f.adoType === 14 || f.adoType === 131 || f.adoType === 139) && f.precision > 0) {
      precision = f.precision;
      scale = f.scale || 0;
    }
    if (!multiple && S.DATE_TYPES.has(f.adoType)) flags |= FLAG.DATE;
    // (SQLite keeps a date as text: it is written in the form its column holds)
    if (!multiple && S.DATE_TYPES.has(f.adoType) && (oc.link ? oc.link.kind : site.dbKind) === 'sqlite') flags |= FLAG.DATEFORM;
    // (a text box's lookup only suggests values unless the field forces a selection)
    const lookup = tag === 'TEXT' && !S.flag(f, 'FldForceSelection') ? null : oc.lookup(f);
    if (lookup) {
      const refused = 'hv_errors = hv_AddErrorOnce(hv_errors, ' + validation.messageVbs + ')';
      const offered = 'hv_InLookup(hv_lk' + i + ', ' + v + ', ' + (multiple ? 'True' : 'False') + ')';
      // (of a lookup table, its options among the posted values only)
      const load = lookup.kind === 'table' ? 'hv_lk' + i + ' = ' + F.labelRowsVbs(f, lookup, oc, 'hv_ValueList(' + v + ', ' + (multiple ? 'True' : 'False') + ')', 'conn', true) : F.lookupLoad(lookup, i);
      entry.after.push('If ' + v + ' <> "" Then', '\tDim hv_lk' + i, '\t' + load);
      // (a value its filter or the owner leaves out passes where the record holds it already)
      if (F.keepsStoredValue(f, lookup) && oc.keys.length) {
        const sql = 'SELECT ' + oc.q(f.name) + ' FROM ' + oc.from + ' WHERE ' + oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ');
        entry.after.push('\tIf Not ' + offered + ' Then',
          '\t\tIf Not hv_KeptValue(conn, mode, keys, ' + vbs(sql) + ', Array(' + oc.keys.map((k) => oc.paramType(k)).join(', ') + '), ' + v + ', ' + (multiple ? 'True' : 'False') + ', hv_lk' + i + ') Then ' + refused,
          '\tEnd If', 'End If');
      } else entry.after.push('\tIf Not ' + offered + ' Then ' + refused, 'End If');
      if (lookup.kind === 'table' && S.flag(f, 'FldDependentLookup')) {
        const parents = [];
        for (let k = 1; k <= 4; k++) {
          const parent = cx.byName.get(S.text(f, 'FldParentFld' + k).toLowerCase());
          const filter = S.text(f, 'FldFilterFld' + k);
          if (parent && filter) parents.push({ index: parent.n, field: parent, filter });
        }
        padLines(entry.after, [FX.dependentCheck(f, i, oc, parents)], '', true);
      }
    }
    if (cx.serverChecks && tag === 'PASSWORD') padLines(entry.after, [FX.passwordCheck(f, i)], '', true);
    if (kind === KIND.LEVEL) padLines(entry.after, [levelCheckVbs(site, oc, { i }, validation.messageVbs)], '', true);
    if ((kind === KIND.VALUE || kind === KIND.PASSWORD) && cx.loginField === f && cx.adminName) adminName = vbs(cx.adminName.toLowerCase());
    // (the user table's login name: one account whatever its letter case)
    if (kind === KIND.VALUE && cx.loginField === f) flags |= FLAG.LOGIN;
  }
  const standard = 'Incorrect value - ' + caption;
  const messageVbs = !validation || (validation.message === standard && validation.messageVbs === vbs(standard)) ? '""' : validation.messageVbs;
  entry.vbs = 'Array(' + i + ', ' + vbs(key) + ', ' + (key === name ? '""' : vbs(name)) + ', ' + vbs(oc.q(name)) + ', ' + oc.paramType(f) + ', ' + kind + ', ' + flags + ', ' +
    f.adoType + ', ' + (vkind ? vbs(vkind) : '""') + ', ' + (min === '' ? '""' : vbs(min)) + ', ' + (max === '' ? '""' : vbs(max)) + ', ' + size + ', ' + precision + ', ' + scale + ', ' +
    messageVbs + ', ' + requiredVbs + ', ' + vbs(caption) + ', ' + adminName + ', ' + (kind === KIND.BYTES ? uploadLimits(f) : upload || '""') + ')';
  return entry;
}

// The allowed types and the largest size of an upload kept in the column (its one file).
function uploadLimits(f) {
  return 'Array(' + vbs(S.text(f, 'FldAllowedFileExt')) + ', ' + Math.max(0, S.integer(f, 'FldMaxFileSize')) + ')';
}

// The write file's context: the table's description for the shared routine (writerecord.inc)
// and the routines the pages call, with the table's guards and the checks that are code.
function writeContext(ctx, oc, site) {
  const obj = oc.obj;
  const n = names(obj);
  // (the project's largest upload where a field sets none, as on the forms)
  EV.defaultMaxFileSize(oc.fields, site.databaseData);
  const written = writtenFields(site, oc);
  const autos = LS.autoUpdates(oc).filter((x) => written.includes(x.field));
  const owner = O.ownerOf(site, oc);
  const userTable = isUserTable(site, obj);
  const security = site.security;
  const settings = site.projectSettings || {};
  const filter = S.text(obj, 'TblFilter').trim();
  const keyCount = oc.keys.length;
  const keyWhere = oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ');
  let last = 0;
  for (const f of oc.fields) if (f.n > last) last = f.n;
  const audit = S.flag(obj, 'TblAuditTrail') && site.audit && !site.audit.error ? site.audit : null;
  if (S.flag(obj, 'TblAuditTrail') && site.audit && site.audit.error) throw new F.GenerationError(site.audit.error + ' (' + obj.name + ')');
  const oldFiles = new Map();
  if (S.truthy(settings.DeleteUploadedFiles) && keyCount)
    for (const f of written) if (F.editTag(f) === 'FILE' && !S.BINARY_TYPES.has(f.adoType)) {
      const folderVbs = F.uploadFolder(f, settings.UploadFolder);
      if (folderVbs) oldFiles.set(f, folderVbs);
    }
  const cx = {
    autoSet: new Set(autos.map((x) => x.field)),
    owner,
    levelField: userTable && security.hasLevelField ? oc.field((site.securityData || {}).userLevelField) : null,
    loginField: userTable ? oc.field(settings.LoginNameField) : null,
    adminName: security && security.hardCode ? String(settings.AdminUserName || '') : '',
    serverChecks: EV.serverValidation(settings),
    byName: new Map(written.map((x) => [x.name.toLowerCase(), x])),
    oldFiles,
  };
  const entries = written.map((f) => fieldEntry(site, oc, f, cx));
  const admin = security ? '(hv_UserLevelId() = -1)' : 'True';
  const NO_RIGHT_VBS = vbs(NO_RIGHT);
  const table = 'hv_Table_' + n.write.slice('hv_Write_'.length);
  const out = [];

  // ---- the table's description
  out.push("' The table's description for the shared write routine (writerecord.inc).", 'Function ' + table + '()');
  if (entries.length) {
    out.push('\tDim f(' + (entries.length - 1) + ')');
    for (let j = 0; j < entries.length; j++) out.push('\tf(' + j + ') = ' + entries[j].vbs);
  } else out.push('\tDim f: f = Array()');
  const keysVbs = 'Array(' + oc.keys.map((k) => 'Array(' + vbs(oc.q(k.name)) + ', ' + oc.paramType(k) + ', ' + k.n + ', ' + (k.autoIncrement ? 'True' : 'False') + ')').join(', ') + ')';
  const lastId = L.lastIdSql(oc.link ? oc.link.kind : site.dbKind);
  out.push('\t' + table + ' = Array(' + [vbs(obj.name), vbs(oc.from), 'f', keysVbs, filter ? vbs(' AND (' + filter + ')') : '""',
    owner ? owner.colVbs : '""', owner ? owner.type : 0, owner ? owner.viewAll : 0, audit ? (oc.link ? 2 : 1) : 0,
    lastId ? vbs(lastId) : '""', vbs(n.write), vbs(keyWhere), last].join(', ') + ')', 'End Function');

  // ---- the administrator's account
  if (cx.levelField && keyCount) {
    out.push('', 'Function ' + n.adminAccount + '(conn, keys)', '\tDim cmd, rs', '\t' + n.adminAccount + ' = False',
      '\tIf UBound(keys) < ' + (keyCount - 1) + ' Then Exit Function',
      '\tSet cmd = hv_Command(conn, ' + vbs('SELECT ' + oc.q(cx.levelField.name) + ' FROM ' + oc.from + ' WHERE ' + keyWhere) + ')');
    oc.keys.forEach((k, j) => out.push('\thv_AddParam cmd, ' + oc.paramType(k) + ', keys(' + j + ')'));
    out.push('\tSet rs = cmd.Execute()', '\tIf Not rs.EOF Then ' + n.adminAccount + ' = (Trim(hv_Str(rs.Fields(0).Value)) = "-1")', '\trs.Close', 'End Function');
  }

  // The record guards (bit: the right): the right, the owner condition and the administrators'
  // accounts, as lines under `pad`.
  const guards = (bit, pad) => {
    const g = [];
    const p = permissionVbs(security, obj, bit === 1 ? 'add' : bit === 2 ? 'delete' : 'edit');
    if (p) {
      const at = p.indexOf(', ');
      g.push(pad + 'If (hv_Permission(' + p.slice(at + 2) + ') And ' + p.slice(0, at) + ') = 0 Then hv_errors = hv_AddErrorOnce(hv_errors, ' + NO_RIGHT_VBS + ')');
    }
    if (bit !== 1 && keyCount && (owner || (cx.levelField && keyCount))) {
      g.push(pad + 'If hv_errors = "" And UBound(keys) >= ' + (keyCount - 1) + ' Then');
      // (on the routine's connection, so that it reads inside the form's transaction)
      if (owner) {
        const sql = 'SELECT COUNT(*) FROM ' + oc.from + ' WHERE ' + keyWhere + (filter ? ' AND (' + filter + ')' : '');
        g.push(pad + '\tIf hv_OwnerLimited(' + owner.viewAll + ', ' + bit + ') Then',
          pad + '\t\tIf hv_OwnedCount(conn, ' + vbs(sql) + ', Array(' + oc.keys.map((k) => oc.paramType(k)).join(', ') + '), Array(' + oc.keys.map((k, j) => 'keys(' + j + ')').join(', ') + '), ' +
            owner.colVbs + ', ' + owner.type + ', ' + owner.viewAll + ', ' + bit + ') = 0 Then hv_errors = hv_AddErrorOnce(hv_errors, ' + NO_RIGHT_VBS + ')',
          pad + '\tEnd If');
      }
      if (cx.levelField) g.push(pad + '\tIf hv_errors = "" And Not hv_admin Then', pad + '\t\tIf ' + n.adminAccount + '(conn, keys) Then hv_errors = hv_AddErrorOnce(hv_errors, ' + vbs(ADMIN_ACCOUNT) + ')', pad + '\tEnd If');
      g.push(pad + 'End If');
    }
    return g;
  };

  // ---- write
  out.push('',
    "' Checks a record's values for the table (mode \"add\", \"edit\" or \"register\"; keys: the record's key",
    "' values, none for a new record or for values that several records take); the messages, \"\" when",
    "' the values may be written.",
    'Function ' + n.check + '(conn, mode, keys, d)', '\t' + n.check + ' = ' + n.write + 'Or(conn, mode, keys, d, False)', 'End Function', '',
    "' Writes a record of the table: adds it (mode \"add\" or \"register\") or changes the one the keys name",
    "' (\"edit\"); the messages of what refused it, \"\" when it was written. The key of an added record",
    "' is left in d(\"!key\").",
    'Function ' + n.write + '(conn, mode, keys, d)', '\t' + n.write + ' = ' + n.write + 'Or(conn, mode, keys, d, True)', 'End Function', '',
    'Function ' + n.write + 'Or(conn, mode, keys, d, write)',
    '\tDim hv_v(' + last + '), hv_g(' + last + '), hv_t, hv_f, hv_i, hv_errors, hv_admin, hv_keyed, hv_was, cmd',
    '\thv_errors = ""',
    '\thv_admin = ' + admin,
    '\tIf Not IsArray(keys) Then keys = Array()',
    '\tIf write And mode = "edit" And (UBound(keys) < ' + (keyCount - 1) + ' Or ' + (keyCount ? 'False' : 'True') + ') Then hv_errors = ' + NO_RIGHT_VBS);
  const onAdd = guards(1, '\t\t\t');
  const onEdit = guards(4, '\t\t');
  if (onAdd.length || onEdit.length) {
    out.push('\tIf mode = "add" Or mode = "register" Then');
    if (onAdd.length) out.push('\t\tIf mode <> "register" Then', ...onAdd, '\t\tEnd If');
    if (onEdit.length) out.push('\tElse', ...onEdit);
    out.push('\tEnd If');
  }
  out.push('\thv_WR_Guarded = (hv_errors <> "")', '\tIf hv_errors <> "" Then', '\t\t' + n.write + 'Or = hv_errors', '\t\tExit Function', '\tEnd If',
    '\thv_t = ' + table + '()',
    '\thv_errors = hv_WR_Read(hv_t, mode, d, hv_admin, hv_v, hv_g, hv_errors)',
    '\thv_keyed = (UBound(keys) >= ' + (keyCount - 1) + ')',
    '\tFor Each hv_f In hv_t(2)',
    '\t\thv_i = hv_f(0)',
    '\t\tIf hv_WR_Checked(hv_f, hv_g(hv_i), hv_admin) Then',
    '\t\t\thv_was = hv_errors',
    '\t\t\thv_errors = hv_WR_Checks(conn, hv_t, hv_f, hv_keyed, keys, hv_v(hv_i), hv_errors, 1)');
  // A field's own checks, by its number.
  const hooks = (part) => {
    const own = entries.filter((e) => e[part].length);
    if (!own.length) return;
    out.push('\t\t\tSelect Case hv_i');
    for (const e of own) {
      out.push('\t\t\tCase ' + e.i);
      padLines(out, e[part], '\t\t\t\t', false);
    }
    out.push('\t\t\tEnd Select');
  };
  hooks('before');
  out.push('\t\t\thv_errors = hv_WR_Checks(conn, hv_t, hv_f, hv_keyed, keys, hv_v(hv_i), hv_errors, 2)');
  hooks('after');
  out.push('\t\t\thv_FieldRefused ' + vbs(n.write) + ', hv_i, hv_was, hv_errors', '\t\tEnd If', '\tNext',
    '\t' + n.write + 'Or = hv_errors',
    '\tIf hv_errors <> "" Or Not write Then Exit Function',
    '\thv_WR_Hash hv_t, hv_v, hv_g');
  for (const x of autos) out.push('\thv_v(' + x.field.n + ') = ' + x.valueVbs, '\thv_g(' + x.field.n + ') = True');
  // (an account's e-mail address or password changed: the links mailed before open nothing)
  const linked = userTable && security && security.useTable ? [settings.EmailField, settings.PasswordField].map((name) => oc.field(String(name || '').trim())).filter((f) => f && written.includes(f)) : [];
  if (linked.length) out.push('\tDim hv_ends: hv_ends = False', '\tIf mode = "edit" Then hv_ends = hv_WR_Changes(conn, hv_t, keys, hv_v, hv_g, Array(' + linked.map((f) => f.n).join(', ') + '))');
  out.push('\t' + n.write + 'Or = hv_WR_Save(conn, hv_t, mode, keys, d, hv_v, hv_g)');
  if (linked.length) {
    const profile = String((site.securityData || {}).profileField || '').trim();
    out.push('\tIf hv_ends And ' + n.write + 'Or = "" Then hv_WR_EndLinks conn, hv_t, keys, ' + vbs(profile ? oc.q(profile) : ''));
  }
  out.push('End Function');

  // ---- delete
  out.push('', "' Deletes the record the keys name; the messages of what refused it, \"\" when it was deleted.",
    'Function ' + n.remove + '(conn, keys)',
    '\tDim hv_errors, hv_admin, mode',
    '\thv_errors = ""',
    '\thv_admin = ' + admin,
    '\tmode = "delete"',
    '\tIf Not IsArray(keys) Then keys = Array()',
    '\tIf UBound(keys) < ' + (keyCount - 1) + ' Or ' + (keyCount ? 'False' : 'True') + ' Then hv_errors = ' + NO_RIGHT_VBS,
    ...guards(2, '\t'),
    '\t' + n.remove + ' = hv_errors',
    '\tIf hv_errors <> "" Then Exit Function',
    '\t' + n.remove + ' = hv_WR_Delete(conn, ' + table + '(), keys)',
    // (a deleted account's state kept in memory goes with it: a record given its key later has none of it)
    ...(userTable && security && security.useTable ? ['\tIf ' + n.remove + ' = "" Then hv_WR_ForgetAccount keys'] : []),
    'End Function');
  ctx.routineVbs = out.join('\n') + '\n';
}
module.exports = { SHARED_FILE, addWriteFile, writeContext, names, includeHtml, valuesVbs, callVbs, writable, registrationWrites, writtenByOthers, fileName, writtenFields };

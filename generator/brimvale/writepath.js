'use strict';
// The one write path of a table: each table's site gets one routine that writes a record and one
// that deletes one, written into a file of their own beside the table's pages, and every page or
// part that changes the table's records (add, copy, edit, grid and inline editing, multiple
// update and delete, add-option, the detail rows of master/detail, registration) calls them. The
// guards live there once: the table's right and the owner condition, the user level and the
// administrators' accounts, the password's hash, the HTML editor's cleaning, the server-set and
// never-written fields, the file fields, the field's checks and the audit entry.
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

const same = (a, b) => String(a || '').toLowerCase() === String(b || '').toLowerCase();
const NO_RIGHT = 'You do not have permission to use this page.';
const ADMIN_ACCOUNT = "Only the administrator can change an administrator's account.";

// The routines' names: the object's name in plain characters and a short hash of it, so that two
// objects never share one.
function routineId(obj) {
  let h = 2166136261;
  for (const c of String(obj.name)) h = Math.imul(h ^ c.charCodeAt(0), 16777619) >>> 0;
  return String(obj.name).replace(/[^A-Za-z0-9]/g, '_').slice(0, 30) + '_' + h.toString(36);
}

function names(obj) {
  const id = routineId(obj);
  return { check: 'hv_Check_' + id, write: 'hv_Write_' + id, remove: 'hv_Delete_' + id, adminAccount: 'hv_AdminAccount_' + id };
}

// The object's write file: beside its pages, named after the first of them.
function fileName(obj) {
  const page = (obj.files || []).find((f) => ['list', 'add', 'edit', 'delete', 'view', 'search'].includes(f.page));
  if (page && /(list|add|edit|delete|view|search)\.asp$/i.test(page.outputName)) return page.outputName.replace(/(list|add|edit|delete|view|search)\.asp$/i, 'write.asp');
  return (obj.outputFolder || '') + String(obj.name).replace(/[^A-Za-z0-9_]/g, '_').toLowerCase() + 'write.asp';
}

// A table with pages, or a view whose pages change its records.
function writable(obj) {
  if (obj.kind === 'CUSTOMVIEW' || obj.kind === 'REPORT') return false;
  const editing = ['TblGridEdit', 'TblGridAdd', 'TblInlineEdit', 'TblInlineAdd', 'TblMultiUpdate', 'TblMultiDelete'].some((n) => S.flag(obj, n));
  const pages = obj.kind === 'VIEW' && !editing ? ['add', 'edit', 'delete'] : ['list', 'add', 'edit', 'delete', 'view'];
  return (obj.files || []).some((f) => pages.includes(f.page));
}

// Adds the write file to an object's files (always written: other objects' pages include it).
function addWriteFile(obj) {
  if (!writable(obj) || obj.files.some((f) => f.page === 'write')) return;
  const name = fileName(obj);
  obj.files.push({ page: 'write', id: name.split('/').pop(), name: name.split('/').pop(), outputName: name, generate: true, noHeaderFooter: true });
}

// The include of `obj`'s write file on a page whose way up to the destination is `toDest`.
function includeHtml(obj, toDest) {
  const f = (obj.files || []).find((x) => x.page === 'write');
  return f ? '<!--#include file="' + toDest + urlPath(f.outputName) + '"-->\n' : '';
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

// What the routine writes of each field: the fields of the table that are columns.
function writtenFields(site, oc) {
  const profile = String((site.securityData || {}).profileField || '').trim();
  const userTable = isUserTable(site, oc.obj);
  return oc.fields.filter((f) => !f.autoIncrement && !f.custom && !CF.isCustom(f) && !S.BINARY_TYPES.has(f.adoType) && !(userTable && profile && same(f.name, profile)));
}

function indent(text, tabs) {
  const pad = '\t'.repeat(tabs);
  return String(text).split('\n').filter((l) => l.trim() !== '').map((l) => pad + l).join('\n') + '\n';
}

// The write file's context.
function writeContext(ctx, oc, site) {
  const obj = oc.obj;
  const n = names(obj);
  const written = writtenFields(site, oc);
  const autos = LS.autoUpdates(oc).filter((x) => written.includes(x.field));
  const autoSet = new Set(autos.map((x) => x.field));
  const owner = O.ownerOf(site, oc);
  const userTable = isUserTable(site, obj);
  const security = site.security;
  const settings = site.projectSettings || {};
  const serverChecks = EV.serverValidation(settings);
  const filter = S.text(obj, 'TblFilter').trim();
  const keyWhere = oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ');
  const keyParams = (cmd) => oc.keys.map((k, j) => '\thv_AddParam ' + cmd + ', ' + oc.paramType(k) + ', keys(' + j + ')\n').join('');
  const keyCount = oc.keys.length;
  const last = Math.max(0, ...oc.fields.map((f) => f.n));
  const levelField = userTable && security.hasLevelField ? oc.field((site.securityData || {}).userLevelField) : null;
  const loginField = userTable ? oc.field(settings.LoginNameField) : null;
  const adminName = security && security.hardCode ? String(settings.AdminUserName || '') : '';
  const audit = S.flag(obj, 'TblAuditTrail') && site.audit && !site.audit.error ? site.audit : null;
  if (S.flag(obj, 'TblAuditTrail') && site.audit && site.audit.error) throw new F.GenerationError(site.audit.error + ' (' + obj.name + ')');
  const auditConn = oc.link ? 'hv_OpenConnection()' : 'conn';
  const deleteFiles = S.truthy(settings.DeleteUploadedFiles);
  const uploads = written.filter((f) => F.editTag(f) === 'FILE').map((f) => ({ f, folderVbs: F.uploadFolder(f, settings.UploadFolder) })).filter((u) => u.folderVbs);
  const oldFiles = deleteFiles && keyCount ? uploads : [];
  const admin = security ? '(hv_UserLevelId() = -1)' : 'True';
  const lines = [];
  const push = (text) => lines.push(text);
  // A field's checks, marking the field with the messages they add (for the form shown again).
  const markVbs = vbs(n.write);
  const marked = (i, block) => (block.length ? ['hv_was = hv_errors', ...block, 'hv_FieldRefused ' + markVbs + ', ' + i + ', hv_was, hv_errors'] : []);

  // ---- the administrator's account
  const adminAccount = levelField && keyCount
    ? [
        'Function ' + n.adminAccount + '(conn, keys)',
        '\tDim cmd, rs',
        '\t' + n.adminAccount + ' = False',
        '\tIf UBound(keys) < ' + (keyCount - 1) + ' Then Exit Function',
        '\tSet cmd = hv_Command(conn, ' + vbs('SELECT ' + oc.q(levelField.name) + ' FROM ' + oc.from + ' WHERE ' + keyWhere) + ')',
        keyParams('cmd').trimEnd(),
        '\tSet rs = cmd.Execute()',
        '\tIf Not rs.EOF Then ' + n.adminAccount + ' = (Trim(hv_Str(rs.Fields(0).Value)) = "-1")',
        '\trs.Close',
        'End Function',
      ].join('\n') + '\n'
    : '';

  // The record guards: the right (bit), the owner condition and the administrators' accounts.
  const guards = (bit, mode) => {
    const out = [];
    const p = permissionVbs(security, obj, bit === 1 ? 'add' : bit === 2 ? 'delete' : 'edit');
    if (p) {
      const at = p.indexOf(', ');
      out.push('If (hv_Permission(' + p.slice(at + 2) + ') And ' + p.slice(0, at) + ') = 0 Then hv_errors = hv_AddErrorOnce(hv_errors, ' + vbs(NO_RIGHT) + ')');
    }
    if (bit !== 1 && keyCount) {
      out.push('If hv_errors = "" And UBound(keys) >= ' + (keyCount - 1) + ' Then');
      // (on the routine's connection, so that it reads inside the form's transaction)
      if (owner) {
        const sql = 'SELECT COUNT(*) FROM ' + oc.from + ' WHERE ' + keyWhere + (filter ? ' AND (' + filter + ')' : '');
        const args = owner.colVbs + ', ' + owner.type + ', ' + owner.viewAll + ', ' + bit;
        out.push('\tIf hv_OwnerLimited(' + owner.viewAll + ', ' + bit + ') Then',
          '\t\tIf hv_OwnedCount(conn, ' + vbs(sql) + ', Array(' + oc.keys.map((k) => oc.paramType(k)).join(', ') + '), Array(' + oc.keys.map((k, j) => 'keys(' + j + ')').join(', ') + '), ' + args + ') = 0 Then hv_errors = hv_AddErrorOnce(hv_errors, ' + vbs(NO_RIGHT) + ')',
          '\tEnd If');
      }
      if (adminAccount) out.push('\tIf hv_errors = "" And Not hv_admin Then', '\t\tIf ' + n.adminAccount + '(conn, keys) Then hv_errors = hv_AddErrorOnce(hv_errors, ' + vbs(ADMIN_ACCOUNT) + ')', '\tEnd If');
      out.push('End If');
    }
    if (mode) out.unshift('If mode <> "register" Then'), out.push('End If');
    return out;
  };

  // ---- write
  const fieldRead = [];
  const fieldChecks = [];
  const transforms = [];
  for (const f of written) {
    const i = f.n;
    const v = 'hv_v(' + i + ')';
    const g = 'hv_g(' + i + ')';
    const key = vbs(f.name.toLowerCase());
    const trusted = vbs('!' + f.name.toLowerCase());
    const tag = F.editTag(f);
    if (autoSet.has(f)) continue;
    if (levelField && f === levelField) {
      fieldRead.push(g + ' = d.Exists(' + key + ')', 'If ' + g + ' Then ' + v + ' = hv_Str(d(' + key + '))',
        'If Not hv_admin Then',
        '\tIf ' + g + ' And ' + v + ' <> "" Then hv_errors = hv_AddErrorOnce(hv_errors, ' + vbs('Only the administrator can set ' + f.caption + '.') + ')',
        '\t' + g + ' = False',
        '\tIf mode <> "edit" Then',
        '\t\t' + v + ' = "0"',
        '\t\t' + g + ' = True',
        '\tEnd If',
        'End If');
      fieldChecks.push(...marked(i, ['If ' + g + ' And hv_admin Then', indent(checksOf(site, oc, f, i, written, serverChecks) + levelCheckVbs(site, oc, { i }, F.validation(f).messageVbs), 0).trimEnd(), 'End If']));
      continue;
    }
    if (owner && f === owner.field) {
      fieldRead.push(g + ' = d.Exists(' + key + ')', 'If ' + g + ' Then ' + v + ' = hv_Str(d(' + key + '))',
        'If mode = "edit" Then',
        '\tIf Not hv_admin Then ' + g + ' = False',
        'ElseIf Not (hv_admin And ' + g + ') Then',
        '\t' + v + ' = hv_UserId()',
        '\t' + g + ' = True',
        'End If');
      // (the user's own ID needs no check)
      fieldChecks.push(...marked(i, ['If ' + g + ' And hv_admin Then', indent(checksOf(site, oc, f, i, written, serverChecks), 0).trimEnd(), 'End If']));
      continue;
    }
    if (tag === 'FILE') {
      // Only the name the upload routine gave; an empty one keeps the stored file.
      fieldRead.push(g + ' = d.Exists(' + trusted + ')', 'If ' + g + ' Then ' + v + ' = hv_Str(d(' + trusted + '))', 'If ' + v + ' = "" Then ' + g + ' = False');
      continue;
    }
    const isPassword = tag === 'PASSWORD' || f.userPassword;
    if (isPassword) {
      fieldRead.push(g + ' = d.Exists(' + key + ')', 'If ' + g + ' Then ' + v + ' = hv_Str(d(' + key + '))', 'If ' + g + ' And mode = "edit" And ' + v + ' = "" Then ' + g + ' = False');
      if (f.userPassword && security && security.hashed) transforms.push('If ' + g + ' And ' + v + ' <> "" Then ' + v + ' = hv_Md5(' + v + ')');
    } else {
      fieldRead.push('If d.Exists(' + trusted + ') Then',
        '\t' + v + ' = hv_Str(d(' + trusted + '))',
        '\t' + g + ' = True',
        'Else',
        '\t' + g + ' = d.Exists(' + key + ')',
        '\tIf ' + g + ' Then ' + v + ' = hv_Str(d(' + key + '))',
        'End If');
      if (FX.htmlEditor(f, tag)) fieldRead.push('If ' + g + ' Then ' + v + ' = hv_SafeHtml(' + v + ')');
    }
    if (S.flag(f, 'FldReadOnly')) fieldRead.push('If mode = "edit" Then ' + g + ' = False');
    const own = [];
    if (loginField && f === loginField && adminName)
      own.push('If ' + g + ' Then', '\tIf LCase(Trim(' + v + ')) = ' + vbs(adminName.toLowerCase()) + ' Then hv_errors = hv_AddErrorOnce(hv_errors, ' + vbs('This user name is already taken.') + ')', 'End If');
    const checks = checksOf(site, oc, f, i, written, serverChecks);
    if (checks.trim()) own.push('If ' + g + ' Then', indent(checks, 0).trimEnd(), 'End If');
    fieldChecks.push(...marked(i, own));
  }
  for (const x of autos) transforms.push('hv_v(' + x.field.n + ') = ' + x.valueVbs, 'hv_g(' + x.field.n + ') = True');

  // The old values of the record (audit trail, replaced files), by its keys.
  const oldCols = audit ? written : oldFiles.map((u) => u.f);
  const oldAt = new Map(oldCols.map((f, j) => [f, j]));
  const readOld = oldCols.length && keyCount
    ? [
        'Set hv_oldCmd = hv_Command(conn, ' + vbs('SELECT ' + oldCols.map((f) => oc.q(f.name)).join(', ') + ' FROM ' + oc.from + ' WHERE ' + keyWhere) + ')',
        keyParams('hv_oldCmd').trimEnd(),
        'Set rs = hv_oldCmd.Execute()',
        'If Not rs.EOF Then',
        ...oldCols.map((f, j) => '\thv_old(' + j + ') = hv_Str(rs.Fields(' + j + ').Value)'),
        'End If',
        'rs.Close',
      ]
    : [];
  const auditOf = (action, onlyChanged) => {
    if (!audit) return [];
    const out = [];
    for (const f of written) {
      const g = 'hv_g(' + f.n + ')';
      const v = 'hv_v(' + f.n + ')';
      const old = oldAt.has(f) && action !== 'A' ? 'hv_old(' + oldAt.get(f) + ')' : '""';
      const pw = F.editTag(f) === 'PASSWORD' || f.userPassword;
      const value = pw ? '"********"' : v;
      const entry = 'hv_AuditTrail ' + auditConn + ', "' + action + '", ' + vbs(obj.name) + ', hv_keyText, ' + vbs(f.name) + ', ' + (pw ? '""' : old) + ', ' + value;
      if (action === 'D') out.push(entry.replace(', ' + value, ', ""'));
      else if (onlyChanged && !pw) out.push('If ' + g + ' And hv_Str(' + old + ') <> hv_Str(' + v + ') Then ' + entry);
      else out.push('If ' + g + ' Then ' + entry);
    }
    return out;
  };
  const removeOld = (deleting) => oldFiles.map((u) => {
    const j = oldAt.get(u.f);
    const still = 'SELECT COUNT(*) FROM ' + oc.from + ' WHERE ' + oc.q(u.f.name) + ' = ?';
    const cond = deleting ? 'hv_old(' + j + ') <> ""' : 'hv_g(' + u.f.n + ') And hv_old(' + j + ') <> "" And hv_old(' + j + ') <> hv_v(' + u.f.n + ')';
    // (never a name another record still holds)
    return ['If ' + cond + ' Then', '\tSet cmd = hv_Command(conn, ' + vbs(still) + ')', '\thv_AddParam cmd, ' + oc.paramType(u.f) + ', hv_old(' + j + ')',
      '\tIf hv_Count(cmd) = 0 Then hv_DeleteUpload ' + u.folderVbs + ', hv_old(' + j + ')', 'End If'].join('\n');
  });
  const lastId = L.lastIdSql(oc.link ? oc.link.kind : site.dbKind);
  const singleKey = keyCount === 1 ? oc.keys[0] : null;
  const keyText = oc.keys.map((k, j) => 'hv_Str(keys(' + j + '))').join(' & "," & ') || '""';
  const ownerAnd = (bit) => (owner ? 'hv_OwnerAnd(cmd, ' + owner.colVbs + ', ' + owner.type + ', ' + owner.viewAll + ', ' + bit + ')' : '""');
  const filterSql = filter ? ' AND (' + filter + ')' : '';
  // A statement the database refused: the messages of the fields its text names, then the
  // general one (the form's values are kept, and its transaction undone).
  const refusedFields = written.filter((f) => !autoSet.has(f));
  const pattern = (f) => vbs(String(f.name).replace(/[.*+?^${}()|[\]\\]/g, '\\$&'));
  // (a duplicate of the primary key is told by the key's name alone on some servers)
  const primary = refusedFields.filter((f) => oc.keys.includes(f));
  const named = refusedFields.concat(primary);
  const refusedMessages = 'Array(' + named.map((f) => F.validation(f).messageVbs).join(', ') + '), Array(' + named.map((f) => vbs('Duplicate value - ' + f.caption)).join(', ') + ')';
  const refusedVbs = 'hv_RefusedWrite(hv_errors, Array(' + refusedFields.map(pattern).concat(primary.map(() => '"PRIMARY"')).join(', ') + '), ' + refusedMessages + ')';
  // (and the fields it named marked)
  const refusedAt = (result) => result + ' = ' + refusedVbs + ': hv_MarkRefusals ' + markVbs + ', ' + result + ', Array(' + named.map((f) => f.n).join(', ') + '), ' + refusedMessages + ': Exit Function';

  push(adminAccount);
  push(
    "' Checks a record's values for the table (mode \"add\", \"edit\" or \"register\"; keys: the record's key\n" +
    "' values, none for a new record or for values that several records take); the messages, \"\" when\n" +
    "' the values may be written.\n" +
    'Function ' + n.check + '(conn, mode, keys, d)\n\t' + n.check + ' = ' + n.write + 'Or(conn, mode, keys, d, False)\nEnd Function\n\n' +
    "' Writes a record of the table: adds it (mode \"add\" or \"register\") or changes the one the keys name\n" +
    "' (\"edit\"); the messages of what refused it, \"\" when it was written. The key of an added record\n" +
    "' is left in d(\"!key\").\n" +
    'Function ' + n.write + '(conn, mode, keys, d)\n\t' + n.write + ' = ' + n.write + 'Or(conn, mode, keys, d, True)\nEnd Function\n'
  );
  push([
    'Function ' + n.write + 'Or(conn, mode, keys, d, write)',
    '\tDim hv_v(' + last + '), hv_g(' + last + '), hv_old(' + Math.max(0, oldCols.length - 1) + '), hv_errors, hv_admin, cmd, rs, hv_oldCmd, hv_cols, hv_marks, hv_where, hv_keyText, hv_written, hv_was',
    '\thv_errors = ""',
    '\thv_admin = ' + admin,
    '\tIf Not IsArray(keys) Then keys = Array()',
    '\tIf write And mode = "edit" And (UBound(keys) < ' + (keyCount - 1) + ' Or ' + (keyCount ? 'False' : 'True') + ') Then hv_errors = ' + vbs(NO_RIGHT),
    '\tIf mode = "add" Or mode = "register" Then',
    indent(guards(1, true).join('\n'), 2).trimEnd(),
    '\tElse',
    indent(guards(4, false).join('\n'), 2).trimEnd(),
    '\tEnd If',
    '\tIf hv_errors <> "" Then',
    '\t\t' + n.write + 'Or = hv_errors',
    '\t\tExit Function',
    '\tEnd If',
    indent(fieldRead.join('\n'), 1).trimEnd(),
    indent(fieldChecks.join('\n'), 1).trimEnd(),
    '\t' + n.write + 'Or = hv_errors',
    '\tIf hv_errors <> "" Or Not write Then Exit Function',
    transforms.length ? indent(transforms.join('\n'), 1).trimEnd() : '',
    '\thv_cols = ""',
    '\thv_marks = ""',
    '\tSet cmd = hv_Command(conn, "")',
    ...written.map((f) => '\tIf hv_g(' + f.n + ') Then hv_cols = hv_Join(hv_cols, ' + vbs(oc.q(f.name)) + ', ", "): hv_marks = hv_Join(hv_marks, "?", ", "): hv_AddParam cmd, ' + oc.paramType(f) + ', hv_v(' + f.n + ')'),
    '\tIf mode = "edit" Then',
    '\t\tIf hv_cols = "" Then Exit Function',
    '\t\thv_keyText = ' + keyText,
    readOld.length ? indent(readOld.join('\n'), 2).trimEnd() : '',
    keyParams('cmd').replace(/^\t/gm, '\t\t').trimEnd(),
    '\t\thv_where = ' + ownerAnd(4),
    '\t\tcmd.CommandText = "UPDATE " & ' + vbs(oc.from) + ' & " SET " & Replace(hv_cols, ", ", " = ?, ") & " = ?" & ' + vbs(' WHERE ' + keyWhere + filterSql) + ' & hv_where',
    '\t\thv_written = hv_RunWrite(cmd)',
    '\t\tIf hv_written < 0 Then ' + refusedAt(n.write + 'Or'),
    indent(auditOf('U', true).join('\n'), 2).trimEnd(),
    removeOld(false).length ? indent(removeOld(false).join('\n'), 2).trimEnd() : '',
    '\tElse',
    '\t\tcmd.CommandText = "INSERT INTO " & ' + vbs(oc.from) + ' & " (" & hv_cols & ") VALUES (" & hv_marks & ")"',
    '\t\thv_written = hv_RunWrite(cmd)',
    '\t\tIf hv_written < 0 Then ' + refusedAt(n.write + 'Or'),
    singleKey
      ? (singleKey.autoIncrement && lastId ? '\t\tIf hv_g(' + singleKey.n + ') Then d("!key") = hv_v(' + singleKey.n + ') Else d("!key") = hv_LastId(conn, ' + vbs(lastId) + ')' : !singleKey.autoIncrement ? '\t\td("!key") = hv_v(' + singleKey.n + ')' : '')
      : '',
    singleKey ? '\t\thv_keyText = hv_Str(d("!key"))' : '\t\thv_keyText = ' + (oc.keys.every((k) => !k.autoIncrement) && keyCount ? oc.keys.map((k) => 'hv_Str(hv_v(' + k.n + '))').join(' & "," & ') : '""'),
    indent(auditOf('A', false).join('\n'), 2).trimEnd(),
    '\tEnd If',
    'End Function',
  ].filter((l) => l !== '').join('\n') + '\n');

  // ---- delete
  push(
    '\n' + "' Deletes the record the keys name; the messages of what refused it, \"\" when it was deleted.\n" +
    [
      'Function ' + n.remove + '(conn, keys)',
      '\tDim hv_old(' + Math.max(0, oldCols.length - 1) + '), hv_errors, hv_admin, cmd, rs, hv_oldCmd, hv_where, hv_keyText, hv_written, mode',
      '\thv_errors = ""',
      '\thv_admin = ' + admin,
      '\tmode = "delete"',
      '\tIf Not IsArray(keys) Then keys = Array()',
      '\tIf UBound(keys) < ' + (keyCount - 1) + ' Or ' + (keyCount ? 'False' : 'True') + ' Then hv_errors = ' + vbs(NO_RIGHT),
      indent(guards(2, false).join('\n'), 1).trimEnd(),
      '\t' + n.remove + ' = hv_errors',
      '\tIf hv_errors <> "" Then Exit Function',
      '\thv_keyText = ' + keyText,
      readOld.length ? indent(readOld.join('\n'), 1).trimEnd() : '',
      '\tSet cmd = hv_Command(conn, "")',
      keyParams('cmd').trimEnd(),
      '\thv_where = ' + ownerAnd(2),
      '\tcmd.CommandText = ' + vbs('DELETE FROM ' + oc.from + ' WHERE ' + (keyWhere || '1 = 0') + filterSql) + ' & hv_where',
      '\thv_written = hv_RunWrite(cmd)',
      '\tIf hv_written < 0 Then ' + n.remove + ' = hv_AddErrorOnce(hv_errors, hv_WriteFailed)',
      '\tIf hv_written <= 0 Then Exit Function',
      indent(auditOf('D', false).join('\n'), 1).trimEnd(),
      removeOld(true).length ? indent(removeOld(true).join('\n'), 1).trimEnd() : '',
      'End Function',
    ].filter((l) => l !== '').join('\n') + '\n'
  );
  ctx.routineVbs = lines.join('\n');
}

// The written fields by their names in lower case, made once for each routine's list.
const byNameOf = new WeakMap();
function writtenByName(written) {
  let byName = byNameOf.get(written);
  if (!byName) byNameOf.set(written, (byName = new Map(written.map((x) => [x.name.toLowerCase(), x]))));
  return byName;
}

// The checks of one field's value in hv_v(i) (VBScript lines): type, range, required, the
// field's own validation, its lookup's list, the password's strength.
function checksOf(site, oc, f, i, written, serverChecks) {
  const v = 'hv_v(' + i + ')';
  const tag = F.editTag(f);
  const validation = F.validation(f);
  const multiple = F.isMultiple(f);
  const used = serverChecks ? validation : EV.typeCheckOnly(validation, S.text(f, 'FldValidate').trim() ? '' : validation.kind, f);
  const base = { from: oc.from, q: oc.q, keys: oc.keys, paramType: oc.paramType, keyVbs: (j) => 'keys(' + j + ')' };
  const onAdd = F.serverCheck(f, i, used, Object.assign({ page: 'add' }, base));
  const onEdit = F.serverCheck(f, i, used, Object.assign({ page: 'edit' }, base));
  const lines = [];
  if (onAdd === onEdit) lines.push(onAdd.trimEnd());
  else lines.push('If UBound(keys) >= ' + (oc.keys.length - 1) + ' Then', onEdit.trimEnd(), 'Else', onAdd.trimEnd(), 'End If');
  // (a word given for a number or a date is no value of the column: never bound as NULL)
  if (!multiple && S.NUMERIC_TYPES.has(f.adoType))
    lines.push('If ' + v + ' <> "" And Not hv_InRange(' + v + ', ' + f.adoType + ') Then hv_errors = hv_AddErrorOnce(hv_errors, ' + validation.messageVbs + ')');
  // (a text no longer than its column: a database that does not check it would store it whole)
  const hashed = f.userPassword && site.security && site.security.hashed;
  if (S.TEXT_TYPES.has(f.adoType) && !S.MEMO_TYPES.has(f.adoType) && f.size > 0 && !hashed)
    lines.push('If hv_TooLong(' + v + ', ' + f.size + ') Then hv_errors = hv_AddErrorOnce(hv_errors, ' + validation.messageVbs + ')');
  // (an exact number with more whole digits than its column holds: a database that does not
  // check it would store it whole)
  if (!multiple && [14, 131, 139].includes(f.adoType) && f.precision > 0)
    lines.push('If hv_OverPrecision(' + v + ', ' + f.precision + ', ' + (f.scale || 0) + ') Then hv_errors = hv_AddErrorOnce(hv_errors, ' + validation.messageVbs + ')');
  if (!multiple && S.DATE_TYPES.has(f.adoType))
    lines.push('If Not hv_IsValid(' + v + ', "DATE", "", "") Then hv_errors = hv_AddErrorOnce(hv_errors, ' + validation.messageVbs + ')');
  // (a text box's lookup only suggests values unless the field forces a selection)
  const lookup = tag === 'TEXT' && !S.flag(f, 'FldForceSelection') ? null : oc.lookup(f);
  if (lookup) {
    lines.push('If ' + v + ' <> "" Then', '\tDim hv_lk' + i, '\t' + F.lookupLoad(lookup, i),
      '\tIf Not hv_InLookup(hv_lk' + i + ', ' + v + ', ' + (multiple ? 'True' : 'False') + ') Then hv_errors = hv_AddErrorOnce(hv_errors, ' + validation.messageVbs + ')', 'End If');
  }
  const byName = writtenByName(written);
  if (lookup && lookup.kind === 'table') {
    const parents = [];
    for (let k = 1; k <= 4; k++) {
      const parent = byName.get(S.text(f, 'FldParentFld' + k).toLowerCase());
      const filter = S.text(f, 'FldFilterFld' + k);
      if (parent && filter) parents.push({ index: parent.n, field: parent, filter });
    }
    const dep = FX.dependentCheck(f, i, oc, parents);
    if (dep) lines.push(dep.trimEnd());
  }
  if (serverChecks && tag === 'PASSWORD') lines.push(FX.passwordCheck(f, i).trimEnd());
  return lines.filter((l) => l.trim() !== '').join('\n') + '\n';
}

module.exports = { addWriteFile, writeContext, names, includeHtml, valuesVbs, callVbs, writable, fileName, writtenFields };

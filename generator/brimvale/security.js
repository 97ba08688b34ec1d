'use strict';
// The site's security: who may log in (a hard-coded administrator, the accounts of a user table,
// or both), and which pages each user level may open. The login page and the permission check
// of every object page are built from the project's security settings.

const { vbs, sqlIdentifier } = require('./escape');
const S = require('./settings');

// The permission bit of each page kind.
const PAGE_BITS = { add: 1, delete: 2, edit: 4, list: 8, view: 32, search: 64 };
const ALL = 1 | 2 | 4 | 8 | 32 | 64;

// Splits at a delimiter outside double or single quotes, keeping the quotes.
function splitOutsideQuotes(text, delimiter) {
  const items = [];
  let item = '';
  let quote = '';
  for (const c of text) {
    if (quote) {
      if (c === quote) quote = '';
    } else if (c === '"' || c === "'") quote = c;
    else if (c === delimiter || c === '\r' || c === '\n') {
      items.push(item);
      item = '';
      continue;
    }
    item += c;
  }
  items.push(item);
  return items.map((x) => x.replace(/^\s+/, '')).filter((x) => x !== '');
}

// The levels of a permission text ("0,\"Default\",8;1,\"Clerk\",12"): the level IDs are the
// positions, the masks the third parts. An item that cannot be read ends the list.
function readPermissionText(text) {
  const levels = [];
  for (const item of splitOutsideQuotes(String(text || ''), ';')) {
    const parts = splitOutsideQuotes(item, ',');
    const mask = Number(parts[2]);
    if (parts.length < 3 || !Number.isInteger(mask)) break;
    levels.push({ id: levels.length, name: S.splitQuoted(parts[1], ',', false)[0] || '', mask });
  }
  return levels;
}

// The condition of a login name whatever its letter case and its blanks around it, its
// parameter the name trimmed: SQLite folds A to Z only, so there it also takes every name with
// another letter, which the page compares itself.
function sameNameVbs(db) {
  const glob = db.kind === 'sqlite' ? ' & " OR " & col & " GLOB \'*[^ -~]*\'"' : '';
  return '"(LOWER(TRIM(" & col & ")) = LOWER(?)"' + glob + ' & ")"';
}

// The user table's record as the pages find it: its key columns (each with its parameter type),
// the login field itself where the table has no key.
function userKeys(data, table, loginField, q, withFields) {
  const same = (a, b) => String(a).toLowerCase() === String(b).toLowerCase();
  const found = (data.objects || []).find((o) => same(o.name, table));
  const obj = found && withFields ? withFields(found) : found;
  const fields = (obj && obj.fields) || [];
  const keys = ((obj && obj.keyFields) || []).map((k) => fields.find((f) => same(f.name, k))).filter(Boolean);
  if (!keys.length) return [{ col: q(loginField), type: 202 }];
  return keys.map((f) => ({ col: q(f.name), type: S.TEXT_TYPES.has(f.adoType) ? 202 : f.adoType }));
}

// What the pages need to know of the project's security; null when the site has no login.
function securityContext(data, db, withFields) {
  const settings = (data.project && data.project.settings) || {};
  const type = String(settings.SecurityType || '').toLowerCase();
  const hardCode = type === 'hard code' || type === 'both';
  const table = String(settings.SecurityTable || '');
  const loginField = String(settings.LoginNameField || '');
  const passwordField = String(settings.PasswordField || '');
  const useTable = (type === 'use table' || type === 'both') && table !== '' && loginField !== '' && passwordField !== '';
  if (!hardCode && !useTable) return null;
  const sec = data.security || {};
  const q = (name) => sqlIdentifier(name, db.quoteStart, db.quoteEnd);
  const qualified = (name) => (db.schema && ['postgresql', 'mssql', 'oracle'].includes(db.kind) ? q(db.schema) + '.' + q(name) : q(name));
  const levelField = useTable ? String(sec.userLevelField || '') : '';
  const keys = useTable ? userKeys(data, table, loginField, q, withFields) : [];
  // A record of the user table: its login name, password, level (when the table has a level
  // field) and key columns, in that order.
  const recordColumns = [q(loginField), q(passwordField)].concat(levelField ? [q(levelField)] : [], keys.map((k) => k.col));
  const dynamic = levelField !== '' && S.truthy(sec.dynamicUserLevel) && sec.permissionTable && sec.permissionTableNameField &&
    sec.permissionUserLevelField && sec.permissionField;
  return {
    hardCode,
    useTable,
    adminUserVbs: vbs(settings.AdminUserName || ''),
    adminPasswordVbs: vbs(settings.AdminPassword || ''),
    caseSensitiveVbs: S.truthy(settings.PasswordCaseSensitive) ? 'True' : 'False',
    hashed: S.truthy(settings.PasswordEncryption),
    sameNameVbs: sameNameVbs(db),
    userByNameVbs: useTable ? vbs('SELECT ' + recordColumns.join(', ') + ' FROM ' + qualified(table) + ' WHERE ') + ' & hv_SameName(' + vbs(q(loginField)) + ')' : '""',
    userByKeyVbs: vbs('SELECT ' + recordColumns.join(', ') + ' FROM ' + qualified(table) + ' WHERE ' + keys.map((k) => k.col + ' = ?').join(' AND ')),
    keyWhere: ' WHERE ' + keys.map((k) => k.col + ' = ?').join(' AND '),
    // (the key's values of a record's reference, as parameters)
    keyParams: keys.map((k, j) => ({ type: String(k.type), j: String(j) })),
    keyAt: String(2 + (levelField ? 1 : 0)),
    keyCountLess1: String(keys.length - 1),
    keyLast: String(1 + (levelField ? 1 : 0) + keys.length),
    hasLevelField: levelField !== '',
    dynamic: Boolean(dynamic),
    permissionSqlVbs: dynamic
      ? vbs('SELECT ' + q(sec.permissionField) + ' FROM ' + qualified(sec.permissionTable) + ' WHERE ' +
        q(sec.permissionUserLevelField) + ' = ? AND ' + q(sec.permissionTableNameField) + ' = ?')
      : '""',
    projectIdVbs: vbs(sec.projectId || ''),
  };
}

// The arguments of an object page's permission check: the page's bit, the object's key in the
// permission table and the static masks by level ID ("-2:8;-1:111;0:104"). The object's part is
// the same for each of its pages: it is made once.
const objectPermissions = new WeakMap(); // object -> { security, text: its key and masks }

function permissionVbs(security, obj, page) {
  if (!security || !PAGE_BITS[page]) return '';
  let own = objectPermissions.get(obj);
  if (own === undefined || own.security !== security) {
    const masks = ['-2:' + (S.integer(obj, 'TblAnonymousPermission') & ALL), '-1:' + ALL];
    if (security.hasLevelField) {
      for (const level of readPermissionText(S.text(obj, 'TblSecurity'))) masks.push(level.id + ':' + (level.mask & ALL));
    }
    own = { security, text: vbs(obj.name) + ', ' + vbs(masks.join(';')) };
    objectPermissions.set(obj, own);
  }
  return PAGE_BITS[page] + ', ' + own.text;
}

// The actions a page offers by the visitor's rights on an object: the statement that reads the
// rights once into `name`, and the HTML around an action of one page kind (shown only with that
// page's right). Without a login every action is offered.
function offeredActions(security, obj, name) {
  const p = permissionVbs(security, obj, 'list');
  if (!p) return { readVbs: '', open: () => '', close: () => '', test: () => 'True' };
  const test = (page) => '((' + name + ' And ' + PAGE_BITS[page] + ') <> 0)';
  return {
    readVbs: 'Dim ' + name + ': ' + name + ' = hv_Permission(' + p.slice(p.indexOf(', ') + 2) + ')',
    open: (page) => '<% If ' + test(page) + ' Then %>',
    close: () => '<% End If %>',
    test,
  };
}

module.exports = { securityContext, permissionVbs, offeredActions, readPermissionText, PAGE_BITS };

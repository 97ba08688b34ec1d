'use strict';
// The safe defaults of the generated site that no setting turns off: fields the database
// declares NOT NULL are required, the user table's password is a password box that is never
// shown, searched or exported and is hashed where the project hashes passwords, only the
// administrator sets a user level (and only to a level the project defines), numbers are taken
// within their column type's range, and the upload and audit-trail folders get a web.config
// that the web server obeys (nothing runs from the uploads, nothing is served from the log).

const { vbs, sqlIdentifier } = require('./escape');
const S = require('./settings');
const { readPermissionText } = require('./security');
const { logFolder } = require('./audit');
const { scanFields } = require('./fieldscan');

const same = (a, b) => String(a || '').toLowerCase() === String(b || '').toLowerCase();

// True for the user table of a site whose users sign in from a table.
function isUserTable(site, obj) {
  return Boolean(site.security && site.security.useTable) && same(obj.name, (site.projectSettings || {}).SecurityTable);
}

// The settings of a field's writes, which a column the site cannot write drops.
const UNWRITTEN_SETTINGS = ['FldRequired', 'FldMultiUpdate', 'FldAddOption', 'FldAutoUpdateValue', 'FldHiddenValue'];

// What the fields of an object are adjusted by before its pages are built (prepareField): the
// upload types the project allows and, for the user table, the names of its special fields.
// The project's part is made once for the run.
const uploadTypesOf = new WeakMap(); // the run's site -> the types an upload takes by default

function fieldRules(site, obj) {
  let uploadTypes = uploadTypesOf.get(site);
  if (uploadTypes === undefined) {
    const settings = site.projectSettings || {};
    const project = String(settings.AllowedFileTypes || '').split(',').map((t) => t.trim().replace(/^\./, '').toLowerCase()).filter(Boolean);
    const taken = project.filter((t) => !ACTIVE_TYPES.includes(t));
    uploadTypes = (taken.length ? taken : DEFAULT_UPLOAD_TYPES).join(',');
    uploadTypesOf.set(site, uploadTypes);
  }
  return { uploadTypes, userTable: isUserTable(site, obj) ? userTableRules(site) : null };
}

// (the user table's special fields, by name)
function userTableRules(site) {
  const sec = site.securityData || {};
  return { passwordField: (site.projectSettings || {}).PasswordField, profileField: sec.profileField, levelField: site.security.hasLevelField ? sec.userLevelField : null };
}

// Adjusts a field of an object before its pages are built (the settings are the object's own
// copy for this run); `rules` are the object's fieldRules().
function prepareField(f, rules) {
  // (a field without settings of its own has none of those removed below)
  const own = Boolean(f.settings);
  if (!own) f.settings = {};
  // A NOT NULL column left empty fails in the database: the form asks for it first. A
  // Boolean is always posted (a check box gives 0 or 1).
  // A key the form posts is asked for too, whatever the database allows (SQLite takes an empty
  // TEXT key, and the record is then out of every page's reach), but for one the database
  // fills: an auto-increment key is on no form, SQLite's rowid may be left empty on an add.
  // A column the database fills by its default may be left empty on a new record (it is then
  // left out of the INSERT): NOT NULL alone does not make it required there.
  f.defaultFills = Boolean(f.hasDefault && !f.primaryKey && !f.notUpdatable && !S.flag(f, 'FldRequired'));
  if ((f.notNull || (f.primaryKey && !f.rowidKey)) && !f.autoIncrement && !f.notUpdatable && !S.BINARY_TYPES.has(f.adoType) && !S.BOOLEAN_TYPES.has(f.adoType)) f.settings.FldRequired = true;
  // A column the database fills (a generated column, a tsvector its trigger keeps) or of a type
  // the site cannot write is on no form and in no write; the list and view pages show it.
  if (f.notUpdatable) {
    f.add = false;
    f.edit = false;
    f.register = false;
    if (own) for (let k = 0; k < UNWRITTEN_SETTINGS.length; k++) if (Object.prototype.hasOwnProperty.call(f.settings, UNWRITTEN_SETTINGS[k])) delete f.settings[UNWRITTEN_SETTINGS[k]];
  }
  // An upload takes the project's allowed types when the field names none of its own, else the
  // types of pictures and office documents; types a browser runs (HTML, SVG, XML, scripts)
  // only where the field's own list names them.
  if (own && f.settings.FldEditTag && String(f.settings.FldEditTag).toUpperCase() === 'FILE' && !S.text(f, 'FldAllowedFileExt').trim()) f.settings.FldAllowedFileExt = rules.uploadTypes;
  if (rules.userTable) prepareUserField(f, rules.userTable);
}

function prepareUserField(f, user) {
  if (same(f.name, user.passwordField)) {
    f.settings.FldEditTag = 'PASSWORD';
    f.userPassword = true;
    f.list = false;
    f.view = false;
    f.search = false;
    delete f.settings.FldBasicSearch;
    delete f.settings.FldExtSearch;
    delete f.settings.FldExport;
  }
  // The profile field holds the account's state (its one-time links among it): the site
  // reads and writes it, no page shows, searches, exports or edits it.
  if (same(f.name, user.profileField)) {
    f.userProfile = true;
    for (const page of ['list', 'view', 'search', 'add', 'edit']) f[page] = false;
    delete f.settings.FldBasicSearch;
    delete f.settings.FldExtSearch;
    delete f.settings.FldExport;
  }
  if (user.levelField !== null && same(f.name, user.levelField)) f.userLevel = true;
}

// The level IDs a user may be given: the administrator (-1) and the project's levels (their
// definitions, else the levels the objects' permissions name).
function definedLevels(site, objects) {
  const sec = site.securityData || {};
  const ids = new Set([-1]);
  for (const level of readPermissionText(sec.userLevels)) ids.add(level.id);
  if (ids.size === 1) {
    for (const obj of objects.values()) for (const level of readPermissionText(S.text(obj, 'TblSecurity'))) ids.add(level.id);
    ids.add(0);
  }
  return [...ids].sort((a, b) => a - b);
}

// The server check of a posted level: one the project defines (with dynamic levels, one the
// level table holds).
function levelCheckVbs(site, oc, it, message) {
  const sec = site.securityData || {};
  const v = 'hv_v(' + it.i + ')';
  const db = site.databaseData || {};
  const lines = [];
  if (S.truthy(sec.dynamicUserLevel) && sec.userLevelTable && sec.userLevelIdField) {
    const q = (name) => sqlIdentifier(name, db.quoteStart, db.quoteEnd);
    const table = db.schema && ['postgresql', 'mssql', 'oracle'].includes(db.kind) ? q(db.schema) + '.' + q(sec.userLevelTable) : q(sec.userLevelTable);
    lines.push('\tIf ' + v + ' <> "" And ' + v + ' <> "-1" Then');
    lines.push('\t\tIf Not hv_InRange(' + v + ', 3) Then');
    lines.push('\t\t\thv_errors = hv_AddErrorOnce(hv_errors, ' + message + ')');
    lines.push('\t\tElse');
    lines.push('\t\t\tSet cmd = hv_Command(conn, ' + vbs('SELECT COUNT(*) FROM ' + table + ' WHERE ' + q(sec.userLevelIdField) + ' = ?') + ')');
    lines.push('\t\t\thv_AddParam cmd, 3, ' + v);
    lines.push('\t\t\tIf hv_Count(cmd) = 0 Then hv_errors = hv_AddErrorOnce(hv_errors, ' + message + ')');
    lines.push('\t\tEnd If');
    lines.push('\tEnd If');
  } else {
    lines.push('\tIf ' + v + ' <> "" And Not hv_InList(' + vbs(definedLevels(site, oc.objects).join(',')) + ', hv_Str(' + v + ')) Then hv_errors = hv_AddErrorOnce(hv_errors, ' + message + ')');
  }
  return lines.join('\n') + '\n';
}

// The key check of a record page: numeric keys of the request within their type's range (made
// once for the pages of an object).
const keyChecks = new WeakMap(); // object context -> its key check

function keyCheckVbs(oc) {
  let check = keyChecks.get(oc);
  if (check === undefined) keyChecks.set(oc, (check = keyCheckOf(oc)));
  return check;
}

function keyCheckOf(oc) {
  const keys = oc.keys.map((k, j) => ({ k, j })).filter(({ k }) => S.NUMERIC_TYPES.has(k.adoType));
  if (!keys.length) return '';
  return 'hv_CheckKeys Array(' + keys.map(({ j }) => 'hv_Request("k' + j + '")').join(', ') + '), Array(' +
    keys.map(({ k }) => k.adoType).join(', ') + '), Array(' + keys.map(({ k }) => vbs('Incorrect value - ' + k.caption)).join(', ') + ')\n';
}

// The guard of the user table's edit and delete pages: an administrator's account (level -1) is
// changed by the administrator only, so that no other user takes it over by its password.
function adminAccountGuardVbs(site, oc, page) {
  if (!['edit', 'delete'].includes(page) || !isUserTable(site, oc.obj) || !site.security.hasLevelField || !oc.keys.length) return '';
  const level = oc.field((site.securityData || {}).userLevelField);
  if (!level) return '';
  const where = oc.keys.map((k) => oc.q(k.name) + ' = ?').join(' AND ');
  return [
    'If hv_UserLevelId() <> -1 Then',
    '	Dim hv_acConn, hv_acCmd, hv_acRs, hv_acAdmin',
    '	Set hv_acConn = hv_OpenConnection()',
    '	Set hv_acCmd = hv_Command(hv_acConn, ' + vbs('SELECT ' + oc.q(level.name) + ' FROM ' + oc.from + ' WHERE ' + where) + ')',
    ...oc.keys.map((k, j) => '	hv_AddParam hv_acCmd, ' + oc.paramType(k) + ', hv_Request("k' + j + '")'),
    '	Set hv_acRs = hv_acCmd.Execute()',
    '	hv_acAdmin = False',
    '	If Not hv_acRs.EOF Then hv_acAdmin = (Trim(hv_Str(hv_acRs.Fields(0).Value)) = "-1")',
    '	hv_acRs.Close',
    '	hv_acConn.Close',
    '	If hv_acAdmin Then',
    '		Response.Status = "403 Forbidden"',
    '		Response.Write "<p class=""hv-message"">Only the administrator can change an administrator\'s account.</p>"',
    '		Response.End',
    '	End If',
    'End If',
  ].join('\n') + '\n';
}

// The columns that make a list's order total, after whatever it sorts by: the key, or for an
// object without one (a view) the columns it shows and then its others, so that pages neither
// repeat nor skip records. (Bytes and types no database orders by are left out; on PostgreSQL a
// long text is ordered as text, which its json and xml types are not.)
// (The key's columns are put in an array by a loop: a list's sort, which reads them for every
// list page, then meets arrays of one shape only.)
function tieColumns(oc, shown = []) {
  if (oc.keys.length) {
    const columns = [];
    for (let i = 0; i < oc.keys.length; i++) columns.push(oc.column(oc.keys[i]));
    return columns;
  }
  const orderable = (f) => f && !S.BINARY_TYPES.has(f.adoType) && !UNORDERED_TYPES.has(f.adoType);
  const fields = [...new Set([...shown, ...oc.fields])].filter(orderable);
  return fields.map((f) => (oc.dbKind === 'postgresql' && S.MEMO_TYPES.has(f.adoType) ? 'CAST(' + oc.column(f) + ' AS TEXT)' : oc.column(f)));
}
const UNORDERED_TYPES = new Set([0, 9, 10, 12, 13, 132]);

const UPLOAD_CONFIG = `<?xml version="1.0" encoding="utf-8"?>
<!-- Uploaded files are served as files: no script or program runs from this folder. -->
<configuration>
  <system.webServer>
    <handlers accessPolicy="Read" />
    <httpProtocol>
      <customHeaders>
        <add name="X-Content-Type-Options" value="nosniff" />
      </customHeaders>
    </httpProtocol>
    <security>
      <requestFiltering>
        <fileExtensions>
{{extensions}}        </fileExtensions>
      </requestFiltering>
    </security>
  </system.webServer>
</configuration>
`;

// The web.config of a folder whose files the pages read or write and the server never serves;
// `what` says which folder it is.
function closedConfig(what) {
  return `<?xml version="1.0" encoding="utf-8"?>
<!-- ${what} -->
<configuration>
  <system.webServer>
    <handlers accessPolicy="None" />
    <security>
      <requestFiltering>
        <fileExtensions allowUnlisted="false" />
        <hiddenSegments>
          <add segment="web.config" />
        </hiddenSegments>
      </requestFiltering>
    </security>
  </system.webServer>
</configuration>
`;
}

const CLOSED_CONFIG = closedConfig("The site's log: written by its pages, never served.");

// The types an upload takes when neither the field nor the project names any (functions.asp
// holds the same list), and the types a browser runs as part of the site (HTML, SVG, XML,
// scripts), taken only where the field's own list names them.
const DEFAULT_UPLOAD_TYPES = ['jpg', 'jpeg', 'jpe', 'png', 'gif', 'bmp', 'webp', 'tif', 'tiff', 'ico', 'pdf', 'txt', 'csv', 'rtf', 'doc', 'docx', 'xls', 'xlsx', 'ppt', 'pptx', 'odt', 'ods', 'odp'];
const ACTIVE_TYPES = ['htm', 'html', 'xhtml', 'xht', 'mht', 'mhtml', 'svg', 'svgz', 'xml', 'xsl', 'xslt', 'js', 'mjs', 'hta', 'swf', 'jsp', 'cgi', 'pl', 'py', 'sh'];

// The script and server types refused as uploads (functions.asp holds the same list).
const SCRIPT_TYPES = ['asp', 'asa', 'aspx', 'ashx', 'asmx', 'axd', 'cer', 'cdx', 'config', 'shtml', 'shtm', 'stm', 'php', 'exe', 'dll', 'bat', 'cmd', 'com', 'vbs', 'vbe', 'wsf', 'htr', 'ps1'];

function uploadConfig() {
  return UPLOAD_CONFIG.replace('{{extensions}}', SCRIPT_TYPES.filter((t) => t !== 'config').map((t) => '          <add fileExtension=".' + t + '" allowed="false" />\n').join(''));
}

// A plain folder below the destination from a stored path, "/"-separated with a trailing "/";
// null for anything else.
function plainFolder(text) {
  const folder = String(text || '').trim().replace(/\\/g, '/');
  if (!folder || folder.startsWith('/') || folder.includes(':')) return null;
  const parts = folder.split('/').filter((p) => p !== '' && p !== '.');
  if (!parts.length || parts.some((p) => p === '..' || !/^[A-Za-z0-9_\-. ]+$/.test(p))) return null;
  return parts.join('/') + '/';
}

// The web.config files of the folders the site writes into, each { outputName, content },
// relative to the destination: the project's upload folder, the fields' own folders given as
// a plain string, and the audit-trail folder, each relative to the application root and so
// written here when the root is the destination or below it. Folders the run does not reach, and
// those only known when a page runs, get theirs from the page (functions.asp).
function folderConfigs(data, withFields) {
  const settings = (data.project && data.project.settings) || {};
  const out = new Map();
  const rel = String((data.paths || {}).rootRelativePath || '.').replace(/\\/g, '/');
  const base = rel === '' || rel === '.' || rel === './' ? '' : plainFolder(rel);
  if (base === null) return [];
  const uploads = [];
  for (const f of scanFields(data, withFields).uploads) {
    const own = String((f.settings || {}).FldUploadFolder || '').trim();
    const literal = /^"([^"]*)"$/.exec(own);
    if (literal) uploads.push(plainFolder(literal[1]));
    else if (!own) uploads.push(plainFolder(settings.UploadFolder));
  }
  for (const folder of uploads) if (folder) out.set(base + folder + 'web.config', uploadConfig());
  if ((data.objects || []).some((o) => S.flag(o, 'TblAuditTrail')) && !S.truthy(settings.AuditTrailToDatabase)) {
    const log = logFolder(settings.AuditTrailFolder);
    if (log) out.set(base + log + 'web.config', CLOSED_CONFIG);
  }
  return [...out].map(([outputName, content]) => ({ outputName, content }));
}

module.exports = { isUserTable, levelCheckVbs, fieldRules, prepareField, keyCheckVbs, adminAccountGuardVbs, tieColumns, folderConfigs, uploadConfig, closedConfig, CLOSED_CONFIG, SCRIPT_TYPES, DEFAULT_UPLOAD_TYPES };

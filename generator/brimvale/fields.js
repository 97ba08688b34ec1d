'use strict';
// What one field contributes to a page: its edit control (edit tag and attributes, options from
// user values or a lookup table), its display (view tag and format), its validation (client
// attributes and the server check), and its search condition. Every piece comes back escaped
// for its place; the server code reads the page's values from `hv_v(i)` (forms) or from the
// record set (lists and views).

const { html, vbs } = require('./escape');
const S = require('./settings');
const { GenerationError } = require('./errors');
const C = require('./customtags');
const FX = require('./fieldextras');

const EDIT_TAGS = new Set(['TEXT', 'PASSWORD', 'RADIO', 'CHECKBOX', 'SELECT', 'TEXTAREA', 'FILE', 'HIDDEN']);
const VALIDATION_KINDS = new Set(['INTEGER', 'FLOAT', 'RANGE', 'DATE', 'TIME', 'CREDITCARD', 'GUID', 'USPHONE', 'USZIP', 'EMAIL', 'USSSN', 'REGEX']);
const TEXT_OPERATORS = ['LIKE', 'NOT LIKE', 'STARTS WITH', 'ENDS WITH'];
const FORMATS = new Set(['Currency', 'Number', 'Percent', 'Date/Time', 'String']);
// The most options a form is sent whole: a lookup table with more is searched in a dialog.
const LOOKUP_LIMIT = 2000;
const SAFE_STRING_FUNCTIONS = new Set(['UCase', 'LCase', 'Trim', 'LTrim', 'RTrim', 'Server.UrlEncode', 'Server.URLEncode']);

// The edit tag a field is shown with: its own, or the one its type suggests. A field of an ENUM,
// SET or enum type offers its values: in a list, or as the radio buttons or check boxes (of a SET)
// its tag chooses.
function editTag(f) {
  const tag = S.text(f, 'FldEditTag').toUpperCase();
  if (f.enumValues) return tag === 'HIDDEN' || tag === 'RADIO' ? tag : tag === 'CHECKBOX' ? (f.enumMultiple ? tag : 'RADIO') : 'SELECT';
  if (EDIT_TAGS.has(tag)) return tag;
  // (a key is one line, whatever its type)
  if (S.MEMO_TYPES.has(f.adoType) && !f.primaryKey) return 'TEXTAREA';
  if (S.BOOLEAN_TYPES.has(f.adoType)) return 'CHECKBOX';
  return 'TEXT';
}

// The search operators a field offers (without "USER SELECT"), as the field grid lists them.
function searchOperators(f, second) {
  const ops = ['=', '<>'];
  if (!S.BOOLEAN_TYPES.has(f.adoType)) {
    ops.push('<', '<=', '>', '>=', 'BETWEEN');
    const lookupSearch = S.text(f, 'FldLinkTableName') && S.text(f, 'FldLinkFld') && S.text(f, 'FldLinkDispFld1') && S.flag(f, 'FldAllowSort');
    if (S.TEXT_TYPES.has(f.adoType) || lookupSearch) ops.push(...TEXT_OPERATORS);
  }
  if (!f.notNull) ops.push('IS NULL', 'IS NOT NULL');
  return second ? ops.filter((o) => o !== 'BETWEEN') : ops;
}

// A stored operator when the field offers it ("USER SELECT" included); else the field's default.
function chosenOperator(f, name, second) {
  const op = S.text(f, name).toUpperCase().trim();
  if (op === 'USER SELECT') return op;
  if (searchOperators(f, second).includes(op)) return op;
  if (second) return '';
  return S.TEXT_TYPES.has(f.adoType) && !(f.enumValues && !f.enumMultiple) ? 'LIKE' : '=';
}

// The lookup of a field: "Table" with a lookup table, link and first display field, or "Values"
// with at least one user value; null for neither.
function lookupOf(f, oc) {
  const st = f.settings;
  if (!st || (st.FldLinkTableName === undefined && st.FldUserValues === undefined)) return f.enumValues ? enumLookup(f) : null;
  return settingsLookup(f, oc) || (f.enumValues ? enumLookup(f) : null);
}

// The values an ENUM, SET or enum type allows as a field's options, each its own label (where
// the field has no lookup table or user values of its own).
function enumLookup(f) {
  return { kind: 'values', pairs: f.enumValues.map((value) => ({ value: String(value), label: String(value) })), labelsVbs: null };
}

// lookupOf() of a field with a lookup table or user values among its settings.
function settingsLookup(f, oc) {
  const type = S.text(f, 'FldLookupType');
  const tag = editTag(f);
  if (type.toLowerCase() !== 'values' && S.text(f, 'FldLinkTableName') && S.text(f, 'FldLinkFld') && (type.toLowerCase() === 'table' || type === '')) {
    if (f.lookupDisplay) return translatedLookup(f, oc);
    const display = [1, 2, 3, 4].map((k) => S.text(f, 'FldLinkDispFld' + k)).filter(Boolean);
    if (!display.length) display.push(S.text(f, 'FldLinkFld'));
    const fills = autoFills(f, oc, 1 + display.length + parentPairCount(f));
    return tableLookup(f, oc, display, fills, null, () => display);
  }
  if (['RADIO', 'CHECKBOX', 'SELECT'].includes(tag)) {
    const pairs = S.userValues(S.text(f, 'FldUserValues'));
    if (pairs.length) return { kind: 'values', pairs, labelsVbs: f.userValueLabelsVbs || null };
  }
  return null;
}

// A lookup table whose display fields differ by language (languages.js): the positions any
// language fills, each language's SQL selecting the same columns (an empty position is NULL, which
// the labels skip), looked up in the visitor's language when the languages' SQL differs.
function translatedLookup(f, oc) {
  const ld = f.lookupDisplay;
  const used = [0, 1, 2, 3].filter((k) => ld.languages.some((id) => ld.names(id)[k]));
  const columns = (id) => (used.length ? used.map((k) => ld.names(id)[k] || null) : [S.text(f, 'FldLinkFld')]);
  const display = columns(ld.languages[0]);
  const fills = autoFills(f, oc, 1 + display.length + parentPairCount(f));
  const lookup = tableLookup(f, oc, display, fills, ld, columns);
  if (oc && lookup.sql.includes(FILTER_MARK) && distinct(lookup.textsWith([])) > 1)
    throw new GenerationError('The lookup filter of ' + f.name + ' is server script, which a lookup whose display fields differ by language cannot run.');
  return lookup;
}

function distinct(texts) {
  return new Set(texts.values()).size;
}

// A table lookup. Its SQL is made for the conditions a use adds (`textsWith`: one text, or one a
// language where the display fields differ by language, `columnsOf(language id)` giving each its
// columns), narrowed to the user's records where the lookup table has an owner field
// (`ownerPlace`, set by owner.js), and turned into VBScript by `vbsOf`: a literal, or the
// visitor's language's text looked up (`part` telling the texts of one use from another's).
// `sql` is the plain text of the first language; `loadSqlVbs()` the SQL of a page's options.
function tableLookup(f, oc, display, fills, ld, columnsOf) {
  const languages = ld ? ld.languages : [''];
  const lookup = {
    kind: 'table',
    display,
    fills,
    sql: oc ? lookupSql(f, oc, columnsOf(languages[0]), fills) : '',
    // (how the lookup's database reads part of a statement's records: as the page's, where the
    // lookup table is in the page's database)
    pagingKind: (oc && oc.pagingKind) || '',
    ownerPlace: null,
    ownerArgsVbs: '',
    textsWith: (conditions) => new Map(languages.map((id) => [id, narrowed(lookupSql(f, oc, columnsOf(id), fills, conditions))])),
    // (the labels of stored values: the lookup's filter narrows the options offered, never them)
    labelTextsWith: (conditions) => new Map(languages.map((id) => [id, narrowed(lookupSql(f, oc, columnsOf(id), fills, conditions, false))])),
    vbsOf: (texts, part = '') => (distinct(texts) === 1 ? lookupSqlVbs(f, texts.values().next().value) : ld.sqlVbs(texts, part)),
    loadSqlVbs: () => (oc ? lookup.vbsOf(lookup.textsWith([])) : '""'),
    // (the options without their order: whether there are more than a form is sent)
    probeSqlVbs: () => lookup.vbsOf(new Map(languages.map((id) => [id, narrowed(lookupSql(f, oc, columnsOf(id), fills, [], true, false))])), '|probe'),
  };
  const narrowed = (text) => (lookup.ownerPlace ? lookup.ownerPlace(text) : text);
  return lookup;
}

// The number of parent pairs that have both a parent and a filter field.
function parentPairCount(f) {
  let n = 0;
  for (let k = 1; k <= 4; k++) if (S.text(f, 'FldParentFld' + k) && S.text(f, 'FldFilterFld' + k)) n++;
  return n;
}

// The fields a chosen lookup record fills ("Auto fill"): pairs of a target field of the object
// and a source field of the lookup table, the sources read as option columns from `column` on.
// A target the object does not have is left out.
function autoFills(f, oc, column) {
  if (!S.flag(f, 'FldAutoFill')) return [];
  const targets = S.text(f, 'FldAutoFillTargetFields').split('||');
  const sources = S.text(f, 'FldAutoFillSourceFields').split('||');
  const fills = [];
  targets.forEach((target, i) => {
    const source = (sources[i] || '').trim();
    const name = target.trim();
    if (name && source && (!oc || oc.field(name))) fills.push({ target: name, source, column: column + fills.length });
  });
  return fills;
}

// A lookup's filter: SQL text, or the developer's server script that makes it (settings.js).
function lookupFilter(f) {
  return S.filterOf(S.text(f, 'FldLinkFilter'), 'The lookup filter of ' + f.name);
}

// The place of a filter made by server script in a lookup's SQL text, until the text becomes a
// VBScript expression (`lookupSqlVbs`); a control character, which no name or filter text holds.
const FILTER_MARK = '\u0002';

// The VBScript expression of a lookup's SQL text: a literal, with the value of its filter's
// server script in the filter's place.
function lookupSqlVbs(f, sql) {
  const literal = vbs(sql);
  if (!sql.includes(FILTER_MARK)) return literal;
  return literal.split('ChrW(' + FILTER_MARK.charCodeAt(0) + ')').join('hv_Str(' + lookupFilter(f).vbs + ')');
}

// The SQL of a lookup's options: link field, display fields, the filter fields of the parent
// pairs (for the lists that follow a parent) and the auto-fill sources, filtered (unless
// `filtered` is false) and ordered as set.
function lookupSql(f, oc, display, fills, conditions = [], filtered = true, ordered = true) {
  const q = oc.q;
  const cols = [S.text(f, 'FldLinkFld'), ...display];
  // (a text column its driver hands over as bytes is read as text, under its own name)
  const bytes = oc.textInBytesOf ? oc.textInBytesOf(S.text(f, 'FldLinkTableName')) : null;
  const column = (name) => (name === null ? 'NULL' : bytes && bytes.has(String(name).toLowerCase()) ? 'CAST(' + q(name) + ' AS TEXT) AS ' + q(name) : q(name));
  for (let k = 1; k <= 4; k++) {
    const parent = S.text(f, 'FldParentFld' + k);
    const filter = S.text(f, 'FldFilterFld' + k);
    if (parent && filter) cols.push(filter);
  }
  for (const fill of fills) cols.push(fill.source);
  let sql = 'SELECT ' + (S.flag(f, 'FldLinkDistinct') ? 'DISTINCT ' : '') + cols.map(column).join(', ') + ' FROM ' + oc.tableRef(S.text(f, 'FldLinkTableName'));
  const filter = filtered ? lookupFilter(f) : {};
  const where = (filter.sql ? ['(' + filter.sql + ')'] : filter.vbs ? ['(' + FILTER_MARK + ')'] : []).concat(conditions);
  if (where.length) sql += ' WHERE ' + where.join(' AND ');
  const order = ordered ? S.text(f, 'FldLinkOrderFld') : '';
  if (order) {
    const dir = S.text(f, 'FldLinkOrderType').toUpperCase();
    sql += ' ORDER BY ' + q(order) + (dir === 'DESC' ? ' DESC' : dir === 'ASC' ? ' ASC' : '');
  }
  return sql;
}

// The parent pairs of a lookup: the form index of the parent field and the option column of the
// filter field (after the link and display columns).
function parentLinks(f, lookup, formIndexOf) {
  const links = [];
  if (lookup.kind !== 'table') return links;
  let column = 1 + lookup.display.length;
  for (let k = 1; k <= 4; k++) {
    const parent = S.text(f, 'FldParentFld' + k);
    const filter = S.text(f, 'FldFilterFld' + k);
    if (!parent || !filter) continue;
    const at = formIndexOf(parent);
    if (at !== null && at !== undefined) links.push({ parent: at, column });
    column++;
  }
  return links;
}

// A table lookup that follows parent fields on its form, read for the parents' values (each a
// bound parameter; no record while a parent has none): the parents' form indexes and the
// VBScript of the rows, `valueOf(index)` giving a parent's value and `conn` the connection.
function parentFilteredLookup(f, lookup, oc, formIndexOf) {
  if (!lookup || lookup.kind !== 'table' || !oc || !formIndexOf) return null;
  const own = formIndexOf(f.name);
  const parents = [];
  for (let k = 1; k <= 4; k++) {
    const parent = S.text(f, 'FldParentFld' + k);
    const filter = S.text(f, 'FldFilterFld' + k);
    const at = parent && filter ? formIndexOf(parent) : undefined;
    if (at !== null && at !== undefined && at !== own && oc.field(parent)) parents.push({ index: at, filter, field: oc.field(parent) });
  }
  if (!parents.length) return null;
  // (a lookup table with an owner field: the user's records among them)
  const sqlVbs = lookup.vbsOf(lookup.textsWith(parents.map((p) => oc.q(p.filter) + ' = ?')), '|parents');
  const owned = lookup.ownerArgsVbs ? ', ' + lookup.ownerArgsVbs : '';
  const types = parents.map((p) => oc.paramType(p.field)).join(', ');
  return {
    parents,
    rowsVbs: (valueOf) => 'hv_' + (owned ? 'Owned' : '') + 'FilteredLookupRows(conn, ' + sqlVbs + ', ' + lookup.display.length + ', Array(' + types + '), Array(' + parents.map((p) => valueOf(p.index)).join(', ') + ')' + owned + ')',
  };
}

// The auto-fill pairs of a lookup on a form: the form index of each target field that is on it
// (not the field itself) and the option column of its source.
function fillLinks(f, lookup, formIndexOf) {
  if (!lookup || lookup.kind !== 'table' || !formIndexOf) return [];
  const own = formIndexOf(f.name);
  const links = [];
  for (const fill of lookup.fills) {
    const at = formIndexOf(fill.target);
    if (at !== null && at !== undefined && at !== own) links.push({ target: at, column: fill.column });
  }
  return links;
}

// The option attributes a lookup's rows carry (server code's list): "x<parent>:<column>" for a
// parent's filter value, "=x<target>:<column>" for a value that fills a target.
function rowAttrSpec(links, fills) {
  return links.map((l) => 'x' + l.parent + ':' + l.column).concat(fills.map((l) => '=x' + l.target + ':' + l.column)).join(',');
}

// The attribute of a control whose chosen record fills other controls.
function fillsAttr(fills) {
  return fills.length ? ' data-hv-fills="' + fills.map((l) => 'x' + l.target).join(',') + '"' : '';
}

function isMultiple(f) {
  const tag = editTag(f);
  if (f.enumValues) return !!f.enumMultiple && (tag === 'CHECKBOX' || tag === 'SELECT');
  if (tag === 'CHECKBOX') return lookupOf(f, null) !== null;
  return tag === 'SELECT' && S.flag(f, 'FldSelectMulti') && S.TEXT_TYPES.has(f.adoType);
}

// The page-level VBScript that loads a lookup once per page: `hv_lk<n>` holds the option rows. A
// table lookup's are read where its table holds no more than a form is sent whole; else none
// (hv_LookupLarge: a form searches the table in a dialog, and the labels a page shows are read for
// its values), as always for a form that chooses in a dialog (`dialog`).
function lookupLoad(lookup, n, dialog = false) {
  if (lookup.kind === 'table') {
    const conn = lookup.connVbs || 'conn';
    if (dialog) return 'hv_lk' + n + ' = hv_NoLookupRows(' + lookup.display.length + ')';
    const args = conn + ', ' + lookup.probeSqlVbs() + ', ' + lookup.loadSqlVbs() + ', ' + lookup.display.length + ', ' + vbs(pagingKindOf(lookup)) + ', ' + LOOKUP_LIMIT;
    if (lookup.ownerArgsVbs) return 'hv_lk' + n + ' = hv_OwnedBoundedLookupRows(' + args + ', ' + lookup.ownerArgsVbs + ')';
    return 'hv_lk' + n + ' = hv_BoundedLookupRows(' + args + ')';
  }
  const flat = [];
  for (const p of lookup.pairs) flat.push(vbs(p.value), (lookup.labelsVbs && lookup.labelsVbs.get(p.n)) || vbs(p.label));
  return 'hv_lk' + n + ' = hv_PairRows(Array(' + flat.join(', ') + '))';
}

// The paging kind of a lookup's database: the page's where the lookup table is in its database
// (another database's reads every record, the page skipping to its first).
function pagingKindOf(lookup) {
  return lookup.connVbs ? '' : lookup.pagingKind;
}

// The records of one page of a table lookup's dialog (a VBScript expression taking `conn`): those
// whose display fields hold the visitor's search text (the request's "hv_q"), from page "hv_p"
// (0 the first) of `size` records on, one more read (which tells the dialog that more follow);
// of a lookup that follows parent fields, those of the parents' values (`valueOf(form index)`).
function lookupPageVbs(f, lookup, oc, formIndexOf, valueOf, size) {
  const own = formIndexOf ? formIndexOf(f.name) : undefined;
  const parents = [];
  for (let k = 1; k <= 4 && formIndexOf; k++) {
    const parent = S.text(f, 'FldParentFld' + k);
    const filter = S.text(f, 'FldFilterFld' + k);
    const at = parent && filter ? formIndexOf(parent) : undefined;
    if (at !== null && at !== undefined && at !== own && oc.field(parent)) parents.push({ index: at, filter, field: oc.field(parent) });
  }
  // (in a total order, the link field last, so that the pages never repeat or skip a record)
  const link = oc.q(S.text(f, 'FldLinkFld'));
  const texts = lookup.textsWith(parents.map((p) => oc.q(p.filter) + ' = ?').concat(['{hv_search}']));
  const ordered = new Map([...texts].map(([id, t]) => [id, t + (S.text(f, 'FldLinkOrderFld') ? ', ' : ' ORDER BY ') + link]));
  const sqlVbs = lookup.vbsOf(ordered, '|page');
  const cols = 'Array(' + lookup.display.filter((d) => d !== null).map((d) => vbs(oc.q(d))).join(', ') + ')';
  const page = 'hv_PageNumber(Request.QueryString("hv_p")) * ' + size + ' + 1';
  const args = (lookup.connVbs || 'conn') + ', ' + sqlVbs + ', ' + lookup.display.length + ', Array(' + parents.map((p) => oc.paramType(p.field)).join(', ') + '), Array(' + parents.map((p) => valueOf(p.index)).join(', ') + '), ' + cols +
    ', Request.QueryString("hv_q"), ' + vbs(pagingKindOf(lookup)) + ', ' + page + ', ' + (size + 1);
  return lookup.ownerArgsVbs ? 'hv_OwnedLookupPage(' + args + ', ' + lookup.ownerArgsVbs + ')' : 'hv_LookupPage(' + args + ')';
}

// The date input kind of a field with the date/time picker, or "".
function dateInput(f) {
  const pickerKind = S.text(f, 'FldValidate').toUpperCase();
  const picker = S.flag(f, 'FldPopupCalendar') && (pickerKind === 'DATE' || pickerKind === 'TIME' || S.DATE_TYPES.has(f.adoType) || f.adoType === 145 || S.text(f, 'FldFormat') === 'Date/Time');
  if (!picker) return '';
  if (f.adoType === 133 || (pickerKind === 'DATE' && !S.DATE_TYPES.has(f.adoType))) return 'date';
  if (f.adoType === 134 || f.adoType === 145 || pickerKind === 'TIME') return 'time';
  return 'datetime-local';
}

// The validation of a field on a form: the kind, its arguments and the messages.
// (`page` "add": a column the database fills by its default is not required there)
function validation(f, page) {
  // A validation kind applies to the text boxes; Required to every control.
  const typed = ['TEXT', 'PASSWORD'].includes(editTag(f));
  const stored = typed ? S.text(f, 'FldValidate').trim() : '';
  let kind = stored.toUpperCase();
  let custom = '';
  if (stored && !VALIDATION_KINDS.has(kind)) {
    custom = S.functionName(stored, 'The validation function of ' + f.name);
    kind = '';
  }
  // A number or date field is checked by its type when no kind is chosen.
  if (!kind && !custom && typed) {
    if (S.INTEGER_TYPES.has(f.adoType)) kind = 'INTEGER';
    else if (S.NUMERIC_TYPES.has(f.adoType)) kind = 'FLOAT';
    else if (S.DATE_TYPES.has(f.adoType) && !dateInput(f)) kind = f.adoType === 134 ? 'TIME' : 'DATE';
  }
  const own = S.text(f, 'FldErrorMsg').trim();
  const required = S.flag(f, 'FldRequired') && !(page === 'add' && f.defaultFills);
  // The developer's message in the visitor's language, where it is looked up; else the generic
  // messages in the site's language (languages.js), looked up only for a field that is checked.
  const lookedUp = own && f.errorMessageLookup ? f.errorMessageLookup : null;
  const generic = !own && f.validationMessages ? f.validationMessages : null;
  const text = (id, fallback, used) => (generic && used ? generic[id]() : { text: fallback, vbs: vbs(fallback), html: html(fallback) });
  const incorrect = text('IncorrectValue', own || 'Incorrect value - ' + f.caption, kind || custom);
  const missing = text('EnterRequiredField', own || 'Please enter required field - ' + f.caption, required);
  return {
    kind,
    custom,
    required,
    min: S.text(f, 'FldMin'),
    max: S.text(f, 'FldMax'),
    serverArgs: S.text(f, 'FldServerValidateArgs').trim(),
    clientArgs: S.text(f, 'FldClientValidateArgs').trim(),
    message: incorrect.text,
    requiredMessage: missing.text,
    messageVbs: lookedUp ? lookedUp.vbs : incorrect.vbs,
    requiredMessageVbs: lookedUp ? lookedUp.vbs : missing.vbs,
    messageHtml: lookedUp ? lookedUp.html : incorrect.html,
    requiredMessageHtml: lookedUp ? lookedUp.html : missing.html,
  };
}

// The attributes of a control that the site script checks before the form is sent.
function clientAttributes(v, password) {
  let a = '';
  if (v.required && !password) a += ' required data-hv-required="1"';
  if (v.kind) a += ' data-hv-validate="' + v.kind + '"';
  if (v.custom) a += ' data-hv-validate="' + html(v.custom) + '"';
  if (v.kind === 'RANGE') {
    if (v.min !== '') a += ' data-hv-min="' + html(v.min) + '"';
    if (v.max !== '') a += ' data-hv-max="' + html(v.max) + '"';
  }
  if (v.kind || v.custom || v.required) a += ' data-hv-message="' + (v.required && !v.kind && !v.custom ? v.requiredMessageHtml : v.messageHtml) + '"';
  return a;
}

// The server check of a posted value (VBScript lines, tab-indented once).
function serverCheck(f, i, v, ctx) {
  const lines = [];
  const val = 'hv_v(' + i + ')';
  if (editTag(f) === 'FILE') {
    // An upload: its type and size; on the edit page no upload keeps the stored file.
    if (v.required && ctx.page !== 'edit') lines.push('If IsEmpty(hv_UploadOf("x' + i + '")) Then hv_errors = hv_AddError(hv_errors, ' + v.requiredMessageVbs + ')');
    if (FX.uploadMultiple(f)) lines.push(FX.uploadCheck(f, i).trim());
    else lines.push('hv_errors = hv_CheckUpload(hv_errors, "x' + i + '", ' + vbs(S.text(f, 'FldAllowedFileExt')) + ', ' + Math.max(0, S.integer(f, 'FldMaxFileSize')) + ', ' + vbs(f.caption) + ')');
    return lines.map((l) => '\t' + l + '\n').join('');
  }
  const skipEmpty = ctx.page === 'edit' && editTag(f) === 'PASSWORD';
  if (v.required && !skipEmpty) lines.push('If ' + val + ' = "" Then hv_errors = hv_AddError(hv_errors, ' + v.requiredMessageVbs + ')');
  if (v.kind === 'REGEX') {
    const pattern = v.serverArgs ? S.vbsExpression(v.serverArgs, 'The server-side arguments of ' + f.name) : '""';
    lines.push('If Not hv_IsValid(' + val + ', "REGEX", ' + pattern + ', "") Then hv_errors = hv_AddError(hv_errors, ' + v.messageVbs + ')');
  } else if (v.kind) {
    lines.push('If Not hv_IsValid(' + val + ', ' + vbs(v.kind) + ', ' + vbs(v.min) + ', ' + vbs(v.max) + ') Then hv_errors = hv_AddError(hv_errors, ' + v.messageVbs + ')');
  } else if (v.custom) {
    const args = v.serverArgs ? S.vbsExpression(v.serverArgs, 'The server-side arguments of ' + f.name) : '""';
    lines.push('If ' + val + ' <> "" Then', '\tIf Not ' + v.custom + '(' + val + ', ' + args + ') Then hv_errors = hv_AddError(hv_errors, ' + v.messageVbs + ')', 'End If');
  }
  if (S.flag(f, 'FldCheckDuplicate') && !S.BINARY_TYPES.has(f.adoType)) {
    let sql = 'SELECT COUNT(*) FROM ' + ctx.from + ' WHERE ' + ctx.q(f.name) + ' = ?';
    if (ctx.page === 'edit' && ctx.keys.length) sql += ' AND NOT (' + ctx.keys.map((k) => ctx.q(k.name) + ' = ?').join(' AND ') + ')';
    lines.push('If ' + val + ' <> "" Then', '\tSet cmd = hv_Command(conn, ' + vbs(sql) + ')', '\thv_AddParam cmd, ' + ctx.paramType(f) + ', ' + val);
    if (ctx.page === 'edit') ctx.keys.forEach((k, j) => lines.push('\thv_AddParam cmd, ' + ctx.paramType(k) + ', ' + (ctx.keyVbs ? ctx.keyVbs(j) : 'hv_Form("k' + j + '")')));
    lines.push('\tIf hv_Count(cmd) > 0 Then hv_errors = hv_AddError(hv_errors, ' + vbs('Duplicate value - ' + f.caption) + ')', 'End If');
  }
  return lines.map((l) => '\t' + l + '\n').join('');
}

// The upload folder of a field (VBScript), relative to the application root: its own
// expression, else the project's folder as the workbench placed it (paths.uploadFolder).
function uploadFolder(f, projectFolder) {
  const own = S.text(f, 'FldUploadFolder').trim();
  if (own) return S.vbsExpression(own, 'The upload folder of ' + f.name);
  const folder = String(projectFolder || '').trim().replace(/\\/g, '/');
  return folder ? vbs(folder.endsWith('/') ? folder : folder + '/') : '';
}

// The developer's custom attributes of a tag: a VBScript expression written into it.
function customAttributes(f, name) {
  const value = S.text(f, name).trim();
  return value ? ' <%= ' + S.vbsExpression(value, 'The custom attributes of ' + f.name) + ' %>' : '';
}

// The edit tag's title (its tooltip): the field's own text, or its phrase in the site's language.
function titleAttribute(f) {
  if (f.titleHtml !== undefined) return f.titleHtml ? ' title="' + f.titleHtml + '"' : '';
  const title = S.text(f, 'FldTitle').trim();
  return title ? ' title="' + html(title) + '"' : '';
}

function sizeAttr(name, n) {
  return n > 0 ? ' ' + name + '="' + n + '"' : '';
}

// Whether a form that chooses from a table lookup's options searches them in a dialog where the
// lookup table holds more than it is sent whole (a list, radio buttons or check boxes).
function searchedInDialog(f, lookup, tag) {
  return !!lookup && lookup.kind === 'table' && !!lookup.sql && ['SELECT', 'RADIO', 'CHECKBOX'].includes(tag) && !C.optionTemplate(f);
}

// The options of a lookup as server code writing them for the current value `cur`.
function optionsCode(n, cur, multiple, links, fills = []) {
  const parent = links.length || fills.length ? vbs(rowAttrSpec(links, fills)) : '""';
  return '<% hv_WriteOptions hv_lk' + n + ', ' + cur + ', ' + (multiple ? 'True' : 'False') + ', ' + parent + ' %>';
}

// A control's own attributes and the framework's `form-control` class after them: a class among
// the developer's attributes (written at run time) comes first, so it stays the one that counts.
function formControl(custom) {
  return custom + ' class="form-control"';
}

// The edit control of field `f` at form index `i` on an add or edit page: the developer's
// custom edit tag or the control of its edit tag, with the field's client-side events.
function editControl(f, i, ctx) {
  const readOnly = ctx.page === 'edit' && S.flag(f, 'FldReadOnly');
  const control = f.customEdit && !readOnly ? C.editTagHtml(f, i) : builtInControl(f, i, ctx);
  return readOnly ? control : control + C.eventsHtml(f, 'x' + i);
}

// The control of a field's edit tag (or, with `search`, the value control of a search form
// named `name`).
function builtInControl(f, i, ctx) {
  const tag = editTag(f);
  const id = 'x' + i;
  const cur = 'hv_v(' + i + ')';
  const v = ctx.validation;
  const custom = titleAttribute(f) + customAttributes(f, 'FldEditCustomAttributes');
  // The framework's class of a text box, list or text area (beside a class the developer gives).
  const boxed = formControl(custom);
  const lookup = ctx.lookup;
  const multiple = isMultiple(f);
  const clientAttr = clientAttributes(v, tag === 'PASSWORD' && ctx.page === 'edit');
  const readOnly = ctx.page === 'edit' && S.flag(f, 'FldReadOnly');
  if (readOnly && S.BINARY_TYPES.has(f.adoType)) return '<span class="hv-readonly" id="' + id + '">' + storedImageHtml(f, ctx) + '</span>';
  if (readOnly) return '<span class="hv-readonly" id="' + id + '"><%= hv_Html(' + cur + ') %></span>';
  // (a form that has no dialog takes the value of a lookup table too large for its list typed)
  if (ctx.typedWhenLarge && (searchedInDialog(f, lookup, tag) || FX.isModalLookup(f, lookup, tag))) {
    const list = builtInControl(f, i, Object.assign({}, ctx, { typedWhenLarge: false }));
    const box = '<input type="text" id="' + id + '" name="' + id + '" value="<%= hv_Html(' + cur + ') %>"' + clientAttr + boxed + '>';
    return '<% If hv_LookupLarge(hv_lk' + ctx.lookupIndex + ') Then %>' + box + '<% Else %>' + list + '<% End If %>';
  }
  const modal = FX.isModalLookup(f, lookup, tag);
  if (modal || (ctx.dialogs && searchedInDialog(f, lookup, tag))) {
    const fills = multiple ? [] : fillLinks(f, lookup, ctx.formIndexOf);
    // A dialog whose records follow parent fields shows those of the parents' values.
    const filtered = parentFilteredLookup(f, lookup, ctx.oc, ctx.formIndexOf);
    // (on an add or edit form the page gives the dialog its records, searched and a page at a time)
    const dialog = FX.modalLookupControl(f, i, {
      multiple,
      lookupIndex: ctx.lookupIndex,
      fillsAttr: fillsAttr(fills),
      clientAttr,
      custom,
      rowAttrVbs: fills.length ? vbs(rowAttrSpec([], fills)) : '""',
      rowsVbs: filtered ? filtered.rowsVbs((at) => 'hv_v(' + at + ')') : '',
      parentIds: filtered ? filtered.parents.map((p) => 'x' + p.index) : [],
      server: !!ctx.dialogs,
    });
    if (modal) return dialog;
    // A lookup table too large for its options to be sent whole is searched in the dialog.
    const list = builtInControl(f, i, Object.assign({}, ctx, { dialogs: false }));
    return '<% If hv_LookupLarge(hv_lk' + ctx.lookupIndex + ') Then %>' + dialog + '<% Else %>' + list + '<% End If %>';
  }
  // A list tag without options is a text box (a check box for a single Boolean).
  let shownTag = lookup || !['RADIO', 'SELECT', 'CHECKBOX'].includes(tag) ? tag : tag === 'CHECKBOX' ? 'CHECKBOX' : 'TEXT';
  // A list in a drop-down panel is a group of radio buttons or check boxes.
  const dropdown = lookup && FX.useDropdown(f, tag);
  if (dropdown && shownTag === 'SELECT') shownTag = multiple ? 'CHECKBOX' : 'RADIO';
  switch (shownTag) {
    case 'HIDDEN':
      return '<input type="hidden" id="' + id + '" name="' + id + '" value="<%= hv_Html(' + cur + ') %>"' + custom + '>';
    case 'PASSWORD':
      return '<input type="password" id="' + id + '" name="' + id + '" value="" autocomplete="new-password"' + sizeAttr('size', S.integer(f, 'FldInputTagSize')) + maxLength(f) + FX.passwordAttributes(f) + clientAttr + boxed + '>' + FX.passwordExtras(f, i);
    case 'TEXTAREA':
      return '<textarea id="' + id + '" name="' + id + '"' + sizeAttr('cols', S.integer(f, 'FldTACols')) + sizeAttr('rows', S.integer(f, 'FldTARows')) + (FX.htmlEditor(f, tag) ? ' data-hv-editor="html"' : '') + clientAttr + boxed + '><%= hv_Html(' + cur + ') %></textarea>';
    case 'FILE': {
      if (S.BINARY_TYPES.has(f.adoType)) {
        // The stored image beside the upload on the edit page; no upload keeps it.
        const exts = S.text(f, 'FldAllowedFileExt').split(',').map((e) => e.trim().replace(/^\./, '')).filter(Boolean);
        const accept = exts.length ? ' accept="' + html(exts.map((e) => '.' + e).join(',')) + '"' : '';
        return storedImageHtml(f, ctx) + '<input type="file" id="' + id + '" name="' + id + '"' + accept + sizeAttr('size', S.integer(f, 'FldInputTagSize')) + (ctx.page === 'edit' ? '' : clientAttr) + custom + '>';
      }
      const exts = S.text(f, 'FldAllowedFileExt').split(',').map((e) => e.trim().replace(/^\./, '')).filter(Boolean);
      const accept = exts.length ? ' accept="' + html(exts.map((e) => '.' + e).join(',')) + '"' : '';
      return '<% If ' + cur + ' <> "" Then %><span class="hv-file"><%= hv_Html(' + cur + ') %></span> <% End If %><input type="file" id="' + id + '" name="' + id + '"' + (FX.uploadMultiple(f) ? ' multiple' + sizeAttr('data-hv-max-files', FX.maxFileCount(f)) : '') + accept + sizeAttr('size', S.integer(f, 'FldInputTagSize')) + (ctx.page === 'edit' ? '' : clientAttr) + custom + '>';
    }
    case 'SELECT': {
      const links = lookup ? parentLinks(f, lookup, ctx.formIndexOf) : [];
      const fills = multiple ? [] : fillLinks(f, lookup, ctx.formIndexOf);
      let out = '<select id="' + id + '" name="' + id + '"' + (multiple ? ' multiple' : '') + sizeAttr('size', S.integer(f, 'FldSelectSize')) + clientAttr + boxed + (links.length ? ' data-hv-parents="' + links.map((l) => 'x' + l.parent).join(',') + '"' : '') + fillsAttr(fills) + '>';
      if (!multiple) out += '<option value="">' + (f.pleaseSelectHtml || 'Please select') + '</option>';
      const template = lookup ? C.optionTemplate(f) : '';
      if (template) out += C.templatedOptionsCode(ctx.lookupIndex, template, cur, multiple, id, 'option', links.length || fills.length ? vbs(rowAttrSpec(links, fills)) : '""');
      else if (lookup) out += optionsCode(ctx.lookupIndex, cur, multiple, links, fills);
      return out + '</select>';
    }
    case 'RADIO':
    case 'CHECKBOX': {
      if (!lookup && tag === 'CHECKBOX' && !multiple) return '<input type="checkbox" id="' + id + '" name="' + id + '" value="1"<%= hv_Checked(' + cur + ') %>' + clientAttr + custom + '>';
      const repeat = tag === 'SELECT' ? 1 : S.integer(f, 'FldRepeatColumns', 5);
      const style = repeat > 0 ? ' style="grid-template-columns: repeat(' + repeat + ', auto)"' : '';
      const type = shownTag === 'RADIO' ? 'radio' : 'checkbox';
      const links = lookup ? parentLinks(f, lookup, ctx.formIndexOf) : [];
      const fills = type === 'radio' ? fillLinks(f, lookup, ctx.formIndexOf) : [];
      const parents = links.length ? ' data-hv-parents="' + links.map((l) => 'x' + l.parent).join(',') + '"' : '';
      const template = lookup ? C.optionTemplate(f) : '';
      const choices = template ? C.templatedOptionsCode(ctx.lookupIndex, template, cur, type === 'checkbox', id, type, vbs(rowAttrSpec(links, fills))) : lookup ? '<% hv_WriteChoices hv_lk' + ctx.lookupIndex + ', "' + id + '", "' + type + '", ' + cur + ', ' + vbs(rowAttrSpec(links, fills)) + ' %>' : '';
      const group = '<span class="hv-choices" id="' + id + '"' + style + parents + fillsAttr(fills) + clientAttr + '>' + choices + '</span>';
      return dropdown ? FX.dropdown(f, group) : group;
    }
    default: {
      const kind = dateInput(f);
      const list = lookup ? ' list="' + id + '_list"' : '';
      const fills = tag === 'TEXT' && S.flag(f, 'FldForceSelection') ? fillLinks(f, lookup, ctx.formIndexOf) : [];
      let out = '<input type="' + (kind || 'text') + '" id="' + id + '" name="' + id + '" value="<%= hv_Html(' + (kind ? 'hv_IsoDate(' + cur + ', "' + kind + '")' : cur) + ') %>"' + sizeAttr('size', S.integer(f, 'FldInputTagSize')) + (kind ? '' : maxLength(f)) + list + fillsAttr(fills) + clientAttr + boxed + '>';
      if (lookup) out += '<datalist id="' + id + '_list">' + optionsCode(ctx.lookupIndex, '""', false, [], fills) + '</datalist>';
      // A suggestion list of a set size is the page's own (a browser sizes its own list itself).
      if (lookup && tag === 'TEXT' && FX.dropdownStyle(f)) out += '<div class="hv-suggest" data-hv-for="' + id + '" style="' + FX.dropdownStyle(f) + '" hidden></div>';
      return out;
    }
  }
}

function maxLength(f) {
  const own = S.integer(f, 'FldInputTagMaxLen');
  if (own > 0) return ' maxlength="' + own + '"';
  return S.TEXT_TYPES.has(f.adoType) && !S.MEMO_TYPES.has(f.adoType) && f.size > 0 ? ' maxlength="' + f.size + '"' : '';
}

// The display text of a value (VBScript, not yet HTML-encoded): its lookup label, then its format.
function displayExpr(f, value, lookupIndex) {
  if (lookupIndex !== null && lookupIndex !== undefined) return 'hv_LookupLabel(hv_lk' + lookupIndex + ', ' + value + ', ' + (isMultiple(f) ? 'True' : 'False') + ')';
  const format = S.text(f, 'FldFormat');
  if (!FORMATS.has(format)) return value;
  if (format === 'Date/Time') {
    const n = S.integer(f, 'FldDTFormat');
    return 'hv_FormatDate(' + value + ', ' + (n >= 0 && n <= 17 ? n : 0) + ')';
  }
  if (format === 'String') {
    const fn = S.text(f, 'FldStringFunc').trim();
    if (!fn || /^Server\.HtmlEncode$/i.test(fn)) return value;
    const name = S.functionName(fn, 'The string function of ' + f.name);
    return name + '(hv_Str(' + value + '))';
  }
  const digits = Object.prototype.hasOwnProperty.call(f.settings || {}, 'FldDigitNo') ? S.integer(f, 'FldDigitNo') : -1;
  const tri = (name) => {
    const t = S.integer(f, name, -2);
    return t === -1 || t === 0 ? t : -2;
  };
  return 'hv_FormatNumber(' + value + ', ' + vbs(format) + ', ' + digits + ', ' + tri('FldLeadDigit') + ', ' + tri('FldUseParen') + ', ' + tri('FldGroupDigits') + ')';
}

// The display of field `f` on a list or view page: `value(name)` gives the VBScript of another
// field's value in the record (the hyperlink and tooltip fields).
// The settings that change how a value is shown; a field without any is shown as its text.
const VIEW_SETTINGS = new Set(['FldFormat', 'FldViewTag', 'FldHrefFld', 'FldTooltipFld', 'FldAlign', 'FldBold', 'FldItalic', 'FldViewCustomAttributes', 'FldMemoMaxLength', 'FldMemoReplaceCrLf', 'FldTAEditor']);

function plainView(f, lookupIndex) {
  if (lookupIndex !== null && lookupIndex !== undefined) return false;
  for (const k in f.settings) if (VIEW_SETTINGS.has(k)) return false;
  return true;
}

// A stored value as the page shows it and puts in its box (VBScript): a decimal at its column's
// scale on every kind (SQLite keeps 1.00 as 1).
function storedValue(f, expr) {
  return (f.adoType === 14 || f.adoType === 131 || f.adoType === 139) && f.scale > 0 ? 'hv_AtScale(' + expr + ', ' + f.scale + ')' : expr;
}

// (a number format of the field's own shows the places it sets)
function shownValue(f, expr) {
  const format = S.text(f, 'FldFormat');
  return FORMATS.has(format) && format !== 'String' ? expr : storedValue(f, expr);
}

function viewCell(f, value, ctx) {
  // (the bytes of a binary field are never read into a page: its image is the file page's)
  const binary = S.BINARY_TYPES.has(f.adoType);
  const own = binary ? '""' : shownValue(f, value(f.name));
  if (f.customView && !binary) return C.viewTagHtml(f, displayExpr(f, own, ctx.lookupIndex));
  if (plainView(f, ctx.lookupIndex)) return '<%= hv_Html(' + own + ') %>';
  return shownCell(f, value, ctx, own);
}

// viewCell() of a field whose settings change how its value is shown (`own`: its value).
function shownCell(f, value, ctx, own) {
  let textHtml;
  const shown = displayExpr(f, own, ctx.lookupIndex);
  const max = ctx.page === 'list' ? S.integer(f, 'FldMemoMaxLength') : 0;
  textHtml = max > 0 ? 'hv_Html(hv_Truncate(' + shown + ', ' + max + '))' : 'hv_Html(' + shown + ')';
  if (S.flag(f, 'FldMemoReplaceCrLf')) textHtml = 'hv_Br(' + textHtml + ')';
  // The text of an HTML editor is shown as HTML, kept to the safe tags.
  if (FX.htmlEditor(f, editTag(f))) textHtml = 'hv_SafeHtml(hv_Str(' + own + '))';
  let out;
  if (S.BINARY_TYPES.has(f.adoType)) {
    // An image kept in the database: read from the table's file page by the record's keys.
    const image = ctx.storedImage ? ctx.storedImage(f) : null;
    out = image ? '<% If ' + image.presentVbs + ' Then %><img src="<%= hv_Html(' + image.srcVbs + ') %>"' + imageAttrs(f) + '><% End If %>' : '';
  } else if (S.text(f, 'FldViewTag').toUpperCase() === 'IMAGE' && FX.uploadMultiple(f)) {
    // Several uploaded images: one IMG each.
    const folder = uploadFolder(f, ctx.projectUploadFolder);
    out = '<% hv_WriteImages ' + own + ', ' + (folder || '""') + ', ' + vbs(S.text(f, 'FldAlt')) + ', ' + Math.max(0, S.integer(f, 'FldImageWidth')) + ', ' + Math.max(0, S.integer(f, 'FldImageHeight')) + ', ' + (S.flag(f, 'FldViewResizeImage') ? 'True' : 'False') + ' %>';
  } else if (S.text(f, 'FldViewTag').toUpperCase() === 'IMAGE') {
    const folder = uploadFolder(f, ctx.projectUploadFolder);
    // (upload folders are relative to the application root)
    const src = folder ? 'hv_RootUrl() & ' + folder + ' & hv_Str(' + own + ')' : 'hv_Str(' + own + ')';
    out = '<% If hv_Str(' + own + ') <> "" Then %><img src="<%= hv_Html(hv_SafeUrl(' + src + ')) %>"' + imageAttrs(f) + '><% End If %>';
  } else {
    out = '<%= ' + textHtml + ' %>';
  }
  const href = S.text(f, 'FldHrefFld');
  if (href) {
    const target = S.text(f, 'FldTarget');
    const url = vbs(S.text(f, 'FldAPrefix')) + ' & hv_Str(' + hrefValue(f, href, value, ctx) + ') & ' + vbs(S.text(f, 'FldASuffix'));
    out = '<a href="<%= hv_Html(hv_SafeUrl(' + url + ')) %>"' + (target ? ' target="' + html(target) + '"' : '') + customAttributes(f, 'FldACustomAttributes') + '>' + out + '</a>';
  }
  const tooltip = S.text(f, 'FldTooltipFld');
  const style = [];
  const align = S.text(f, 'FldAlign').toLowerCase();
  if (['left', 'center', 'right', 'justify'].includes(align)) style.push('text-align: ' + align);
  if (S.flag(f, 'FldBold')) style.push('font-weight: bold');
  if (S.flag(f, 'FldItalic')) style.push('font-style: italic');
  const viewAttrs = S.text(f, 'FldViewTag').toUpperCase() === 'IMAGE' ? '' : customAttributes(f, 'FldViewCustomAttributes');
  // A tooltip of a set width is a box of the page's own; else the browser's.
  const box = tooltip && FX.tooltipWidth(f) > 0;
  if (style.length || tooltip || viewAttrs)
    out = '<div' + (box ? ' class="hv-tooltip-host" tabindex="0"' : '') + (style.length ? ' style="' + style.join('; ') + '"' : '') + (tooltip && !box ? ' title="<%= hv_Html(' + value(tooltip) + ') %>"' : '') + viewAttrs + '>' + out + (box ? FX.tooltipBox(f, value(tooltip)) : '') + '</div>';
  return out;
}

// The image a binary field holds, shown on its edit form (where its view tag is IMAGE).
function storedImageHtml(f, ctx) {
  const image = ctx.page === 'edit' && ctx.storedImage ? ctx.storedImage(f) : null;
  return image ? '<% If ' + image.presentVbs + ' Then %><span class="hv-file"><img src="<%= hv_Html(' + image.srcVbs + ') %>"' + imageAttrs(f) + '></span> <% End If %>' : '';
}

// The attributes of an IMG of the IMAGE view tag: its width and height (kept within them, its
// proportions kept, with "Resize image"), its alt text and the custom attributes.
function imageAttrs(f) {
  const size = S.flag(f, 'FldViewResizeImage') ? FX.resizedImageAttrs(f) : sizeAttr('width', S.integer(f, 'FldImageWidth')) + sizeAttr('height', S.integer(f, 'FldImageHeight'));
  return size + ' alt="' + (f.altHtml !== undefined ? f.altHtml : html(S.text(f, 'FldAlt'))) + '"' + customAttributes(f, 'FldViewCustomAttributes');
}

// The value a hyperlink takes from its HREF field: the stored value ("Original field value"), else
// the field's shown text (its lookup label where the page loads its lookup, else its format).
function hrefValue(f, href, value, ctx) {
  if (S.flag(f, 'FldHrefFldOrig') || !ctx.fieldOf) return value(href);
  const other = ctx.fieldOf(href);
  if (!other) return value(href);
  const lookupIndex = other === f ? ctx.lookupIndex : ctx.lookupIndexOf ? ctx.lookupIndexOf(other) : undefined;
  return displayExpr(other, value(other.name), lookupIndex);
}

// Whether the searches of a field compare its lookup label (the lookup record's first display
// field, typed in a text box) rather than its stored value: a lookup searched by its display
// value ("Text input for search"), and a lookup that sorts by its display value searched with a
// text operator, fixed or one the visitor may choose ("USER SELECT" offers them there).
function searchesLabel(f, oc) {
  if (FX.searchesDisplay(f) && oc.tableRef) return true;
  const op1 = chosenOperator(f, 'FldSrchOpr', false);
  return (TEXT_OPERATORS.includes(op1) || op1 === 'USER SELECT') && !!oc.lookup && FX.sortsByDisplay(f, oc);
}

// The search of a field on the list page (VBScript lines): its operators (fixed, or chosen by
// the user from the field's list), both values and the conjunction.
function searchCode(f, ctx) {
  const n = f.n;
  const op1 = chosenOperator(f, 'FldSrchOpr', false);
  const op2 = chosenOperator(f, 'FldSrchOpr2', true);
  const opExpr = (op, name, second) => (op === 'USER SELECT' ? 'hv_Operator(Request.QueryString("' + name + n + '"), ' + vbs(searchOperators(f, second).join('|')) + ')' : vbs(op));
  const byDisplay = searchesLabel(f, ctx);
  const col = vbs(byDisplay ? FX.displayColumn(f, ctx) : ctx.column ? ctx.column(f) : ctx.q(f.name));
  const type = byDisplay ? 202 : ctx.paramType(f);
  return 'where = hv_FieldSearch(cmd, where, ' + col + ', ' + type + ', ' + opExpr(op1, 'so', false) + ', Request.QueryString("z' + n + '"), Request.QueryString("c' + n + '"), ' + opExpr(op2, 'sp', true) + ', Request.QueryString("y' + n + '"))\n';
}

// The controls of a field on a search form (advanced or extended): operator, value(s), with the
// stored default values when the request has none.
function searchControls(f, ctx) {
  const n = f.n;
  const op1 = chosenOperator(f, 'FldSrchOpr', false);
  const op2 = chosenOperator(f, 'FldSrchOpr2', true);
  const value = (name, def) => {
    const d = S.text(f, def).trim();
    return d ? 'hv_QueryOr("' + name + n + '", ' + S.vbsExpression(d, 'The search default value of ' + f.name) + ')' : 'Request.QueryString("' + name + n + '")';
  };
  const operatorHtml = (op, name, second) => {
    if (op !== 'USER SELECT') return op ? '<span class="hv-operator">' + html(op) + '</span> ' : '';
    const opts = searchOperators(f, second)
      .map((o) => '<option value="' + html(o) + '"<%= hv_Selected(Request.QueryString("' + name + n + '"), ' + vbs(o) + ') %>>' + html(o) + '</option>')
      .join('');
    return '<select name="' + name + n + '" class="hv-operator form-control input-sm">' + (second ? '<option value=""></option>' : '') + opts + '</select> ';
  };
  const input = (name, def) => {
    const typed = ctx.oc ? searchesLabel(f, ctx.oc) : FX.searchesDisplay(f);
    const box = '<input type="text" id="' + name + n + '" name="' + name + n + '" value="<%= hv_Html(' + value(name, def) + ') %>" class="form-control input-sm">';
    if (ctx.lookupIndex === null || ctx.lookupIndex === undefined || typed) return box;
    const select = '<select id="' + name + n + '" name="' + name + n + '" class="form-control input-sm"><option value=""></option>' + optionsCode(ctx.lookupIndex, value(name, def), false, []) + '</select>';
    // (a lookup table too large for its options to be sent whole: its value typed)
    const lookup = ctx.oc && ctx.oc.lookup ? ctx.oc.lookup(f) : null;
    return lookup && lookup.kind === 'table' ? '<% If hv_LookupLarge(hv_lk' + ctx.lookupIndex + ') Then %>' + box + '<% Else %>' + select + '<% End If %>' : select;
  };
  let out = operatorHtml(op1, 'so', false) + input('z', 'FldSrchDefault');
  if (op1 === 'BETWEEN') out += ' <span class="hv-between">and</span> ' + input('y', 'FldSrchDefault2');
  else if (op2) {
    out +=
      ' <select name="c' + n + '" class="hv-conjunction form-control input-sm"><option value="AND"<%= hv_Selected(Request.QueryString("c' + n + '"), "AND") %>>AND</option><option value="OR"<%= hv_Selected(Request.QueryString("c' + n + '"), "OR") %>>OR</option></select> ' +
      operatorHtml(op2, 'sp', true) +
      input('y', 'FldSrchDefault2');
  } else if (op1 === 'USER SELECT') out += ' <span class="hv-between">and</span> ' + input('y', 'FldSrchDefault2');
  return out;
}

// The labels of a table lookup for the given link values only (a VBScript expression giving rows
// as hv_LookupRows): its records whose link value is one of `valuesVbs` (an array), bound as
// parameters, on `connVbs` where the lookup table is in the page's database; never narrowed by the
// lookup's filter; of a lookup table with an owner field, the user's records among them, and with
// display fields by language, the visitor's language's. With `offered`, those among the options
// (the filter applied): whether a posted value is one of them.
function labelRowsVbs(f, lookup, oc, valuesVbs, connVbs = 'conn', offered = false) {
  const mark = '\u0001';
  const texts = (offered ? lookup.textsWith : lookup.labelTextsWith)([oc.q(S.text(f, 'FldLinkFld')) + ' IN (' + mark + ')']);
  const cut = (keep) => new Map([...texts].map(([id, t]) => [id, keep(t, t.indexOf(mark))]));
  const head = cut((t, at) => t.slice(0, at));
  const tail = cut((t, at) => t.slice(at + 1));
  // (the parts of a multiple value are texts; a single value has the field's own type)
  const part = offered ? '|offered' : '';
  const start = (lookup.connVbs || connVbs) + ', ' + lookup.vbsOf(head, part + '|head') + ', ' + lookup.vbsOf(tail, part + '|tail') + ', ' + lookup.display.length + ', ';
  const shown = (isMultiple(f) ? 202 : oc.paramType(f)) + ', ' + valuesVbs;
  if (lookup.ownerArgsVbs) return 'hv_OwnedValuesLookupRows(' + start + shown + ', ' + lookup.ownerArgsVbs + ')';
  return 'hv_ValuesLookupRows(' + start + 'Array(), Array(), ' + shown + ')';
}

// The load of a table lookup for the records a page shows only (a VBScript statement): the
// labels of the link values in column `col` of the page's record set `rs` (the record's own on a
// record page; with `rowsVbs`, the set's first rows records, every one for -1, which the statement
// reads ahead and then goes back to the first).
function shownLookupLoad(f, lookup, oc, n, col, rowsVbs = '1', rs = 'rs', connVbs = 'conn') {
  if (!lookup || lookup.kind !== 'table' || !lookup.sql) return '';
  return 'hv_lk' + n + ' = ' + labelRowsVbs(f, lookup, oc, 'hv_ShownValues(' + rs + ', ' + col + ', ' + (isMultiple(f) ? 'True' : 'False') + ', ' + rowsVbs + ')', connVbs);
}

// Whether a table lookup's options may leave out values already stored: it has a filter, or its
// table an owner field (another user's record is none of the user's options).
function filteredLookup(f, lookup) {
  return !!lookup && lookup.kind === 'table' && !!lookup.sql && S.text(f, 'FldLinkFilter').trim() !== '';
}
function keepsStoredValue(f, lookup) {
  return filteredLookup(f, lookup) || (!!lookup && lookup.kind === 'table' && !!lookup.sql && !!lookup.ownerArgsVbs);
}

// The rows a form adds to a lookup's options for the stored values `valuesVbs` (an array) that
// the options may leave out (a VBScript expression, hv_WithChoices' `more`): their labels, never
// narrowed by the filter; of a lookup table with an owner field, a value whose record the user
// may not read under its own text, so that it stays chosen while nothing of its record shows.
function keptRowsVbs(f, lookup, oc, valuesVbs, connVbs = 'conn') {
  const labels = labelRowsVbs(f, lookup, oc, valuesVbs, connVbs);
  if (!lookup.ownerArgsVbs) return labels;
  const columns = 1 + lookup.display.length + parentPairCount(f) + lookup.fills.length;
  return 'hv_KeptRows(' + labels + ', ' + valuesVbs + ', ' + columns + ')';
}

// A form's lookup with the value `valueVbs` kept among its options where they leave it out (a
// VBScript statement after the options' load; "" for lookups that leave out none), so that a
// stored value stays chosen and its record can be saved unchanged; of a lookup whose options
// were not read (hv_LookupLarge), the label of the value. `fromVbs`: the options as loaded, where
// each row of a form keeps its own value (the lookup's own by default).
function keptChoiceLoad(f, lookup, oc, n, valueVbs, fromVbs = 'hv_lk' + n, connVbs = 'conn') {
  if (!lookup || lookup.kind !== 'table' || !lookup.sql) return '';
  const values = 'hv_ValueList(' + valueVbs + ', ' + (isMultiple(f) ? 'True' : 'False') + ')';
  const load = 'hv_lk' + n + ' = hv_WithChoices(' + fromVbs + ', ' + keptRowsVbs(f, lookup, oc, values, connVbs) + ', True)';
  return keepsStoredValue(f, lookup) ? load : 'If hv_LookupLarge(' + fromVbs + ') Then ' + load;
}

module.exports = {
  shownLookupLoad,
  labelRowsVbs,
  filteredLookup,
  keepsStoredValue,
  keptRowsVbs,
  keptChoiceLoad,
  lookupPageVbs,
  searchedInDialog,
  LOOKUP_LIMIT,
  editTag,
  searchOperators,
  lookupOf,
  lookupLoad,
  validation,
  serverCheck,
  editControl,
  uploadFolder,
  viewCell,
  storedValue,
  displayExpr,
  searchCode,
  searchControls,
  isMultiple,
  dateInput,
  parentFilteredLookup,
  rowAttrSpec,
  fillLinks,
  GenerationError,
};

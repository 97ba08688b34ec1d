'use strict';
// Readers of the object and field settings the workbench stores as text: the field's user values,
// the multi-page labels, the ADO type classes, and the developer's own expressions.

const { GenerationError } = require('./errors');

const TEXT_TYPES = new Set([8, 72, 129, 130, 200, 201, 202, 203]);
const MEMO_TYPES = new Set([201, 203]);
const NUMERIC_TYPES = new Set([2, 3, 4, 5, 6, 14, 16, 17, 18, 19, 20, 21, 131, 139]);
const INTEGER_TYPES = new Set([2, 3, 16, 17, 18, 19, 20, 21]);
const DATE_TYPES = new Set([7, 133, 134, 135, 146]);
const BOOLEAN_TYPES = new Set([11]);
const BINARY_TYPES = new Set([128, 204, 205]);

// A setting of an object or field: its stored value, or the default when the data leaves it out
// (the data holds only values that differ from their defaults).
function setting(o, name, byDefault) {
  const s = o.settings;
  return s && Object.prototype.hasOwnProperty.call(s, name) ? s[name] : byDefault;
}

function text(o, name) {
  return String(setting(o, name, '') ?? '');
}

// A Boolean setting; texts "true", "1", "-1" and "yes" count as true.
function truthy(v) {
  if (v === true) return true;
  if (v === false || v === undefined || v === null || v === '' || v === 0) return false;
  return ['true', '1', '-1', 'yes'].includes(String(v).toLowerCase());
}

function flag(o, name) {
  return truthy(setting(o, name, false));
}

// An object's options of its pages, by name: the project's value (named by `globals`) while the
// object uses the global options (read once), else its own.
function objectOptions(obj, projectSettings, globals) {
  const global = flag(obj, 'TblOptionsUseGlobal') ? projectSettings || {} : null;
  return (name) => (global && globals[name] ? global[globals[name]] : setting(obj, name, undefined));
}

function integer(o, name, byDefault = 0) {
  const n = Number(setting(o, name, byDefault));
  return Number.isFinite(n) ? Math.trunc(n) : byDefault;
}

// Splits a stored list at `delimiter` outside double quotes; a quoted item loses its quotes and
// its doubled quotes become one. With `blanks`, a blank outside quotes also separates items.
function splitQuoted(value, delimiter, blanks) {
  const items = [];
  let item = '';
  let quoted = false;
  let started = false;
  const s = String(value);
  for (let i = 0; i < s.length; i++) {
    const c = s[i];
    if (quoted) {
      if (c === '"' && s[i + 1] === '"') {
        item += '"';
        i++;
      } else if (c === '"') quoted = false;
      else item += c;
    } else if (c === '"') {
      quoted = true;
      started = true;
    } else if (c === delimiter || (blanks && c === ' ')) {
      if (blanks && c === ' ' && !started && item === '') continue;
      items.push(item);
      item = '';
      started = false;
    } else {
      item += c;
      started = true;
    }
  }
  if (started || item !== '' || items.length) items.push(item);
  return items;
}

// The user values of a field: pairs joined by "|" (also line breaks), each `"value","label"`.
// A "|" inside double quotes belongs to the value or label; a piece that is not exactly two
// items is skipped, and the list ends at the first empty piece.
function userValues(stored) {
  const textValue = String(stored || '')
    .replace(/^[\s]+|[\s]+$/g, '')
    .replace(/\r\n|\r|\n/g, '|');
  const pieces = [];
  let piece = '';
  let quoted = false;
  for (const c of textValue) {
    if (c === '"') quoted = !quoted;
    if (c === '|' && !quoted) {
      pieces.push(piece);
      piece = '';
    } else piece += c;
  }
  pieces.push(piece);
  const pairs = [];
  // n: the item's number among the items (the number of its label's translations).
  for (let i = 0; i < pieces.length; i++) {
    if (pieces[i] === '') break;
    const items = splitQuoted(pieces[i], ',', false);
    if (items.length === 2) pairs.push({ value: items[0], label: items[1], n: i + 1 });
  }
  return pairs;
}

// The labels of the form pages, in page order ("|"-delimited, a blank outside quotes separates too).
function pageLabels(stored) {
  const s = String(stored || '');
  return s.trim() === '' ? [] : splitQuoted(s, '|', true);
}

// A VBScript expression of the developer's (a default value, a custom value, arguments): used as
// written, in parentheses. It must stay on one line and inside its script block.
function vbsExpression(value, what) {
  const t = String(value).trim();
  if (/[\r\n\u2028\u2029]/.test(t) || t.includes('%>') || t.includes('<%'))
    throw new GenerationError(what + ' holds a line break or a script delimiter: ' + JSON.stringify(t));
  return '(' + t + ')';
}

// The SQL of a table filter: a filter that is one double-quoted server-script string (as the
// Filter Editor writes it) is its text; any other is taken as written.
function filterSql(stored) {
  const t = String(stored || '').trim();
  const m = /^"((?:[^"]|"")*)"$/.exec(t);
  return m ? m[1].replace(/""/g, '"').trim() : t;
}

// A filter of the developer's as the Filter Editor asks for it: a double-quoted server-script
// string that the site puts into the WHERE part of its SQL. One literal ("Country <> 'UK'") is
// its text, known when the site is made: `{ sql }`. A string expression, a literal joined by "&"
// to server script ("State = " & hv_SqlText(Request.QueryString("state"))), is the developer's
// own code, evaluated by the page each time it runs: `{ vbs }` (a VBScript expression). Anything
// else is SQL as written. `what` names the setting in an error.
function filterOf(stored, what) {
  const t = String(stored || '').trim();
  const m = /^"((?:[^"]|"")*)"(.*)$/s.exec(t);
  if (!m) return { sql: t };
  if (m[2].trim() === '') return { sql: m[1].replace(/""/g, '"').trim() };
  if (m[2].trim().startsWith('&')) return { vbs: vbsExpression(t, what) };
  return { sql: t };
}

// A JavaScript expression of the developer's (the client-side arguments), placed in a script
// element: it must not end that element or the server script block.
function jsExpression(value, what) {
  const t = String(value).trim();
  if (/<\/|<!--|%>|<%/.test(t))
    throw new GenerationError(what + ' holds "</", "<!--" or a script delimiter: ' + JSON.stringify(t));
  return '(' + t.replace(/[\u2028\u2029]/g, ' ') + ')';
}

// A function name of the developer's (custom validation, string function): a plain identifier,
// dotted names allowed.
function functionName(value, what) {
  const t = String(value).trim();
  if (!/^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)*$/.test(t))
    throw new GenerationError(what + ' is not a function name: ' + JSON.stringify(t));
  return t;
}

module.exports = {
  TEXT_TYPES,
  MEMO_TYPES,
  NUMERIC_TYPES,
  INTEGER_TYPES,
  DATE_TYPES,
  BOOLEAN_TYPES,
  BINARY_TYPES,
  setting,
  text,
  truthy,
  flag,
  objectOptions,
  integer,
  splitQuoted,
  userValues,
  pageLabels,
  vbsExpression,
  filterSql,
  filterOf,
  jsExpression,
  functionName,
};

'use strict';
// Custom fields: a field the developer gives an SQL expression (FldSQL). The pages select it as
// "(expression) AS <name>", search and sort on the expression, and never write it: it is left
// off the add forms and shown read-only on the edit forms.

const S = require('./settings');
const { GenerationError } = require('./errors');

function expressionOf(f) {
  return String((f.settings || {}).FldSQL || '').trim();
}

function isCustom(f) {
  const sql = f.settings && f.settings.FldSQL;
  return !!sql && expressionOf(f) !== '';
}

// Marks a custom field as never written (a field once marked stays so when its object's
// context is made again). False, and the field left as it is, when its expression holds a line
// break or a script delimiter: the object's pages are then refused (refusal()).
function prepareField(f) {
  if (!isCustom(f) || f.custom) return true;
  const sql = expressionOf(f);
  if (/[\r\n\u2028\u2029]/.test(sql) || sql.includes('%>') || sql.includes('<%')) return false;
  f.custom = true;
  f.add = false;
  f.settings.FldReadOnly = true;
  for (const n of ['FldMultiUpdate', 'FldAddOption', 'FldAutoUpdateValue', 'FldDefaultValue']) delete f.settings[n];
  return true;
}

// The error that refuses an object's pages for custom field f (one prepareField() gave false for).
function refusal(f, objectName) {
  return new GenerationError('The expression of the custom field ' + f.name + ' of ' + objectName + ' holds a line break or a script delimiter.');
}

// What a condition or sort names for the field: its expression, else its quoted name.
function columnSql(q, f) {
  return f && f.custom ? '(' + expressionOf(f) + ')' : q(f.name);
}

// A column of a SELECT list for the field named `name` (`field` finds it): the expression
// under the field's name for a custom field.
function selectItem(q, field, name, prefix) {
  return columnItem(q, field(name), name, prefix);
}

// The same for a field (undefined: a column the object has no field of, by its name): a text
// column that its driver hands over as bytes (SQLite's "BLOB SUB_TYPE TEXT") is read as text.
function columnItem(q, f, name, prefix) {
  if (f && f.custom) return '(' + expressionOf(f) + ') AS ' + q(f.name);
  if (f && f.textInBytes) return 'CAST(' + (prefix || '') + q(f.name) + ' AS TEXT) AS ' + q(f.name);
  return (prefix || '') + q(f ? f.name : name);
}

// Whether a field's column is selected otherwise than by its name.
function selectedByExpression(f) {
  return Boolean(f && (f.custom || f.textInBytes));
}

module.exports = { isCustom, prepareField, refusal, columnSql, selectItem, columnItem, selectedByExpression, expressionOf };

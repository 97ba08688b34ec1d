'use strict';
// Field settings of the list page and of the record writes: the fields an export carries
// (Export), each list column's width and wrapping (Width, Wrap), and the value a field takes on
// every add and edit whatever the form posts (Auto-Update Value).

const S = require('./settings');
const { GenerationError } = require('./errors');

// The fields of the list's exports: those whose Export is ticked (`ticked`: the object's fields
// with Export, in order), else (no field ticked) the list's own fields.
function exportFields(listFields, ticked) {
  const exported = [];
  for (let i = 0; i < ticked.length; i++) if (!S.BINARY_TYPES.has(ticked[i].adoType)) exported.push(ticked[i]);
  return exported.length ? exported : listFields;
}

// The attributes of a field's list heading and cells: its width (a number of pixels or a CSS
// length) on the heading, and no line breaks in its cells unless Wrap is on.
function columnAttrs(f, objectName) {
  const width = S.text(f, 'FldWidth').trim();
  let css = '';
  if (width) {
    const m = /^(\d+(?:\.\d+)?)\s*(px|%|em|rem|pt|ch|vw)?$/i.exec(width);
    if (!m || Number(m[1]) <= 0) throw new GenerationError('The width of ' + f.name + ' of ' + objectName + ' is not a length: ' + JSON.stringify(width));
    css = 'width:' + m[1] + (m[2] ? m[2].toLowerCase() : 'px');
  }
  const nowrap = !S.flag(f, 'FldWrap');
  if (!css) return nowrap ? NOWRAP : WRAP;
  return {
    headAttr: ' style="' + css + '"',
    cellAttr: nowrap ? NOWRAP.cellAttr : '',
  };
}
// (the attributes of a column without a width; shared, never changed)
const NOWRAP = Object.freeze({ headAttr: '', cellAttr: ' style="white-space:nowrap"' });
const WRAP = Object.freeze({ headAttr: '', cellAttr: '' });

// The named values of the Auto-Update Value list, by their names without case, blanks and
// underscores; any other value is the developer's own server expression.
const AUTO_VALUES = {
  NOW: 'Now()',
  CURRENTDATETIME: 'Now()',
  CURRENTDATE: 'Date()',
  TODAY: 'Date()',
  CURRENTTIME: 'Time()',
  CURRENTUSER: 'hv_Str(Session("hv_UserName"))',
  CURRENTUSERNAME: 'hv_Str(Session("hv_UserName"))',
  USERNAME: 'hv_Str(Session("hv_UserName"))',
  CURRENTUSERIP: 'hv_Str(Request.ServerVariables("REMOTE_ADDR"))',
  USERIP: 'hv_Str(Request.ServerVariables("REMOTE_ADDR"))',
};

// The server's value of a field's Auto-Update Value (VBScript), or '' when it has none.
function autoUpdateVbs(f, objectName) {
  const stored = S.text(f, 'FldAutoUpdateValue').trim();
  if (!stored) return '';
  const named = AUTO_VALUES[stored.replace(/[\s_]/g, '').toUpperCase()];
  if (named) return named;
  return S.vbsExpression(stored, 'The auto-update value of ' + f.name + ' of ' + objectName);
}

// The fields an add or edit writes with their auto-update values: [{ field, valueVbs }].
function autoUpdates(oc) {
  const out = [];
  for (const f of oc.fields) {
    if (f.autoIncrement || f.custom || S.BINARY_TYPES.has(f.adoType)) continue;
    const valueVbs = autoUpdateVbs(f, oc.obj.name);
    if (valueVbs) out.push({ field: f, valueVbs });
  }
  return out;
}

module.exports = { exportFields, columnAttrs, autoUpdateVbs, autoUpdates };

'use strict';
// The developer's server events, client scripts and custom templates, placed in the pages where
// their names say: Page_Loading and Page_Unloaded around every page, Page_Load and Page_Unload
// around an object's pages, Recordset_Selecting and Recordset_Selected around the list's select,
// Row_Rendering before each row, the Row_* events around each insert, update and delete (those
// ending in "ing" can stop it by returning False), Form_CustomValidate before a form is sent,
// the table's startup scripts, and the Header and Footer templates of the list and view pages.
//
// A server event is code of the project: it goes into the page as written. Code that defines
// the event's own procedure (the shape of its default code) is placed as it stands and the
// procedure is called; any other code becomes the body of that procedure. Code that would end
// the page's script block, or that defines other procedures but not the event's, is refused
// with an error line naming the object and the event, and the page is not written.

const { GenerationError } = require('./errors');
const F = require('./fields');
const S = require('./settings');
const { vbs } = require('./escape');

// The server events: procedure kind and the arguments the page passes.
const SERVER_EVENTS = {
  Page_Loading: { fn: false, params: '' },
  Page_Unloaded: { fn: false, params: '' },
  Page_Unload: { fn: false, params: '' },
  Recordset_Selecting: { fn: false, params: 'sFilter' },
  Recordset_Selected: { fn: false, params: 'rs' },
  Row_Rendering: { fn: false, params: '' },
  Row_Inserting: { fn: true, params: '' },
  Row_Inserted: { fn: false, params: '' },
  Row_Updating: { fn: true, params: '' },
  Row_Updated: { fn: false, params: '' },
  Row_Deleting: { fn: true, params: '' },
  Row_Deleted: { fn: false, params: '' },
};

// The messages a form shows when an event stopped its write.
const CANCELLED = { add: 'Insert cancelled', edit: 'Update cancelled' };

function storedCode(codes, scriptType, codeType, name, table) {
  if (!codes || !codes.length) return '';
  const c = table === undefined ? codes.find((x) => x.scriptType === scriptType && x.codeType === codeType && x.name === name) : tableCode(codes, scriptType, codeType, name, table);
  return c ? String(c.code || '').trim() : '';
}

// The first of the codes of that script type, code type and name for the table (letter case
// aside), or undefined. Each page asks for its table's codes by name: a long list of codes is
// grouped by table once, so a project with codes for many tables is not searched whole for
// each page.
const codesByTable = new WeakMap(); // list of codes -> Map of table (lower case) -> its codes in order

function tableCode(codes, scriptType, codeType, name, table) {
  const list = codes || [];
  const same = (x) => x.scriptType === scriptType && x.codeType === codeType && x.name === name;
  // (a short list is searched: grouping it would cost more than it saves)
  if (list.length < 16) return list.find((x) => same(x) && String(x.table).toLowerCase() === String(table).toLowerCase());
  let byTable = codesByTable.get(list);
  if (!byTable) {
    byTable = new Map();
    for (const x of list) {
      if (!x) continue;
      const key = String(x.table).toLowerCase();
      if (!byTable.has(key)) byTable.set(key, []);
      byTable.get(key).push(x);
    }
    codesByTable.set(list, byTable);
  }
  return (byTable.get(String(table).toLowerCase()) || []).find(same);
}

// The codes of a page kind (their id), one list for each kind and list of codes.
const codeGroups = new WeakMap(); // list of codes -> Map of id -> its codes
const NO_CODES = Object.freeze([]);
function codesOf(codes, id) {
  if (!codes || !codes.length) return NO_CODES;
  let groups = codeGroups.get(codes);
  if (!groups) codeGroups.set(codes, (groups = new Map()));
  if (!groups.has(id)) groups.set(id, codes.filter((c) => String(c.id) === id));
  return groups.get(id);
}

function defines(code, name) {
  return new RegExp('^[ \\t]*(?:(?:public|private)[ \\t]+)?(sub|function)[ \\t]+' + name + '\\b', 'im').exec(code);
}

// The procedure of a server event (VBScript), or '' when no code is stored.
function serverProcedure(code, name, owner) {
  if (!code) return '';
  const spec = SERVER_EVENTS[name];
  const what = 'The server event ' + name + ' of ' + owner;
  if (code.includes('%>') || code.includes('<%'))
    throw new GenerationError(what + ' holds a script delimiter ("<%" or "%>"); the page is not written.');
  const own = defines(code, name);
  if (own) {
    if (spec.fn && own[1].toLowerCase() !== 'function')
      throw new GenerationError(what + ' defines ' + name + ' as a Sub; it must be a Function that returns True or False.');
    return code;
  }
  if (/^[ \t]*(?:(?:public|private)[ \t]+)?(?:sub|function|class)[ \t]+\w/im.test(code))
    throw new GenerationError(what + ' defines other procedures but not ' + name + '; the page is not written.');
  const head = (spec.fn ? 'Function ' : 'Sub ') + name + '(' + spec.params + ')';
  const body = spec.fn ? '\t' + name + ' = True\n' + code : code;
  return head + '\n' + body + '\n' + (spec.fn ? 'End Function' : 'End Sub');
}

// A client script of the developer's: placed in a script element, which it must not end.
function clientCode(code, what) {
  if (/<\/script|<!--|<%|%>/i.test(code))
    throw new GenerationError(what + ' holds "</script", "<!--" or a script delimiter; the page is not written.');
  return code;
}

// A custom template: markup with the page's script blocks, which must be whole.
function templateCode(code, what) {
  let depth = 0;
  for (const m of code.matchAll(/<%|%>/g)) {
    depth += m[0] === '<%' ? 1 : -1;
    if (depth < 0 || depth > 1) break;
  }
  if (depth !== 0) throw new GenerationError(what + ' opens or closes a script block ("<%", "%>") without its pair; the page is not written.');
  return code;
}

// Page_Load: placed where the page starts, as before; code that defines the procedure is called.
function pageLoad(code, owner) {
  if (!code) return '';
  if (code.includes('%>') || code.includes('<%'))
    throw new GenerationError('The server event Page_Load of ' + owner + ' holds a script delimiter ("<%" or "%>"); the page is not written.');
  return defines(code, 'Page_Load') ? code + '\nPage_Load' : code;
}

// What functions.asp takes: the global events' procedures and the call of Page_Loading, which
// thereby runs at the start of every page that includes it.
function siteEvents(codes) {
  const global = storedCode(codes, 'Server', 'Global', 'Global Code');
  if (global.includes('%>') || global.includes('<%'))
    throw new GenerationError('The server Global Code of the project holds a script delimiter ("<%" or "%>"); no page is written.');
  for (const name of ['Global Code', 'Startup Script'])
    clientCode(storedCode(codes, 'Client', 'Global', name), 'The client ' + name + ' of the project');
  const loading = serverProcedure(storedCode(codes, 'Server', 'Global', 'Page_Loading'), 'Page_Loading', 'the project');
  const unloaded = serverProcedure(storedCode(codes, 'Server', 'Global', 'Page_Unloaded'), 'Page_Unloaded', 'the project');
  const lines = [];
  if (loading || unloaded)
    lines.push("' True when a server event answered False: the action it guards is not taken.",
      'Function hv_EventFalse(v)', '\thv_EventFalse = False', '\tIf VarType(v) = vbBoolean Then hv_EventFalse = Not v', 'End Function');
  if (loading) lines.push(loading);
  if (unloaded) lines.push(unloaded);
  if (loading) lines.push('Page_Loading');
  return {
    globalEventsVbs: lines.length ? lines.join('\n') + '\n' : '',
    pageUnloadedVbs: unloaded ? 'Page_Unloaded\n' : '',
    hasEventHelper: lines.length > 0,
  };
}

// Adds the object's events to a page's context (ctx: the page's values; values: the list
// page's own layer, else ctx itself).
function pageEvents(site, oc, page, ctx, values) {
  const obj = oc.obj;
  const owner = obj.name;
  const server = (name) => serverProcedure(storedCode(site.codes, 'Server', 'Table', name, owner), name, owner);
  const procedures = [];
  const used = (name) => {
    const p = server(name);
    if (p) procedures.push(p);
    return p !== '';
  };
  const v = values || ctx;
  const end = [];
  if (used('Page_Unload')) end.push('Page_Unload');
  if (site.events && site.events.pageUnloadedVbs) end.push('Page_Unloaded');
  if (page === 'list') {
    if (used('Recordset_Selecting')) v.whereVbs = (v.whereVbs || '') + 'Recordset_Selecting where\n';
    v.recordsetSelectedVbs = used('Recordset_Selected') ? 'Recordset_Selected rs\n' : '';
    v.rowRenderingVbs = used('Row_Rendering') ? '\tRow_Rendering\n' : '';
  }
  if (page === 'add' || page === 'edit') {
    const before = page === 'add' ? 'Row_Inserting' : 'Row_Updating';
    const after = page === 'add' ? 'Row_Inserted' : 'Row_Updated';
    if (used(before))
      ctx.checkVbs = (ctx.checkVbs || '') + '\tIf hv_errors = "" Then\n\t\tIf hv_EventFalse(' + before + '()) Then hv_errors = hv_AddError(hv_errors, "' + CANCELLED[page] + '")\n\tEnd If\n';
    if (used(after)) ctx.auditAfterVbs = (ctx.auditAfterVbs || '') + '\t\t' + after + '\n';
  }
  // (a deleted record's files are removed by the table's delete routine)
  for (const target of page === 'delete' ? [ctx, ctx.multiDelete].filter(Boolean) : []) {
    // The delete runs only when Row_Deleting lets it; Row_Deleted follows it.
    const deleting = target === ctx ? used('Row_Deleting') : procedures.some((p) => defines(p, 'Row_Deleting'));
    const deleted = target === ctx ? used('Row_Deleted') : procedures.some((p) => defines(p, 'Row_Deleted'));
    if (deleted) target.auditAfterVbs = (target.auditAfterVbs || '') + '\tRow_Deleted\n';
    if (deleting) {
      target.auditBeforeVbs = '\tIf Not hv_EventFalse(Row_Deleting()) Then\n' + (target.auditBeforeVbs || '');
      target.auditAfterVbs = (target.auditAfterVbs || '') + '\tEnd If\n';
    }
  }
  const helper = procedures.length && !(site.events && site.events.hasEventHelper)
    ? "' True when a server event answered False: the action it guards is not taken.\nFunction hv_EventFalse(v)\n\thv_EventFalse = False\n\tIf VarType(v) = vbBoolean Then hv_EventFalse = Not v\nEnd Function\n"
    : '';
  // A form page that sends the visitor on after its write ends there: the end's events run
  // before it does.
  ctx.pageEndVbs = end.map((c) => '\t' + c + '\n').join('');
  // The procedures are part of the page's script wherever they stand: they close the page,
  // after the calls that end it.
  ctx.pageEndHtml = end.length || procedures.length
    ? '<%\n' + end.map((c) => c + '\n').join('') + helper + procedures.map((p) => p + '\n').join('') + '%>\n'
    : '';

  // Client scripts and custom templates.
  const foot = [];
  const group = page === 'list' ? 'list' : page === 'add' || page === 'edit' ? 'form' : '';
  if (group === 'form') {
    const validate = storedCode(site.codes, 'Client', 'Table', 'Form_CustomValidate', owner);
    if (validate) {
      const code = clientCode(validate, 'The client script Form_CustomValidate of ' + owner);
      const fn = /(^|[^\w.$])function\s+Form_CustomValidate\s*\(/.test(code) ? code : 'function Form_CustomValidate(form) {\n' + code + '\nreturn true;\n}';
      foot.push('<script>\n' + fn + '\n</script>\n');
      ctx.confirm = (ctx.confirm || '') + ' data-hv-custom-validate="1"';
    }
  }
  if (group) {
    const startup = storedCode(codesOf(site.codes, group), 'Client', 'Table', 'Startup Script', owner);
    if (startup)
      foot.push('<script>\nwindow.addEventListener("load", function () {\n' + clientCode(startup, 'The client startup script of ' + owner) + '\n});\n</script>\n');
  }
  if (page === 'list' || page === 'view') {
    const templates = codesOf(site.codes, page);
    const header = storedCode(templates, 'Template', 'Table', 'Header', owner);
    const footer = storedCode(templates, 'Template', 'Table', 'Footer', owner);
    v.templateHeaderHtml = header ? templateCode(header, 'The ' + page + ' page Header template of ' + owner) + '\n' : '';
    if (footer) foot.unshift(templateCode(footer, 'The ' + page + ' page Footer template of ' + owner) + '\n');
  }
  v.pageFootHtml = foot.join('');
}

// The project's maximum upload size (bytes) holds for every upload field that sets none.
function defaultMaxFileSize(fields, db) {
  const max = Math.floor(Number((db || {}).maxFileSize) || 0);
  if (max <= 0) return;
  for (const f of fields) {
    if (F.editTag(f) !== 'FILE' || S.integer(f, 'FldMaxFileSize') > 0) continue;
    f.settings = Object.assign({}, f.settings, { FldMaxFileSize: max });
  }
}

// The form's attributes and checks that follow the project's validation switches: without
// client-side validation the site script sends the form unchecked; without server-side
// validation the page keeps only the checks that keep the write itself sound (a number or date
// field by its type, an upload's type and size).
// (Both switches are on unless the project turned them off.)
function switchedOff(settings, name) {
  const v = (settings || {})[name];
  return v !== undefined && !isTrue(v);
}

function clientValidationAttr(settings) {
  return switchedOff(settings, 'ClientSideValidation') ? ' data-hv-novalidate="1"' : '';
}

function serverValidation(settings) {
  return !switchedOff(settings, 'ServerSideValidation');
}

// The checks of a field when the server does not validate: its type's kind only, and the
// required check of a column the database declares NOT NULL (the database refuses it empty).
function typeCheckOnly(validation, typeKind, f) {
  const notNull = Boolean(f && f.notNull && validation.required);
  return Object.assign({}, validation, { required: notNull, custom: '', kind: typeKind || '' });
}

function isTrue(v) {
  return v === true || ['true', '1', '-1', 'yes'].includes(String(v).toLowerCase());
}

module.exports = { defaultMaxFileSize, pageLoad, siteEvents, pageEvents, serverProcedure, tableCode, clientValidationAttr, serverValidation, typeCheckOnly, SERVER_EVENTS };

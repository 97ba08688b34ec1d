'use strict';
// The developer's own markup of a field: its custom edit tag (add and edit pages) and custom
// view tag (list and view pages), its client-side events and its option template.
//
// A custom tag is the template code stored for the field (the code of the tag chosen in the
// picker, or code written by hand); the tag's settings come from the field's settings text, the
// tag's defaults filling what it leaves out. In the code, {{Name}} stands for the setting Name,
// {{name}} and {{id}} for the control's name, {{value}} for the field's value and {{caption}}
// for its caption. The code is placed as written; every value put into it is HTML-encoded.
//
// An option template is the markup of one option of a SELECT, RADIO or CHECKBOX control, with
// {{value}}, {{label}}, {{name}}, {{type}}, {{selected}}, {{checked}} and {{attributes}}; the
// site fills it for each option when the page is shown.

const { html, vbs } = require('./escape');
const { captionHtml } = require('./languages');

function lower(s) {
  return String(s ?? '').toLowerCase();
}

function key(table, field) {
  return lower(table) + '|' + lower(field);
}

// A settings text as an object; null when it is no JSON object.
function parseSettings(text) {
  const trimmed = String(text || '').trim();
  if (!trimmed) return null;
  try {
    const v = JSON.parse(trimmed);
    return v && typeof v === 'object' && !Array.isArray(v) ? v : null;
  } catch (e) {
    return null;
  }
}

function settingText(v) {
  if (v === null || v === undefined) return '';
  return String(v);
}

class CustomTags {
  constructor(data) {
    const defs = (data && data.customTags) || {};
    this.defs = { edit: Array.isArray(defs.edit) ? defs.edit : [], view: Array.isArray(defs.view) ? defs.view : [] };
    // The stored code of each field by its kind: "EditTemplate", "ViewTemplate", "Events".
    this.code = new Map();
    for (const c of (data && data.codes) || []) {
      let kind = null;
      if (c.scriptType === 'Template' && c.codeType === 'Field' && (c.name === 'EditTemplate' || c.name === 'ViewTemplate')) kind = c.name;
      else if (c.scriptType === 'Client' && c.codeType === 'Field' && c.name === 'Events') kind = 'Events';
      if (!kind) continue;
      const code = String(c.code || '');
      if (!code.trim()) continue;
      const k = kind + '|' + key(c.table, c.field);
      if (!this.code.has(k)) this.code.set(k, code);
    }
    this.hasEvents = [...this.code.keys()].some((k) => k.startsWith('Events|'));
  }

  // The custom tag of a field: its code and setting values; null when it has none.
  tagOf(kind, table, f, settingsName) {
    const stored = f.settings ? f.settings[settingsName] : undefined;
    const settings = parseSettings(stored);
    if (!settings) return null;
    const def = this.defs[kind].find((d) => lower(d.id) === lower(settings.id));
    let code = this.code.get((kind === 'edit' ? 'EditTemplate' : 'ViewTemplate') + '|' + key(table, f.name));
    if (code === undefined && def) code = String(def.code || '');
    if (!code || !code.trim()) return null;
    const values = new Map();
    for (const s of (def && def.settings) || []) if (s.default !== undefined) values.set(lower(s.name), settingText(s.default));
    for (const [name, value] of Object.entries(settings)) {
      if (name === 'id' || name === 'name' || name.startsWith('__')) continue;
      if (value === null) continue; // unset: the tag's default
      values.set(lower(name), settingText(value));
    }
    return { code, values };
  }

  // Gives each field of the object what its pages need of its custom markup.
  attach(obj) {
    const fields = obj.fields || [];
    for (let i = 0; i < fields.length; i++) {
      const f = fields[i];
      if (!f.settings && !this.hasEvents) continue; // nothing of its own
      const edit = this.tagOf('edit', obj.name, f, 'FldEditTemplate');
      const view = this.tagOf('view', obj.name, f, 'FldViewTemplate');
      const events = this.hasEvents ? this.code.get('Events|' + key(obj.name, f.name)) : undefined;
      if (edit) f.customEdit = edit;
      if (view) f.customView = view;
      if (events) f.clientEvents = events.trim();
    }
    return obj;
  }
}

// A custom tag's code with its placeholders filled: `own` the control's names and values (HTML
// already), the tag's settings HTML-encoded. A placeholder that names nothing stays as written.
function fill(tag, own) {
  return tag.code.replace(/\{\{\s*([A-Za-z0-9_]+)\s*\}\}/g, (whole, name) => {
    if (Object.prototype.hasOwnProperty.call(own, name)) return own[name];
    if (tag.values.has(lower(name))) return html(tag.values.get(lower(name)));
    return whole;
  });
}

// The custom edit tag of a field at form index i (add and edit pages).
function editTagHtml(f, i) {
  const id = 'x' + i;
  return fill(f.customEdit, { name: id, id, value: '<%= hv_Html(hv_v(' + i + ')) %>', caption: captionHtml(f) });
}

// The custom view tag of a field whose value is the VBScript expression `value` (list and view
// pages).
function viewTagHtml(f, value) {
  return fill(f.customView, { name: html(f.name), id: html(f.name), value: '<%= hv_Html(' + value + ') %>', caption: captionHtml(f) });
}

// The script that attaches the field's client-side events (an object of event names and
// handlers, the developer's code) to its control: the control itself, or each input of a list
// of radio buttons or check boxes.
function eventsHtml(f, id) {
  if (!f.clientEvents) return '';
  return '\n<script>(function (el, on) {\n' +
    '  if (!el) return;\n' +
    '  var inputs = el.tagName === "SPAN" ? el.querySelectorAll("input") : [el];\n' +
    '  for (var type in on) for (var i = 0; i < inputs.length; i++) inputs[i].addEventListener(type, on[type]);\n' +
    '})(document.getElementById(' + JSON.stringify(id) + '),\n' + f.clientEvents + '\n);</script>';
}

// The option template of a field; '' when it has none.
function optionTemplate(f) {
  const t = f.settings ? f.settings.FldOptionTemplate : undefined;
  return t === undefined || t === null ? '' : String(t).trim();
}

// The server code that writes a lookup's options through the option template.
function templatedOptionsCode(n, template, cur, multiple, name, type, parentsVbs) {
  return '<% hv_WriteTemplated hv_lk' + n + ', ' + vbs(template) + ', ' + cur + ', ' + (multiple ? 'True' : 'False') + ', ' + parentsVbs + ', "' + name + '", "' + type + '" %>';
}

module.exports = { CustomTags, editTagHtml, viewTagHtml, eventsHtml, optionTemplate, templatedOptionsCode, parseSettings };

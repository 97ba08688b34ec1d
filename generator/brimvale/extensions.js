'use strict';
// The page effects of the extensions this generator knows, found among the project's enabled
// extensions by their file name ("backtotop", "fieldhints"). The values come from the project
// data; a value left unset takes the default its extension declares.

const { html } = require('./escape');
const { truthy } = require('./settings');

function lower(s) {
  return String(s || '').toLowerCase();
}

// The enabled extension of that file name; null when it is not enabled.
function enabledExtension(data, file) {
  return (data.extensions || []).find((e) => lower(e.file) === file) || null;
}

// A value by name, letter case ignored; undefined when none is stored.
function valueOf(values, name) {
  if (!values) return undefined;
  const key = Object.keys(values).find((k) => lower(k) === lower(name));
  return key === undefined ? undefined : values[key];
}

// Only a colour text reaches a style attribute.
function colour(value, fallback) {
  const text = String(value ?? '').trim();
  return /^#[0-9a-f]{6}$/i.test(text) ? text : fallback;
}

function whole(value, fallback, min, max) {
  const n = Number(value);
  if (!Number.isInteger(n)) return fallback;
  return Math.min(max, Math.max(min, n));
}

// "Back to Top": a link at the foot of every page with header and footer.
function backToTopHtml(data) {
  const ext = enabledExtension(data, 'backtotop');
  if (!ext) return '';
  const p = ext.project || {};
  const caption = String(valueOf(p, 'Caption') ?? 'Top') || 'Top';
  const side = lower(valueOf(p, 'Position')) === 'left' ? 'left' : 'right';
  const offset = whole(valueOf(p, 'Offset'), 20, 0, 200);
  const color = colour(valueOf(p, 'Color'), '#337AB7');
  return '<a class="hv-back-to-top" href="#" style="position: fixed; bottom: ' + offset + 'px; ' +
    side + ': ' + offset + 'px; color: ' + color + '">' + html(caption) + '</a>';
}

// "Field Hints": a hint under a field's control on the add and edit pages, unless its object
// turns the hints off.
function fieldHintHtml(data, table, field) {
  const ext = enabledExtension(data, 'fieldhints');
  if (!ext) return '';
  const show = valueOf(valueOf(ext.tables, table), 'ShowHints');
  if (show !== undefined && !truthy(show)) return '';
  const values = valueOf(valueOf(ext.fields, table), field);
  const hint = String(valueOf(values, 'Hint') ?? '').trim();
  if (!hint) return '';
  const color = colour(valueOf(values, 'HintColor'), '#777777');
  return '<small class="hv-hint" style="display: block; color: ' + color + '">' + html(hint) + '</small>';
}

module.exports = { enabledExtension, backToTopHtml, fieldHintHtml, valueOf };

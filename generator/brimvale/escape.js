'use strict';
// Escaping of values for the places a generated page puts them.

const HTML = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

const HTML_SPECIAL = /[&<>"']/;
const HTML_ALL = /[&<>"']/g;

// HTML text and double-quoted attribute values.
function html(value) {
  const text = typeof value === 'string' ? value : String(value);
  return HTML_SPECIAL.test(text) ? text.replace(HTML_ALL, (c) => HTML[c]) : text;
}

// A VBScript string literal (quotes included). Double quotes are doubled; line breaks and other
// control characters become ChrW() calls, since a literal cannot span lines; "%>" is split so
// the literal cannot end the server script block.
// (what cannot stand in a literal as it is: a double quote, a control character, the ">" of a
// "%>"; and what must be spelled out)
const NOT_PLAIN = /["\x00-\x1f\x7f\u2028\u2029]|%>/;
const SPELLED = /[\x00-\x1f\x7f\u2028\u2029]|%>/;
const QUOTES = /"/g;

function vbs(value) {
  const text = typeof value === 'string' ? value : String(value);
  return NOT_PLAIN.test(text) ? literalOf(text) : '"' + text + '"';
}

// (vbs() of a text that is not its own literal: most such texts hold double quotes and nothing
// else to change)
function literalOf(text) {
  return SPELLED.test(text) ? spelledOut(text) : '"' + text.replace(QUOTES, '""') + '"';
}

// literalOf() of a text with control characters or "%>": its pieces joined by " & ".
function spelledOut(text) {
  const parts = [];
  let literal = '';
  const flush = () => {
    if (literal) parts.push('"' + literal + '"');
    literal = '';
  };
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    const code = text.charCodeAt(i);
    if (c === '"') literal += '""';
    else if (code < 32 || code === 127 || code === 0x2028 || code === 0x2029) {
      flush();
      parts.push('ChrW(' + code + ')');
    } else if (c === '>' && text[i - 1] === '%') {
      flush();
      literal = '>';
    } else literal += c;
  }
  flush();
  return parts.length ? parts.join(' & ') : '""';
}

// The VBScript literals of a list of values, separated by ", " (as vbs() of each): a list of
// plain texts is joined as it stands.
function vbsList(values) {
  if (!values.length) return '';
  let texts = values;
  for (let i = 0; i < values.length; i++)
    if (typeof values[i] !== 'string') {
      texts = values.map(String);
      break;
    }
  for (let i = 0; i < texts.length; i++) if (NOT_PLAIN.test(texts[i])) return texts.map(vbs).join(', ');
  return '"' + texts.join('", "') + '"';
}

// An identifier in SQL, enclosed in the database's quotes with the closing quote doubled inside.
function sqlIdentifier(name, quoteStart, quoteEnd) {
  if (!quoteStart && !quoteEnd) return String(name);
  const text = String(name);
  if (quoteStart === quoteEnd) {
    const q = quoteEnd[0];
    return q + (text.includes(q) ? text.split(q).join(q + q) : text) + q;
  }
  const inner = text.includes(quoteEnd) ? text.split(quoteEnd).join(quoteEnd + quoteEnd) : text;
  return quoteStart + inner + quoteEnd;
}

// A relative URL of a "/"-separated path, each segment percent-encoded (a path of only the
// characters encodeURIComponent keeps is its own URL).
const URL_PLAIN = /^[A-Za-z0-9\-_.!~*'()/]*$/;

function urlPath(relative) {
  if (URL_PLAIN.test(relative)) return relative;
  return relative.split('/').map(encodeURIComponent).join('/');
}

module.exports = { html, vbs, vbsList, sqlIdentifier, urlPath };

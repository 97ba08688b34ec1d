'use strict';
// Escaping of values for the places a generated page puts them.

const HTML = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

const HTML_SPECIAL = /[&<>"']/;

// HTML text and double-quoted attribute values.
function html(value) {
  const text = typeof value === 'string' ? value : String(value);
  return plainHtml(text) ? text : text.replace(/[&<>"']/g, (c) => HTML[c]);
}

// Whether a text holds none of the characters html() replaces (a short one tested character by
// character, quicker than the expression for the names and captions most pages show).
function plainHtml(text) {
  if (text.length > 64) return !HTML_SPECIAL.test(text);
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 38 || c === 60 || c === 62 || c === 34 || c === 39) return false;
  }
  return true;
}

// A VBScript string literal (quotes included). Double quotes are doubled; line breaks and other
// control characters become ChrW() calls, since a literal cannot span lines; "%>" is split so
// the literal cannot end the server script block.

// Whether the character at i (its code c) cannot stand in a literal as it is: a control
// character, or the ">" of a "%>".
function spelledAt(text, i, c) {
  return c < 32 || c === 127 || c === 0x2028 || c === 0x2029 || (c === 62 && i > 0 && text.charCodeAt(i - 1) === 37);
}

// Whether a text is its own literal between the quotes: no double quote, no control character,
// no "%>" (tested character by character, quicker than expressions for most of the texts a page
// puts in a literal).
function plainText(text) {
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 34 || spelledAt(text, i, c)) return false;
  }
  return true;
}

// (the test of vbs(): only short texts are tested this way)
function plainLiteral(text) {
  return text.length <= 64 && plainText(text);
}

function vbs(value) {
  const text = typeof value === 'string' ? value : String(value);
  return plainLiteral(text) ? '"' + text + '"' : literalOf(text);
}

// (vbs() of a text that is not its own literal: kept apart, so that the short test above is
// compiled on its own early on; most such texts hold double quotes and nothing else to change)
function literalOf(text) {
  let literal = '"';
  let from = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === 34) {
      literal += text.slice(from, i + 1) + '"';
      from = i + 1;
    } else if (spelledAt(text, i, c)) return spelledOut(text);
  }
  return literal + text.slice(from) + '"';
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
  for (let i = 0; i < texts.length; i++) if (!plainText(texts[i])) return texts.map(vbs).join(', ');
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

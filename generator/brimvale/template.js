'use strict';
// Page templates: text with {{name}} (a value of the context, inserted as it stands: the
// generator puts only values already escaped for their place into a context),
// {{#name}}...{{/name}} (repeated for each item of a list, or shown once when the value is
// true or an object), {{^name}}...{{/name}} (shown when the value is false or an empty list)
// and {{! comments }}. A name may be dotted (a.b); a name missing from an item is looked up in
// the enclosing contexts.

class TemplateError extends Error {}

function parse(text, file) {
  const root = { children: [] };
  const stack = [root];
  const re = /\{\{([#^/!]?)\s*([A-Za-z0-9_.]*)\s*\}\}/g;
  let last = 0;
  let m;
  while ((m = re.exec(text))) {
    const top = stack[stack.length - 1];
    if (m.index > last) top.children.push(text.slice(last, m.index));
    last = re.lastIndex;
    const [, sigil, name] = m;
    if (sigil === '!') continue;
    if (!name) throw new TemplateError(file + ': empty tag at offset ' + m.index);
    if (sigil === '#' || sigil === '^') {
      const node = { name, path: name.split('.'), inverted: sigil === '^', children: [] };
      top.children.push(node);
      stack.push(node);
    } else if (sigil === '/') {
      if (stack.length < 2 || top.name !== name)
        throw new TemplateError(file + ': unexpected {{/' + name + '}}');
      stack.pop();
    } else {
      top.children.push({ value: name.split('.'), name });
    }
  }
  if (stack.length > 1)
    throw new TemplateError(file + ': {{#' + stack[stack.length - 1].name + '}} is not closed');
  if (last < text.length) root.children.push(text.slice(last));
  return root.children;
}

// The value of a name: from the innermost context that holds its first part.
function lookup(scopes, keys) {
  for (let i = scopes.length - 1; i >= 0; i--) {
    let v = scopes[i];
    if (v === null || typeof v !== 'object' || !(keys[0] in v)) continue;
    for (const k of keys) v = v === null || v === undefined ? undefined : v[k];
    return v;
  }
  return undefined;
}

// lookup() of a name without dots.
function lookupName(scopes, key) {
  for (let i = scopes.length - 1; i >= 0; i--) {
    const v = scopes[i];
    if (v !== null && typeof v === 'object' && key in v) return v[key];
  }
  return undefined;
}

function textOf(v, file, name) {
  if (typeof v === 'string') return v;
  if (typeof v === 'number') return String(v);
  throw new TemplateError(file + ': no text for {{' + name + '}}');
}

// The statements that render `nodes` into `o`, with `s` the stack of contexts; each section
// keeps its value in a variable of its own.
function emit(nodes, lines, counter) {
  const get = (keys) => (keys.length === 1 ? 'lookupName(s, ' + JSON.stringify(keys[0]) + ')' : 'lookup(s, ' + JSON.stringify(keys) + ')');
  for (const n of nodes) {
    if (typeof n === 'string') {
      lines.push('o += ' + JSON.stringify(n) + ';');
    } else if (n.value) {
      lines.push('v = ' + get(n.value) + ';');
      lines.push("o += typeof v === 'string' ? v : textOf(v, file, " + JSON.stringify(n.name) + ');');
    } else {
      const v = 'v' + counter.next++;
      lines.push('const ' + v + ' = ' + get(n.path) + ';');
      if (n.inverted) {
        lines.push('if (!' + v + ' || (Array.isArray(' + v + ') && ' + v + '.length === 0)) {');
        emit(n.children, lines, counter);
        lines.push('}');
      } else {
        lines.push('if (Array.isArray(' + v + ')) {', 'for (let i = 0; i < ' + v + '.length; i++) {', 's.push(' + v + '[i]);');
        emit(n.children, lines, counter);
        lines.push('s.pop();', '}', '} else if (' + v + ') {', 'if (typeof ' + v + " === 'object') s.push(" + v + ');');
        emit(n.children, lines, counter);
        lines.push('if (typeof ' + v + " === 'object') s.pop();", '}');
      }
    }
  }
  return lines;
}

// Compiles a template into a function that renders a context to text; the context may be given
// as a list of layers, the last one looked at first.
function compile(text, file) {
  const nodes = parse(text, file);
  const body = ['const s = Array.isArray(context) ? context : [context];', "let o = '';", 'let v;', ...emit(nodes, [], { next: 0 }), 'return o;'];
  const make = new Function('lookup', 'lookupName', 'textOf', 'file', 'return function render(context) {\n' + body.join('\n') + '\n};');
  return make(lookup, lookupName, textOf, file);
}

module.exports = { compile, TemplateError };

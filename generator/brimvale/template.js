'use strict';
// Page templates: text with {{name}} (a value of the context, inserted as it stands: the
// generator puts only values already escaped for their place into a context),
// {{#name}}...{{/name}} (repeated for each item of a list, or shown once when the value is
// true or an object), {{^name}}...{{/name}} (shown when the value is false or an empty list)
// and {{! comments }}. A name may be dotted (a.b); a name missing from an item is looked up in
// the enclosing contexts.

const vm = require('vm');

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

// The layers of a context given as a list, below its last one: the innermost that holds `key`.
function underLayers(layers, key) {
  for (let i = layers.length - 2; i >= 0; i--) {
    const v = layers[i];
    if (v !== null && typeof v === 'object' && key in v) return v;
  }
  return undefined;
}

// The value of `key` in the innermost of those layers that holds it, or undefined.
function valueUnder(layers, key) {
  const t = underLayers(layers, key);
  return t === undefined ? undefined : t[key];
}

// What names are looked up in at a level: its value when an object, else one that holds none.
const NONE = Object.freeze(Object.create(null));
function scopeOf(v) {
  return v !== null && typeof v === 'object' ? v : NONE;
}

// How often a section shows: once for each item of a list, once for another true value.
function countOf(v) {
  return Array.isArray(v) ? v.length : v ? 1 : 0;
}

// What names are looked up in at the i-th showing of a section (scopeOf() of the item).
function scopeAt(v, i) {
  return scopeOf(Array.isArray(v) ? v[i] : v);
}

function textOf(v, file, name) {
  if (typeof v === 'string') return v;
  if (typeof v === 'number') return String(v);
  throw new TemplateError(file + ': no text for {{' + name + '}}');
}

// How the code names a key of an object: .key, or ["key"] for a key that is no plain name.
function member(key) {
  return /^[A-Za-z_$][A-Za-z0-9_$]*$/.test(key) ? '.' + key : '[' + JSON.stringify(key) + ']';
}

// The statements that render `nodes` into `o`. The context's top layer is c0 (its other layers
// in `layers`), and each level of sections has the value it shows in c1, c2, ...; a name is
// looked up from the innermost level out, by its own key at each level (a lookup site sees
// the same few kinds of objects page after page, and stays fast).
function emit(nodes, lines, counter, depth) {
  // The value of `key` at the innermost level that holds it, or `none(holder)` when none does.
  const chain = (key, found, none) => {
    const k = JSON.stringify(key);
    let e = none('underLayers(layers, ' + k + ')');
    for (let d = 0; d <= depth; d++) e = k + ' in c' + d + ' ? ' + found('c' + d) + ' : ' + e;
    return e;
  };
  const get = (keys) => {
    const k = keys.map(member);
    if (keys.length === 1) return chain(keys[0], (c) => c + k[0], () => 'valueUnder(layers, ' + JSON.stringify(keys[0]) + ')');
    // a dotted name: the rest of it looked up in the value of its first part
    let e = '(t = ' + chain(keys[0], (c) => c, (under) => under) + ') === undefined ? undefined : (t = t' + k[0];
    for (let i = 1; i < k.length; i++) e += ', t = t == null ? undefined : t' + k[i];
    return e + ', t)';
  };
  for (const n of nodes) {
    if (typeof n === 'string') {
      lines.push('o += s' + counter.texts.length + ';');
      counter.texts.push(n);
    } else if (n.value) {
      lines.push('v = ' + get(n.value) + ';');
      lines.push("o += typeof v === 'string' ? v : textOf(v, file, " + JSON.stringify(n.name) + ');');
    } else {
      // (a section's value is held while it is shown: one variable for each level of sections)
      const v = 'v' + depth;
      counter.levels = Math.max(counter.levels, depth + 1);
      lines.push(v + ' = ' + get(n.path) + ';');
      if (n.inverted) {
        lines.push('if (!' + v + ' || (Array.isArray(' + v + ') && ' + v + '.length === 0)) {');
        emit(n.children, lines, counter, depth);
        lines.push('}');
      } else {
        // (each item of a list, or the value itself once when it is true or an object)
        const i = 'i' + (depth + 1);
        lines.push('for (let ' + i + ' = 0, n' + (depth + 1) + ' = countOf(' + v + '); ' + i + ' < n' + (depth + 1) + '; ' + i + '++) {');
        lines.push('const c' + (depth + 1) + ' = scopeAt(' + v + ', ' + i + ');');
        emit(n.children, lines, counter, depth + 1);
        lines.push('}');
      }
    }
  }
  return lines;
}

// The rendering function of the template's nodes, compiled.
function compiledRender(nodes, file) {
  // The template's texts are the rendering function's constants s0, s1, ... (its code holds their
  // names only; as `var`s of its maker, set before it runs, they are read without a check that
  // they are set).
  const counter = { levels: 0, texts: [] };
  const code = emit(nodes, [], counter, 0);
  const texts = counter.texts.map((_, i) => 's' + i + ' = texts[' + i + ']');
  const body = [
    'const layers = Array.isArray(context) ? context : [context];',
    'const c0 = scopeOf(layers[layers.length - 1]);',
    "let o = '';",
    'let v, t' + Array.from({ length: counter.levels }, (_, d) => ', v' + d).join('') + ';',
    ...code,
    'return o;',
  ];
  // (named for the template's file in a stack trace; the rendering function in parentheses is
  // compiled with its maker, rather than parsed a second time at its first call)
  const make = vm.runInThisContext('(function (texts, underLayers, valueUnder, scopeOf, countOf, scopeAt, textOf, file) {\n' +
    (texts.length ? 'var ' + texts.join(', ') + ';\n' : '') + 'return (function render(context) {\n' + body.join('\n') + '\n});\n})',
    { filename: String(file) });
  return make(counter.texts, underLayers, valueUnder, scopeOf, countOf, scopeAt, textOf, file);
}

// The value of a name (its parts) as the compiled function finds it: at the innermost level of
// `scopes` that holds its first part, else in the layers below the context's top one.
function valueAt(scopes, layers, keys) {
  const first = keys[0];
  let t;
  let d = scopes.length - 1;
  while (d >= 0 && !(first in scopes[d])) d--;
  if (d >= 0) t = scopes[d];
  else if ((t = underLayers(layers, first)) === undefined) return undefined;
  t = t[first];
  for (let i = 1; i < keys.length; i++) t = t == null ? undefined : t[keys[i]];
  return t;
}

// The nodes rendered by walking them, as the compiled function renders them.
function walk(nodes, scopes, layers, file) {
  let o = '';
  for (const n of nodes) {
    if (typeof n === 'string') o += n;
    else if (n.value) {
      const v = valueAt(scopes, layers, n.value);
      o += typeof v === 'string' ? v : textOf(v, file, n.name);
    } else {
      const v = valueAt(scopes, layers, n.path);
      if (n.inverted) {
        if (!v || (Array.isArray(v) && v.length === 0)) o += walk(n.children, scopes, layers, file);
      } else {
        for (let i = 0, count = countOf(v); i < count; i++) {
          scopes.push(scopeAt(v, i));
          try {
            o += walk(n.children, scopes, layers, file);
          } finally {
            scopes.pop();
          }
        }
      }
    }
  }
  return o;
}

// A function that renders a context to text; the context may be given as a list of layers, the
// last one looked at first. The template is read once, here; it is rendered by walking its nodes
// the first time, and by a function compiled from them from its second rendering on (most
// templates of a run are rendered once, and compiling costs more than a walk).
function compile(text, file) {
  const nodes = parse(text, file);
  let compiled = null;
  let renders = 0;
  return function render(context) {
    if (compiled) return compiled(context);
    if (++renders > 1) {
      compiled = compiledRender(nodes, file);
      return compiled(context);
    }
    const layers = Array.isArray(context) ? context : [context];
    return walk(nodes, [scopeOf(layers[layers.length - 1])], layers, file);
  };
}

module.exports = { compile, TemplateError };

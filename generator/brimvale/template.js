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

function lookup(scopes, keys) {
  for (let i = scopes.length - 1; i >= 0; i--) {
    let v = scopes[i];
    if (v === null || typeof v !== 'object' || !(keys[0] in v)) continue;
    for (const k of keys) v = v === null || v === undefined ? undefined : v[k];
    return v;
  }
  return undefined;
}

function renderNodes(nodes, scopes, out, file) {
  for (const n of nodes) {
    if (typeof n === 'string') out.push(n);
    else if (n.value) {
      const v = lookup(scopes, n.value);
      if (typeof v === 'string') out.push(v);
      else if (typeof v === 'number') out.push(String(v));
      else throw new TemplateError(file + ': no text for {{' + n.name + '}}');
    } else {
      const v = lookup(scopes, n.path);
      const empty = !v || (Array.isArray(v) && v.length === 0);
      if (n.inverted) {
        if (empty) renderNodes(n.children, scopes, out, file);
      } else if (Array.isArray(v)) {
        for (const item of v) {
          scopes.push(item);
          renderNodes(n.children, scopes, out, file);
          scopes.pop();
        }
      } else if (!empty) {
        if (typeof v === 'object') scopes.push(v);
        renderNodes(n.children, scopes, out, file);
        if (typeof v === 'object') scopes.pop();
      }
    }
  }
}

// Compiles a template; the result renders a context to text.
function compile(text, file) {
  const nodes = parse(text, file);
  return (context) => {
    const out = [];
    renderNodes(nodes, [context], out, file);
    return out.join('');
  };
}

module.exports = { compile, TemplateError };

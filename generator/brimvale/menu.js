'use strict';
// The site's menu from the project's menu items: the items in tree order (children after
// their parent, siblings by their order), each with its depth. Hidden items are left out with
// everything under them, and so is an item for a table that has no list page. Objects with a
// list page (or a report's page, or a custom file) that no item stands for follow at the top
// level, so a new table is reachable.

const { html, urlPath } = require('./escape');
// (a custom file's name is checked as its page checks it)
const R = require('./reports');

// A link of its own that does not lie in the site's folder: it has a scheme ("https:",
// "mailto:") or starts at the server's root.
function isAbsoluteLink(url) {
  return /^[A-Za-z][A-Za-z0-9+.-]*:/.test(url) || url.startsWith('/');
}

// `source`: the menu item's id (menuId) or the object's name (objectName) the entry stands for,
// for the texts of other languages.
function entry(level, caption, link, relative, group, iconClass, source, anonymous = true) {
  return {
    anonymous,
    menuId: source.menuId,
    objectName: source.objectName,
    text: caption,
    level,
    captionHtml: html(caption),
    link: link !== '',
    relative: relative && link !== '',
    hrefAttr: html(link),
    group: !!group,
    iconAttr: html(String(iconClass || '').trim()),
  };
}

function isTableItem(m) {
  return !m.customUrl && !m.source;
}

function fromItems(items) {
  const nodes = new Map();
  items.forEach((m, index) => {
    if (!nodes.has(m.id)) nodes.set(m.id, { m, index, children: [] });
  });
  const roots = [];
  for (const node of nodes.values()) {
    const parent = node.m.parentId !== node.m.id ? nodes.get(node.m.parentId) : undefined;
    (parent ? parent.children : roots).push(node);
  }
  const byOrder = (a, b) => (Number(a.m.displayOrder) || 0) - (Number(b.m.displayOrder) || 0) || a.index - b.index;
  // Items on a loop of parents reach no root: they stand at the top level.
  const reached = new Set();
  const mark = (node) => {
    if (reached.has(node)) return;
    reached.add(node);
    node.children.forEach(mark);
  };
  roots.forEach(mark);
  for (const node of nodes.values()) {
    if (reached.has(node)) continue;
    roots.push(node);
    mark(node);
  }
  const out = [];
  const visited = new Set();
  const walk = (list, level) => {
    for (const node of list.slice().sort(byOrder)) {
      if (visited.has(node)) continue;
      visited.add(node);
      const m = node.m;
      if (!m.show) continue;
      let link = '';
      let relative = false;
      if (isTableItem(m)) {
        if (!m.page) continue;
        link = urlPath(String(m.page));
        relative = true;
      } else if (!m.group) {
        link = String(m.url || '').trim();
        relative = !isAbsoluteLink(link);
      }
      // Bit 8 of the item's mask: the anonymous visitor may list it.
      const anonymous = m.anonymous === undefined || (Number(m.anonymous) & 8) !== 0;
      const e = entry(level, m.text, link, relative, m.group, m.iconClass, { menuId: m.id }, anonymous);
      // The page the item links to, below the site's folder (it marks the current item).
      if (relative) e.page = isTableItem(m) ? String(m.page) : link;
      out.push(e);
      walk(node.children, level + 1);
    }
  };
  walk(roots, 0);
  return out;
}

// items: the project's menu items (data.menu); objects: the generated objects with their files.
function siteMenu(items, objects) {
  const list = Array.isArray(items) ? items : [];
  const out = list.length ? fromItems(list) : [];
  const covered = new Set(list.filter(isTableItem).map((m) => String(m.url).toLowerCase()));
  for (const obj of objects || []) {
    // (a custom file whose name is refused is not written, so not linked)
    const page = (obj.files || []).find((f) => f.page === 'list' || f.page === 'report' || (f.page === 'custom' && R.plainFileName(String(obj.name))));
    if (page && !covered.has(String(obj.name).toLowerCase())) {
      // Open to the anonymous visitor as far as the object's list is (bit 8 of its mask).
      const anonymous = (Number((obj.settings || {}).TblAnonymousPermission) & 8) !== 0;
      const e = entry(0, obj.caption, urlPath(page.outputName), true, false, '', { objectName: obj.name }, anonymous);
      e.page = String(page.outputName);
      out.push(e);
    }
  }
  return out;
}

module.exports = { siteMenu, isAbsoluteLink };

'use strict';
// The site's menu as a file of its own, which the header reads at run time (header.asp) and
// keeps in the application until the file changes, so that no page's code grows with the
// menu. One line per text, "key<TAB>value":
//   open|<language>  the menu's items the anonymous visitor may see, as HTML
//   all|<language>   every item, for a user who is logged in
//   marks            "|page>link" for each page that marks an item as the current one: the
//                    pages of the item's object (its list, add, edit... pages), else its link
// In the HTML, "<~>" stands where the path from the page to the site's folder goes (it never
// stands in an escaped text). The file lives in a folder whose web.config serves nothing.

const { html } = require('./escape');
const { closedConfig } = require('./safety');

const FOLDER = 'hv_menu/';
const FILE = FOLDER + 'menu.txt';
const DEST = '<~>';

const CLOSED_CONFIG = closedConfig("The site's menu: read by its pages, never served.");

// A value that stays on its line and inside its field.
function flat(text) {
  const s = String(text);
  return BREAKS.test(s) ? s.replace(/[\t\r\n]+/g, ' ') : s;
}
const BREAKS = /[\t\r\n]/;

// flat() of the items joined by line breaks: items without breaks (none of them empty) are
// joined by blanks as they stand.
function flatItems(items) {
  const joined = items.join(' ');
  return BREAKS.test(joined) || items.includes('') ? flat(items.join('\n')) : joined;
}

function itemHtml(entry, caption) {
  const cls = 'hv-menu-item hv-menu-level-' + entry.level + (entry.group ? ' hv-menu-group' : '');
  const icon = entry.iconAttr ? '<i class="' + entry.iconAttr + '"></i> ' : '';
  const text = icon + caption;
  if (!entry.link) return '<li class="' + cls + '">' + text + '</li>';
  return '<li class="' + cls + '"><a href="' + (entry.relative ? DEST : '') + entry.hrefAttr + '">' + text + '</a></li>';
}

// site: the site context (its menu, with each entry's captions in every language when the
// site has several); languages: the ids of the site's languages ([''] for one); objects: the
// generated objects with their files.
function menuFileText(site, languages, objects) {
  const menu = site.menu || [];
  const lines = [];
  for (const lang of languages) {
    const caption = (e) => (e.captionsHtml && e.captionsHtml.has(lang) ? e.captionsHtml.get(lang) : e.captionHtml);
    const items = menu.map((e) => itemHtml(e, caption(e)));
    lines.push('open|' + lang + '\t' + flatItems(items.filter((x, i) => !menu[i].loginOnly)));
    lines.push('all|' + lang + '\t' + flatItems(items));
  }
  // The pages of each object, by each of its pages.
  const pagesOf = new Map();
  for (const obj of objects || []) {
    const names = (obj.files || []).map((f) => String(f.outputName || '').toLowerCase()).filter(Boolean);
    for (const n of names) if (!pagesOf.has(n)) pagesOf.set(n, names);
  }
  const marked = new Set();
  let marks = '|';
  for (const e of menu) {
    if (!e.link || !e.relative || !e.page) continue;
    const own = String(e.page).toLowerCase();
    for (const p of pagesOf.get(own) || [own]) {
      if (marked.has(p)) continue;
      marked.add(p);
      marks += flat(p) + '>' + e.hrefAttr + '|';
    }
  }
  lines.push('marks\t' + marks);
  // UTF-16 with its byte order mark, as the server's text files read it.
  const text = lines.join('\r\n') + '\r\n';
  const out = Buffer.alloc(2 + text.length * 2);
  out[0] = 0xff;
  out[1] = 0xfe;
  out.write(text, 2, 'utf16le');
  return out;
}

// The files the header reads: the menu and its folder's web.config.
function menuFiles(site, languages, objects) {
  return [
    { outputName: FILE, read: () => menuFileText(site, languages, objects) },
    { outputName: FOLDER + 'web.config', read: () => CLOSED_CONFIG },
  ];
}

module.exports = { menuFiles, menuFileText, MENU_FILE: FILE };

'use strict';
// The site's script comes in parts: js/brimvale.js, which the header loads on every page, and
// the parts below, which a page loads only when it holds what they work on (a page that shows
// other pages in a dialog over itself loads them all, for what those pages hold). Their tags go
// just before the page's footer, within the same condition (a page fetched into a dialog gets
// neither), and run before the page's DOMContentLoaded, as the header's script does.

const PARTS = [
  {
    file: 'js/fields.js',
    markers: ['hv-modal-lookup', 'hv-suggest', 'data-hv-parents', 'hv-dropdown', 'data-hv-pwd-strength', 'hv-gen-pwd', 'data-hv-editor', 'data-hv-max-files', 'hv_ModalPage'],
  },
  { file: 'js/addoption.js', markers: ['hv-add-option-dialog', 'hv_ModalPage'] },
  { file: 'js/dialog.js', markers: ['hv_ModalPage'] },
];

const FOOTER_END = 'footer.asp"-->';
const INCLUDE = '<!--#include file="';
// Every marker, found in one pass over the page, and its bit in the mask of those found.
const MARKER_LIST = [...new Set(PARTS.flatMap((p) => p.markers))];
const MARKERS = new RegExp(MARKER_LIST.join('|'), 'g');
const MARKER_BITS = new Map(MARKER_LIST.map((m, i) => [m, 1 << i]));

// Where the page includes its footer (the include's start), or -1.
function footerAt(text) {
  const end = text.indexOf(FOOTER_END);
  if (end < 0) return -1;
  const at = text.lastIndexOf(INCLUDE, end);
  return at >= 0 && !text.slice(at + INCLUDE.length, end).includes('"') ? at : -1;
}

// The tags of the parts the page needs and where they go ({ at, tags }), or null for none.
function clientTags(text) {
  const at = footerAt(text);
  if (at < 0) return null;
  const found = text.match(MARKERS);
  if (!found) return null;
  let mask = 0;
  for (let i = 0; i < found.length; i++) mask |= MARKER_BITS.get(found[i]);
  return { at, tags: tagsOf(mask) };
}

// The tags of the parts whose markers are in `mask`: the same few for every page.
const tagsByMask = new Map();
function tagsOf(mask) {
  let tags = tagsByMask.get(mask);
  if (tags === undefined) {
    tags = PARTS.filter((p) => p.markers.some((m) => mask & MARKER_BITS.get(m)))
      .map((p) => '<script src="<%= hv_PageToDest %>' + p.file + '"></script>\n')
      .join('');
    tagsByMask.set(mask, tags);
  }
  return tags;
}

// The text with `tags` (clientTags of it, or null) in their place.
function withTags(text, tags) {
  return tags ? text.slice(0, tags.at) + tags.tags + text.slice(tags.at) : text;
}

// The page's text with the tags of the parts it needs.
function withClientParts(text) {
  if (typeof text !== 'string') return text;
  return withTags(text, clientTags(text));
}

module.exports = { withClientParts, clientTags, withTags, CLIENT_PARTS: PARTS.map((p) => p.file) };

'use strict';
// The site's shared routines in parts: functions.asp holds what every page needs (the page setup,
// the header's menu, the connection's and the security's routines, the escaping, the global
// code and events), and each group file (functions-<group>.asp beside it) the routines of one
// concern. A page includes functions.asp and the groups whose routines it, or a file it
// includes, can call, and the groups those call in turn; functions-all.asp includes them all
// (the custom files get the full set, and a file written by hand may include it).
//
// The template of functions.asp (with the parts it takes in) marks where a group begins with a
// comment line of its own, "'#group <name>", and the core goes on after "'#group core". A mark
// stands outside the template's sections, or a section's mark is followed by one after its end.

const { withTags } = require('./clientparts');

const GROUP_MARK = /^'#group ([a-z]+)[ \t]*\r?\n/gm;
// The groups in the order pages include them.
const GROUPS = ['format', 'list', 'search', 'export', 'lookup', 'request', 'form', 'upload', 'write', 'audit', 'owner', 'login', 'mail', 'more'];
const CORE_FILE = 'functions.asp';
const ALL_FILE = 'functions-all.asp';
const NAME = /\bhv_\w+/gi;
const DEFINED = /^[ \t]*(?:(?:Public|Private)[ \t]+)?(?:Sub|Function|Class)[ \t]+(hv_\w+)|^[ \t]*(?:Dim|Const)[ \t]+(hv_\w+(?:[ \t]*(?:\([^)]*\))?[ \t]*(?:=[^,:\n]*)?,[ \t]*hv_\w+)*)/gim;

function groupFile(g) {
  return 'functions-' + g + '.asp';
}

// The hv_ names a text mentions (lower case).
function namesOf(text, into) {
  const names = into || new Set();
  NAME.lastIndex = 0;
  let m;
  while ((m = NAME.exec(text))) names.add(m[0].toLowerCase());
  return names;
}

// Whether the text ends inside a script block, starting from `inCode`.
function codeStateAfter(text, inCode) {
  const open = text.lastIndexOf('<%');
  const close = text.lastIndexOf('%>');
  if (open < 0 && close < 0) return inCode;
  return open > close;
}

class RoutineGroups {
  // `text`: functions.asp as rendered for the site, with its group marks.
  constructor(text) {
    const parts = new Map([['core', []]]);
    for (const g of GROUPS) parts.set(g, []);
    let group = 'core';
    let last = 0;
    let inCode = false;
    const take = (end) => {
      const piece = text.slice(last, end);
      parts.get(group).push({ text: piece, inCode });
      inCode = codeStateAfter(piece, inCode);
    };
    GROUP_MARK.lastIndex = 0;
    let m;
    while ((m = GROUP_MARK.exec(text))) {
      if (!parts.has(m[1])) throw new Error('functions.asp: no group "' + m[1] + '"');
      take(m.index);
      group = m[1];
      last = GROUP_MARK.lastIndex;
    }
    take(text.length);
    this.texts = new Map();
    for (const [g, pieces] of parts) this.texts.set(g, stitch(pieces, g));
    // Which group defines a name, and which groups each group calls.
    this.groupOf = new Map();
    for (const [g, t] of this.texts) {
      DEFINED.lastIndex = 0;
      while ((m = DEFINED.exec(t))) {
        if (m[1]) this.groupOf.set(m[1].toLowerCase(), g);
        else for (const n of m[2].match(NAME)) this.groupOf.set(n.toLowerCase(), g);
      }
    }
    this.calls = new Map();
    for (const [g, t] of this.texts) this.calls.set(g, this.groupsOfNames(namesOf(t), g));
    // What every page includes: the core and what the core calls.
    this.always = this.closure(this.calls.get('core'));
  }

  groupsOfNames(names, self) {
    const out = new Set();
    for (const n of names) {
      const g = this.groupOf.get(n);
      if (g && g !== 'core' && g !== self) out.add(g);
    }
    return out;
  }

  closure(groups) {
    const out = new Set();
    const todo = [...groups];
    while (todo.length) {
      const g = todo.pop();
      if (out.has(g)) continue;
      out.add(g);
      for (const c of this.calls.get(g)) todo.push(c);
    }
    return out;
  }

  // The groups (in include order) a page needs that mentions `names`.
  groupsFor(names) {
    return this.groupsNeeded(maskOf(this.groupsOfNames(names)));
  }

  // The groups other than the core that define a name the text mentions, as a mask (bit i for
  // GROUPS[i]). Only the names those groups define are looked for, every one in one pass.
  groupsIn(text) {
    if (this.groupNames === undefined) {
      this.bitOf = new Map();
      for (const [n, g] of this.groupOf) if (g !== 'core') this.bitOf.set(n, 1 << GROUPS.indexOf(g));
      this.groupNames = wordsPattern([...this.bitOf.keys()]);
    }
    const found = this.groupNames ? text.match(this.groupNames) : null;
    let called = 0;
    if (found) for (let i = 0; i < found.length; i++) called |= this.bitOf.get(found[i].toLowerCase());
    return called;
  }

  // groupsIn() of a text many pages have (the client parts' tags), looked at once.
  groupsInShared(text) {
    if (!this.sharedTexts) this.sharedTexts = new Map();
    let called = this.sharedTexts.get(text);
    if (called === undefined) this.sharedTexts.set(text, (called = this.groupsIn(text)));
    return called;
  }

  // The groups (in include order) a page needs whose routines call into `called` (a mask of
  // groups, as groupsIn gives): the same for every page that calls the same groups.
  groupsNeeded(called) {
    if (!this.needed) this.needed = new Map();
    let out = this.needed.get(called);
    if (!out) {
      const need = this.closure(new Set([...this.always, ...GROUPS.filter((g, i) => called & (1 << i))]));
      out = GROUPS.filter((g) => need.has(g));
      this.needed.set(called, out);
    }
    return out;
  }

  // The include lines of `need` (a list groupsNeeded gave, or GROUPS) with the prefix of a page's
  // include of functions.asp: the same few for every page.
  includeLinesOf(prefix, need) {
    if (!this.lines) this.lines = new Map();
    let byPrefix = this.lines.get(need);
    if (!byPrefix) this.lines.set(need, (byPrefix = new Map()));
    let lines = byPrefix.get(prefix);
    if (lines === undefined) byPrefix.set(prefix, (lines = includeLines(prefix, need)));
    return lines;
  }

  // The groups a text's routines need, the group files themselves aside (a file included by pages).
  groupsOfText(text) {
    return this.groupsOfNames(namesOf(text));
  }

  fileText(name) {
    const f = this.files().find((x) => x.name === name);
    return f ? f.text : '';
  }

  // The files: functions.asp, every group's file (a group the site leaves empty holds a comment
  // only) and functions-all.asp.
  files() {
    const out = [{ name: CORE_FILE, text: this.texts.get('core') }];
    for (const g of GROUPS) out.push({ name: groupFile(g), text: this.texts.get(g) || '<%\n\' (no routines of this group in this site)\n%>\n' });
    out.push({ name: ALL_FILE, text: includeLines('', ['core'].concat(GROUPS)) });
    return out;
  }
}

// A pattern that finds, letter case aside, the hv_ names of a list as whole words (as NAME finds
// them), each branch of it taken on one letter; null for no names.
function wordsPattern(names) {
  if (!names.length) return null;
  const tree = new Map();
  for (const n of names) {
    let at = tree;
    for (const ch of n.slice('hv_'.length)) {
      if (!at.has(ch)) at.set(ch, new Map());
      at = at.get(ch);
    }
    at.set('', null);
  }
  const branches = (at) => {
    const alts = [...at].map(([ch, next]) => (ch === '' ? '' : ch + branches(next)));
    return alts.length === 1 ? alts[0] : '(?:' + alts.join('|') + ')';
  };
  return new RegExp('\\bhv_' + branches(tree) + '\\b', 'gi');
}

function stitch(pieces, g) {
  let out = '';
  let inCode = false;
  for (const p of pieces) {
    if (!p.text) continue;
    if (p.inCode && !inCode) out += '<%\n';
    else if (!p.inCode && inCode) out += '%>\n';
    out += p.text;
    inCode = codeStateAfter(p.text, p.inCode);
  }
  if (inCode) out += (out.endsWith('\n') ? '' : '\n') + '%>\n';
  // A group with nothing but blank lines and comments has no routines.
  if (g !== 'core' && !/^[ \t]*(?:Sub|Function|Class|Dim|Const)\b/im.test(out)) return '';
  return out;
}

function includeLines(prefix, groups) {
  return groups.map((g) => '<!--#include file="' + prefix + (g === 'core' ? CORE_FILE : groupFile(g)) + '"-->\n').join('');
}

// The include line of functions.asp in a page, with the prefix it has.
const CORE_INCLUDE = /<!--#include file="((?:\.\.\/)*)functions\.asp"-->\r?\n?/;
const INCLUDE = /<!--#include file="[^"]+"-->/g;
const INCLUDE_START = '<!--#include file="'.length;
const INCLUDE_END = '"-->'.length;
const ROUTINE_FILE = /(^|\/)functions(-[a-z]+)?\.asp$/;

// The page with the group files it needs included after functions.asp; `included(name)` gives
// the groups the routines of another file the page includes call (the file by its path below
// the destination: RoutineGroups.groupsIn of its text), or null.
// A page that does not include functions.asp is returned as it is; with `all`, every group.
// `tags` (clientparts.js: clientTags of the page, or null) go into the page in the same step, as
// though they had been put in first.
function withGroups(groups, page, pageName, included, all, tags = null) {
  const m = CORE_INCLUDE.exec(page);
  if (!m) return withTags(page, tags);
  const need = all ? GROUPS : groups.groupsNeeded(groupsCalled(groups, page, pageName, included, tags));
  const at = m.index + m[0].length;
  const lines = (m[0].endsWith('\n') ? '' : '\n') + groups.includeLinesOf(m[1], need);
  if (!tags) return page.slice(0, at) + lines + page.slice(at);
  // (the tags stand before the footer's include, which is never within that of functions.asp)
  if (tags.at < at) return page.slice(0, tags.at) + tags.tags + page.slice(tags.at, at) + lines + page.slice(at);
  return page.slice(0, at) + lines + page.slice(at, tags.at) + tags.tags + page.slice(tags.at);
}

// The groups (a mask) the page's routines call: the names it mentions, those of its tags, and
// what the files it includes call (the shared routines' own files aside).
function groupsCalled(groups, page, pageName, included, tags) {
  let called = groups.groupsIn(page);
  if (tags) called |= groups.groupsInShared(tags.tags);
  const dir = pageName.includes('/') ? pageName.slice(0, pageName.lastIndexOf('/') + 1) : '';
  const includes = page.match(INCLUDE);
  if (includes)
    for (let i = 0; i < includes.length; i++) {
      const name = includedName(dir + includes[i].slice(INCLUDE_START, -INCLUDE_END));
      if (name !== null) called |= included(name) || 0;
    }
  return called;
}

// A relative include path made one below the destination ("a/../b.asp" gives "b.asp"); null
// above it, and for a file of the shared routines.
const includedNames = new Map(); // every page includes the same few files
function includedName(p) {
  let name = includedNames.get(p);
  if (name === undefined) {
    name = normalisedPath(p);
    if (name !== null && ROUTINE_FILE.test(name)) name = null;
    includedNames.set(p, name);
  }
  return name;
}

function normalisedPath(p) {
  const out = [];
  for (const s of p.split('/')) {
    if (s === '..') {
      if (!out.length) return null;
      out.pop();
    } else if (s && s !== '.') out.push(s);
  }
  return out.join('/').toLowerCase();
}

// The mask of a set of groups.
function maskOf(groups) {
  let mask = 0;
  for (let i = 0; i < GROUPS.length; i++) if (groups.has(GROUPS[i])) mask |= 1 << i;
  return mask;
}

module.exports = { RoutineGroups, withGroups, namesOf, GROUPS, CORE_FILE, ALL_FILE, groupFile };

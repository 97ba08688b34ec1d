'use strict';
// The languages of the site: the phrases of its buttons and messages from the project's
// language files, the developer's own texts per language (captions, site title, footer, error
// messages, image alt texts, menu texts) and the locale of each language.
//
// Without a language the pages keep the texts the templates hold. With languages but without
// the multi-language option the site speaks the default language: every text is written as it
// stands in that language. With the option on, the pages look each text up in the language the
// visitor chose (a small selector; the choice is kept in the session and a cookie), and only
// the texts that have translations are looked up.

const { html, vbs } = require('./escape');
const X = require('./extensions');
const S = require('./settings');
const P = require('./phrasesfile');

// The phrases the templates write, with the texts they write when no language says otherwise.
const PAGE_PHRASES = {
  Add: 'Add',
  Edit: 'Edit',
  Copy: 'Copy',
  Delete: 'Delete',
  View: 'View',
  Search: 'Search',
  AdvancedSearch: 'Advanced Search',
  Save: 'Save',
  Cancel: 'Cancel',
  NoRecords: 'No records found.',
  BackToList: 'Back to list',
  ShowAll: 'Show all',
  ResetSort: 'Reset sort',
  Previous: 'Previous',
  Next: 'Next',
  Page: 'Page',
  Export: 'Export',
  Login: 'Login',
  Logout: 'Logout',
  UserName: 'User name',
  Password: 'Password',
  DeleteThisRecord: 'Delete this record?',
  PleaseSelect: 'Please select',
  Language: 'Language',
  ReportSum: 'Sum',
  ReportAvg: 'Avg',
  ReportMin: 'Min',
  ReportMax: 'Max',
  ReportSummaryFor: 'Summary for',
  ReportGrandSummary: 'Grand Summary',
  ReportRecord: 'record',
  ReportRecords: 'records',
  // The headings of a table's pages, after its caption ("Customers: add").
  AddHeading: 'add',
  EditHeading: 'edit',
  ViewHeading: 'view',
  SearchHeading: 'search',
  DeleteHeading: 'delete',
};

// The phrases of the generic validation messages (followed by " - " and the field's caption).
const MESSAGE_PHRASES = {
  IncorrectValue: 'Incorrect value',
  EnterRequiredField: 'Please enter required field',
};

// The phrase ids of a lookup's display fields #1 to #4.
const DISPLAY_PHRASES = ['FldTagLnkDisplay', 'FldTagLnkDisp2', 'FldTagLnkDisp3', 'FldTagLnkDisp4'];

// Locale ids and the locale numbers the server formats dates and numbers with.
const LCIDS = {
  ar: 1025, bg: 1026, ca: 1027, cs: 1029, da: 1030, de: 1031, 'de-at': 3079, 'de-ch': 2055,
  el: 1032, en: 1033, 'en-us': 1033, 'en-gb': 2057, 'en-au': 3081, 'en-ca': 4105, es: 3082,
  'es-mx': 2058, fi: 1035, fr: 1036, 'fr-be': 2060, 'fr-ca': 3084, 'fr-ch': 4108, he: 1037,
  hu: 1038, is: 1039, it: 1040, ja: 1041, ko: 1042, nl: 1043, 'nl-be': 2067, nb: 1044, no: 1044,
  pl: 1045, pt: 2070, 'pt-br': 1046, ro: 1048, ru: 1049, hr: 1050, sk: 1051, sv: 1053, th: 1054,
  tr: 1055, id: 1057, uk: 1058, sl: 1060, et: 1061, lv: 1062, lt: 1063, vi: 1066, zh: 2052,
  'zh-cn': 2052, 'zh-tw': 1028, 'zh-hk': 3076,
};

// The visitor's language: asked for in the address ("lang"), else kept in the session, else in
// the cookie; only a language of the site counts, else the default one. A language asked for
// is kept in the cookie for a year. hv_P gives a text of the current language (phrasesfile.js).
const CHOOSE_LANGUAGE = [
  'Function hv_ChooseLanguage(ids, def)',
  '\tDim l, i, asked',
  '\tasked = LCase(Trim(hv_Str(Request.QueryString("lang"))))',
  '\tl = asked',
  '\tIf l = "" Then l = LCase(hv_Str(Session("hv_Lang")))',
  '\tIf l = "" Then l = LCase(hv_Str(Request.Cookies("hv_lang")))',
  '\thv_ChooseLanguage = def',
  '\tFor i = 0 To UBound(ids)',
  '\t\tIf ids(i) = l Then hv_ChooseLanguage = l',
  '\tNext',
  '\tSession("hv_Lang") = hv_ChooseLanguage',
  '\tIf asked <> "" And asked = hv_ChooseLanguage Then',
  '\t\tResponse.Cookies("hv_lang") = hv_ChooseLanguage',
  '\t\tResponse.Cookies("hv_lang").Expires = DateAdd("yyyy", 1, Now())',
  '\tEnd If',
  'End Function',
];

// The form pages whose names may have translations without being named in the table's labels.
const MAX_FORM_PAGES = 20;

// A language id as the site keeps it: letters, digits, "-" and "_" only (anything else could
// not be a language the visitor chooses).
function cleanId(id) {
  const text = String(id || '').trim().toLowerCase();
  return /^[a-z0-9_-]{1,20}$/.test(text) ? text : '';
}

function lower(s) {
  return String(s || '').toLowerCase();
}

// The key of a developer's phrase: kind, owner, field and phrase id, letter case ignored for the
// names.
function phraseKey(kind, owner, field, id) {
  return kind + '|' + lower(owner) + '|' + lower(field) + '|' + id;
}

function lcidOf(language) {
  const id = lower(String((language.locale || {}).locale || language.id).trim()).replace('_', '-');
  return LCIDS[id] || LCIDS[id.split('-')[0]] || 0;
}

// One character (or none) of a locale text that is safe as a date separator.
function dateSeparator(language) {
  const sep = String((language.locale || {}).date_separator ?? '/');
  return /^[\/.\- ]$/.test(sep) ? sep : '/';
}

// The order of day, month and year in a locale's date format ("d/m/y" gives "dmy"); "" when the
// format does not name each of them once (the server's own order then applies).
function dateOrder(language) {
  const letters = String((language.locale || {}).date_format ?? '').toLowerCase().replace(/[^dmy]/g, '');
  return letters.length === 3 && new Set(letters).size === 3 ? letters : '';
}

// The languages of a run: built once from the project data.
class SiteLanguages {
  constructor(data) {
    const spec = (data && data.languages) || {};
    const files = Array.isArray(spec.files) ? spec.files : [];
    this.list = [];
    const seen = new Set();
    for (const f of files) {
      const id = cleanId(f.id);
      if (!id || seen.has(id)) continue;
      seen.add(id);
      this.list.push({ id, storedId: String(f.id), file: String(f.file || ''), name: String(f.name || f.id), phrases: f.phrases || {}, client: f.clientPhrases || [], locale: f.locale || {} });
    }
    const wanted = lower(spec.defaultLanguage);
    this.def = this.list.find((l) => lower(l.file) === wanted) || this.list[0] || null;
    this.mode = !this.def ? 'none' : spec.multiLanguage === true && this.list.length > 1 ? 'multi' : 'single';
    // The developer's phrases: key -> { language id -> text }.
    this.own = new Map();
    for (const p of Array.isArray(spec.phrases) ? spec.phrases : []) {
      const lang = this.list.find((l) => l.storedId === String(p.lang));
      const text = String(p.text ?? '');
      if (!lang || !text) continue;
      const key = phraseKey(p.kind, p.owner, p.field, p.id);
      if (!this.own.has(key)) this.own.set(key, new Map());
      this.own.get(key).set(lang.id, text);
    }
    // The texts looked up at run time: key -> { language id -> text }, in the order first used.
    this.lookups = new Map();
    this.pageHtml = this.pagePhrases();
  }

  // A text of the language files in language `l`: its own phrase, else the default language's,
  // else the template's text.
  filePhrase(l, id) {
    const own = l.phrases[id];
    if (own !== undefined && own !== '') return String(own);
    const def = this.def.phrases[id];
    if (def !== undefined && def !== '') return String(def);
    if (PAGE_PHRASES[id] !== undefined) return PAGE_PHRASES[id];
    return MESSAGE_PHRASES[id] !== undefined ? MESSAGE_PHRASES[id] : id;
  }

  // The HTML of each page phrase (the templates' {{t.Name}}).
  pagePhrases() {
    const out = {};
    for (const id of Object.keys(PAGE_PHRASES)) {
      if (this.mode === 'none') out[id] = html(PAGE_PHRASES[id]);
      else if (this.mode === 'single') out[id] = html(this.filePhrase(this.def, id));
      else {
        const texts = new Map(this.list.map((l) => [l.id, this.filePhrase(l, id)]));
        out[id] = this.lookupHtml('P|' + id, texts);
      }
    }
    return out;
  }

  // The server code that writes a looked-up text, HTML-encoded.
  lookupHtml(key, texts) {
    return '<%= hv_Html(' + this.lookupVbs(key, texts) + ') %>';
  }

  // The VBScript expression of a looked-up text.
  lookupVbs(key, texts) {
    if (!this.lookups.has(key)) this.lookups.set(key, texts);
    return 'hv_P(' + vbs(key) + ')';
  }

  // A developer's text in every language: its phrase, else the fallback (the single-language
  // value); null when no language has a phrase for it.
  ownTexts(kind, owner, field, id, fallback) {
    const stored = this.own.get(phraseKey(kind, owner, field, id));
    if (!stored) return null;
    const def = stored.get(this.def.id);
    return new Map(this.list.map((l) => [l.id, stored.get(l.id) || def || String(fallback ?? '')]));
  }

  // A developer's text as the pages write it: HTML, or null to keep the page's own.
  ownHtml(kind, owner, field, id, fallback) {
    if (this.mode === 'none') return null;
    const texts = this.ownTexts(kind, owner, field, id, fallback);
    if (!texts) return null;
    if (this.mode === 'single') return html(texts.get(this.def.id));
    return this.lookupHtml(phraseKey(kind, owner, field, id), texts);
  }

  // The single-language value of a developer's text in the default language (null: none).
  ownDefault(kind, owner, field, id) {
    if (this.mode === 'none') return null;
    const stored = this.own.get(phraseKey(kind, owner, field, id));
    return stored && stored.get(this.def.id) ? stored.get(this.def.id) : null;
  }

  // The developer's texts of an object and its fields for its pages: captions and titles as
  // HTML (`captionHtml`), the error message and image alt text in the default language.
  applyToObject(obj) {
    if (this.mode === 'none') return obj;
    const caption = this.ownHtml('table', obj.name, '', 'TblCaption', obj.caption);
    if (caption !== null) obj.captionHtml = caption;
    const title = this.ownDefault('table', obj.name, '', 'TblCaption');
    if (title !== null) obj.caption = title;
    // The names of the pages of a multi-page form.
    const labels = S.pageLabels((obj.settings || {}).TblMultiPageLabels);
    for (let p = 1; p <= Math.max(MAX_FORM_PAGES, labels.length); p++) {
      const name = this.ownHtml('table', obj.name, '', 'TblPageCaption' + p, labels[p - 1] || 'Page ' + p);
      if (name === null) continue;
      if (!obj.pageLabelsHtml) obj.pageLabelsHtml = new Map();
      obj.pageLabelsHtml.set(p, name);
    }
    for (const f of obj.fields || []) {
      f.pleaseSelectHtml = this.pageHtml.PleaseSelect;
      const fieldCaption = this.ownHtml('field', obj.name, f.name, 'FldCaption', f.caption);
      if (fieldCaption !== null) f.captionHtml = fieldCaption;
      const alt = this.ownHtml('field', obj.name, f.name, 'FldAlt', (f.settings || {}).FldAlt);
      if (alt !== null) f.altHtml = alt;
      const title = this.ownHtml('field', obj.name, f.name, 'FldTitle', (f.settings || {}).FldTitle);
      if (title !== null) f.titleHtml = title;
      const userValues = (f.settings || {}).FldUserValues;
      if (userValues) {
        // The labels of the field's user values.
        const labels = new Map();
        for (const pair of S.userValues(userValues)) {
          const id = 'FldTagCaption' + pair.n;
          const texts = this.ownTexts('field', obj.name, f.name, id, pair.label);
          if (!texts) continue;
          labels.set(pair.n, this.mode === 'single' ? vbs(texts.get(this.def.id)) : this.lookupVbs(phraseKey('field', obj.name, f.name, id), texts));
        }
        if (labels.size) f.userValueLabelsVbs = labels;
      }
      const plain = this.ownDefault('field', obj.name, f.name, 'FldCaption');
      if (plain !== null) f.caption = plain;
      this.applyMessages(obj, f);
      this.applyLookupDisplay(obj, f);
      if (this.mode === 'multi') {
        const texts = this.ownTexts('field', obj.name, f.name, 'FldErrMsg', (f.settings || {}).FldErrorMsg);
        if (texts) {
          const key = phraseKey('field', obj.name, f.name, 'FldErrMsg');
          f.errorMessageLookup = { vbs: this.lookupVbs(key, texts), html: this.lookupHtml(key, texts) };
        }
      }
      for (const [id, name] of [['FldErrMsg', 'FldErrorMsg'], ['FldAlt', 'FldAlt'], ['FldTitle', 'FldTitle']]) {
        const text = this.ownDefault('field', obj.name, f.name, id);
        if (text !== null) f.settings = Object.assign({}, f.settings, { [name]: text });
      }
    }
    return obj;
  }

  // The generic validation messages of a field in the site's language: the phrase of the
  // language file, " - " and the field's caption in that language (functions giving the text
  // and its VBScript and HTML, so that only the messages a page uses are looked up).
  applyMessages(obj, f) {
    const captions = this.ownTexts('field', obj.name, f.name, 'FldCaption', f.caption);
    const messages = {};
    for (const id of Object.keys(MESSAGE_PHRASES)) {
      const texts = new Map(this.list.map((l) => [l.id, this.filePhrase(l, id) + ' - ' + (captions ? captions.get(l.id) : f.caption)]));
      const text = texts.get(this.def.id);
      const key = 'M|' + lower(obj.name) + '|' + lower(f.name) + '|' + id;
      messages[id] =
        this.mode === 'single' ? () => ({ text, vbs: vbs(text), html: html(text) }) : () => ({ text, vbs: this.lookupVbs(key, texts), html: this.lookupHtml(key, texts) });
    }
    f.validationMessages = messages;
  }

  // The display fields #1 to #4 of a field's lookup table in each language: the language's
  // phrase, else the field's own display field (a display field names a column of the lookup
  // table, so a language without one shows the field's own column, not another language's). The
  // pages use `lookupDisplay.names(language id)`; with several languages `lookupDisplay.sqlVbs`
  // gives the looked-up SQL of the options when the languages' SQL differs (`part` naming the
  // texts of each use of the lookup: its options, those of its parents' values, of shown values).
  applyLookupDisplay(obj, f) {
    const st = f.settings || {};
    if (!st.FldLinkTableName) return;
    const byPosition = DISPLAY_PHRASES.map((id) => this.own.get(phraseKey('field', obj.name, f.name, id)) || null);
    if (byPosition.every((t) => t === null)) return;
    const nameOf = (l, k) => String((byPosition[k] && byPosition[k].get(l.id)) || st['FldLinkDispFld' + (k + 1)] || '').trim();
    const names = new Map(this.list.map((l) => [l.id, [0, 1, 2, 3].map((k) => nameOf(l, k))]));
    const key = 'L|' + lower(obj.name) + '|' + lower(f.name);
    f.lookupDisplay = {
      languages: this.mode === 'single' ? [this.def.id] : this.list.map((l) => l.id),
      names: (id) => names.get(id),
      sqlVbs: (texts, part = '') => this.lookupVbs(key + part, texts),
    };
  }

  // The site's title, footer and menu texts.
  applyToSite(site, data) {
    site.t = this.pageHtml;
    site.langAttr = '';
    site.languageSelector = false;
    site.clientPhrasesHtml = '';
    // The languages of the menu's file (one text for all when the site has one language).
    site.menuLanguages = this.mode === 'multi' ? this.list.map((l) => l.id) : [''];
    site.menuLanguageVbs = this.mode === 'multi' ? 'hv_Lang' : '""';
    if (this.mode === 'none') return;
    const project = data.project || {};
    const title = this.ownHtml('project', '', '', 'BodyTitle', project.htmlTitle || project.name || 'Brimvale');
    if (title !== null) site.titleHtml = title;
    const footer = this.ownHtml('project', '', '', 'FooterText', ((project.settings || {}).FooterText) || '');
    if (footer !== null) site.footerHtml = footer + X.backToTopHtml(data);
    for (const entry of site.menu) {
      const own = entry.menuId !== undefined ? ['menu', String(entry.menuId), '', 'MenuText'] : entry.objectName !== undefined ? ['table', entry.objectName, '', 'TblCaption'] : null;
      if (!own) continue;
      // The menu's file holds the texts of every language (the pages look none up).
      if (this.mode === 'multi') {
        const texts = this.ownTexts(...own, entry.text);
        if (texts) entry.captionsHtml = new Map([...texts].map(([l, t]) => [l, html(t)]));
        continue;
      }
      const text = this.ownHtml(...own, entry.text);
      if (text !== null) entry.captionHtml = text;
    }
    if (this.mode === 'single') {
      site.langAttr = ' lang="' + html(this.def.id) + '"';
      return;
    }
    site.langAttr = ' lang="<%= hv_Html(hv_Lang) %>"';
    site.languageSelector = {
      labelHtml: this.pageHtml.Language,
      options: this.list.map((l) => ({ valueAttr: html(l.id), nameHtml: html(l.name), selectedVbs: vbs(l.id) })),
    };
  }

  // The ids of the phrases the site's scripts read, from every language.
  clientIds() {
    const ids = new Set();
    for (const l of this.list) for (const id of l.client) ids.add(String(id));
    return ids;
  }

  // Those phrases in language `l` as a JSON object that can stand inside a script block.
  clientPhrasesJson(l, ids) {
    const o = {};
    for (const id of ids) o[id] = this.filePhrase(l, id);
    return JSON.stringify(o).replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
  }

  // The phrases the site's scripts read, as a script block (one object per language).
  clientScript() {
    if (this.mode === 'none') return '';
    const order = this.mode === 'single' ? '"' + dateOrder(this.def) + '"' : '"<%= hv_DateOrder %>"';
    const dates = '<script>window.hv_DateOrder = ' + order + ';</script>\n';
    const ids = this.clientIds();
    if (!ids.size) return dates;
    if (this.mode === 'single') return dates + '<script>window.hv_Phrases = ' + this.clientPhrasesJson(this.def, ids) + ';</script>\n';
    return dates + '<script>window.hv_Phrases = <%= hv_P("C|phrases") %>;</script>\n';
  }

  // What functions.asp holds for the languages: the visitor's language and its locale
  // (VBScript, inside the script block). The texts of each language are in its file.
  functionsVbs() {
    if (this.mode === 'none') return '';
    const lines = [];
    if (this.mode === 'single') {
      const lcid = lcidOf(this.def);
      lines.push('Dim hv_Lang: hv_Lang = ' + vbs(this.def.id));
      if (lcid) lines.push('Session.LCID = ' + lcid);
      return lines.join('\n') + '\n';
    }
    lines.push(...CHOOSE_LANGUAGE, ...P.PHRASES_READ_VBS);
    lines.push('Dim hv_Lang, hv_DateSep, hv_DateOrder');
    lines.push('hv_Lang = hv_ChooseLanguage(Array(' + this.list.map((l) => vbs(l.id)).join(', ') + '), ' + vbs(this.def.id) + ')');
    lines.push('Select Case hv_Lang');
    for (const l of this.list) {
      lines.push('Case ' + vbs(l.id));
      const lcid = lcidOf(l);
      if (lcid) lines.push('\tSession.LCID = ' + lcid);
      lines.push('\thv_DateSep = ' + vbs(dateSeparator(l)));
      lines.push('\thv_DateOrder = ' + vbs(dateOrder(l)));
    }
    lines.push('End Select');
    return lines.join('\n') + '\n';
  }

  // The texts of language `id` the pages look up, as [key, text] pairs: those of every page
  // written so far, and the phrases of the site's scripts ("C|phrases", a JSON object).
  phraseTexts(id) {
    const l = this.list.find((x) => x.id === id);
    const out = [...this.lookups].map(([key, texts]) => [key, texts.get(id)]);
    const clientIds = this.clientIds();
    if (clientIds.size) out.push(['C|phrases', this.clientPhrasesJson(l, clientIds)]);
    return out;
  }

  // The files of the texts looked up, one per language (none unless the site has several);
  // written after every page, whose texts they hold.
  phraseFiles() {
    if (this.mode !== 'multi') return [];
    return P.phrasesFiles(this.list.map((l) => l.id), (id) => this.phraseTexts(id));
  }

  // The date separator the date formats write (VBScript).
  dateSepVbs() {
    if (this.mode === 'none') return '"/"';
    if (this.mode === 'single') return vbs(dateSeparator(this.def));
    return 'hv_DateSep';
  }

  // The locale's date order the site reads and writes dates in (VBScript); null without
  // languages (the server's own order).
  dateOrderVbs() {
    if (this.mode === 'none') return null;
    if (this.mode === 'single') return vbs(dateOrder(this.def));
    return 'hv_DateOrder';
  }
}

// A field's or object's caption as the pages write it.
function captionHtml(o) {
  return o.captionHtml !== undefined ? o.captionHtml : html(o.caption);
}

module.exports = { SiteLanguages, captionHtml, PAGE_PHRASES, cleanId };

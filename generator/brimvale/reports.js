'use strict';
// The pages of reports and custom files.
//
// A report lists the records of its source object (a table, view or custom view) grouped by up
// to six fields, level 1 outermost: the rows come ordered by the grouping fields and then by the
// sort fields, each in its direction; each group starts with a header row showing its value, a
// group whose level asks for a summary ends with the sum, average, minimum and maximum of the
// fields that ask for them, and the grand summary closes the report. "Summary only" leaves the
// detail rows out. The summaries are computed on the page as the rows pass.
//
// A custom file is a page of the developer's own: its content is its Page_Load event, run where
// the content goes, in the site's layout (header, menu, footer and the common functions) when it
// includes the common files, else on a bare page.

const { html, vbs, sqlIdentifier } = require('./escape');
const S = require('./settings');
const F = require('./fields');
const EV = require('./events');
const { GenerationError } = require('./errors');
const { permissionVbs } = require('./security');
const { captionHtml } = require('./languages');

const PAGES = ['report', 'custom'];
const MAX_LEVELS = 6;
// The summary functions: setting, label, the value's expression for accumulator index `i`.
// The label is the site's phrase of that id (in the visitor's language where the site has
// several).
const SUMMARIES = [
  ['FldReportSum', 'Sum', (i) => 'hv_rptSum(' + i + ')', 'ReportSum'],
  ['FldReportAvg', 'Avg', (i) => 'hv_RptAvg(' + i + ')', 'ReportAvg'],
  ['FldReportMin', 'Min', (i) => 'hv_rptMin(' + i + ')', 'ReportMin'],
  ['FldReportMax', 'Max', (i) => 'hv_rptMax(' + i + ')', 'ReportMax'],
];
const SOURCE_KINDS = new Set(['TABLE', 'VIEW', 'CUSTOMVIEW', 'LINKTABLE']);

// A plain file name: letters, digits, "_", "-", "." and blanks, not only dots and blanks.
function plainFileName(name) {
  return /^[A-Za-z0-9_\-. ]+$/.test(name) && !/^[. ]+$/.test(name) && name === name.trim();
}

function objectCode(codes, scriptType, name, object, id) {
  const c = (codes || []).find((x) => x.scriptType === scriptType && x.codeType === 'Table' && x.name === name &&
    String(x.table).toLowerCase() === String(object).toLowerCase() && (id === undefined || String(x.id) === id));
  return c ? String(c.code || '').trim() : '';
}

function toDestination(folder) {
  return '../'.repeat(folder ? folder.split('/').filter(Boolean).length : 0);
}

// What the report and custom-file templates share: the page's place, its permission check and
// its events.
function commonContext(site, obj, file, page) {
  if (obj.outputFolder && !/^([A-Za-z0-9_\-. ]+\/)+$/.test(obj.outputFolder))
    throw new GenerationError('The output folder "' + obj.outputFolder + '" of ' + obj.name + ' is not a plain folder below the destination.');
  const toDest = toDestination(obj.outputFolder || '');
  const ctx = {
    __proto__: site,
    header: !file.noHeaderFooter,
    includePrefix: toDest,
    toDestVbs: vbs(toDest),
    objectCaptionText: String(obj.caption).replace(/[^A-Za-z0-9 _.,()-]/g, '_'),
    captionHtml: captionHtml(obj),
    // a report and a custom file open as far as the object's list does
    permissionVbs: permissionVbs(site.security, obj, 'list'),
    serverPageLoad: EV.pageLoad(objectCode(site.codes, 'Server', 'Page_Load', obj.name), obj.name),
  };
  EV.pageEvents(site, { obj, fields: obj.fields || [], keys: [] }, page, ctx);
  return ctx;
}

// The report's fields by role.
function reportFields(obj) {
  const fields = (obj.fields || []).filter((f) => !S.BINARY_TYPES.has(f.adoType));
  const groups = fields
    .filter((f) => S.integer(f, 'FldGroupBy') >= 1 && S.integer(f, 'FldGroupBy') <= MAX_LEVELS)
    .map((f, n) => ({ f, n }))
    .sort((a, b) => S.integer(a.f, 'FldGroupBy') - S.integer(b.f, 'FldGroupBy') || a.n - b.n)
    .map((x) => x.f)
    .slice(0, MAX_LEVELS);
  const grouped = new Set(groups);
  const details = fields.filter((f) => f.list && !grouped.has(f));
  const sorts = fields
    .filter((f) => !grouped.has(f) && S.integer(f, 'FldSortOrder') > 0)
    .map((f, n) => ({ f, n }))
    .sort((a, b) => S.integer(a.f, 'FldSortOrder') - S.integer(b.f, 'FldSortOrder') || a.n - b.n)
    .map((x) => x.f)
    .slice(0, MAX_LEVELS);
  const summaries = details.filter((f) => S.NUMERIC_TYPES.has(f.adoType) && SUMMARIES.some(([name]) => S.flag(f, name)));
  return { groups, details, sorts, summaries };
}

function direction(f) {
  return S.text(f, 'FldSortType').trim().toUpperCase() === 'DESC' ? ' DESC' : ' ASC';
}

// The record set's SQL: the grouping fields first, then the detail fields; ordered by the
// grouping fields and then the sort fields.
function reportSql(obj, db, roles) {
  const source = obj.source || {};
  if (!source.found || !SOURCE_KINDS.has(String(source.kind)))
    throw new GenerationError('The source "' + (source.name || '') + '" of the report ' + obj.name + ' is not a table, view or custom view of the project.');
  const q = (name) => sqlIdentifier(name, db.quoteStart, db.quoteEnd);
  const qualified = (name) => (db.schema && ['postgresql', 'mssql', 'oracle'].includes(db.kind) ? q(db.schema) + '.' + q(name) : q(name));
  let from;
  if (source.kind === 'CUSTOMVIEW') {
    if (!String(source.sql || '').trim()) throw new GenerationError('The custom view ' + source.name + ', the source of the report ' + obj.name + ', has no SQL.');
    from = '(' + source.sql + ') hv_t';
  } else from = qualified(source.name);
  const columns = roles.groups.concat(roles.details);
  if (!columns.length) throw new GenerationError('The report ' + obj.name + ' lists no field.');
  // A custom field of the report is its expression over the source's columns.
  const column = (f) => {
    const expression = S.text(f, 'FldSQL').trim();
    return expression ? '(' + expression + ') AS ' + q(f.name) : q(f.name);
  };
  let sql = 'SELECT ' + columns.map(column).join(', ') + ' FROM ' + from;
  const filter = String(source.filter || '').trim();
  if (filter) sql += ' WHERE (' + filter + ')';
  const order = roles.groups.concat(roles.sorts).map((f) => q(f.name) + direction(f));
  if (order.length) sql += ' ORDER BY ' + order.join(', ');
  return sql;
}

// A value shown as the field shows it on the list page (its format), escaped for HTML.
function shownHtml(f, expr) {
  return '<%= hv_Html(' + F.displayExpr(f, expr, null) + ') %>';
}

function reportContext(site, db, obj, file) {
  const ctx = commonContext(site, obj, file, 'report');
  const roles = reportFields(obj);
  const sql = reportSql(obj, db, roles);
  const G = roles.groups.length;
  const M = roles.summaries.length;
  const column = (f) => roles.groups.concat(roles.details).indexOf(f);
  const detailOn = S.flag(obj, 'TblShowDetailSummary');
  const phrase = (id, text) => (site.t && site.t[id] !== undefined ? site.t[id] : html(text));
  const width = Math.max(1, roles.details.length);
  // The summary row of a level (0: the grand summary) for accumulator base `level * M`.
  const summaryRow = (level, label) => {
    const cells = roles.details.map((f) => {
      const j = roles.summaries.indexOf(f);
      if (j < 0) return '<td></td>';
      const parts = SUMMARIES.filter(([name]) => S.flag(f, name)).map(([, text, expr, id]) =>
        '<span class="hv-report-' + text.toLowerCase() + '">' + phrase(id, text) + ': ' + shownHtml(f, expr(level * M + j)) + '</span>');
      return '<td class="hv-report-value">' + parts.join('<br>') + '</td>';
    });
    return '<tr class="hv-report-summary hv-report-summary-' + level + '"><td colspan="' + width + '">' + label + ' (<%= hv_rptCount(' + level + ') %> <% If hv_rptCount(' + level + ') = 1 Then %>' + phrase('ReportRecord', 'record') + '<% Else %>' + phrase('ReportRecords', 'records') + '<% End If %>)</td></tr>\n' +
      (M ? '<tr class="hv-report-summary-values hv-report-summary-' + level + '">' + cells.join('') + '</tr>\n' : '');
  };
  const levels = roles.groups.map((f, k) => {
    const level = k + 1;
    const value = 'rs.Fields(' + column(f) + ').Value';
    return {
      level,
      headerHtml: '<tr class="hv-report-group hv-report-group-' + level + '"><td colspan="' + width + '" style="padding-left:' + k * 1.5 + 'em">' + captionHtml(f) + ': ' + shownHtml(f, value) + '</td></tr>\n',
      valueVbs: value,
      // the group's value as its summary row names it (kept while the next group's row is read)
      keepVbs: 'hv_rptShown(' + level + ') = ' + F.displayExpr(f, value, null),
      summaryHtml: S.flag(f, 'FldGroupShowSummary')
        ? summaryRow(level, phrase('ReportSummaryFor', 'Summary for') + ' ' + captionHtml(f) + ' = <%= hv_Html(hv_rptShown(' + level + ')) %>')
        : '',
    };
  });
  const accumulate = roles.summaries.map((f, j) => '\thv_RptAdd ' + j + ', rs.Fields(' + column(f) + ').Value\n').join('');
  Object.assign(ctx, {
    selectVbs: vbs(sql),
    levelCount: String(G),
    summaryCount: String(M),
    // the arrays hold one entry per level (grand summary 0) and summary field
    accumulatorTop: String(Math.max(0, (G + 1) * Math.max(1, M) - 1)),
    levelTop: String(G),
    headColumns: roles.details.map((f) => ({ headHtml: captionHtml(f) })),
    detailCells: roles.details.map((f) => ({ cellHtml: shownHtml(f, 'rs.Fields(' + column(f) + ').Value') })),
    detail: detailOn,
    levels,
    keysVbs: roles.groups.map((f, k) => '\thv_rptNew(' + (k + 1) + ') = hv_RptKey(rs.Fields(' + column(f) + ').Value)\n').join(''),
    accumulateVbs: accumulate,
    grandSummaryHtml: S.flag(obj, 'TblShowGrandSummary') ? summaryRow(0, phrase('ReportGrandSummary', 'Grand Summary')) : '',
    width: String(width),
  });
  const startup = objectCode(site.codes, 'Client', 'Startup Script', obj.name, 'report');
  if (startup) {
    if (/<\/script|<!--|<%|%>/i.test(startup))
      throw new GenerationError('The client startup script of ' + obj.name + ' holds "</script", "<!--" or a script delimiter; the page is not written.');
    ctx.pageFootHtml = (ctx.pageFootHtml || '') + '<script>\nwindow.addEventListener("load", function () {\n' + startup + '\n});\n</script>\n';
  }
  return ctx;
}

function customContext(site, obj, file) {
  if (!plainFileName(String(obj.name)))
    throw new GenerationError('The custom file name "' + obj.name + '" is not a plain file name; the file is not written.');
  const ctx = commonContext(site, obj, file, 'custom');
  const own = S.text(obj, 'TblCaption').trim();
  Object.assign(ctx, {
    includeFiles: S.flag(obj, 'TblIncludeFiles'),
    headingHtml: own ? captionHtml(obj) : '',
    contentVbs: EV.pageLoad(objectCode(site.codes, 'Server', 'Page_Load', obj.name), obj.name),
  });
  ctx.serverPageLoad = '';
  return ctx;
}

// The jobs of the report and custom-file pages. `prepare(obj)`: the object with its fields and
// texts; `render(template, ctx)`: the page; `allJobs`: every job of the run, whose files a custom
// file must not replace.
function pageJobs(data, site, prepare, render, allJobs) {
  const db = data.database || {};
  const jobs = [];
  for (const obj of data.objects || []) {
    for (const f of obj.files || []) {
      if (!f.generate || !PAGES.includes(f.page)) continue;
      jobs.push({
        file: f,
        run: () => {
          const full = prepare(obj);
          if (f.page === 'report') return render('pages/report.asp', reportContext(site, db, full, f));
          const name = String(f.outputName).toLowerCase();
          const others = allJobs.map((j) => j.file).concat(data.files || [], ...(data.objects || []).map((o) => o.files || []));
          const taken = others.some((x) => x !== f && String(x.outputName || '').toLowerCase() === name);
          if (taken) throw new GenerationError('The custom file ' + f.outputName + ' would replace another file of the site; it is not written.');
          return render('pages/custom.asp', customContext(site, full, f));
        },
      });
    }
  }
  return jobs;
}

module.exports = { pageJobs, reportFields, plainFileName, PAGES };

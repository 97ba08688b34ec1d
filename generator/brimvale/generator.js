'use strict';
// The site generator: reads the project data the workbench wrote, takes the page templates from
// the template cache (the template package unpacked) and writes the classic-ASP site into the
// destination folder. It reports one line per step on standard output (README.md).

const fs = require('fs');
const path = require('path');
const { readZip, entryTarget, ZipError } = require('./zip');
const { compile, TemplateError } = require('./template');
const { html, vbs, urlPath } = require('./escape');
const { GenerationError } = require('./errors');
const { objectContext, pageContext, GLOBAL_OPTIONS } = require('./pages');
const L = require('./linked');
const S = require('./settings');
const { securityContext } = require('./security');
const { ownerSite } = require('./owner');
const { siteAudit } = require('./audit');
const X = require('./extensions');
const { siteMenu } = require('./menu');
const { withClientParts, clientTags, withTags } = require('./clientparts');
const { siteAssets } = require('./siteassets');
const { siteLook } = require('./look');
const { siteExtras } = require('./pageextras');
const { SiteLanguages } = require('./languages');
const C = require('./customtags');
const Safety = require('./safety');
const T = require('./tables');
const EV = require('./events');
const MU = require('./multiupdate');
const AO = require('./addoption');
const W = require('./writepath');
const SF = require('./storedfiles');
const { siteEncoding } = require('./charset');
const RG = require('./routinegroups');
const { fileWrites } = require('./filewrites');
const { userPrivContext } = require('./userpriv');
const { accountContext } = require('./account');
const { registerPages } = require('./registerpages');
const { loginOptions } = require('./loginoptions');
const { pageJobs: reportJobs } = require('./reports');

const ESC = '\x1b';
const PAGE_KINDS = ['list', 'view', 'add', 'edit', 'delete', 'search', 'update', 'write', 'file'];
// The pages that show a record's fields, with the column of the field grid that puts a field on
// each: a page none of whose fields is ticked there is written all the same, with a warning. (A
// binary field ticked where it cannot show is a line of its own, naming it.)
const FIELD_COLUMNS = { list: 'List', delete: 'List', view: 'View', add: 'Add', edit: 'Edit' };
function showsOn(field, page) {
  const form = page === 'add' || page === 'edit';
  const flag = page === 'delete' ? 'list' : page;
  return Boolean(field[flag]) && !(form && (field.autoIncrement || field.notUpdatable));
}
// Each kind of page the object has that shows fields -> whether one of `fields` shows on it.
function pagesShowingFields(obj, fields) {
  const shows = new Map();
  for (const file of obj.files)
    if (file.generate && FIELD_COLUMNS[file.page] && !shows.has(file.page)) shows.set(file.page, fields.some((x) => showsOn(x, file.page)));
  return shows;
}
// The project files taken from the package: pages rendered, other files copied.
const PROJECT_TEMPLATES = {
  'default.asp': 'pages/default.asp',
  'header.asp': 'pages/header.asp',
  'footer.asp': 'pages/footer.asp',
  'functions.asp': 'pages/functions.asp',
  'conn.asp': 'pages/conn.asp',
};
// The pages of the site's login, written when the project has security.
const SECURITY_PAGES = ['login.asp', 'logout.asp'];
const PROJECT_COPIES = {
  'js/brimvale.js': 'static/js/brimvale.js',
  'js/fields.js': 'static/js/fields.js',
  'js/addoption.js': 'static/js/addoption.js',
  'js/dialog.js': 'static/js/dialog.js',
  'css/site.scss': 'static/css/site.scss',
};
const MARKER = '.brimvale-package.json';
// The pages every site is built from: a package without them never takes the cache's place.
const PACKAGE_PAGES = Object.values(PROJECT_TEMPLATES).concat(PAGE_KINDS.map((kind) => 'pages/' + kind + '.asp'));

// A failure that ends the run: the template package lacks what every page needs.
class TemplateMissing extends GenerationError {}

// Output lines are passed on in batches: at most 16 KB or 50 ms wait before they are written.
let pending = '';
let pendingSince = 0;

function line(text) {
  if (!pending) pendingSince = Date.now();
  pending += text + '\n';
  if (pending.length > 16384 || Date.now() - pendingSince > 50) flushLines();
}

function flushLines() {
  if (pending) writeOut(pending);
  pending = '';
}

// Output goes straight to the standard output handle: setting up node's stream for it costs more
// than a whole run's lines. A handle that cannot take the text at once (a non-blocking pipe) is
// left to the stream from then on, which waits for it. Output that cannot be written (the reader
// is gone) is dropped, and the run ends with exit code 1.
let outStream = null;
let outFailed = false;

function outputFailed() {
  outFailed = true;
  process.exitCode = 1;
}

function writeOut(text) {
  if (outFailed) return;
  if (outStream) {
    outStream.write(text);
    return;
  }
  const bytes = Buffer.from(text, 'utf8');
  let at = 0;
  try {
    while (at < bytes.length) at += fs.writeSync(1, bytes, at);
  } catch (e) {
    if (e.code !== 'EAGAIN') {
      outputFailed();
      return;
    }
    outStream = process.stdout;
    outStream.on('error', outputFailed);
    outStream.write(bytes.subarray(at));
  }
}

function progress(percent, text) {
  line(ESC + '[32m' + percent + '%' + ESC + '[0m' + text);
}

// A run, step by step: the data read, the destination locked, the template cache, the site's
// context, the pages, the journal and the commit, the clear, the report. Each step is given what
// it needs and returns what it makes; the functions each step calls follow below them all.

// Runs the generator on the data file and ends the process: the exit code is 0 only when
// everything was written.
function run(dataFile) {
  const cleanUp = process.argv.slice(2).includes('--clean-up');
  const data = readProjectData(dataFile);
  if (data) {
    try {
      report(generate(data, { cleanUp }), cleanUp);
    } catch (e) {
      if (!(e instanceof GenerationError)) {
        flushLines();
        throw e;
      }
      line('Error: ' + e.message);
      process.exitCode = 1;
    }
  }
  exitWhenFlushed();
}

// The project data, or null when it cannot be read (an error line).
function readProjectData(dataFile) {
  try {
    return readData(fs.readFileSync(dataFile));
  } catch (e) {
    line('Error: Failed to read the project data ' + dataFile + ': ' + (e.code ? reason(e) : e.message));
    process.exitCode = 1;
    return null;
  }
}

// `options.cleanUp`: only removes what stopped runs left in the destination (their renames
// undone, their page copies and staging folders), writing nothing: the workbench's clean-up
// after a run it cancelled.
function generate(data, options = {}) {
  const paths = data.paths || {};
  const destination = paths.destination;
  if (!destination || !path.isAbsolute(destination))
    throw new GenerationError('The destination folder "' + (destination || '') + '" is not an absolute path.');
  withSiteFolders(data);
  const lock = lockDestination(destination);
  try {
    return generateLocked(data, options);
  } finally {
    unlockDestination(lock);
  }
}

function generateLocked(data, options) {
  const paths = data.paths || {};
  const boundary = writeBoundary(paths);
  const templates = templateCache(paths);
  const run = siteOfRun(data, templates);
  withRoutineFilesOfOldSite(data, paths.destination);
  const jobs = runJobs(run);
  const plan = planFiles(run, jobs);
  undoStoppedRuns(run, plan, boundary);
  if (options.cleanUp) return { errors: 0, written: 0, destination: paths.destination };
  databaseFileLine(data.database || {});
  const made = makePages(run, jobs, plan, boundary);
  const done = commitRun(run, plan, made);
  if (done && paths.clearDestination) made.errors += clearStep(run, plan);
  return { errors: made.errors, written: made.written, destination: paths.destination };
}

// The console names the SQLite file the site opens: the one the workbench opens.
function databaseFileLine(db) {
  const file = String(db.databaseFile || '');
  if (!file) return;
  const missing = path.isAbsolute(file) && !fs.existsSync(file);
  line('The site opens the SQLite database ' + file + (missing ? ', which does not exist: the pages open no database until it is there.' : '.'));
}

// The template cache: the package opened and said, unpacked where the cache is missing or
// older; the templates are read and compiled from it as the pages need them.
function templateCache(paths) {
  const pkg = openPackage(paths.templateFile);
  line('Template ' + pkg.file + ' version ' + pkg.version);
  ensureCache(pkg, paths.templateCache);
  const cache = paths.templateCache;
  const memo = new Map();
  return {
    cache,
    // (the rendering function of a template as it stands, and with its client parts)
    template: (name) => template(cache, name, memo),
    compiled: (name) => compiled(cache, name, memo),
    read: (name) => readCached(cache, name, memo),
  };
}

// The site's context: what every page of the run shares, made once. Returns the run's state
// that the later steps take: the data, the context (`site`), the templates and the parts of the
// site the pages are made with.
function siteOfRun(data, templates) {
  const paths = data.paths || {};
  const db = data.database || {};
  const compiledOf = templates.compiled;
  const site = siteContext(data);
  site.links = L.siteLinks(data);
  site.linkedConnections = L.connections(site.links);
  site.hasLinkedConnections = site.linkedConnections.length > 0;
  site.openConnectionVbs = L.MAIN_CONNECTION_VBS;
  site.security = securityContext(data, db, withFields);
  site.securityData = data.security || {};
  site.owner = ownerSite(data, site);
  // (the parts of the login, for a site that has one)
  site.userPriv = site.security ? userPrivContext(data, site) : null;
  site.databaseData = db;
  site.uploadRulesVbs = vbs(Safety.uploadConfig());
  site.uploadDefaultTypes = Safety.DEFAULT_UPLOAD_TYPES.join(',');
  site.closedRulesVbs = vbs(Safety.CLOSED_CONFIG);
  const languages = new SiteLanguages(data);
  languages.applyToSite(site, data);
  site.dateSepVbs = languages.dateSepVbs();
  const dateOrder = languages.dateOrderVbs();
  site.localeDates = dateOrder === null ? false : { orderVbs: dateOrder };
  site.clientPhrasesHtml = languages.clientScript();
  const assets = siteAssets(data);
  Object.assign(site, assets.links);
  const look = siteLook(data, templates.cache, site);
  Object.assign(site, look.links);
  // Settings the account pages cannot be built from make those pages error lines; the rest of
  // the site is written.
  let accountError = null;
  try {
    site.account = site.security ? accountContext(data, db, site.security, site.projectSettings, withFields) : null;
    if (site.account) registerPages(site, data);
  } catch (e) {
    if (!(e instanceof GenerationError)) throw e;
    site.account = null;
    accountError = e;
  }
  site.extras = siteExtras(data, site, GLOBAL_OPTIONS);
  T.siteTables(data, site);
  // Login options the site cannot carry out make the login pages error lines.
  let loginError = null;
  try {
    site.loginOptions = site.security ? loginOptions(site) : false;
  } catch (e) {
    if (!(e instanceof GenerationError)) throw e;
    site.loginOptions = false;
    loginError = e;
  }
  site.loginOptionsVbs = site.loginOptions ? compiledOf('pages/loginoptions.inc')(site) : '';
  site.passwordFunctions = site.security ? compiledOf('pages/passwords.inc')(site) : '';
  site.registerMailFunction = site.account && site.account.register && site.account.register.sendMail ? compiledOf('pages/registermail.inc')(site) : '';
  site.extraFunctions = site.extras ? compiledOf('pages/functions-more.inc')(site) : '';
  // The field controls' routines, read when functions.asp is written (a package without its pages
  // is reported by its first page).
  let fieldFunctions;
  Object.defineProperty(site, 'fieldFunctions', {
    enumerable: true,
    get: () => (fieldFunctions === undefined ? (fieldFunctions = compiledOf('pages/fields.inc')(site)) : fieldFunctions),
  });
  site.tableFunctionsText = site.tableFunctions ? compiledOf('pages/functions-table.inc')(site) : '';
  const tags = new C.CustomTags(data);
  const objects = new Map((data.objects || []).map((o) => [String(o.name).toLowerCase(), o]));
  // A field a page leaves out, or a setting that cannot apply: told once on the console.
  const notes = new Set();
  site.note = (text) => {
    if (notes.has(text)) return;
    notes.add(text);
    line(text);
  };
  // Another object's context (a detail's on its master's pages).
  site.dbKind = db.kind;
  // Text search that ignores case where LIKE does not (PostgreSQL, on the column as text; Oracle).
  site.caseBlindText = db.kind === 'postgresql';
  site.caseBlindLower = db.kind === 'oracle';
  // LIKE's wildcards in a searched text: escaped with ESCAPE, or in brackets on Access, which
  // has none; SQL Server also reads "[" as one.
  site.likeBrackets = db.kind === 'access';
  site.likeBracketClass = db.kind === 'mssql';
  // A backslash in a text literal is an escape (MySQL and MariaDB, unless set otherwise).
  site.backslashEscapes = db.kind === 'mysql';
  // Dates kept as text in more than one form, compared through the date functions (SQLite).
  site.sqliteDates = db.kind === 'sqlite';
  // An object as its pages take it: its fields, its texts of the languages and its custom tags.
  const pageObject = (o, fields) => tags.attach(languages.applyToObject(fields || withFields(o)));
  site.objectContextOf = (o) => objectContext(site, db, pageObject(o), objects);
  // The columns of a project's table that its driver hands over as bytes though they hold text
  // (lower-case names; read once a run for each table a lookup names).
  const textInBytes = new Map();
  site.textInBytesOf = (name) => {
    const key = String(name).toLowerCase();
    if (!textInBytes.has(key)) {
      const o = objects.get(key);
      const fields = o ? withFields(o, ['"textInBytes"']).fields || [] : [];
      textInBytes.set(key, new Set(fields.filter((f) => f.textInBytes).map((f) => String(f.name).toLowerCase())));
    }
    return textInBytes.get(key);
  };
  // The shared routines in their groups: taken from functions.asp as the site has it (its texts
  // of the languages aside, which the groups do not hold).
  const functionsFile = (data.files || []).find((x) => x.id === 'functions.asp');
  let groups = null;
  const routineGroups = () => {
    if (!groups) {
      const f = functionsFile || { id: 'functions.asp' };
      groups = new RG.RoutineGroups(compiledOf(PROJECT_TEMPLATES['functions.asp'])(Object.assign({}, site, { header: !f.noHeaderFooter, languagesVbs: '' })));
    }
    return groups;
  };
  return { data, paths, db, site, templates, languages, assets, look, objects, pageObject, accountError, loginError, functionsFile, routineGroups };
}

// The files of the run in their order, each a job: project files first, then each object's
// pages in turn, and the files made from every page last.
function runJobs(run) {
  const { data, site, templates, languages, assets, look, accountError, loginError } = run;
  const compiledOf = templates.compiled;
  const jobs = [];
  for (const f of data.files || []) {
    if (!f.generate) continue;
    jobs.push({ file: f, obj: null });
    // The files the header links to come with it.
    if (f.id === 'header.asp')
      for (const a of assets.copies.concat(look.copies)) jobs.push({ file: { outputName: a.outputName }, run: a.read });
    // The shared routines' group files come with functions.asp, beside it.
    if (f.id === 'functions.asp') {
      const dir = String(f.outputName).includes('/') ? String(f.outputName).replace(/[^/]*$/, '') : '';
      for (const g of RG.GROUPS.map(RG.groupFile).concat(RG.ALL_FILE))
        jobs.push({ file: { outputName: dir + g }, routines: true, run: () => run.routineGroups().fileText(g) });
    }
  }
  if (site.security) {
    for (const name of SECURITY_PAGES)
      jobs.push({ file: { outputName: name }, run: () => {
        if (loginError) throw loginError;
        return compiledOf('pages/' + name)(Object.assign({}, site, { header: true }));
      } });
    if (accountError) jobs.push({ file: { outputName: 'account.asp' }, run: () => { throw accountError; } });
    if (site.userPriv)
      jobs.push({ file: { outputName: 'userpriv.asp' }, run: () => compiledOf('pages/userpriv.asp')(Object.assign({}, site, { header: true })) });
    for (const name of site.account ? site.account.pages : [])
      jobs.push({ file: { outputName: name }, run: () => compiledOf('pages/' + name)(Object.assign({}, site, { header: true })) });
  }
  // The add-option pages of the lookup tables whose options can be added from a form.
  jobs.push(...AO.addOptionJobs(data, site, withFields, (ctx) => compiledOf('pages/addopt.asp')(ctx)));
  // The web server's rules of the folders the site writes into.
  for (const c of Safety.folderConfigs(data, withFields)) jobs.push({ file: { outputName: c.outputName }, run: () => c.content });
  const writtenByOthers = W.writtenByOthers(site, data);
  let otherPages = false; // files of other kinds (reports, custom files) to generate
  for (const obj of data.objects || []) {
    // (the object's fields are read here only when they hold a setting these steps look at, and
    // then once: an update page needs a field on the multiple update, a file page an image)
    let full = null;
    const fieldsOnce = (mentions) => (o) => {
      if (o !== obj) return withFields(o, mentions);
      if (full) return full;
      const read = withFields(o, mentions);
      if ((read.fields || []).length) full = read;
      return read;
    };
    MU.addUpdateFile(obj, fieldsOnce(['"FldMultiUpdate"']));
    W.addWriteFile(obj, writtenByOthers);
    SF.addFilePage(obj, fieldsOnce(['"FldViewTag"']));
    for (const f of obj.files) {
      if (!f.generate) continue;
      if (PAGE_KINDS.includes(f.page)) jobs.push({ file: f, obj });
      else otherPages = true;
    }
  }
  // The shared part of the write routines, which every page that includes a write file includes
  // first, when a table has one.
  if ((data.objects || []).some((o) => o.files.some((f) => f.page === 'write')))
    jobs.push({ file: { outputName: W.SHARED_FILE }, run: () => compiledOf('pages/writerecord.inc')(site) });
  // The pages of reports and custom files.
  if (otherPages)
    jobs.push(...reportJobs(data, site, (o) => run.pageObject(o), (name, ctx) => compiledOf(name)(ctx), jobs));
  // The texts of every page are known once the pages are written: the files of the texts the
  // pages look up, which the common functions read, come last, with those functions.
  if ((data.files || []).some((f) => f.generate && f.id === 'functions.asp'))
    for (const p of languages.phraseFiles()) jobs.push({ file: { outputName: p.outputName }, run: p.read });
  return jobs;
}

// Where each job's file goes (`job.target`: its path below the destination, or null), and the
// folders and names of the run (`dirs`: folder -> its names the run writes, lower case;
// `targets`: every file's path, lower case). Every file of the run has a name of its own (letter
// case aside, as on Windows): a second file of a name is an error line naming both.
function planFiles(run, jobs) {
  const data = run.data;
  const root = path.resolve(run.paths.destination);
  const targets = new Set();
  const dirs = new Map();
  const ownerOf = new Map();
  for (const o of data.objects || []) for (const f of o.files || []) ownerOf.set(f, o.name);
  const who = (f) => (ownerOf.has(f) ? 'of "' + ownerOf.get(f) + '"' : 'of the site');
  const first = new Map();
  for (const job of jobs) {
    const f = job.file;
    const target = underDestination(root, f.outputName);
    job.target = target;
    if (!target) continue;
    const key = target.toLowerCase();
    // (the target is the destination's resolved path and a normalised rest of plain names: its
    // folder and its name are the parts around its last separator)
    const cut = target.lastIndexOf(path.sep);
    const dir = target.slice(0, cut);
    job.dir = dir;
    let names = dirs.get(dir);
    if (!names) dirs.set(dir, (names = new Set()));
    names.add(target.slice(cut + 1).toLowerCase());
    // A refused file of the header has only its folder; a custom file checks its own name.
    if (String(f.outputName).endsWith('/')) continue;
    targets.add(key);
    if (f.page === 'custom') continue;
    const other = first.get(key);
    if (!other) {
      first.set(key, f);
      continue;
    }
    job.run = () => {
      throw new GenerationError('The file ' + f.outputName + ' ' + who(f) + ' has the name of the file ' + other.outputName + ' ' + who(other) +
        ' (letter case aside).');
    };
  }
  return { root, targets, dirs };
}

// What stopped runs left in the destination: their renames undone (said), their page copies and
// staging folders removed.
function undoStoppedRuns(run, plan, boundary) {
  const restored = rollBackStoppedRun(plan.root, plan.targets);
  if (restored) line('A stopped generation was undone: ' + restored + (restored === 1 ? ' file' : ' files') + ' put back as ' + (restored === 1 ? 'it was' : 'they were') + ' before it.');
  removeLeftCopies(plan.dirs, boundary);
  removeLeftStaging(run.paths.destination);
}

// The pages: each job's file made and written, into a staging folder that takes the
// destination's place (a missing or empty destination), else beside its target (`pages`, put in
// place by the commit). Returns what the commit needs: { staging, pages, errors, written }. A run
// stopped by an exception leaves nothing of its files behind.
function makePages(run, jobs, plan, boundary) {
  const destination = run.paths.destination;
  const staging = stagingFolder(destination);
  if (!staging) {
    try {
      fs.mkdirSync(destination, { recursive: true });
    } catch (e) {
      throw new GenerationError('Failed to create the destination folder ' + destination + ': ' + reason(e));
    }
  }
  const writes = fileWrites(jobs.length);
  // (what the jobs write and count: `folders` maps a folder to its listing before the run)
  const out = { staging, writes, folders: new Map(), pages: [], errors: 0, written: 0 };
  try {
    const maker = pageMaker(run, jobs, boundary);
    for (let n = 0; n < jobs.length; n++) maker.makeJob(jobs[n], n, out);
    // A file that could not be written is an error line naming it.
    const { failed, held } = writes.finish();
    for (const { tag, error } of failed) {
      out.written--;
      out.errors++;
      line(failedWrite(tag.what, error));
    }
    // (a page whose file holds its bytes already stays as it is)
    if (held.length) {
      const left = new Set(held);
      out.pages = out.pages.filter((page) => !left.has(page));
    }
  } catch (e) {
    writes.finish();
    if (staging) removeTree(staging.folder);
    else discardPages(out.pages);
    throw e;
  }
  return out;
}

// The journal and the commit: a run without an error line puts its pages in place (the staging
// folder in the destination's place, or each page by the renames its journal lists); one with an
// error line, or whose console is gone (the stylesheet and script steps that follow the pages
// would not run), puts none and says so: the site stays whole, as it was. Whether the pages are
// in place.
function commitRun(run, plan, made) {
  const { staging, pages } = made;
  let done = false;
  try {
    flushLines();
    if (!made.errors && outFailed) made.errors++;
    if (!made.errors && !staging) {
      try {
        commitPages(plan.root, pages);
      } catch (e) {
        if (!e.code) throw e;
        made.errors++;
        line(failedWrite(e.page, e));
      }
    }
    if (made.errors) line('No page was replaced: ' + run.paths.destination + ' holds what it held before this run.');
    done = !made.errors;
  } finally {
    if (staging) {
      if (done) publishStaging(staging);
      else removeTree(staging.folder);
    } else if (!done) discardPages(pages);
  }
  return done;
}

// "Clear project folder first", with a run whose pages are in place (and only then): the files
// the site no longer holds removed (said). The count of the error lines.
function clearStep(run, plan) {
  const { data, paths, assets, look, languages } = run;
  const companions = assets.copies.concat(look.copies).map((a) => a.outputName);
  if ((data.files || []).some((f) => f.id === 'functions.asp'))
    for (const p of languages.phraseFiles()) companions.push(p.outputName);
  const cleared = clearDestination(paths, siteFileNames(plan.root, plan.targets, data, companions), paths.keep || []);
  if (cleared.removed)
    line('Cleared ' + paths.destination + ': ' + cleared.removed + (cleared.removed === 1 ? ' file or folder' : ' files and folders') + ' the site no longer holds removed.');
  return cleared.errors;
}

// The report: the run's last line.
function report(result, cleanUp) {
  if (cleanUp) return; // (nothing more to say)
  if (result.errors) {
    line('Generation failed: ' + result.errors + (result.errors === 1 ? ' error.' : ' errors.'));
    process.exitCode = 1;
  } else {
    progress(100, 'Generated ' + result.written + ' files in ' + result.destination + '.');
  }
}

// How the run makes each job's file: its text rendered (an object's page from its object's
// context, made once for its pages in turn), its lines said, and its file written or prepared
// through `out` (makePages), counted there.
function pageMaker(run, jobs, boundary) {
  const { site, db, templates, languages, look, objects, functionsFile, routineGroups } = run;
  const compiledOf = templates.compiled;
  // The files a page may include, by their path below the destination (lower case): the jobs of
  // the run, and every table's write file.
  const includable = new Map();
  for (const job of jobs) if (!job.routines) includable.set(String(job.file.outputName).toLowerCase(), job);
  for (const obj of run.data.objects || [])
    for (const f of obj.files || [])
      if (f.page === 'write' && !includable.has(String(f.outputName).toLowerCase())) includable.set(String(f.outputName).toLowerCase(), { file: f, obj });
  const includedGroups = new Map();
  // The groups whose routines an included file calls (a mask, RoutineGroups.groupsIn); the file's
  // text is kept for its own job. Null for a file that is not the site's or cannot be written (its
  // own job reports it).
  function groupsOfInclude(name) {
    if (includedGroups.has(name)) return includedGroups.get(name);
    const job = includable.get(name);
    let called = null;
    if (job && job.file.page !== 'custom') {
      try {
        if (job.content === undefined) job.content = render(job, true);
        if (typeof job.content === 'string') called = routineGroups().groupsIn(job.content);
      } catch (e) {
        if (!(e instanceof GenerationError) || e instanceof TemplateMissing) throw e;
        job.content = undefined;
      }
    }
    includedGroups.set(name, called);
    return called;
  }
  function render(job, early) {
    if (job.content !== undefined) {
      const c = job.content;
      job.content = undefined;
      return c;
    }
    const f = job.file;
    // (an object's page: the parts of the site's script it uses, put in with its groups)
    const objectsPage = !job.run && job.obj;
    let content = job.run ? job.run() : job.obj ? objectPage(job.obj, f, early) : projectFile(f);
    const tags = objectsPage && typeof content === 'string' ? clientTags(content) : null;
    // A page includes the groups of shared routines it can call (a custom file all of them).
    if (typeof content === 'string' && !job.routines && /\.asp$/i.test(String(f.outputName)))
      content = RG.withGroups(routineGroups(), content, String(f.outputName), groupsOfInclude, f.page === 'custom', tags);
    else if (tags) content = withTags(content, tags);
    return content;
  }

  // The fields of the object whose pages are being written, read once for them: which of its
  // pages shows none of them (told on the console as each is written), and the fields its
  // context is then built from.
  let fieldsFor = null;
  let fieldsRead = null;
  let showsField = null; // each kind of page the object has that shows fields -> whether one shows
  // (called once for each object, by the first of its pages that is written)
  function readFields(obj) {
    fieldsFor = obj;
    fieldsRead = withFields(obj);
    showsField = pagesShowingFields(obj, fieldsRead.fields || []);
  }
  function warnOfNoField(obj, f) {
    if (fieldsFor !== obj) readFields(obj);
    if (!showsField.get(f.page))
      line('Warning: ' + f.outputName + ' (the ' + f.page + ' page of ' + obj.name + ') shows no field: tick fields in the ' + FIELD_COLUMNS[f.page] + ' column of its field grid.');
  }
  // (the fields read for the object, handed to its context once)
  function fieldsOf(obj) {
    if (fieldsFor !== obj) readFields(obj);
    const read = fieldsRead || withFields(obj);
    fieldsRead = null;
    return read;
  }

  let current = null;
  let currentContext = null;
  function objectPage(obj, f, early) {
    // A file another page includes, written ahead of its turn, leaves the current object as it is.
    if (early && current !== obj) {
      const oc = objectContext(site, db, run.pageObject(obj), objects);
      return templates.template('pages/' + f.page + '.asp')(pageContext(site, db, oc, f));
    }
    if (obj.outputFolder && !/^([A-Za-z0-9_\-. ]+\/)+$/.test(obj.outputFolder))
      throw new GenerationError('The output folder "' + obj.outputFolder + '" of ' + obj.name + ' is not a plain folder below the destination.');
    if (current !== obj) {
      current = obj;
      currentContext = null;
    }
    currentContext = currentContext || objectContext(site, db, run.pageObject(obj, fieldsOf(obj)), objects);
    return templates.template('pages/' + f.page + '.asp')(pageContext(site, db, currentContext, f));
  }

  function projectFile(f) {
    if (f.id === 'header.asp' && look.headerError) throw look.headerError;
    if (PROJECT_TEMPLATES[f.id]) {
      if (f.id === 'conn.asp' && !site.hasConnection)
        throw new GenerationError('The project has no site connection string for ' + f.outputName + '.');
      if (f.id === 'functions.asp') {
        const languagesVbs = languages.functionsVbs();
        // (a site without texts of the languages has the file the groups were taken from)
        const all = languagesVbs === '' && f === functionsFile ? routineGroups() :
          new RG.RoutineGroups(compiledOf(PROJECT_TEMPLATES[f.id])(Object.assign({}, site, { header: !f.noHeaderFooter, languagesVbs })));
        return all.fileText(RG.CORE_FILE);
      }
      return compiledOf(PROJECT_TEMPLATES[f.id])(Object.assign({}, site, { header: !f.noHeaderFooter, languagesVbs: '' }));
    }
    if (PROJECT_COPIES[f.id]) return templates.read(PROJECT_COPIES[f.id]);
    return null; // written by a post-step: only its folder
  }

  // Makes a job's file: says its lines, and writes its page (into the staging folder) or prepares
  // it beside its target, through `out`, counting it there.
  function makeJob(job, n, out) {
    const f = job.file;
    const target = job.target;
    try {
      if (job.obj && FIELD_COLUMNS[f.page]) warnOfNoField(job.obj, f);
      if (!target) throw new GenerationError('The output file "' + f.outputName + '" is not a plain path below the destination.');
      // Into a fresh destination the files go to the staging folder, moved into place at the end
      // (the target is the destination's resolved path and a normalised rest: the rest's place
      // in the staging folder is the folder's path and the same rest).
      const staging = out.staging;
      const file = staging ? staging.folder + target.slice(staging.root.length) : target;
      const dir = staging ? staging.folder + job.dir.slice(staging.root.length) : job.dir;
      if (!out.folders.has(dir)) {
        if (!staging) checkWithin(boundary, dir);
        fs.mkdirSync(dir, { recursive: true });
        if (!staging) checkWithin(boundary, dir);
        out.folders.set(dir, staging ? null : listing(dir));
      }
      const content = render(job);
      if (content === null) return;
      progress(Math.floor((n * 100) / jobs.length), 'Generating ' + f.outputName + '...');
      if (staging) out.writes.write(file, content, false, { what: target });
      else out.pages.push(preparePage(file, content, out.folders.get(dir).get(path.basename(file)) || null, out.writes, target));
      out.written++;
    } catch (e) {
      if (e instanceof TemplateMissing) throw e;
      if (e instanceof GenerationError) {
        out.errors++;
        line('Error: ' + e.message);
      } else if (e && e.code) {
        out.errors++;
        line(failedWrite(target || f.outputName, e));
      } else throw e;
    }
  }

  return { makeJob };
}

// A page is first written beside its target under a temporary name; the targets are replaced
// only once every page of the run is written (commitPages), so a run that cannot write one page
// leaves the site as it was (discardPages). `listed`: what the folder's listing held under the
// name before the run (null: nothing, 'folder', 'regular' for a plain file, or 'file' for
// anything else), so the target is not looked up once more. A plain file that already holds the
// page's bytes is left as it is (the writes give its page back as held: nothing to put in place).
// The temporary file is created new: an existing name, a link among them, is never written
// through. `what` names the page in an error line.
function preparePage(file, data, listed, writes, what) {
  if (listed === 'folder') {
    const e = new Error('is a folder');
    e.code = 'EISDIR';
    throw e;
  }
  const base = file + '.' + process.pid + '.' + Math.random().toString(36).slice(2, 8);
  const page = { file, tmp: base + '.tmp', old: base + '.old', existing: listed !== null, replaced: false, what };
  writes.write(page.tmp, data, true, page, listed === 'regular' ? file : null);
  return page;
}

// The renames that put a run's pages in place are listed first in a journal in the destination
// (paths relative to it). A run stopped among them leaves the journal behind, and the next run
// into the destination puts every page it names back as it was (rollBackStoppedRun), so the site
// is never left part old and part new.
const JOURNAL = '.brimvale-renames.journal';
// The names of a run's page copies beside their targets: <name>.<process>.<random>.tmp/.old.
const COPY_NAME = /^(.+)\.(\d+)\.[0-9a-z]{1,6}\.(tmp|old)$/;

// A test stops the run, as a kill would, before the given rename of its pages (1 is the first).
const STOP_AT_RENAME = Number(process.env.BRIMVALE_TEST_STOP_AT_RENAME) || 0;
let renames = 0;

function rename(from, to) {
  if (STOP_AT_RENAME && ++renames === STOP_AT_RENAME) process.kill(process.pid, 'SIGKILL');
  fs.renameSync(from, to);
}

// Written straight to its name: a run stopped while it writes the journal has renamed nothing,
// and the next run takes a journal it cannot read for one with nothing to undo.
function writeJournal(root, pages) {
  const file = path.join(root, JOURNAL);
  const prefix = root + path.sep;
  const rel = (f) => (f.startsWith(prefix) ? f.slice(prefix.length) : path.relative(root, f));
  const entries = pages.map((p) => ({ file: rel(p.file), tmp: rel(p.tmp), old: rel(p.old), existing: p.existing }));
  try {
    fs.writeFileSync(file, JSON.stringify({ pid: process.pid, pages: entries }));
  } catch (e) {
    removeQuietly(file);
    e.page = file;
    throw e;
  }
  return file;
}

// Puts every prepared page in place. An existing target is moved aside and removed once all
// pages are in place: replacing it by a rename straight over it makes some file systems flush
// each file on the spot. When one cannot be put in place, the pages already replaced get their
// old files back and the error is thrown with the page's `file`.
function commitPages(root, pages) {
  if (!pages.length) return;
  const journal = writeJournal(root, pages);
  let at = 0;
  try {
    for (; at < pages.length; at++) {
      const page = pages[at];
      if (page.existing) {
        try {
          rename(page.file, page.old);
        } catch (e) {
          if (e.code !== 'ENOENT') throw e; // else removed since the listing
          page.existing = false;
        }
      }
      try {
        rename(page.tmp, page.file);
      } catch (e) {
        if (page.existing) fs.renameSync(page.old, page.file);
        throw e;
      }
      page.replaced = true;
    }
  } catch (e) {
    for (let i = at - 1; i >= 0; i--) {
      const page = pages[i];
      try {
        if (page.existing) fs.renameSync(page.old, page.file);
        else fs.unlinkSync(page.file);
      } catch (ignored) {
        // left as written by this run
      }
    }
    discardPages(pages.slice(at));
    removeQuietly(journal);
    e.page = pages[at].file;
    throw e;
  }
  // Every page is in place: the run no longer needs its way back.
  removeQuietly(journal);
  for (const page of pages) if (page.existing) removeQuietly(page.old);
}

// Puts back the pages of a run stopped among its renames, as its journal lists them, and
// returns how many were put back. `targets`: the files of this run (lower case), the only ones
// a page that was new may be removed from.
function rollBackStoppedRun(root, targets) {
  const file = path.join(root, JOURNAL);
  let entries;
  try {
    const journal = JSON.parse(fs.readFileSync(file, 'utf8'));
    // (only the journal of a run that has ended is undone: a run that still writes it holds the
    // destination's lock, but one of a generator without the lock may not)
    const writer = Number(journal.pid) || 0;
    if (writer && writer !== process.pid && processRuns(writer))
      throw new GenerationError('The generation of process ' + writer + ' is still putting its pages in place in ' + root + '; this run stops and writes nothing.');
    entries = journal.pages;
  } catch (e) {
    if (e instanceof GenerationError) throw e;
    if (e.code === 'ENOENT') return 0;
    entries = [];
  }
  const inside = (rel) => {
    const f = typeof rel === 'string' ? path.resolve(root, rel) : '';
    return f.startsWith(root + path.sep) ? f : null;
  };
  let restored = 0;
  for (const entry of Array.isArray(entries) ? entries.slice().reverse() : []) {
    const target = inside(entry && entry.file);
    const tmp = inside(entry && entry.tmp);
    const old = inside(entry && entry.old);
    // Only a page's own copies, beside it.
    const own = (copy, kind) => {
      const m = copy && COPY_NAME.exec(path.basename(copy));
      return m && m[3] === kind && path.dirname(copy) === path.dirname(target) && m[1] === path.basename(target);
    };
    if (!target || !own(tmp, 'tmp') || !own(old, 'old')) continue;
    const placed = !fs.existsSync(tmp);
    removeQuietly(tmp);
    try {
      if (entry.existing && fs.existsSync(old)) {
        fs.renameSync(old, target);
        restored++;
      } else if (!entry.existing && placed && targets.has(target.toLowerCase())) {
        // put in place by the stopped run where nothing was before
        if (fs.existsSync(target)) {
          fs.unlinkSync(target);
          restored++;
        }
      }
    } catch (ignored) {
      // left as the stopped run left it; this run writes it again
    }
  }
  removeQuietly(file);
  return restored;
}

// Removes the page copies that runs no longer running left beside the files of this run (a run
// that was stopped cannot remove its own): `dirs` maps each folder to the names (lower case) the
// run writes there.
function removeLeftCopies(dirs, boundary) {
  for (const [dir, names] of dirs) {
    let entries;
    try {
      if (!fs.lstatSync(dir).isDirectory()) continue;
      checkWithin(boundary, dir);
      entries = fs.readdirSync(dir);
    } catch (e) {
      continue; // a folder still to make, or one the run refuses
    }
    for (const name of entries) {
      const m = COPY_NAME.exec(name);
      if (m && names.has(m[1].toLowerCase()) && !processRuns(Number(m[2]))) removeQuietly(path.join(dir, name));
    }
  }
}

// Removes the staging folders beside the destination, or in it, that runs no longer running
// left.
function removeLeftStaging(destination) {
  const root = path.resolve(destination);
  const parent = path.dirname(root);
  if (parent === root) return;
  const prefix = stagingPrefix(root);
  for (const folder of [parent, root]) {
    let entries;
    try {
      entries = fs.readdirSync(folder, { withFileTypes: true });
    } catch (e) {
      continue;
    }
    for (const entry of entries) {
      if (!entry.isDirectory() || !entry.name.startsWith(prefix)) continue;
      const m = /^(\d+)\.[0-9a-z]{1,6}\.tmp$/.exec(entry.name.slice(prefix.length));
      if (m && !processRuns(Number(m[1]))) removeTree(path.join(folder, entry.name));
    }
  }
}

// Whether a process of that id runs (this one does; one of another user counts).
function processRuns(pid) {
  if (!pid || pid === process.pid) return true;
  try {
    process.kill(pid, 0);
    return true;
  } catch (e) {
    return e.code === 'EPERM';
  }
}

// One run writes a destination at a time. The lock is a file beside the destination
// (".<name>.brimvale.lock", so it is neither in a staging folder's way nor in the site) naming
// its owner's process; a second run waits for it and stops, writing nothing, when the owner has
// held it longer than the wait allows. A lock whose owner has ended (killed), or one left empty
// for longer than a moment (its owner stopped between creating and writing it), is stale and
// taken over.
const LOCK_WAIT_MS = Number(process.env.BRIMVALE_TEST_LOCK_WAIT_MS) || 30 * 60 * 1000;
const LOCK_POLL_MS = 200;
const EMPTY_LOCK_MS = 5000;

function sleep(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

function lockFile(destination) {
  const real = realPath(path.resolve(destination));
  return path.join(path.dirname(real), '.' + path.basename(real) + '.brimvale.lock');
}

// The owner a lock names: { pid, start } or null for an empty or unreadable one; undefined when
// gone.
function lockOwner(file) {
  let text;
  try {
    text = fs.readFileSync(file, 'utf8');
  } catch (e) {
    return e.code === 'ENOENT' ? undefined : null;
  }
  try {
    const lock = JSON.parse(text);
    const pid = Number(lock.pid);
    return pid > 0 ? { pid, start: typeof lock.start === 'string' ? lock.start : '' } : null;
  } catch (e) {
    return null;
  }
}

// When a process started, as the system counts it ('' where the system does not say): with the
// process id it names one process, where the id alone may by now name another.
function processStart(pid) {
  let text;
  try {
    text = fs.readFileSync('/proc/' + pid + '/stat', 'latin1');
  } catch (e) {
    return '';
  }
  // (the fields after the command's name, which may hold anything, in parentheses)
  const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
  return fields.length > 19 ? fields[19] : '';
}

// Whether a running node runs a generation: its command line names the generator's module or a
// run's script, as the workbench and the generator start one.
function runsAGeneration(pid) {
  let args;
  try {
    args = fs.readFileSync('/proc/' + pid + '/cmdline', 'latin1').split('\0').slice(1);
  } catch (e) {
    return false;
  }
  return args.some((a) => a.endsWith('/generate.js') || a.includes('brimvale'));
}

// Whether the process started after the lock file was last written (by more than the moment the
// file's time and the process's may differ): then it cannot be the process that wrote it. (The
// system counts a process's start in hundredths of a second since it started.)
function startedAfterWriting(pid, file) {
  try {
    const ticks = Number(processStart(pid));
    const uptimeMs = Number(fs.readFileSync('/proc/uptime', 'latin1').split(' ')[0]) * 1000;
    const writtenMs = uptimeMs - (Date.now() - fs.statSync(file).mtimeMs);
    return ticks > 0 && ticks * 10 > writtenMs + 1000;
  } catch (e) {
    return false;
  }
}

// Whether the process that took a lock still holds it: a lock names its process by id and
// start, so an id the system has since given to another process holds nothing; a lock that
// names no start is held only by a running generation or workbench that had started when the
// lock was written.
function ownerRuns(owner, file) {
  if (!processRuns(owner.pid)) return false;
  if (owner.pid === process.pid) return true;
  const start = processStart(owner.pid);
  if (!start) return true; // the system does not say more
  if (owner.start) return owner.start === start;
  if (startedAfterWriting(owner.pid, file)) return false;
  let name = '';
  try {
    name = fs.readFileSync('/proc/' + owner.pid + '/comm', 'utf8').trim();
  } catch (e) {
    return true;
  }
  if (name === 'node' || name === 'nodejs') return runsAGeneration(owner.pid);
  return name === 'brimvale';
}

function isStale(file, owner) {
  if (owner) return !ownerRuns(owner, file);
  try {
    return Date.now() - fs.statSync(file).mtimeMs > EMPTY_LOCK_MS;
  } catch (e) {
    return false;
  }
}

// Takes the destination's lock, waiting while another live run holds it; returns the lock's
// path, or null when the workbench that started this run holds it. Throws GenerationError when
// the wait ends without it.
function lockDestination(destination) {
  const file = lockFile(destination);
  try {
    fs.mkdirSync(path.dirname(file), { recursive: true });
  } catch (e) {
    throw new GenerationError('Failed to create the destination folder ' + destination + ': ' + reason(e));
  }
  const started = Date.now();
  let waitingFor = 0;
  for (;;) {
    try {
      const fd = fs.openSync(file, 'wx');
      try {
        fs.writeSync(fd, JSON.stringify({ pid: process.pid, start: processStart(process.pid), started: new Date().toISOString() }));
      } finally {
        fs.closeSync(fd);
      }
      return file;
    } catch (e) {
      if (e.code !== 'EEXIST') throw new GenerationError('Failed to lock ' + destination + ' for this run (' + file + '): ' + reason(e));
    }
    const owner = lockOwner(file);
    if (owner === undefined) continue; // released meanwhile
    // (the workbench that started this run holds it for its whole road)
    if (owner && owner.pid === process.ppid) return null;
    if (isStale(file, owner)) {
      // Moved aside first, so of two runs that found it stale only one removes it; a lock that
      // turns out to be live (taken meanwhile) goes back.
      const aside = file + '.' + process.pid + '.stale';
      try {
        fs.renameSync(file, aside);
      } catch (e) {
        continue;
      }
      const moved = lockOwner(aside);
      if (moved === undefined || isStale(aside, moved) || (moved === null && !owner)) removeQuietly(aside);
      else {
        try {
          fs.linkSync(aside, file);
        } catch (ignored) {
          // another run holds it now
        }
        removeQuietly(aside);
      }
      continue;
    }
    const pid = owner ? owner.pid : 0;
    if (Date.now() - started >= LOCK_WAIT_MS)
      throw new GenerationError('Another generation' + (pid ? ' (process ' + pid + ')' : '') + ' is writing ' + destination +
        ' and has not finished within ' + Math.round(LOCK_WAIT_MS / 1000) + ' seconds; this run stops and writes nothing.');
    if (pid && pid !== waitingFor) {
      waitingFor = pid;
      line('Waiting for the generation of process ' + pid + ', which is writing ' + destination + ' (lock file ' + file + ')...');
      flushLines();
    }
    sleep(LOCK_POLL_MS);
  }
}

function unlockDestination(file) {
  if (!file) return;
  const owner = lockOwner(file);
  if (owner && owner.pid === process.pid) removeQuietly(file);
}

// "Clear project folder first", once the run's pages are in place: removes from the destination
// what the site no longer holds, keeping every file of the site (the files of this run, those of
// the project not chosen this time, a stylesheet compiled from one of them) and what the project
// keeps (`keep`: the project file, the database and its folder, the upload and audit-trail
// folders; a folder holding one stays whole). The destination must be the application root or
// a folder below it, on disk too; any other is not cleared, and the run says so. Returns how
// many entries were removed; a file that cannot be removed is an error line.
function clearDestination(paths, siteNames, keep) {
  const destination = path.resolve(paths.destination);
  const rootText = String(paths.applicationRoot || '').trim();
  const root = rootText ? path.resolve(rootText) : '';
  const realDestination = realPath(destination);
  if (!root || !isWithin(destination.toLowerCase(), root.toLowerCase()) || !isWithin(realDestination, realPath(root))) {
    line('The folder ' + paths.destination + ' is not below the application root and is not cleared.');
    return { removed: 0, errors: 0 };
  }
  const kept = keep.map((k) => realPath(path.resolve(String(k))));
  const holdsKept = (p) => kept.some((k) => isWithin(k, p));
  // The site's names, below the real destination, in lower case (as the run compares them).
  const base = destination.toLowerCase();
  const names = new Set();
  const folders = new Set();
  for (const n of siteNames) {
    if (!n.startsWith(base + path.sep)) continue;
    const rel = n.slice(base.length + 1);
    names.add(rel);
    for (let d = path.dirname(rel); d !== '.'; d = path.dirname(d)) folders.add(d);
  }
  let removed = 0;
  let errors = 0;
  const walk = (dir, rel) => {
    let entries;
    try {
      entries = fs.readdirSync(dir, { withFileTypes: true });
    } catch (e) {
      return;
    }
    for (const entry of entries) {
      const full = path.join(dir, entry.name);
      const r = rel ? rel + path.sep + entry.name : entry.name;
      const key = r.toLowerCase();
      if (names.has(key) || holdsKept(full)) continue;
      if (entry.isDirectory() && folders.has(key)) {
        walk(full, r);
        continue;
      }
      try {
        if (entry.isDirectory()) fs.rmSync(full, { recursive: true });
        else fs.unlinkSync(full);
        removed++;
      } catch (e) {
        errors++;
        line('Error: Failed to clear ' + full + ': ' + reason(e));
      }
    }
  };
  walk(realDestination, '');
  return { removed, errors };
}

function discardPages(pages) {
  for (const page of pages) if (!page.replaced) removeQuietly(page.tmp);
}

// The names in a folder: name -> 'folder', 'regular' (a plain file) or 'file' (anything else).
function listing(dir) {
  const names = new Map();
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) names.set(entry.name, entry.isDirectory() ? 'folder' : entry.isFile() ? 'regular' : 'file');
  return names;
}

function removeQuietly(file) {
  try {
    fs.unlinkSync(file);
  } catch (ignored) {
    // already gone
  }
}

// The error line of a file the system would not write.
function failedWrite(what, e) {
  return 'Error: Failed to write ' + what + ': ' + reason(e);
}

function reason(e) {
  return e && e.code ? e.code + (e.syscall ? ' (' + e.syscall + ')' : '') : String(e && e.message);
}

// The package's entries and version; throws GenerationError naming the file.
function openPackage(file) {
  if (!file) throw new GenerationError('No template file is set.');
  let stat;
  try {
    stat = fs.statSync(file);
  } catch (e) {
    throw new GenerationError('Template file ' + file + ' not found.');
  }
  let zip;
  try {
    zip = readZip(file);
  } catch (e) {
    if (e instanceof ZipError)
      throw new GenerationError('Template file ' + file + ' is not a valid package: ' + e.message + '.');
    throw new GenerationError('Failed to read template file ' + file + ': ' + reason(e));
  }
  const version = zip.comment.trim();
  if (!/^\d+\.\d+\.\d+\.\d+$/.test(version))
    throw new GenerationError('Template file ' + file + ' has no version in its zip comment.');
  return { file, stat, zip, version };
}

function isFile(file) {
  try {
    return fs.lstatSync(file).isFile();
  } catch (e) {
    return false;
  }
}

// Unpacks the package into the cache folder when the cache is missing or older than the package:
// into a folder beside it, which takes the cache's place only once it holds every page.
function ensureCache(pkg, cache) {
  if (!cache) throw new GenerationError('No template cache folder is set.');
  const stamp = { version: pkg.version, size: pkg.stat.size, mtimeMs: Math.floor(pkg.stat.mtimeMs) };
  try {
    const marker = JSON.parse(fs.readFileSync(path.join(cache, MARKER), 'utf8'));
    if (marker.version === stamp.version && marker.size === stamp.size && marker.mtimeMs >= stamp.mtimeMs)
      return;
  } catch (e) {
    // no cache yet, or an unreadable marker: unpack
  }
  line('Unpacking ' + pkg.file + ' into ' + cache + '...');
  const tmp = cache + '.' + process.pid + '.tmp';
  try {
    fs.rmSync(tmp, { recursive: true, force: true });
    fs.mkdirSync(tmp, { recursive: true });
    for (const entry of pkg.zip.entries) {
      const target = entryTarget(tmp, entry.name);
      if (!target)
        throw new GenerationError('Template file ' + pkg.file + ' holds an entry outside its folder: ' + entry.name);
      if (entry.name.endsWith('/')) {
        fs.mkdirSync(target, { recursive: true });
        continue;
      }
      fs.mkdirSync(path.dirname(target), { recursive: true });
      fs.writeFileSync(target, entry.data());
    }
    const missing = PACKAGE_PAGES.filter((name) => !isFile(path.join(tmp, name)));
    if (missing.length > 0)
      throw new GenerationError('Template file ' + pkg.file + ' is not a template package: it lacks ' +
        missing.slice(0, 3).join(', ') + (missing.length > 3 ? ' and ' + (missing.length - 3) + ' more pages' : '') +
        '; the template cache ' + cache + ' is left as it was.');
    fs.writeFileSync(path.join(tmp, MARKER), JSON.stringify(stamp));
    fs.rmSync(cache, { recursive: true, force: true });
    fs.renameSync(tmp, cache);
  } catch (e) {
    fs.rmSync(tmp, { recursive: true, force: true });
    if (e instanceof GenerationError) throw e;
    if (e instanceof ZipError)
      throw new GenerationError('Template file ' + pkg.file + ' is not a valid package: ' + e.message + '.');
    throw new GenerationError('Failed to unpack ' + pkg.file + ' into ' + cache + ': ' + reason(e));
  }
}

function readCached(cache, name, cacheOf) {
  if (cacheOf.has(name)) return cacheOf.get(name);
  const file = path.join(cache, name);
  let text;
  try {
    text = fs.readFileSync(file);
  } catch (e) {
    throw new TemplateMissing('Template ' + file + ' not found.');
  }
  cacheOf.set(name, text);
  return text;
}

// The template's rendering function, as it stands (an object's pages get their client parts with
// their groups of routines).
function template(cache, name, cacheOf) {
  const key = 'template:' + name;
  if (cacheOf.has(key)) return cacheOf.get(key);
  let fn;
  try {
    fn = compile(readCached(cache, name, cacheOf).toString('utf8'), path.join(cache, name));
  } catch (e) {
    if (e instanceof TemplateError) throw new TemplateMissing('Template ' + e.message);
    throw e;
  }
  cacheOf.set(key, fn);
  return fn;
}

function compiled(cache, name, cacheOf) {
  const key = 'compiled:' + name;
  if (cacheOf.has(key)) return cacheOf.get(key);
  let fn = template(cache, name, cacheOf);
  // A page loads the parts of the site's script it uses.
  if (name.endsWith('.asp')) fn = ((render) => (ctx) => withClientParts(render(ctx)))(fn);
  cacheOf.set(key, fn);
  return fn;
}

// A destination that does not exist or is an empty folder is filled in a staging folder beside
// it, which then takes its place in one rename: every file in it is complete by then, and the
// run saves a temporary name and a rename per file. An empty destination that is a file system
// of its own (a mounted share of the web server's folder) is staged inside itself, on its own
// file system, and its files are moved up into it. Null when the destination holds anything, or
// the staging folder cannot be made (the files then go one by one).
function stagingFolder(destination) {
  const root = path.resolve(destination);
  const parent = path.dirname(root);
  if (parent === root) return null;
  let existing;
  let inside = false;
  try {
    existing = fs.lstatSync(root, { throwIfNoEntry: false });
    if (existing && (!existing.isDirectory() || fs.readdirSync(root).length > 0)) return null;
    if (!existing) fs.mkdirSync(parent, { recursive: true });
    else inside = fs.statSync(parent).dev !== existing.dev;
  } catch (e) {
    return null;
  }
  const folder = path.join(inside ? root : parent, stagingPrefix(root) + process.pid + '.' + Math.random().toString(36).slice(2, 8) + '.tmp');
  try {
    fs.mkdirSync(folder);
    if (existing) fs.chmodSync(folder, existing.mode & 0o7777);
  } catch (e) {
    removeTree(folder);
    return null;
  }
  return { root, folder, existed: !!existing, inside };
}

function stagingPrefix(root) {
  return '.' + path.basename(root) + '.';
}

// Puts the staging folder in the destination's place; where that cannot be done in one rename
// (the destination is no longer empty, is staged inside itself, or the system does not replace
// folders), its files are moved one by one, each replacing its target in one rename (or, across
// file systems, a copy under a temporary name). Throws GenerationError when a file cannot be put
// in place.
function publishStaging(staging) {
  if (!staging.inside) {
    try {
      rename(staging.folder, staging.root);
      return;
    } catch (e) {
      // moved file by file below
    }
  }
  try {
    fs.mkdirSync(staging.root, { recursive: true });
    moveInto(staging.folder, staging.root);
  } catch (e) {
    if (!e.code) throw e;
    throw new GenerationError('Failed to put the pages in place in ' + staging.root + ': ' + reason(e));
  } finally {
    removeTree(staging.folder);
  }
}

function moveInto(from, to) {
  for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
    const source = path.join(from, entry.name);
    const target = path.join(to, entry.name);
    if (entry.isDirectory()) {
      fs.mkdirSync(target, { recursive: true });
      moveInto(source, target);
    } else moveFile(source, target);
  }
}

function moveFile(source, target) {
  try {
    fs.renameSync(source, target);
  } catch (e) {
    if (e.code !== 'EXDEV') throw e;
    const tmp = target + '.' + process.pid + '.' + Math.random().toString(36).slice(2, 8) + '.tmp';
    try {
      fs.copyFileSync(source, tmp);
      fs.renameSync(tmp, target);
    } catch (copyFailed) {
      removeQuietly(tmp);
      throw copyFailed;
    }
    removeQuietly(source);
  }
}

function removeTree(folder) {
  try {
    fs.rmSync(folder, { recursive: true, force: true });
  } catch (ignored) {
    // left behind: a hidden folder beside the destination
  }
}

// The real path of a file or folder that need not exist yet: its deepest existing ancestor as
// the system resolves it (links followed), followed by the rest of the path.
function realPath(file) {
  const rest = [];
  let at = path.resolve(file);
  for (;;) {
    try {
      return path.join(fs.realpathSync(at), ...rest);
    } catch (e) {
      if (e.code !== 'ENOENT' && e.code !== 'ENOTDIR') throw e;
    }
    const parent = path.dirname(at);
    if (parent === at) return path.resolve(file);
    rest.unshift(path.basename(at));
    at = parent;
  }
}

function isWithin(file, folder) {
  return file === folder || file.startsWith(folder.endsWith(path.sep) ? folder : folder + path.sep);
}

// The folder every write of the run stays in, as a real path. A destination given below the
// application root (compared without regard to case, as the workbench does) must be below the
// root on disk too, and the writes stay below the root; a destination outside the root (the
// workbench asked about it) keeps the writes below the destination itself. Throws when the
// destination leads out of the root through a link.
function writeBoundary(paths) {
  const destination = path.resolve(paths.destination);
  const rootText = String(paths.applicationRoot || '').trim();
  const root = rootText ? path.resolve(rootText) : '';
  if (root && isWithin(destination.toLowerCase(), root.toLowerCase())) {
    const realRoot = realPath(root);
    const realDestination = realPath(destination);
    if (!isWithin(realDestination, realRoot))
      throw new GenerationError('The destination folder ' + paths.destination + ' leads to ' + realDestination +
        ', outside the application root ' + rootText + '; nothing is written.');
    return realRoot;
  }
  return realPath(destination);
}

// Refuses a folder of the run that leads out of the boundary on disk.
function checkWithin(boundary, folder) {
  const real = realPath(folder);
  if (!isWithin(real, boundary))
    throw new GenerationError('The folder ' + folder + ' leads to ' + real + ', outside ' + boundary + '; its files are not written.');
}

// A path under the destination (`root`: the destination resolved), or null when the name leaves
// it or is not a plain relative path.
function underDestination(root, relative) {
  if (!relative || relative.includes('\\') || relative.includes('\0')) return null;
  if (!/^[A-Za-z0-9_. \-/@]+$/.test(relative)) return null;
  // (a name of plain segments, none empty, "." or "..", is the path below the root as it stands)
  if (path.sep === '/' && root !== '/' && !/(^|\/)\.{0,2}(\/|$)/.test(relative)) return root + '/' + relative;
  const target = path.resolve(root, relative);
  return target.startsWith(root + path.sep) ? target : null;
}

// A site written before the shared routines came in groups holds functions.asp with all of them
// and none of the group files its new pages include: there functions.asp is written with its
// group files even when it was not chosen (the old file beside the groups would define their
// routines twice).
function withRoutineFilesOfOldSite(data, destination) {
  const f = (data.files || []).find((x) => x.id === 'functions.asp');
  if (!f || f.generate) return;
  const core = underDestination(path.resolve(destination), String(f.outputName));
  if (!core || !fs.existsSync(core)) return;
  const dir = path.dirname(core);
  if (RG.GROUPS.every((g) => fs.existsSync(path.join(dir, RG.groupFile(g))))) return;
  f.generate = true;
  line('The site lacks the group files of its shared routines: ' + f.outputName + ' is written with them.');
}

// The address of the application root from the destination, ending with "/" ('' when they are
// one folder); '' too for a root on another drive, which no address of the site reaches.
function rootUrlVbs(paths) {
  const rel = String(paths.rootRelativePath || '.').replace(/\\/g, '/').replace(/\/+$/, '');
  if (rel === '' || rel === '.' || /^[A-Za-z]:/.test(rel) || rel.startsWith('/')) return '""';
  return vbs(rel + '/');
}

// The upload and audit-trail folders as the workbench placed them below the application root
// (paths.uploadFolder, paths.auditTrailFolder: relative to the root, ending with "/"), taken in
// place of the settings' own texts, so every part of the site reads the folders it creates and
// keeps. A folder the workbench could not place keeps its text, which the parts refuse.
function withSiteFolders(data) {
  const paths = data.paths || {};
  const settings = ((data.project = data.project || {}).settings = (data.project.settings || {}));
  for (const [setting, placed] of [['UploadFolder', paths.uploadFolder], ['AuditTrailFolder', paths.auditTrailFolder]])
    if (typeof placed === 'string' && placed !== '') settings[setting] = placed;
}

function appRootExpression(paths) {
  const rel = String(paths.rootRelativePath || '.').replace(/\\/g, '/');
  if (/^[A-Za-z]:\//.test(rel) || rel.startsWith('//')) return vbs(rel.replace(/\//g, '\\'));
  return 'Server.MapPath(hv_PageToDest & ' + vbs(rel === '' ? '.' : rel) + ')';
}

const TRUE_TEXTS = ['true', '1', '-1', 'yes'];
function isTrue(v) {
  return v === true || TRUE_TEXTS.includes(String(v).toLowerCase());
}

function siteContext(data) {
  const project = data.project || {};
  const settings = project.settings || {};
  const menu = siteMenu(data.menu, data.objects);
  // The default object's list page is where the site starts.
  let start = '';
  for (const obj of data.objects) {
    if (!isTrue((obj.settings || {}).TblDefault)) continue;
    const list = obj.files.find((f) => f.page === 'list');
    if (list) {
      start = urlPath(list.outputName);
      break;
    }
  }
  const title = project.htmlTitle || project.name || 'Brimvale';
  const conn = String(data.database.connectionString || '');
  if (/[\r\n]/.test(conn) || conn.includes('%>'))
    throw new GenerationError('The site connection string holds a line break or "%>".');
  return {
    titleHtml: html(title),
    footerHtml: html(settings.FooterText || '') + X.backToTopHtml(data),
    extensions: data.extensions || [],
    menu,
    startUrlVbs: startUrlVbs(project.startPage, start),
    ...siteEncoding(project, settings),
    connectionString: conn || '""',
    hasConnection: conn !== '',
    appRootExpr: appRootExpression(data.paths),
    rootUrlVbs: rootUrlVbs(data.paths || {}),
    audit: siteAudit(data),
    recordsPerPage: settings.RecordsPerPage || 0,
    pageSetupVbs: pageSetup(settings),
    projectSettings: settings,
    bundleJs: String(settings.GlobalScripts || '').trim() !== '',
    bundleCss: String(settings.GlobalStylesheet || '').trim() !== '',
    codes: data.codes || [],
    events: EV.siteEvents(data.codes),
    optionExplicit: isTrue(settings.OptionExplicit),
    deleteUploads: isTrue(settings.DeleteUploadedFiles),
    // The e-mail settings' recipient: the address the site's mails go to unless one is entered.
    recipientValueAttr: String(settings.RecipientEmail || '').trim() ? ' value="' + html(String(settings.RecipientEmail).trim()) + '"' : '',
    serverGlobalCode: storedCode(data.codes, 'Server', 'Global', 'Global Code'),
    clientGlobalCode: [storedCode(data.codes, 'Client', 'Global', 'Global Code'),
      storedCode(data.codes, 'Client', 'Global', 'Startup Script')].filter(Boolean).join('\r\n'),
  };
}

// Where the site starts: the project's start page (a page of the site, as the Generate page
// names it), else the default object's list page; none when that is the start page itself.
function startUrlVbs(startPage, defaultList) {
  const named = String(startPage || '').trim();
  if (/[\r\n\0]/.test(named) || named.includes('%>'))
    throw new GenerationError('The start page holds a line break or "%>".');
  const url = named || defaultList;
  if (!url) return '';
  const page = url.replace(/^(\.\/|\/)+/, '').split(/[?#]/)[0].toLowerCase();
  return page === '' || page === 'default.asp' ? '' : vbs(url);
}

// What every page does first: the script timeout (seconds; the default 90 when none is stored)
// and, unless the project allows caching, headers that keep browsers and proxies from caching
// the pages.
function pageSetup(settings) {
  const lines = [];
  const timeout = settings.ScriptTimeout === undefined ? 90 : Math.floor(Number(settings.ScriptTimeout));
  if (Number.isFinite(timeout) && timeout > 0) lines.push('Server.ScriptTimeout = ' + timeout);
  if (!isTrue(settings.NoCache)) {
    lines.push('Response.Expires = -1');
    lines.push('Response.CacheControl = "no-cache"');
    lines.push('Response.AddHeader "Pragma", "no-cache"');
  }
  return lines.length ? lines.join('\n') + '\n' : '';
}

// The developer's code stored under script type, code type, name and (for per-object code)
// object name, trimmed; '' when none is stored.
function storedCode(codes, scriptType, codeType, name, table) {
  const c = (codes || []).find((x) => x.scriptType === scriptType && x.codeType === codeType &&
    x.name === name && (table === undefined || String(x.table).toLowerCase() === String(table).toLowerCase()));
  return c ? String(c.code || '').trim() : '';
}

// The names (full paths, lower case) of every file of the site below `root`: the run's own
// (`targets`), the project's files not chosen this time with the files that come with them, and
// the stylesheet the post-steps compile from each SCSS file.
function siteFileNames(root, targets, data, companions) {
  const names = new Set(targets);
  const add = (name) => {
    const target = underDestination(root, String(name || ''));
    if (target) names.add(target.toLowerCase());
  };
  for (const f of data.files || []) {
    add(f.outputName);
    if (f.id === 'functions.asp') {
      const dir = String(f.outputName).includes('/') ? String(f.outputName).replace(/[^/]*$/, '') : '';
      for (const g of RG.GROUPS.map(RG.groupFile).concat(RG.ALL_FILE)) add(dir + g);
    }
  }
  for (const o of data.objects || []) for (const f of o.files || []) add(f.outputName);
  for (const name of companions) add(name);
  for (const n of [...names]) if (n.endsWith('.scss')) names.add(n.slice(0, -5) + '.css');
  return names;
}

// The project data. The workbench writes each object on a line of its own with its fields last
// (README.md); the fields of an object are then read only when its pages are written, so they
// do not outlive them. A JSON string holds no line break, so the lines cut only between
// objects. The lines stay in the file's bytes (outside the script heap) until they are read.
// Data in any other layout is read whole.
const OBJECTS_START = '"objects":[\n';
const FIELDS_KEY = ',"fields":';
const FIELDS_START = Buffer.from(FIELDS_KEY + '[');
const COMMA = 0x2c;
const CLOSE_BRACKET = 0x5d;
const CLOSE_BRACE = 0x7d;
const objectLines = new WeakMap(); // object read without its fields -> { bytes, start, fieldsAt, end }

function readData(bytes) {
  let data = null;
  try {
    data = readObjectLines(bytes);
  } catch (e) {
    // not in that layout after all
  }
  if (!data) data = JSON.parse(bytes.toString('utf8'));
  for (const obj of data.objects || []) withSqlFilter(obj);
  return data;
}

// The table filter as SQL: the Filter Editor writes it as a double-quoted server-script string,
// whose text is the condition (a filter written as plain SQL is taken as it is).
function withSqlFilter(obj) {
  if (obj && obj.settings && typeof obj.settings.TblFilter === 'string') obj.settings.TblFilter = S.filterSql(obj.settings.TblFilter);
  if (obj && obj.source && typeof obj.source.filter === 'string') obj.source.filter = S.filterSql(obj.source.filter);
  return obj;
}

function readObjectLines(bytes) {
  const at = bytes.indexOf(OBJECTS_START);
  const end = bytes.lastIndexOf('\n]');
  if (at < 0 || end < at + OBJECTS_START.length - 1) return null;
  const data = JSON.parse(bytes.toString('utf8', 0, at + OBJECTS_START.length - 1) + bytes.toString('utf8', end + 1));
  if (!Array.isArray(data.objects) || data.objects.length) return null;
  // Each object's line up to its fields (or the whole line), all read in one parse.
  const lines = [];
  let text = '[';
  let start = at + OBJECTS_START.length;
  for (let i = 0; start < end; i++) {
    let lineEnd = bytes.indexOf(0x0a, start);
    if (lineEnd < 0 || lineEnd > end) lineEnd = end;
    let objectStart = start;
    if (i > 0) {
      if (bytes[objectStart] !== COMMA) return null;
      objectStart++;
    }
    start = lineEnd + 1;
    const fieldsAt = bytes.indexOf(FIELDS_START, objectStart);
    if (i > 0) text += ',';
    if (fieldsAt < 0 || fieldsAt >= lineEnd || lineEnd - objectStart < 2 || bytes[lineEnd - 2] !== CLOSE_BRACKET || bytes[lineEnd - 1] !== CLOSE_BRACE) {
      lines.push(null);
      text += bytes.toString('utf8', objectStart, lineEnd);
      continue;
    }
    lines.push({ bytes, start: objectStart, fieldsAt, end: lineEnd });
    text += bytes.toString('utf8', objectStart, fieldsAt) + '}';
  }
  const objects = JSON.parse(text + ']');
  // (each part one value, as when each is read alone)
  if (objects.length !== lines.length) return null;
  for (let i = 0; i < objects.length; i++) {
    const line = lines[i];
    if (line === null) continue;
    const obj = objects[i];
    if (obj === null || typeof obj !== 'object' || Object.prototype.hasOwnProperty.call(obj, 'fields')) return null;
    objectLines.set(obj, line);
  }
  data.objects = objects;
  return data;
}

// The object with its fields: the rest of its line after "fields", or (when more follows the
// fields) the whole line. With `mentions` (texts such as '"FldEditTag"'), for a pass that looks
// only at the fields with those settings: an object whose fields' text holds none of them gives
// NO_FIELDS alone (nothing but its empty list of fields), and is not read.
const NO_FIELDS = Object.freeze({ fields: Object.freeze([]) });
function withFields(obj, mentions) {
  const line = objectLines.get(obj);
  if (line === undefined) return obj;
  if (mentions && !mentions.some((m) => mentionedIn(line, m))) return NO_FIELDS;
  let fields;
  try {
    fields = JSON.parse(line.bytes.toString('utf8', line.fieldsAt + FIELDS_KEY.length, line.end - 1));
  } catch (e) {
    return withSqlFilter(JSON.parse(line.bytes.toString('utf8', line.start, line.end)));
  }
  return Object.assign({}, obj, { fields });
}

// Whether an object's fields' text holds `text`. Where a text occurs is looked up once, over all
// of the data's bytes: most texts looked for occur in few objects or none. The texts looked for
// are settings' names, most of them beginning alike ('"Fld'), and the data of a project whose
// fields keep no setting of their own holds none of them: where the beginning does not occur,
// the texts are not looked for one by one. (The beginning is taken after a quote: the search
// for a short text that begins with a character as common as the quote is a slow one.)
const occurrences = new WeakMap(); // the data's bytes -> Map(text -> { at: its offsets in order, length })
const NOT_FOUND = Object.freeze({ at: Object.freeze([]), length: 0 });
const BEGINNING = 3;

function mentionedIn(line, text) {
  let ofBytes = occurrences.get(line.bytes);
  if (!ofBytes) occurrences.set(line.bytes, (ofBytes = new Map()));
  let found = ofBytes.get(text);
  if (!found) {
    const from = text[0] === '"' ? 1 : 0;
    const beginning = text.length > from + BEGINNING && /^[\x20-\x7e]+$/.test(text) ? text.slice(from, from + BEGINNING) : null;
    // (kept under a key no text looked for has)
    let some = beginning === null ? true : ofBytes.get('\0' + beginning);
    if (some === undefined) ofBytes.set('\0' + beginning, (some = line.bytes.indexOf(beginning) >= 0));
    if (!some) found = NOT_FOUND;
    else {
      const needle = Buffer.from(text);
      const at = [];
      for (let i = line.bytes.indexOf(needle); i >= 0; i = line.bytes.indexOf(needle, i + 1)) at.push(i);
      found = { at, length: needle.length };
    }
    ofBytes.set(text, found);
  }
  // the first occurrence that begins in the fields
  const at = found.at;
  let lo = 0;
  let hi = at.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (at[mid] < line.fieldsAt) lo = mid + 1;
    else hi = mid;
  }
  return lo < at.length && at[lo] + found.length <= line.end;
}

// Ends the process as soon as every output line has been handed to the system (every page is
// written and closed by then). Left to itself node would first wait for the engine's background
// work (compiling, collecting) that no longer matters.
function exitWhenFlushed() {
  flushLines();
  const out = outStream;
  if (!out || out.writableLength === 0) process.exit();
  out.once('drain', () => process.exit());
  out.once('error', () => process.exit());
}

module.exports = { run, generate, isTrue };

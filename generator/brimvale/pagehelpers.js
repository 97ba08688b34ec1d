'use strict';
// A large run makes the pages of its tables in more processes than its own: each page helper is a
// node process of its own running the generator over the same project data (it reads the data
// and builds the site's context as the run does, while the run does the same), and then makes
// whole tables' pages, taking the tables from the end of the run's list while the run takes them
// from the start, until the two meet. Every table is made once, by whichever took it first. A
// page helper writes its pages itself and hands back, for each table, what the run would have
// said and done for it (its console lines, errors, the pages to put in place), which the run takes
// in the order of its tables: its output is the same as a run alone, file for file and line for
// line.
//
// Helpers are processes rather than threads of the run: a thread's heap is taken down with the
// process, which then waits for it, and threads of one process share its memory map, whose
// changes by one collector stall the others.
//
// The run and its helpers meet in a private folder of the system's temporary storage, where
// every step is a file: the run's tables are claimed in chunks, each by creating its claim file
// (which only one process can), the run from the first chunk on and the helpers from the last.
// Only a run with many tables starts helpers, on a machine with the processors to spare; a
// helper that cannot start, fails or is late leaves its tables to the run. A helper whose run is
// gone stops.
//
// brimvale.js is the helpers' script: run with HELPER_FLAG, the folder, the helper's number, the
// run's process and the data file.

const fs = require('fs');
const os = require('os');
const path = require('path');

const HELPER_FLAG = '--brimvale-page-helper';
// From a project data file of this size on, a run starts page helpers (for tests,
// BRIMVALE_TEST_PAGE_HELPERS sets how many, whatever the size).
const FROM_BYTES = 512 * 1024;
const MOST = 2;
// The run's tables are claimed in about this many chunks.
const CHUNKS = 100;
const CACHE_READY = 1; // the template cache is in place
const GO = 2; // the run's tables are numbered, and their list is written

// How long a process waits for another before it goes on without it.
const PATIENCE_MS = 60000;

// The files of the folder.
const CACHE_FILE = 'cache'; // the run: the template cache is in place
const GO_FILE = 'go.json'; // the run: its tables { count, chunk, staging, jobs, deferWrites }
const STOP_FILE = 'stop'; // the run: no table is taken from now on
const CLOSED_FILE = 'closed'; // the run: it needs nothing more of the folder
const claimFile = (chunk) => 'c' + chunk; // whoever made it has the chunk
const slotFile = (n) => 'h' + n; // the helpers' n-th chunk from the end, taken by one of them
const busyFile = (i) => 'busy' + i; // helper i may take tables: the run waits for it
const tookFile = (i) => 'took' + i; // helper i tried its first chunk
const madeFile = (i) => 'made' + i + '.json'; // what helper i made

const ASKED = process.env.BRIMVALE_TEST_PAGE_HELPERS !== undefined && process.env.BRIMVALE_TEST_PAGE_HELPERS !== '';

const pause = new Int32Array(new SharedArrayBuffer(4));
function sleep(ms) {
  Atomics.wait(pause, 0, 0, ms);
}

function exists(file) {
  try {
    fs.accessSync(file);
    return true;
  } catch (e) {
    return false;
  }
}

// Creates `file` new: false when it is there already.
function create(file) {
  try {
    fs.closeSync(fs.openSync(file, 'wx', 0o600));
    return true;
  } catch (e) {
    if (e.code === 'EEXIST') return false;
    throw e;
  }
}

// Writes `file` whole at once (a reader sees it complete or not at all).
function writeWhole(file, text) {
  const tmp = file + '.tmp';
  fs.writeFileSync(tmp, text, { mode: 0o600 });
  fs.renameSync(tmp, file);
}

// How many page helpers a run of this data file starts.
function helperCount(dataFile) {
  if (ASKED) return Math.max(0, Math.min(MOST, Number(process.env.BRIMVALE_TEST_PAGE_HELPERS) || 0));
  let size = 0;
  try {
    size = fs.statSync(dataFile).size;
  } catch (e) {
    return 0;
  }
  if (size < FROM_BYTES) return 0;
  const cpus = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  // (the run's own thread and its writer thread keep a processor each, and what else runs keeps
  // its own: on a busy machine more helpers only take turns)
  return Math.max(0, Math.min(MOST, Math.floor(cpus - 2 - os.loadavg()[0])));
}

// Where the folder goes: memory-backed storage where the system has it.
function storage() {
  for (const dir of ['/dev/shm', os.tmpdir()]) {
    try {
      fs.accessSync(dir, fs.constants.W_OK);
      if (fs.statSync(dir).isDirectory()) return dir;
    } catch (e) {
      // the next one
    }
  }
  return os.tmpdir();
}

// Whether process `pid` has ended (where the system tells; elsewhere the wait's limit decides).
function ended(pid) {
  if (process.platform !== 'linux') return false;
  try {
    const stat = fs.readFileSync('/proc/' + pid + '/stat', 'latin1');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) === 'Z';
  } catch (e) {
    return true;
  }
}

// The run's side. `start` gives null when no helper is started.
class PageHelpers {
  constructor(dataFile, count, entry) {
    this.folder = fs.mkdtempSync(path.join(storage(), 'brimvale-pages-'));
    this.helpers = [];
    this.stopped = false;
    this.chunk = 0; // tables to a chunk, once the tables are numbered
    this.mine = -1; // the last chunk the run claimed
    this.closed = false; // the folder handed to the helpers, or removed
    // (a helper makes no connection: node need not read extra certificates as it starts)
    const env = Object.assign({}, process.env);
    delete env.NODE_EXTRA_CA_CERTS;
    // (loaded only by a run that starts helpers: a run without, and each helper, is spared it)
    const { spawn } = require('child_process');
    for (let i = 0; i < count; i++) {
      let child;
      try {
        child = spawn(process.execPath, process.execArgv.concat([entry, HELPER_FLAG, this.folder, String(i), String(process.pid), dataFile]), { env, stdio: 'ignore', windowsHide: true });
      } catch (e) {
        break;
      }
      // (a helper that cannot start leaves its tables to the run)
      child.on('error', () => {});
      child.unref();
      this.helpers.push({ child, made: null });
    }
    if (!this.helpers.length) this.close();
  }

  file(name) {
    return path.join(this.folder, name);
  }

  cacheReady() {
    if (!this.stopped) create(this.file(CACHE_FILE));
  }

  // The run's tables are numbered 0 to count - 1; `staging`: where the pages go; `jobs`: the run's
  // jobs in a text (a helper whose jobs are not the same makes none); `deferWrites`: whether the
  // run tells the writes it could not make at the end. Nothing once stopped.
  go(count, staging, jobs, deferWrites) {
    if (this.stopped) return;
    this.chunk = Math.max(1, Math.ceil(count / CHUNKS));
    writeWhole(this.file(GO_FILE), JSON.stringify({ count, chunk: this.chunk, staging, jobs, deferWrites: Boolean(deferWrites) }));
    // (a test's run lets each helper try its first chunk before it takes its own)
    if (ASKED)
      this.helpers.forEach((h, i) => this.waitUntil(() => exists(this.file(tookFile(i))) || exists(this.file(madeFile(i))), h));
  }

  // Whether the run makes table `n` itself (no helper took it first). The run asks for its tables
  // in order, and for none after the first it is refused.
  claim(n) {
    if (!this.chunk) return false;
    const chunk = Math.floor(n / this.chunk);
    if (chunk === this.mine) return true;
    if (this.stopped || !create(this.file(claimFile(chunk)))) return false;
    this.mine = chunk;
    return true;
  }

  // Waits until `done()` holds, the helper has ended or the wait's limit has passed.
  waitUntil(done, helper) {
    const until = Date.now() + PATIENCE_MS;
    for (let n = 0; !done(); n++) {
      if (Date.now() > until) return false;
      if (n % 100 === 99 && (helper.child.exitCode !== null || ended(helper.child.pid))) return done();
      sleep(1);
    }
    return true;
  }

  // What the helpers made, by table number: the run waits for each helper that may have taken
  // tables, and for no other (one still starting takes none from now on). A table no helper hands
  // over is missing from the result, for the run to make.
  collect() {
    this.stop();
    const results = new Map();
    this.helpers.forEach((h, i) => {
      if (!h.made) {
        h.made = [];
        if (exists(this.file(busyFile(i)))) {
          const file = this.file(madeFile(i));
          if (this.waitUntil(() => exists(file), h)) {
            try {
              const made = JSON.parse(fs.readFileSync(file, 'utf8'));
              if (Array.isArray(made)) h.made = made;
            } catch (e) {
              // (what it made is made again here)
            }
          }
        }
      }
      for (const r of h.made) results.set(r.table, r);
    });
    return results;
  }

  // Stops the helpers, and waits until none of them can still write a page.
  settle() {
    this.collect();
    this.close();
  }

  stop() {
    if (this.stopped) return;
    this.stopped = true;
    create(this.file(STOP_FILE));
  }

  // The folder is the helpers' to remove from now on (it is the run's when none started).
  close() {
    this.stop();
    if (this.closed) return;
    this.closed = true;
    if (this.helpers.length) create(this.file(CLOSED_FILE));
    else removeFolder(this.folder);
  }
}

function removeFolder(folder) {
  try {
    fs.rmSync(folder, { recursive: true, force: true, maxRetries: 2 });
  } catch (e) {
    // (left in the temporary storage)
  }
}

function start(dataFile, entry) {
  const count = helperCount(dataFile);
  if (!count) return null;
  try {
    const helpers = new PageHelpers(dataFile, count, entry);
    return helpers.helpers.length ? helpers : null;
  } catch (e) {
    return null;
  }
}

// The helper's side.

const args = process.argv.indexOf(HELPER_FLAG) === 2 ? process.argv.slice(3) : null;
const helper = args && args.length === 4 ? { folder: args[0], index: Number(args[1]), run: Number(args[2]), dataFile: args[3], slot: 0, next: 0, end: 0 } : null;

function isPageHelper() {
  return helper !== null;
}

function own(name) {
  return path.join(helper.folder, name);
}

// Whether the run is gone (its helpers are handed to another parent then) or needs them no more.
function runGone() {
  return process.ppid !== helper.run;
}

// Waits until the run has got to `phase` (true) or needs the helper no more (false).
function waitFor(phase) {
  const file = own(phase === CACHE_READY ? CACHE_FILE : GO_FILE);
  for (;;) {
    if (exists(own(STOP_FILE)) || runGone()) return false;
    if (exists(file)) return true;
    sleep(1);
  }
}

// The run's tables: { count, chunk, staging, jobs, deferWrites }, or null when the run stopped first.
function tables() {
  if (!waitFor(GO)) return null;
  // (made before the first table is taken: a run that stops from now on waits for this helper)
  create(own(busyFile(helper.index)));
  if (exists(own(STOP_FILE))) return null;
  try {
    return JSON.parse(fs.readFileSync(own(GO_FILE), 'utf8'));
  } catch (e) {
    return null;
  }
}

// The next table to make, or -1 when the run has got to it: the tables of a chunk in turn, the
// chunks from the last on.
function take(go) {
  // (a run that is gone wants no more pages: its chunk's other tables are left)
  if (helper.next < helper.end) return runGone() ? -1 : helper.next++;
  const chunks = Math.ceil(go.count / go.chunk);
  let taken = -1;
  while (taken < 0 && !exists(own(STOP_FILE)) && !runGone()) {
    const chunk = chunks - 1 - helper.slot;
    if (chunk < 0) break;
    // (the helpers share the chunks from the end; the run's claim of a chunk ends the helper's)
    if (!create(own(slotFile(helper.slot++)))) continue;
    if (!create(own(claimFile(chunk)))) break;
    taken = chunk;
  }
  tried();
  if (taken < 0) {
    helper.slot = Infinity;
    return -1;
  }
  helper.next = taken * go.chunk;
  helper.end = Math.min(go.count, helper.next + go.chunk);
  return helper.next++;
}

function tried() {
  if (helper.tried) return;
  helper.tried = true;
  create(own(tookFile(helper.index)));
}

// Hands the tables made to the run; once the run needs the folder no more (or is gone), removes
// it, and ends.
function finish(results) {
  try {
    writeWhole(own(madeFile(helper.index)), JSON.stringify(results));
  } catch (e) {
    // (the run makes them again)
  }
  tried();
  const until = Date.now() + PATIENCE_MS;
  while (!exists(own(CLOSED_FILE)) && !runGone() && Date.now() < until) sleep(1);
  removeFolder(helper.folder);
}

module.exports = { start, isPageHelper, waitFor, tables, take, finish, CACHE_READY, runPid: () => (helper ? helper.run : process.pid), dataFile: () => helper.dataFile };

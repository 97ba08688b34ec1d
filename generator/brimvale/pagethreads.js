'use strict';
// A large run makes the pages of its tables on more threads than its own: each page thread is a
// generator of its own over the same project data (it reads the data and builds the site's
// context as the run does, while the run does the same), and then makes whole tables' pages,
// taking the tables from the end of the run's list while the run takes them from the start,
// until the two meet. Every table is made once, by whichever took it first. A page thread writes
// its pages itself and hands back, for each table, what the run would have said and done for it
// (its console lines, errors, the pages to put in place), which the run takes in the order of its
// tables: its output is the same as a run on one thread, file for file and line for line.
//
// Only a run with many tables starts them, on a machine with the processors to spare; a page
// thread that cannot start, fails or is late leaves its tables to the run.
//
// The same file is the page threads' script (through brimvale.js, with the generator's code
// cache).

const fs = require('fs');
const os = require('os');
const { Worker, MessageChannel, receiveMessageOnPort, isMainThread, workerData } = require('worker_threads');

const TAG = 'brimvale page thread';
// From a project data file of this size on, a run starts page threads (for tests,
// BRIMVALE_TEST_PAGE_THREADS sets how many, whatever the size).
const FROM_BYTES = 1024 * 1024;
const MOST = 2;
// The cells the run and its page threads share.
const PHASE = 0; // what the run has got to: one of the phases below
const NEXT = 1; // the next table from the end a page thread takes (counting down)
const DONE = 2; // DONE + i: page thread i has handed over what it made
const BUSY = DONE + MOST; // BUSY + i: page thread i has the run's tables, and may take some
const TOOK = BUSY + MOST; // TOOK + i: page thread i has taken a table, or ended
const CACHE_READY = 1; // the template cache is in place
const GO = 2; // the run's tables are numbered, and the message with their claims is posted
const STOP = 3; // the run needs no more of them

const ASKED = process.env.BRIMVALE_TEST_PAGE_THREADS !== undefined && process.env.BRIMVALE_TEST_PAGE_THREADS !== '';

// How many page threads a run of this data file starts.
function threadCount(dataFile) {
  if (ASKED) return Math.max(0, Math.min(MOST, Number(process.env.BRIMVALE_TEST_PAGE_THREADS) || 0));
  let size = 0;
  try {
    size = fs.statSync(dataFile).size;
  } catch (e) {
    return 0;
  }
  if (size < FROM_BYTES) return 0;
  const cpus = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  // (the run's own thread and its writer thread keep a processor each, and what else runs keeps
  // its own: on a busy machine more threads only take turns)
  return Math.max(0, Math.min(MOST, Math.floor(cpus - 2 - os.loadavg()[0])));
}

// The run's side. `start` gives null when no page thread is started.
class PageThreads {
  constructor(dataFile, count, entry) {
    this.ctl = new Int32Array(new SharedArrayBuffer(4 * (TOOK + MOST)));
    this.threads = [];
    for (let i = 0; i < count; i++) {
      const channel = new MessageChannel();
      let worker;
      try {
        worker = new Worker(entry, {
          workerData: { tag: TAG, index: i, dataFile, ctl: this.ctl, port: channel.port2 },
          transferList: [channel.port2],
        });
      } catch (e) {
        channel.port1.close();
        break;
      }
      worker.unref();
      // (a thread that stops on an error leaves its tables to the run)
      worker.on('error', () => {});
      this.threads.push({ worker, port: channel.port1 });
    }
    this.claims = null;
  }

  cacheReady() {
    this.phase(CACHE_READY);
  }

  // The run's tables are numbered 0 to count - 1; `staging`: where the pages go; `jobs`: the run's
  // jobs in a text (a page thread whose jobs are not the same makes none). Nothing once stopped.
  go(count, staging, jobs) {
    if (Atomics.load(this.ctl, PHASE) === STOP) return;
    this.claims = new Int32Array(new SharedArrayBuffer(4 * Math.max(1, count)));
    Atomics.store(this.ctl, NEXT, count);
    for (const t of this.threads) t.port.postMessage({ claims: this.claims, staging, jobs });
    this.phase(GO);
    // (a test's run lets each thread take a table before it takes its first)
    if (ASKED) {
      for (let i = 0; i < this.threads.length; i++)
        if (Atomics.load(this.ctl, DONE + i) === 0 && Atomics.load(this.ctl, NEXT) > count - this.threads.length)
          Atomics.wait(this.ctl, TOOK + i, 0, 60000);
    }
  }

  // Whether the run makes table `n` itself (no page thread took it first).
  claim(n) {
    return Atomics.compareExchange(this.claims, n, 0, 1) === 0;
  }

  // What the page threads made of `tables` (those the run left to them), by table number: the
  // run waits for the threads that took them, and for no other (one still starting takes none
  // from now on). A table no thread hands over is missing from the result.
  collect(tables = []) {
    this.stop();
    const results = new Map();
    if (!this.claims) return results;
    const takers = new Set();
    for (const t of tables) {
      const by = Atomics.load(this.claims, t) - 2;
      if (by >= 0 && by < this.threads.length) takers.add(by);
    }
    for (const i of takers) {
      const thread = this.threads[i];
      if (!thread.made) {
        // (a thread that died without a word is given up after a generous while)
        Atomics.wait(this.ctl, DONE + i, 0, 60000);
        const m = Atomics.load(this.ctl, DONE + i) === 1 ? receiveMessageOnPort(thread.port) : undefined;
        thread.made = m && Array.isArray(m.message) ? m.message : [];
      }
      for (const r of thread.made) results.set(r.table, r);
    }
    return results;
  }

  // Stops the page threads, and waits until none of them can still write a page.
  settle() {
    this.stop();
    for (let i = 0; i < this.threads.length; i++)
      if (Atomics.load(this.ctl, BUSY + i) === 1) Atomics.wait(this.ctl, DONE + i, 0, 60000);
  }

  stop() {
    if (Atomics.load(this.ctl, PHASE) !== STOP) this.phase(STOP);
  }

  phase(p) {
    Atomics.store(this.ctl, PHASE, p);
    Atomics.notify(this.ctl, PHASE);
  }
}

function start(dataFile, entry) {
  const count = threadCount(dataFile);
  if (!count) return null;
  try {
    const threads = new PageThreads(dataFile, count, entry);
    return threads.threads.length ? threads : null;
  } catch (e) {
    return null;
  }
}

// The page thread's side.

function isPageThread() {
  return !isMainThread && workerData !== null && typeof workerData === 'object' && workerData.tag === TAG;
}

// Waits until the run has got to `phase` (true) or needs the thread no more (false).
function waitFor(phase) {
  const ctl = workerData.ctl;
  for (;;) {
    const now = Atomics.load(ctl, PHASE);
    if (now === STOP) return false;
    if (now >= phase) return true;
    Atomics.wait(ctl, PHASE, now, 60000);
  }
}

// The run's message for the tables: { claims, staging, jobs }, or null when the run stopped first.
function tables() {
  if (!waitFor(GO)) return null;
  const m = receiveMessageOnPort(workerData.port);
  // (set before the first table is taken: a run that stops from now on waits for this thread)
  Atomics.store(workerData.ctl, BUSY + workerData.index, 1);
  return m ? m.message : null;
}

// The next table to make (counting down from the last), or -1 when the run has got to it.
function take(claims) {
  if (Atomics.load(workerData.ctl, PHASE) === STOP) return -1;
  const n = Atomics.sub(workerData.ctl, NEXT, 1) - 1;
  const taken = n >= 0 && Atomics.compareExchange(claims, n, 0, 2 + workerData.index) === 0;
  tookOne();
  return taken ? n : -1;
}

function tookOne() {
  const at = TOOK + workerData.index;
  if (Atomics.load(workerData.ctl, at) === 0) {
    Atomics.store(workerData.ctl, at, 1);
    Atomics.notify(workerData.ctl, at);
  }
}

// Hands the tables made to the run, and ends.
function finish(results) {
  try {
    workerData.port.postMessage(results);
  } finally {
    workerData.port.close();
    Atomics.store(workerData.ctl, DONE + workerData.index, 1);
    Atomics.notify(workerData.ctl, DONE + workerData.index);
    tookOne();
  }
}

module.exports = { start, isPageThread, waitFor, tables, take, finish, CACHE_READY, dataFile: () => workerData.dataFile };

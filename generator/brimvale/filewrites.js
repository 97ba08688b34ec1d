'use strict';
// The run's files are written on a thread of their own when there are many of them: the system's
// work of creating each file then overlaps the making of the next pages. The pages are still
// made, and their folders created, in turn on the run's own thread; the writer thread takes the
// files in the order they are handed over. A small run writes each file at once, where it is
// made (a thread costs more to start than its writes would take).
//
// The same file is the writer thread's script.

const fs = require('fs');
const { Worker, MessageChannel, receiveMessageOnPort, isMainThread, workerData, parentPort } = require('worker_threads');

// From this many files on, a run writes them on the writer thread (for tests,
// BRIMVALE_TEST_WRITE_THREAD_FROM in the generator's environment sets another number).
const THREAD_FROM = Number(process.env.BRIMVALE_TEST_WRITE_THREAD_FROM) || 200;
// The files handed over at once (fewer when their bytes pass BATCH_BYTES).
const BATCH_FILES = 16;
const BATCH_BYTES = 256 * 1024;
// The cells the two threads share.
const STARTED = 0; // the writer thread is ready
const DONE = 1; // it wrote every file it was handed, and said which failed
const GIVEN_UP = 2; // the run writes the files itself: the thread, if it ever comes up, writes none
const WORKER_TAG = 'brimvale file writes';

// Writes files where they are made. `write` throws what the system refused.
class DirectWrites {
  write(file, data, exclusive) {
    writeFile(file, data, exclusive);
  }

  // The writes that failed since the start: none, as each threw where it was asked for.
  finish() {
    return [];
  }
}

// Hands files to the writer thread; `finish` waits until every one is written and gives those
// that failed: [{ tag, error }] (error: { code, syscall, message }), in the order they were handed.
class ThreadWrites {
  constructor() {
    this.state = new Int32Array(new SharedArrayBuffer(12));
    const channel = new MessageChannel();
    this.replies = channel.port1;
    this.worker = new Worker(__filename, {
      workerData: { tag: WORKER_TAG, state: this.state, replies: channel.port2 },
      transferList: [channel.port2],
    });
    this.worker.unref();
    this.batch = [];
    this.batchBytes = 0;
    this.tags = [];
    // What was handed over before the thread was known to be running: written here if it never
    // comes up.
    this.unconfirmed = [];
    this.finished = null;
  }

  write(file, data, exclusive, tag) {
    this.tags.push(tag);
    this.batch.push(file, data, exclusive);
    this.batchBytes += data.length;
    if (this.unconfirmed) this.unconfirmed.push(file, data, exclusive);
    if (this.batch.length >= BATCH_FILES * 3 || this.batchBytes >= BATCH_BYTES) this.post();
  }

  post() {
    if (!this.batch.length) return;
    this.worker.postMessage(this.batch);
    this.batch = [];
    this.batchBytes = 0;
    if (this.unconfirmed && Atomics.load(this.state, STARTED) === 1) this.unconfirmed = null;
  }

  finish() {
    if (this.finished) return this.finished;
    this.post();
    this.worker.postMessage(null);
    // A thread that is not up within a generous while is taken for one that could not start.
    if (Atomics.load(this.state, STARTED) !== 1) Atomics.wait(this.state, STARTED, 0, 30000);
    if (Atomics.load(this.state, STARTED) !== 1) {
      Atomics.store(this.state, GIVEN_UP, 1);
      this.worker.terminate();
      this.finished = this.writeHere();
      return this.finished;
    }
    this.unconfirmed = null;
    while (Atomics.load(this.state, DONE) !== 1) Atomics.wait(this.state, DONE, 0, 1000);
    const reply = receiveMessageOnPort(this.replies);
    const failed = reply ? reply.message : [];
    this.replies.close();
    this.finished = failed.map(([at, error]) => ({ tag: this.tags[at], error }));
    return this.finished;
  }

  writeHere() {
    const failed = [];
    const items = this.unconfirmed || [];
    this.unconfirmed = null;
    for (let i = 0, n = 0; i < items.length; i += 3, n++) {
      try {
        writeFile(items[i], items[i + 1], items[i + 2]);
      } catch (e) {
        failed.push({ tag: this.tags[n], error: errorOf(e) });
      }
    }
    return failed;
  }
}

// Writes of `count` files: on the writer thread from THREAD_FROM files on, where a thread can
// be started.
function fileWrites(count) {
  if (count >= THREAD_FROM) {
    try {
      return new ThreadWrites();
    } catch (e) {
      // no thread to be had: written here
    }
  }
  return new DirectWrites();
}

// A file of `exclusive` is created new (an existing name, a link among them, is never written
// through), and removed again when it cannot be written whole; a file that was there already is
// left as it was.
function writeFile(file, data, exclusive) {
  if (!exclusive) {
    fs.writeFileSync(file, data);
    return;
  }
  try {
    fs.writeFileSync(file, data, { flag: 'wx' });
  } catch (e) {
    if (e.code !== 'EEXIST') {
      try {
        fs.unlinkSync(file);
      } catch (ignored) {
        // not created
      }
    }
    throw e;
  }
}

function errorOf(e) {
  return { code: e && e.code, syscall: e && e.syscall, message: String(e && e.message) };
}

// The writer thread: writes each batch as it comes; at the end (null) it says which failed.
function writerThread() {
  const { state, replies } = workerData;
  const failed = [];
  let at = 0;
  parentPort.on('message', (batch) => {
    if (batch !== null) {
      if (Atomics.load(state, GIVEN_UP) === 1) return;
      for (let i = 0; i < batch.length; i += 3, at++) {
        try {
          writeFile(batch[i], batch[i + 1], batch[i + 2]);
        } catch (e) {
          failed.push([at, errorOf(e)]);
        }
      }
      return;
    }
    replies.postMessage(failed);
    replies.close();
    parentPort.close();
    Atomics.store(state, DONE, 1);
    Atomics.notify(state, DONE);
  });
  Atomics.store(state, STARTED, 1);
  Atomics.notify(state, STARTED);
}

if (!isMainThread && workerData && workerData.tag === WORKER_TAG) writerThread();

module.exports = { fileWrites, THREAD_FROM };

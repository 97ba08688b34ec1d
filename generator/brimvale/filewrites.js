'use strict';
// The run's files are written on a thread of their own when there are many of them: the system's
// work of creating each file (and of reading the file a page would replace, to leave one that
// already holds its bytes as it is) then overlaps the making of the next pages. The pages are
// still made, and their folders created, in turn on the run's own thread; the writer thread
// takes the files in the order they are handed over. A small run writes each file at once, where
// it is made (a thread costs more to start than its writes would take).
//
// The same file is the writer thread's script.

const fs = require('fs');
// (node's thread module is loaded only by a run that starts the writer thread: a small run, which
// writes its files where they are made, does without it)
const threads = () => require('worker_threads');

// From this many files on, a run writes them on the writer thread (for tests,
// BRIMVALE_TEST_WRITE_THREAD_FROM in the generator's environment sets another number).
const THREAD_FROM = Number(process.env.BRIMVALE_TEST_WRITE_THREAD_FROM) || 200;
// The files handed over at once (fewer when their text passes BATCH_CHARS).
const BATCH_FILES = 16;
const BATCH_CHARS = 256 * 1024;
const PER_FILE = 4; // a file's cells in a batch: its path, its data, exclusive, held at
// The cells the two threads share.
const STARTED = 0; // the writer thread is ready
const DONE = 1; // it wrote every file it was handed, and said which failed
const GIVEN_UP = 2; // the run writes the files itself: the thread, if it ever comes up, writes none
const WORKER_TAG = 'brimvale file writes';

// Each write: `write(file, data, exclusive, tag, heldAt)`. With `exclusive` the file is created
// new; with `heldAt` (a path) nothing is written when that plain file already holds the bytes.
// `post()` hands over what waits to be written (a run about to wait for something else), and
// `finish()` gives, once every file is written, { failed: [{ tag, error, at }], held: [tag] }:
// the writes the system refused (error: { code, syscall, message }; at: the write's place among
// those asked for) and those left out as held, in the order they were asked for. `asked` counts
// the writes asked for; `deferred` tells whether a refused write is told by `finish` (true) or
// thrown at once.

// Writes files where they are made: a write the system refuses throws at once.
class DirectWrites {
  constructor() {
    this.held = [];
    this.asked = 0;
    this.deferred = false;
  }

  write(file, data, exclusive, tag, heldAt) {
    this.asked++;
    if (writeUnlessHeld(file, data, exclusive, heldAt)) this.held.push(tag);
  }

  post() {}

  finish() {
    return { failed: [], held: this.held };
  }
}

// Writes files where they are made, and tells the writes refused at the end, as the writer thread
// does (the files handed to a writer thread that never came up).
class DeferredWrites {
  constructor() {
    this.failed = [];
    this.held = [];
    this.asked = 0;
    this.deferred = true;
  }

  write(file, data, exclusive, tag, heldAt) {
    const at = this.asked++;
    try {
      if (writeUnlessHeld(file, data, exclusive, heldAt)) this.held.push(tag);
    } catch (e) {
      this.failed.push({ tag, error: errorOf(e), at });
    }
  }

  post() {}

  finish() {
    return { failed: this.failed, held: this.held };
  }
}

// Hands files to the writer thread.
class ThreadWrites {
  constructor() {
    const { Worker, MessageChannel, receiveMessageOnPort } = threads();
    this.receive = receiveMessageOnPort;
    this.state = new Int32Array(new SharedArrayBuffer(12));
    const channel = new MessageChannel();
    this.replies = channel.port1;
    // (the thread says nothing on the standard output or error: the run does not set up node's
    // streams of its own for them, which would cost it more than a whole run's console lines)
    this.worker = new Worker(__filename, {
      workerData: { tag: WORKER_TAG, state: this.state, replies: channel.port2 },
      transferList: [channel.port2],
      stdout: true,
      stderr: true,
    });
    this.worker.unref();
    this.batch = [];
    this.batchChars = 0;
    this.tags = [];
    // What was handed over before the thread was known to be running: written here if it never
    // comes up.
    this.unconfirmed = [];
    this.finished = null;
    this.deferred = true;
  }

  get asked() {
    return this.tags.length;
  }

  write(file, data, exclusive, tag, heldAt) {
    this.tags.push(tag);
    this.batch.push(file, data, exclusive, heldAt || null);
    this.batchChars += data.length;
    if (this.unconfirmed) this.unconfirmed.push(file, data, exclusive, heldAt || null);
    if (this.batch.length >= BATCH_FILES * PER_FILE || this.batchChars >= BATCH_CHARS) this.post();
  }

  post() {
    if (!this.batch.length) return;
    // (the texts are copied to the thread as they are: packing a batch into one buffer that is
    // handed over whole costs this thread more than it saves the writer)
    this.worker.postMessage(this.batch);
    this.batch = [];
    this.batchChars = 0;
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
    const reply = this.receive(this.replies);
    const { failed, held } = reply ? reply.message : { failed: [], held: [] };
    this.replies.close();
    this.finished = {
      failed: failed.map(([at, error]) => ({ tag: this.tags[at], error, at })),
      held: held.map((at) => this.tags[at]),
    };
    return this.finished;
  }

  writeHere() {
    const out = new DeferredWrites();
    const items = this.unconfirmed || [];
    this.unconfirmed = null;
    for (let i = 0, n = 0; i < items.length; i += PER_FILE, n++) out.write(items[i], items[i + 1], items[i + 2], this.tags[n], items[i + 3]);
    return out.finish();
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

// Writes the file unless `heldAt` holds its bytes already (true: left out).
function writeUnlessHeld(file, data, exclusive, heldAt) {
  let bytes = data;
  if (heldAt) {
    const size = typeof data === 'string' ? Buffer.byteLength(data, 'utf8') : data.length;
    const held = heldBytes(heldAt, size);
    if (held) {
      if (typeof data === 'string') bytes = Buffer.from(data, 'utf8');
      if (held.equals(bytes)) return true;
    }
  }
  writeFile(file, bytes, exclusive);
  return false;
}

// The bytes of a plain file of one name (no link, no second name) when it holds `size` of
// them, else null.
function heldBytes(file, size) {
  let fd;
  try {
    const stat = fs.lstatSync(file, { throwIfNoEntry: false });
    if (!stat || !stat.isFile() || stat.nlink !== 1 || stat.size !== size) return null;
    fd = fs.openSync(file, fs.constants.O_RDONLY | (fs.constants.O_NOFOLLOW || 0));
    // (one read, a byte more than the size: a file that read otherwise is written anew)
    const held = Buffer.allocUnsafe(size + 1);
    return fs.readSync(fd, held, 0, size + 1, 0) === size ? held.subarray(0, size) : null;
  } catch (e) {
    return null; // written anew
  } finally {
    if (fd !== undefined) {
      try {
        fs.closeSync(fd);
      } catch (ignored) {
        // only read from
      }
    }
  }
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

// The writer thread: writes each batch as it comes; at the end (null) it says which failed and
// which were left out as held.
function writerThread({ workerData, parentPort }) {
  const { state, replies } = workerData;
  const failed = [];
  const held = [];
  let at = 0;
  parentPort.on('message', (batch) => {
    if (batch !== null) {
      if (Atomics.load(state, GIVEN_UP) === 1) return;
      for (let i = 0; i < batch.length; i += PER_FILE, at++) {
        try {
          if (writeUnlessHeld(batch[i], batch[i + 1], batch[i + 2], batch[i + 3])) held.push(at);
        } catch (e) {
          failed.push([at, errorOf(e)]);
        }
      }
      return;
    }
    replies.postMessage({ failed, held });
    replies.close();
    parentPort.close();
    Atomics.store(state, DONE, 1);
    Atomics.notify(state, DONE);
  });
  Atomics.store(state, STARTED, 1);
  Atomics.notify(state, STARTED);
}

// (the writer thread loads this file as its main module; the run's own thread loads it from the
// generator)
if (require.main === module) {
  const t = threads();
  if (!t.isMainThread && t.workerData && t.workerData.tag === WORKER_TAG) writerThread(t);
}

module.exports = { fileWrites, THREAD_FROM };

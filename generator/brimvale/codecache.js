'use strict';
// The generator's modules are compiled from a code cache of their own: the script engine's
// compiled form of the modules, as a run left it (with the functions that run called), kept in
// the user's cache folder. A run then spends no time compiling the generator's code, which is a
// good part of a run's start and of its first pages. The modules are compiled together, as one
// script that holds each of them in a function of its own (modulesText).
//
// Each cached file is named for its script and a digest of the script's text (the engine itself
// only compares a text's length), and holds a digest of its own bytes, checked before the engine
// is handed them. One that does not match, or that the engine refuses (another node, other
// flags), is compiled as without a cache and written anew at the end of the run. A cache that
// cannot be read or written costs nothing but the time: the run goes on without it.
//
// The folder is used only when this user alone may write into it. BRIMVALE_CODE_CACHE in the
// environment names another folder for the files, or "off" for none.

const Module = require('module');
const vm = require('vm');
const fs = require('fs');
const os = require('os');
const path = require('path');
const crypto = require('crypto');

const OWN_FOLDER = __dirname + path.sep;
const DIGEST = 'sha256';
const DIGEST_BYTES = 32;
const MAGIC = Buffer.from('bvcc1\n');

function cacheFolder() {
  const named = process.env.BRIMVALE_CODE_CACHE;
  if (named === 'off') return null;
  let base = named ? path.resolve(named) : null;
  if (!base) {
    let home = process.env.XDG_CACHE_HOME;
    if (!home || !path.isAbsolute(home)) {
      if (!os.homedir()) return null;
      home = path.join(os.homedir(), '.cache');
    }
    base = path.join(home, 'brimvale', 'generator-code', process.version + '-' + process.arch);
  }
  // (each copy of the generator a folder of its own: two installs never take each other's files)
  return path.join(base, crypto.createHash(DIGEST).update(OWN_FOLDER).digest('hex').slice(0, 16));
}

// (the one-call form where node has it: a hasher object costs more than a module's text)
const digest = typeof crypto.hash === 'function' ? (data) => crypto.hash(DIGEST, data, 'buffer') : (data) => crypto.createHash(DIGEST).update(data).digest();

// The cached form of a module's text, or undefined (none, or not whole).
function readCached(file) {
  let bytes;
  try {
    bytes = fs.readFileSync(file);
  } catch (e) {
    return undefined;
  }
  const head = MAGIC.length + DIGEST_BYTES;
  if (bytes.length <= head || !bytes.subarray(0, MAGIC.length).equals(MAGIC)) return undefined;
  const data = bytes.subarray(head);
  return digest(data).equals(bytes.subarray(MAGIC.length, head)) ? data : undefined;
}

// A cached file's name: its module's (or script's) and a digest of the text; the modules' script
// itself is kept beside its compiled form, under the same name.
const CACHED_NAME = /^(.+)-[0-9a-f]{40}\.(code|js)$/;

// Written under a name of its own and renamed into place, so a run never reads a file another
// is writing (the folder is there: install made it).
function writeInPlace(file, data) {
  const tmp = file + '.' + process.pid + '.tmp';
  try {
    fs.writeFileSync(tmp, data, { mode: 0o600 });
    fs.renameSync(tmp, file);
  } catch (e) {
    try {
      fs.unlinkSync(tmp);
    } catch (ignored) {
      // never written
    }
  }
}

// A compiled form, behind the digest of its bytes.
function writeCached(file, data) {
  writeInPlace(file, Buffer.concat([MAGIC, digest(data), data]));
}

// Removes the older cached forms of the scripts the run compiled (`current`: key -> the name of
// its cached file now; the modules' script is 'modules.source'), and the files of modules cached
// one by one, as an earlier version did, that the run did not load so (a template's stay: a run
// compiles only the templates its pages use).
function removeOlder(folder, current) {
  try {
    for (const name of fs.readdirSync(folder)) {
      const m = CACHED_NAME.exec(name);
      if (!m) continue;
      const key = m[2] === 'js' ? m[1] + '.source' : m[1];
      if (current.has(key) ? current.get(key) !== name : !key.startsWith('template.')) fs.unlinkSync(path.join(folder, name));
    }
  } catch (e) {
    // left for a later run
  }
}

// Whether the folder is one only this user writes into (or can be made so): compiled code that
// someone else could have put there is never run.
function ownFolder(folder) {
  try {
    fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
    const stat = fs.statSync(folder);
    const uid = typeof process.getuid === 'function' ? process.getuid() : stat.uid;
    return stat.isDirectory() && stat.uid === uid && (stat.mode & 0o022) === 0;
  } catch (e) {
    return false;
  }
}

let installed = false;
// (once installed, with a folder of the user's own)
let cached = null;
// The functions of this folder's modules ('pages.js' -> its function), from the script of them
// all; null when they are compiled one by one.
let factories = null;

// The folder's modules as one script (a file of their own each costs a run's start more than
// compiling it does): `define(name, function (exports, require, module, __filename, __dirname)
// { <the module's text> })` for each, in the order of their names, within a function of
// `define`. The script is kept beside its compiled form in the cache folder, so that the lines
// of a stack trace can be read there. Null when a module cannot be read.
function modulesText() {
  let text = '(function (define) {\n';
  try {
    for (const name of fs.readdirSync(OWN_FOLDER).filter((n) => n.endsWith('.js')).sort()) {
      text += '// ' + name + '\ndefine(' + JSON.stringify(name) + ', function (exports, require, module, __filename, __dirname) {' + fs.readFileSync(OWN_FOLDER + name, 'utf8') + '\n});\n';
    }
  } catch (e) {
    return null;
  }
  return text + '})';
}

// The modules' functions from their script, compiled through the cache; null when the script
// cannot be made or does not compile (each module is then compiled on its own, where node would
// report its fault).
function moduleFactories() {
  const text = modulesText();
  if (text === null) return null;
  const out = new Map();
  try {
    // (the script kept beside its compiled form, under the same name)
    const name = cachedName('modules', text);
    const source = path.join(cached.folder, name + '.js');
    cached.current.set('modules.source', name + '.js');
    const script = cachedScript(text, source, 'modules', name);
    if (!fs.existsSync(source)) cached.sources.push({ text, file: source });
    script.runInThisContext({ displayErrors: true })((n, fn) => out.set(n, fn));
  } catch (e) {
    return null;
  }
  return out;
}

// The require of a module of this folder: its own modules by their names ('./pages') from the
// modules' script, into node's own cache of modules, without node's search for their files (their
// folder, their extensions, their package's type); anything else as node finds it.
function requireOf(mod) {
  const require = (id) => {
    const own = ownModule(id, mod);
    return own === undefined ? mod.require(id) : own;
  };
  require.resolve = (request, options) => Module._resolveFilename(request, mod, false, options);
  require.main = process.mainModule;
  require.cache = Module._cache;
  return require;
}

function ownModule(id, parent) {
  if (typeof id !== 'string' || !id.startsWith('./') || id.indexOf('/', 2) >= 0 || id.indexOf('\\') >= 0) return undefined;
  const name = id.endsWith('.js') ? id.slice(2) : id.slice(2) + '.js';
  const filename = OWN_FOLDER + name;
  const loaded = Module._cache[filename];
  if (loaded !== undefined) return loaded.exports;
  const fn = factories ? factories.get(name) : undefined;
  if (fn === undefined) return undefined;
  const mod = new Module(filename, parent);
  mod.filename = filename;
  mod.paths = parent.paths;
  Module._cache[filename] = mod;
  let threw = true;
  try {
    fn.call(mod.exports, mod.exports, requireOf(mod), mod, filename, OWN_FOLDER.slice(0, -1));
    threw = false;
  } finally {
    if (threw) delete Module._cache[filename];
  }
  mod.loaded = true;
  return mod.exports;
}

// The name of a script's cached form (without its extension): `key` (a module's name, or one
// of its own for a script that is no module) and a digest of the script's text.
function cachedName(key, text) {
  return key + '-' + digest(text).toString('hex').slice(0, 40);
}

// A script from the cache folder: `text` compiled from its cached form `name`.
function cachedScript(text, filename, key, name = cachedName(key, text)) {
  cached.current.set(key, name + '.code');
  const file = path.join(cached.folder, name + '.code');
  const cachedData = readCached(file);
  const script = new vm.Script(text, { filename, cachedData });
  if (cachedData === undefined || script.cachedDataRejected) cached.toWrite.push({ script, file });
  return script;
}

// Runs a script of the generator's own making (a page template's rendering code), from the
// cache as the modules are, and gives its value.
function runScript(text, filename, key) {
  if (!cached) return vm.runInThisContext(text, { filename });
  return cachedScript(text, filename, key).runInThisContext({ displayErrors: true });
}

// Compiles the modules of this folder that are loaded from now on through the cache; with
// `write` false the cache is only read (a run's page helpers leave the writing to the run, which
// compiles all they do and more: the run's copy is the one kept).
function install(write = true) {
  if (installed) return;
  installed = true;
  const folder = cacheFolder();
  if (!folder || !ownFolder(folder)) return;
  const toWrite = [];
  const current = new Map(); // module (or script key) -> the name of its cached form
  cached = { folder, toWrite, current, sources: [] };
  factories = moduleFactories();
  const compile = Module.prototype._compile;
  Module.prototype._compile = function compileCached(content, filename) {
    if (typeof filename !== 'string' || !filename.startsWith(OWN_FOLDER) || !filename.endsWith('.js')) return compile.call(this, content, filename);
    const mod = this;
    const fn = factories ? factories.get(path.basename(filename)) : undefined;
    if (fn !== undefined && path.dirname(filename) + path.sep === OWN_FOLDER) return fn.call(mod.exports, mod.exports, requireOf(mod), mod, filename, path.dirname(filename));
    const script = cachedScript(Module.wrap(content), filename, path.basename(filename, '.js'));
    return script.runInThisContext({ displayErrors: true }).call(mod.exports, mod.exports, requireOf(mod), mod, filename, path.dirname(filename));
  };
  // (written at the end, with the functions the run compiled)
  process.once('exit', () => {
    if (!write) return;
    for (const { text, file } of cached.sources) writeInPlace(file, text);
    if (!toWrite.length) return;
    for (const { script, file } of toWrite) {
      let data;
      try {
        data = script.createCachedData();
      } catch (e) {
        continue;
      }
      writeCached(file, data);
    }
    removeOlder(folder, current);
  });
}

module.exports = { install, runScript };

'use strict';
// Reading and writing zip archives: stored and deflated entries and the archive comment.

const fs = require('fs');
const path = require('path');
// zlib is loaded on first use: a run whose template cache is current reads only the comment.
let zlibModule = null;
function zlib() {
  if (!zlibModule) zlibModule = require('zlib');
  return zlibModule;
}

const CRC_TABLE = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

function crc32(buf) {
  if (typeof zlib().crc32 === 'function') return zlib().crc32(buf) >>> 0;
  let c = -1;
  for (let i = 0; i < buf.length; i++) c = CRC_TABLE[(c ^ buf[i]) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

class ZipError extends Error {}

// What an archive may hold once unpacked, as for the template update's unpacker: the bytes of
// all entries together, the number of entries, and how many times its packed size an entry may
// grow (checked for entries above `ratioFrom` bytes, so small files of one repeated character
// pass).
const LIMITS = {
  maxTotalBytes: 512 * 1024 * 1024,
  maxEntries: 20000,
  maxRatio: 200,
  ratioFrom: 1024 * 1024,
};

// Reads the archive at `file`: { comment, entries: [{ name, data() }] }. Throws ZipError for
// anything that is not a well-formed archive, and, naming the entry, for an archive beyond the
// limits (checked on the sizes the archive declares before anything is inflated; an entry that
// inflates to more than it declares is damaged).
function readZip(file, limits = LIMITS) {
  const buf = fs.readFileSync(file);
  const min = Math.max(0, buf.length - 22 - 0xffff);
  let eocd = -1;
  for (let i = buf.length - 22; i >= min; i--) {
    if (buf.readUInt32LE(i) === 0x06054b50 && i + 22 + buf.readUInt16LE(i + 20) === buf.length) {
      eocd = i;
      break;
    }
  }
  if (eocd < 0) throw new ZipError('not a zip file');
  const count = buf.readUInt16LE(eocd + 10);
  const cdSize = buf.readUInt32LE(eocd + 12);
  const cdOffset = buf.readUInt32LE(eocd + 16);
  const comment = buf.toString('utf8', eocd + 22, eocd + 22 + buf.readUInt16LE(eocd + 20));
  if (cdOffset + cdSize > eocd) throw new ZipError('damaged central directory');
  if (count > limits.maxEntries) throw new ZipError('it holds ' + count + ' entries, more than ' + limits.maxEntries);
  const entries = [];
  let total = 0;
  let p = cdOffset;
  for (let n = 0; n < count; n++) {
    if (p + 46 > eocd || buf.readUInt32LE(p) !== 0x02014b50)
      throw new ZipError('damaged central directory');
    const method = buf.readUInt16LE(p + 10);
    const crc = buf.readUInt32LE(p + 16);
    const csize = buf.readUInt32LE(p + 20);
    const usize = buf.readUInt32LE(p + 24);
    const nameLen = buf.readUInt16LE(p + 28);
    const extraLen = buf.readUInt16LE(p + 30);
    const commentLen = buf.readUInt16LE(p + 32);
    const local = buf.readUInt32LE(p + 42);
    const name = buf.toString('utf8', p + 46, p + 46 + nameLen);
    p += 46 + nameLen + extraLen + commentLen;
    if (local + 30 > buf.length || buf.readUInt32LE(local) !== 0x04034b50)
      throw new ZipError('damaged entry ' + name);
    const start = local + 30 + buf.readUInt16LE(local + 26) + buf.readUInt16LE(local + 28);
    if (start + csize > buf.length) throw new ZipError('truncated entry ' + name);
    total += usize;
    if (usize > limits.maxTotalBytes || total > limits.maxTotalBytes)
      throw new ZipError('entry ' + name + ' takes it beyond ' + limits.maxTotalBytes + ' bytes unpacked');
    if (usize > limits.ratioFrom && usize > csize * limits.maxRatio)
      throw new ZipError('entry ' + name + ' declares ' + usize + ' bytes from ' + csize + ' packed, more than ' + limits.maxRatio + ' times its size');
    entries.push({
      name,
      data() {
        const raw = buf.subarray(start, start + csize);
        let out;
        if (method === 0) out = Buffer.from(raw);
        else if (method === 8) {
          try {
            // Never more than the entry declares, whatever its data holds.
            out = zlib().inflateRawSync(raw, { maxOutputLength: Math.max(1, usize) });
          } catch (e) {
            throw new ZipError('damaged entry ' + name);
          }
        } else throw new ZipError('unsupported compression in entry ' + name);
        if (out.length !== usize || crc32(out) !== crc) throw new ZipError('damaged entry ' + name);
        return out;
      },
    });
  }
  return { comment, entries };
}

// The target of an entry inside `folder`, or null when its name would leave the folder.
function entryTarget(folder, name) {
  if (!name || name.includes('\0') || name.includes('\\') || path.isAbsolute(name)) return null;
  const root = path.resolve(folder);
  const target = path.resolve(root, name);
  if (target !== root && target.startsWith(root + path.sep)) return target;
  return null;
}

// Writes an archive of `files` ([{ name, data }]) with the comment; entries are deflated.
function writeZip(file, files, comment) {
  const parts = [];
  const central = [];
  let offset = 0;
  const dosTime = 0; // 1980-01-01 00:00: the archive does not change with the build's clock
  const dosDate = (0 << 9) | (1 << 5) | 1;
  for (const f of files) {
    const name = Buffer.from(f.name, 'utf8');
    const data = Buffer.isBuffer(f.data) ? f.data : Buffer.from(f.data);
    const packed = zlib().deflateRawSync(data, { level: 9 });
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(0x0800, 6); // names in UTF-8
    local.writeUInt16LE(8, 8);
    local.writeUInt16LE(dosTime, 10);
    local.writeUInt16LE(dosDate, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(name.length, 26);
    local.writeUInt16LE(0, 28);
    const cd = Buffer.alloc(46);
    cd.writeUInt32LE(0x02014b50, 0);
    cd.writeUInt16LE(0x031e, 4);
    cd.writeUInt16LE(20, 6);
    cd.writeUInt16LE(0x0800, 8);
    cd.writeUInt16LE(8, 10);
    cd.writeUInt16LE(dosTime, 12);
    cd.writeUInt16LE(dosDate, 14);
    cd.writeUInt32LE(crc, 16);
    cd.writeUInt32LE(packed.length, 20);
    cd.writeUInt32LE(data.length, 24);
    cd.writeUInt16LE(name.length, 28);
    cd.writeUInt32LE((0o100644 << 16) >>> 0, 38);
    cd.writeUInt32LE(offset, 42);
    parts.push(local, name, packed);
    central.push(cd, name);
    offset += local.length + name.length + packed.length;
  }
  const cdBuf = Buffer.concat(central);
  const commentBuf = Buffer.from(comment || '', 'utf8');
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(files.length, 8);
  end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(cdBuf.length, 12);
  end.writeUInt32LE(offset, 16);
  end.writeUInt16LE(commentBuf.length, 20);
  fs.writeFileSync(file, Buffer.concat([...parts, cdBuf, end, commentBuf]));
}

module.exports = { readZip, writeZip, entryTarget, crc32, ZipError, LIMITS };

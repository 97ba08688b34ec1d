'use strict';
// Builds a template package: node pack-template.js <source folder> <package.zip> <version>.
// The package holds every file of the source folder (names "/"-separated, in sorted order) and
// carries its version ("a.b.c.d") as its zip comment. Optional further pairs
// <folder> <prefix> add the files of a built folder under that prefix (the page frameworks'
// stylesheets); a folder that does not exist adds nothing.

const fs = require('fs');
const path = require('path');
const { writeZip } = require('./brimvale/zip');

function walk(root, folder, out) {
  for (const name of fs.readdirSync(path.join(root, folder)).sort()) {
    const rel = folder ? folder + '/' + name : name;
    const stat = fs.statSync(path.join(root, rel));
    if (stat.isDirectory()) walk(root, rel, out);
    else out.push(rel);
  }
  return out;
}

const [source, target, version, ...extras] = process.argv.slice(2);
if (!source || !target || !/^\d+\.\d+\.\d+\.\d+$/.test(version || '')) {
  console.error('usage: node pack-template.js <source folder> <package.zip> <a.b.c.d>');
  process.exit(2);
}
const files = walk(source, '', []).map((name) => ({ name, data: fs.readFileSync(path.join(source, name)) }));
for (let i = 0; i + 1 < extras.length; i += 2) {
  const [folder, prefix] = [extras[i], extras[i + 1].replace(/\/+$/, '')];
  if (!fs.existsSync(folder)) continue;
  for (const name of walk(folder, '', []))
    files.push({ name: prefix + '/' + name, data: fs.readFileSync(path.join(folder, name)) });
}
files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
fs.mkdirSync(path.dirname(target), { recursive: true });
const tmp = target + '.tmp';
writeZip(tmp, files, version);
fs.renameSync(tmp, target);

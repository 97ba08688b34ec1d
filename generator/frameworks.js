'use strict';
// Copies the page frameworks' stylesheets (Bootstrap 3 and the admin layout AdminLTE 2, both
// MIT-licensed, installed into the node folder from node/package-lock.json) into a folder:
//   node frameworks.js <node_modules folder> <target folder>
// The theme preview reads them from the base folder's themes/preview/, and the template package
// carries them for the generated site. Each file keeps its licence header; the admin layout's
// import of a web font from a third-party server is left out, so the site and the preview never
// fetch from elsewhere. Without the packages (a build without the npm registry) nothing is
// copied and the build goes on.

const fs = require('fs');
const path = require('path');

const ADMIN_LTE_NOTE = '/*! AdminLTE 2 skins | Almsaeed Studio | License: MIT (http://opensource.org/licenses/MIT) */\n';

const FRAMEWORK_FILES = [
  { from: 'bootstrap/dist/css/bootstrap.min.css', name: 'bootstrap.min.css' },
  { from: 'admin-lte/dist/css/alt/AdminLTE-without-plugins.min.css', name: 'AdminLTE-without-plugins.min.css' },
  { from: 'admin-lte/dist/css/skins/_all-skins.min.css', name: '_all-skins.min.css', note: ADMIN_LTE_NOTE },
];

// The stylesheet as bundled: remote @import rules removed, a licence note in front of a file
// that carries none of its own.
function bundled(text, note) {
  let out = text.replace(/@import\s+url\(\s*["']?(https?:)?\/\/[^)]*\)\s*;?/g, '');
  if (note && !/^\s*\/\*!/.test(out)) out = note + out;
  return out;
}

function copyFrameworks(modules, target) {
  const missing = FRAMEWORK_FILES.filter((f) => !fs.existsSync(path.join(modules, f.from)));
  if (missing.length) {
    console.error('frameworks: ' + missing.map((f) => f.from).join(', ') + ' not installed; the site and the preview go without them.');
    return false;
  }
  fs.mkdirSync(target, { recursive: true });
  for (const f of FRAMEWORK_FILES) {
    const text = fs.readFileSync(path.join(modules, f.from), 'utf8');
    fs.writeFileSync(path.join(target, f.name), bundled(text, f.note));
  }
  return true;
}

if (require.main === module) {
  const [modules, target] = process.argv.slice(2);
  if (!modules || !target) {
    console.error('usage: node frameworks.js <node_modules folder> <target folder>');
    process.exit(2);
  }
  copyFrameworks(modules, target);
}

module.exports = { FRAMEWORK_FILES, bundled, copyFrameworks };

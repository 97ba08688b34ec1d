'use strict';
// The project's own files that the site takes over: the site icon and the header logo (copied
// into images/) and the project's stylesheet (copied into css/, linked after the theme's). Only
// the files the project names are read, and only when each is an existing file of its kind; the
// copy gets a plain name of its own inside the destination.

const fs = require('fs');
const path = require('path');
const { html, urlPath } = require('./escape');
const { GenerationError } = require('./errors');

const ASSETS = [
  { setting: 'SiteIcon', what: 'site icon', folder: 'images/', types: ['.ico'], link: 'siteIconHref' },
  {
    setting: 'HeaderLogo',
    what: 'header logo',
    folder: 'images/',
    types: ['.bmp', '.gif', '.jpg', '.jpeg', '.png'],
    link: 'headerLogoSrc',
  },
  { setting: 'StyleSheet', what: 'stylesheet', folder: 'css/', types: ['.css'], link: 'projectCssHref' },
];

// The file's name with every character other than letters, digits, "_", "-" and "." replaced
// by "_", never starting with a dot.
function plainName(name) {
  const plain = name.replace(/[^A-Za-z0-9_.-]/g, '_');
  return plain.startsWith('.') ? '_' + plain.slice(1) : plain;
}

// What the project names, checked: the source file and where its copy goes, or the reason it
// cannot be used.
function checkAsset(asset, value, taken) {
  const source = String(value || '').trim();
  const named = 'The ' + asset.what + ' "' + source + '"';
  if (!path.isAbsolute(source)) return { error: named + ' is not an absolute path.' };
  if (!asset.types.includes(path.extname(source).toLowerCase()))
    return { error: named + ' is not a ' + asset.types.join(', ') + ' file.' };
  let stat;
  try {
    stat = fs.statSync(source, { throwIfNoEntry: false });
  } catch (e) {
    stat = undefined;
  }
  if (!stat || !stat.isFile()) return { error: named + ' does not exist.' };
  let name = asset.folder + plainName(path.basename(source));
  // A file of the site's own keeps its name: the copy takes another.
  while (taken.has(name.toLowerCase())) name = asset.folder + 'project-' + name.slice(asset.folder.length);
  taken.add(name.toLowerCase());
  return { source, outputName: name };
}

// The links of the pages' head and header ({ siteIconHref, headerLogoSrc, projectCssHref },
// each relative to the destination and escaped for an attribute, absent when not set) and one
// copy job per named file: { outputName, read() } giving the file's bytes, or throwing a
// GenerationError that names the setting's problem.
function siteAssets(data) {
  const settings = ((data.project || {}).settings) || {};
  const taken = new Set();
  for (const f of data.files || []) {
    const name = String(f.outputName || '').toLowerCase();
    taken.add(name);
    if (name.endsWith('.scss')) taken.add(name.slice(0, -5) + '.css');
  }
  // The page frameworks' stylesheets come with the header too.
  for (const [, to] of require('./look').FRAMEWORK_STYLESHEETS) taken.add(to.toLowerCase());
  const links = {};
  const copies = [];
  for (const asset of ASSETS) {
    if (String(settings[asset.setting] || '').trim() === '') continue;
    const checked = checkAsset(asset, settings[asset.setting], taken);
    if (checked.error) {
      copies.push({
        outputName: asset.folder,
        read: () => {
          throw new GenerationError(checked.error);
        },
      });
      continue;
    }
    links[asset.link] = html(urlPath(checked.outputName));
    copies.push({
      outputName: checked.outputName,
      read: () => {
        try {
          return fs.readFileSync(checked.source);
        } catch (e) {
          throw new GenerationError('Failed to read the ' + asset.what + ' ' + checked.source + ': ' + (e.code || e.message) + '.');
        }
      },
    });
  }
  return { links, copies };
}

module.exports = { siteAssets, plainName };

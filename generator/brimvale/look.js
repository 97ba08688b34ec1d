'use strict';
// The site's look: the page frameworks' stylesheets (Bootstrap 3 and the admin layout, carried
// by the template package) copied into css/ with the header and linked before the theme's own
// stylesheet, the admin layout's skin as the class of every page's body, and the menu entries
// that only a logged-in visitor sees.

const fs = require('fs');
const path = require('path');
const { html } = require('./escape');
const { GenerationError } = require('./errors');
const { menuFiles } = require('./menufile');

// Package file, site file; in the order the header links them.
const FRAMEWORK_STYLESHEETS = [
  ['static/css/bootstrap.min.css', 'css/bootstrap.min.css'],
  ['static/css/AdminLTE-without-plugins.min.css', 'css/AdminLTE-without-plugins.min.css'],
  ['static/css/_all-skins.min.css', 'css/_all-skins.min.css'],
];

const SKIN = /^skin-(blue|black|purple|green|red|yellow)(-light)?$/;

// The body class of the skin setting ("none" or empty: no skin), or the reason it cannot be used.
function skinClass(value) {
  const skin = String(value === undefined || value === null ? '' : value).trim();
  if (skin === '' || skin.toLowerCase() === 'none') return { skin: '' };
  if (SKIN.test(skin)) return { skin };
  return { error: 'The theme setting ThemeSkinClass ("' + skin + '") of the project is no skin of the admin layout; the header is not written.' };
}

// data: the project data; cache: the unpacked template package; site: the site context (its
// menu and security are read).
function siteLook(data, cache, site) {
  const named = (data.project || {}).namedSettings || {};
  const present = FRAMEWORK_STYLESHEETS.filter(([from]) => fs.existsSync(path.join(cache, from)));
  const copies = present.map(([from, to]) => ({
    outputName: to,
    read: () => fs.readFileSync(path.join(cache, from)),
  }));
  const { skin, error } = skinClass(named.ThemeSkinClass);
  for (const entry of site.menu || []) entry.loginOnly = !!site.security && !entry.anonymous;
  // The menu's file, which the header reads.
  copies.push(...menuFiles(site, site.menuLanguages || [''], data.objects));
  return {
    links: {
      frameworkCss: present.map(([, to]) => ({ hrefAttr: html(to) })),
      skinClassAttr: html(skin || ''),
    },
    copies,
    headerError: error ? new GenerationError(error) : null,
  };
}

module.exports = { siteLook, skinClass, FRAMEWORK_STYLESHEETS };

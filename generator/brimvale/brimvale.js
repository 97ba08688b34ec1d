'use strict';
// The module the generation script loads: the site generator (generator.js).

module.exports = require('./generator');

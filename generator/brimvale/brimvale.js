'use strict';
// The module the generation script loads: the site generator (generator.js).
//
// The engine keeps node's own settings: compiling fewer or smaller functions (a larger interrupt
// budget, less inlining) spares the compiler's threads but makes the run itself slower on some
// projects, and the collector's settings cannot safely change once the engine runs.

module.exports = require('./generator');

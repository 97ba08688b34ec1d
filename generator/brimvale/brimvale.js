'use strict';
// The module the generation script loads: the site generator (generator.js), its modules
// compiled through the generator's code cache (codecache.js). A run's page threads
// (pagethreads.js) are started before the generator is loaded, so that they load it alongside.

require('./codecache').install();
const PT = require('./pagethreads');

if (PT.isPageThread()) require('./generator');

module.exports = {
  run(dataFile) {
    const cleanUp = process.argv.slice(2).includes('--clean-up');
    const threads = cleanUp ? null : PT.start(dataFile, __filename);
    return require('./generator').run(dataFile, threads);
  },
  get generate() {
    return require('./generator').generate;
  },
  get isTrue() {
    return require('./generator').isTrue;
  },
};

'use strict';
// The module the generation script loads: the site generator (generator.js), its modules
// compiled through the generator's code cache (codecache.js). A run's page threads
// (pagethreads.js) are started first, so that they load the generator alongside the run.

const PT = require('./pagethreads');

function generator() {
  require('./codecache').install();
  return require('./generator');
}

if (PT.isPageThread()) generator();

module.exports = {
  run(dataFile) {
    const cleanUp = process.argv.slice(2).includes('--clean-up');
    const threads = cleanUp ? null : PT.start(dataFile, __filename);
    return generator().run(dataFile, threads);
  },
  get generate() {
    return generator().generate;
  },
  get isTrue() {
    return generator().isTrue;
  },
};

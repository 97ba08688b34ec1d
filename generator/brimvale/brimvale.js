'use strict';
// The module the generation script loads: the site generator (generator.js), its modules
// compiled through the generator's code cache (codecache.js). A run's page helpers
// (pagehelpers.js) are started first, so that they load the generator alongside the run; this
// file is their script too.

const PT = require('./pagehelpers');

function generator() {
  require('./codecache').install(!PT.isPageHelper());
  return require('./generator');
}

if (PT.isPageHelper()) generator();

module.exports = {
  run(dataFile) {
    const cleanUp = process.argv.slice(2).includes('--clean-up');
    const helpers = cleanUp ? null : PT.start(dataFile, __filename);
    return generator().run(dataFile, helpers);
  },
  get generate() {
    return generator().generate;
  },
  get isTrue() {
    return generator().isTrue;
  },
};

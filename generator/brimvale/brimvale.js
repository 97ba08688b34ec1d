'use strict';
// The module the generation script loads: the site generator (generator.js), its modules
// compiled through the generator's code cache (codecache.js).

require('./codecache').install();
module.exports = require('./generator');

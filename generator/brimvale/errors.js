'use strict';
// The generator's own failures: a GenerationError names the file or setting it concerns and ends
// the file it occurred in; the run goes on with the next file.

class GenerationError extends Error {}

module.exports = { GenerationError };

'use strict';
// A module loaded when one of its exports is first used. Each module a run loads costs the start
// of every run; one that only some projects need (by their tables' and fields' settings) is
// taken in this way by the modules that may call it.

function lazy(load) {
  let exported = null;
  return new Proxy({}, { get: (_, name) => (exported || (exported = load()))[name] });
}

module.exports = { lazy };

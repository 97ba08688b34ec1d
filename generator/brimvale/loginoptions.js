'use strict';
// The login's own options: "Track login/logout activities" of the audit trail (an entry for
// each sign-in and sign-out) and "Remember me" (a cookie that signs the user in again).

const S = require('./settings');
const { vbs } = require('./escape');
const { GenerationError } = require('./errors');

// Days a remembered sign-in lasts.
const REMEMBER_DAYS = 30;

// False when the site has no login or neither option is on; throws GenerationError (an error
// line for the login pages) when the audit trail it needs cannot be written.
function loginOptions(site) {
  const st = site.projectSettings || {};
  if (!site.security) return false;
  const remember = String(st.LoginOptions || '').split(',').some((o) => o.trim().toUpperCase() === 'AUTO');
  const audit = S.truthy(st.AuditTrailLoginLogout);
  if (!remember && !audit) return false;
  if (audit && (!site.audit || site.audit.error))
    throw new GenerationError((site.audit && site.audit.error ? site.audit.error : 'The audit trail is not set up.') + ' (Track login/logout activities)');
  const toDatabase = audit && Boolean(site.audit.toDatabase);
  const account = site.account || {};
  // (loaded here: most runs have neither option, and the module costs every run's start)
  const crypto = require('crypto');
  return {
    audit,
    remember: remember ? true : false,
    days: String(REMEMBER_DAYS),
    // Keys of this site's remembered sign-ins: new with each generation.
    innerKeyVbs: vbs(crypto.randomBytes(24).toString('hex')),
    outerKeyVbs: vbs(crypto.randomBytes(24).toString('hex')),
    loginConnection: toDatabase && !site.security.useTable,
    logoutConnection: toDatabase && !account.useTable,
  };
}

module.exports = { loginOptions };

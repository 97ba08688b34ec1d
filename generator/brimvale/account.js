'use strict';
// The account pages of a site whose users log in from a user table: registration (with
// activation by e-mail), change of password, password recovery by a reset link, and the checks
// the login page adds (CAPTCHA, a lock after repeated failed attempts, activation). Each is
// written only when the project turns it on; a project without them gets none of this.

const { html, vbs, sqlIdentifier } = require('./escape');
const S = require('./settings');
const { GenerationError } = require('./errors');
const FX = require('./fieldextras');
const CF = require('./customfields');

// How long a reset or activation link stays valid (hours).
const LINK_HOURS = 24;

// The site's mail settings: the CDO configuration of every message the site sends.
function mailContext(settings) {
  const sender = String(settings.SenderEmail || '').trim();
  const port = Math.floor(Number(settings.SmtpServerPort === undefined ? 25 : settings.SmtpServerPort));
  return {
    senderVbs: vbs(sender),
    serverVbs: vbs(String(settings.SmtpServer || '').trim() || 'localhost'),
    port: String(Number.isFinite(port) && port > 0 && port < 65536 ? port : 25),
    userVbs: vbs(String(settings.SmtpUserName || '')),
    passwordVbs: vbs(String(settings.SmtpPassword || '')),
    ssl: String(settings.SmtpSecure || '').toLowerCase() === 'ssl' ? 'True' : 'False',
    hasSender: sender !== '',
  };
}

// A control of the registration form for one field of the user table.
function registerItem(f, i, ctx) {
  const tag = String(f.editTag || '').toUpperCase();
  const isPassword = ctx.isPassword(f);
  const type = isPassword ? 'password' : S.DATE_TYPES.has(f.adoType) ? 'date' : S.NUMERIC_TYPES.has(f.adoType) ? 'number' : ctx.isEmail(f) ? 'email' : 'text';
  // (a NOT NULL column the database fills by its default may be left empty)
  const required = isPassword || ctx.isLogin(f) || ctx.isEmail(f) || (f.notNull && !f.hasDefault) || f.required;
  const maxlength = S.TEXT_TYPES.has(f.adoType) && !S.MEMO_TYPES.has(f.adoType) && f.size > 0 ? ' maxlength="' + f.size + '"' : '';
  const value = isPassword ? '' : ' value="<%= hv_Html(hv_v(' + i + ')) %>"';
  const control = tag === 'TEXTAREA' || S.MEMO_TYPES.has(f.adoType)
    ? '<textarea id="x' + i + '" name="x' + i + '"' + (required ? ' required' : '') + ' class="form-control"><%= hv_Html(hv_v(' + i + ')) %></textarea>'
    : '<input type="' + type + '" id="x' + i + '" name="x' + i + '"' + value + maxlength + (required ? ' required' : '') + (isPassword ? ' autocomplete="new-password"' + FX.passwordAttributes(ctx.passwordBox) : '') + ' class="form-control">' + (isPassword ? FX.passwordExtras(ctx.passwordBox, i) : '');
  return {
    i: String(i),
    name: f.name,
    captionHtml: html(f.caption),
    captionVbs: vbs(f.caption),
    requiredHtml: required ? '<span class="hv-required">*</span>' : '',
    controlHtml: control,
    confirm: isPassword ? { i: String(i) } : false,
    strengthCheckVbs: isPassword ? FX.passwordCheck(Object.assign({ caption: f.caption }, ctx.passwordBox), i) : '',
    required,
    paramType: String(S.TEXT_TYPES.has(f.adoType) ? 202 : f.adoType),
    numeric: S.NUMERIC_TYPES.has(f.adoType),
    date: S.DATE_TYPES.has(f.adoType),
    isPassword,
    pageNo: f.pageNo,
  };
}

// What the account pages and the login page need; null when the site has none of them.
// (`withFields` gives an object with its fields.)
function accountContext(data, db, security, projectSettings, withFields) {
  if (!security) return null;
  const st = projectSettings || {};
  const sec = data.security || {};
  const useTable = security.useTable;
  const register = useTable && S.truthy(st.RegisterPage);
  const changePassword = useTable && S.truthy(st.ChangePasswordPage);
  const recovery = useTable && S.truthy(st.PasswordRecoveryPage);
  const retry = S.truthy(st.CheckLoginRetry) && Number(st.MaxLoginRetry) > 0;
  const loginCaptcha = S.truthy(st.LoginPageCaptcha);
  const session = S.truthy(st.NoConcurrentLogin);
  const expiryDays = Math.floor(Number(st.PasswordExpiryDays) || 0);
  const expiry = useTable && S.truthy(st.PasswordExpiry) && expiryDays > 0;
  if (!register && !changePassword && !recovery && !retry && !loginCaptcha && !session && !expiry) return null;

  const q = (name) => sqlIdentifier(name, db.quoteStart, db.quoteEnd);
  const table = String(st.SecurityTable || '');
  const qualified = db.schema && ['postgresql', 'mssql', 'oracle'].includes(db.kind) ? q(db.schema) + '.' + q(table) : q(table);
  const loginField = String(st.LoginNameField || '');
  const passwordField = String(st.PasswordField || '');
  const emailField = String(st.EmailField || '').trim();
  const profileField = String(sec.profileField || '').trim();
  const activatedField = String(st.ActivatedField || '').trim();
  const activate = register && S.truthy(st.RegisterPageActivate) && activatedField !== '';
  const userFields = Array.isArray(sec.userFields) ? sec.userFields : [];
  const same = (a, b) => String(a).toLowerCase() === String(b).toLowerCase();
  const mailOn = (register && (S.truthy(st.RegisterPageEmail) || activate)) || (changePassword && S.truthy(st.ChangePasswordEmail)) || recovery;
  if (mailOn && !emailField) throw new GenerationError('The account pages send e-mail, but no e-mail field of the user table ' + table + ' is set.');
  if (mailOn && !String(st.SenderEmail || '').trim()) throw new GenerationError('The account pages send e-mail, but no sender e-mail address is set.');
  if (expiry && !changePassword) throw new GenerationError('Password expiry sends users to the change password page, but that page is not enabled.');
  // (a record of the user table by its key: its state, password and activation belong to it)
  const where = security.keyWhere;
  // The fields the account pages write are columns, never custom fields (expressions).
  const custom = customNames(data, table, same, withFields || ((o) => o));
  const written = [
    ['password field', passwordField, register || changePassword || recovery || expiry],
    ['activated field', activatedField, activate],
    ['profile field', profileField, useTable],
  ];
  for (const [what, name, on] of written)
    if (on && name && custom.has(name.toLowerCase())) throw new GenerationError('The ' + what + ' ' + name + ' of the user table ' + table + ' is a custom field, which the account pages cannot write.');
  const activatedParamType = activate ? String(activatedType(userFields, activatedField, same)) : '';
  const passwordBox = passwordBoxOf(userFields, passwordField, same);

  // Registration: the fields marked for it, never those that decide the account's rights or
  // state (user level, user IDs, activation, profile), which only the site sets.
  let registerContext = false;
  if (register) {
    const guarded = [sec.userLevelField, activatedField, profileField, sec.userIdField, sec.parentUserIdField].filter(Boolean);
    // (a custom field is an expression of the SELECT, not a column a form may write)
    const fields = userFields.filter((f) => f.register && !f.autoIncrement && !f.notUpdatable && !custom.has(f.name.toLowerCase()) && !guarded.some((g) => same(g, f.name)));
    if (!fields.some((f) => same(f.name, loginField)) || !fields.some((f) => same(f.name, passwordField)))
      throw new GenerationError('The registration page of ' + table + ' needs the login name and password fields among its fields.');
    const ctx = {
      isPassword: (f) => same(f.name, passwordField),
      isLogin: (f) => same(f.name, loginField),
      isEmail: (f) => emailField !== '' && same(f.name, emailField),
      passwordBox,
    };
    const items = fields.map((f, i) => registerItem(f, i, ctx));
    const columns = fields.map((f) => q(f.name)).concat(activate ? [q(activatedField)] : []);
    const at = (name) => fields.findIndex((f) => same(f.name, name));
    registerContext = {
      items,
      valueCount: String(Math.max(0, items.length - 1)),
      loginIndex: String(at(loginField)),
      passwordIndex: String(at(passwordField)),
      emailIndex: emailField && at(emailField) >= 0 ? String(at(emailField)) : '',
      insertVbs: vbs('INSERT INTO ' + qualified + ' (' + columns.join(', ') + ') VALUES (' + columns.map(() => '?').join(', ') + ')'),
      activatedParam: activate ? { paramType: activatedParamType } : false,
      confirm: S.truthy(st.RegisterPageConfirm) ? ' data-hv-confirm="1"' : '',
      captcha: S.truthy(st.RegisterPageCaptcha),
      sendMail: S.truthy(st.RegisterPageEmail) || activate,
      loginAfter: S.truthy(st.LoginAfterRegister) && !activate,
      returnUrlVbs: String(st.ReturnPageAfterRegister || '').trim() ? vbs(String(st.ReturnPageAfterRegister).trim()) : '',
    };
    if (mailOn && !registerContext.emailIndex) throw new GenerationError('The registration page of ' + table + ' sends e-mail, but the e-mail field ' + emailField + ' is not among its fields.');
  }

  const account = {
    linkHours: String(LINK_HOURS),
    // The origin of the links in messages: the project's site address (its testing root URL).
    siteOriginVbs: vbs(siteOrigin(st.TestingUrl)),
    // A user's stored state: the profile field when one is set, else the server's memory.
    profile: profileField && useTable
      ? { selectVbs: vbs('SELECT ' + q(profileField) + ' FROM ' + qualified + where), updateVbs: vbs('UPDATE ' + qualified + ' SET ' + q(profileField) + ' = ?' + where) }
      : false,
    passwordUpdateVbs: vbs('UPDATE ' + qualified + ' SET ' + q(passwordField) + ' = ?' + where),
    emailSelectVbs: emailField ? vbs('SELECT ' + q(emailField) + ' FROM ' + qualified + where) : '""',
    byEmailVbs: emailField ? vbs('SELECT ' + q(loginField) + ', ' + q(emailField) + ' FROM ' + qualified + ' WHERE ' + q(emailField) + ' = ?') : '""',
    activation: activate
      ? {
          selectVbs: vbs('SELECT ' + q(activatedField) + ' FROM ' + qualified + where),
          updateVbs: vbs('UPDATE ' + qualified + ' SET ' + q(activatedField) + ' = ?' + where),
          paramType: activatedParamType,
          loginAfter: S.truthy(st.LoginAfterRegister),
        }
      : false,
    register: registerContext,
    changePassword: changePassword ? { sendMail: S.truthy(st.ChangePasswordEmail), captcha: S.truthy(st.ChangePasswordCaptcha) } : false,
    // The new-password box of the change and reset pages, with the user table's password settings.
    newPassword: {
      attrsHtml: FX.passwordAttributes(passwordBox),
      extrasHtml: FX.passwordBoxExtras(passwordBox, 'newpassword'),
      checkVbs: FX.passwordValueCheck(passwordBox, 'hv_new', 'New password'),
    },
    recovery: recovery ? { captcha: S.truthy(st.ForgotPasswordCaptcha) } : false,
    retry: retry ? { max: String(Math.floor(Number(st.MaxLoginRetry))), minutes: String(Math.max(1, Math.floor(Number(st.LoginRetryTimeWindow) || 0) || 15)) } : false,
    loginCaptcha,
    captcha: loginCaptcha || (registerContext && registerContext.captcha) || (changePassword && S.truthy(st.ChangePasswordCaptcha)) || (recovery && S.truthy(st.ForgotPasswordCaptcha)),
    links: register || recovery,
    useTable,
    hardCode: security.hardCode,
    hashed: security.hashed,
    mail: mailOn ? mailContext(st) : false,
    // At most that many open sessions per user; a session idle for longer no longer counts.
    session: session
      ? { count: String(Math.max(1, Math.floor(Number(st.ConcurrentUserSessionCount) || 0))), minutes: String(Math.max(1, Math.floor(Number(st.ConcurrentUserTimeout) || 0) || 20)) }
      : false,
    expiry: expiry ? { days: String(expiryDays) } : false,
  };
  // The administrator's actions on the user table's list page, each only with its feature.
  const actions = [
    S.truthy(st.ResetConcurrentUser) && account.session && { key: 'sessions', labelHtml: 'Reset sessions' },
    S.truthy(st.ResetLoginRetry) && account.retry && { key: 'retry', labelHtml: 'Reset login attempts' },
    S.truthy(st.SetPasswordExpired) && account.expiry && { key: 'expire', labelHtml: 'Set password expired' },
    S.truthy(st.ResendRegisterEmail) && registerContext && registerContext.sendMail && { key: 'resend', labelHtml: 'Resend registration email' },
  ].filter(Boolean);
  account.userList = useTable && actions.length
    ? { table, actions, sessions: actions.some((a) => a.key === 'sessions'), retry: actions.some((a) => a.key === 'retry'), expire: actions.some((a) => a.key === 'expire'), resend: actions.some((a) => a.key === 'resend') }
    : false;
  // The pages written beside login.asp.
  account.pages = [].concat(
    register ? ['register.asp'] : [],
    activate ? ['activate.asp'] : [],
    changePassword ? ['changepwd.asp'] : [],
    recovery ? ['forgotpwd.asp', 'resetpwd.asp'] : [],
    account.userList ? ['useractions.asp'] : [],
    ['account.asp']
  );
  return account;
}

// The scheme, host and port of an http or https address ("" for anything else, and for this
// computer's own address, which names no site that others reach).
function siteOrigin(text) {
  const value = String(text || '').trim();
  if (!/^https?:\/\//i.test(value)) return '';
  try {
    const url = new URL(value);
    const host = url.hostname.toLowerCase();
    if (host === 'localhost' || host.endsWith('.localhost') || /^127\./.test(host) || host === '[::1]') return '';
    return url.username || url.password ? '' : url.origin;
  } catch (e) {
    return '';
  }
}

// The names (in lower case) of the user table's custom fields.
function customNames(data, table, same, withFields) {
  const found = (data.objects || []).find((o) => same(o.name, table));
  const obj = found && withFields(found);
  return new Set(((obj && obj.fields) || []).filter((f) => f.custom || CF.isCustom(f)).map((f) => String(f.name).toLowerCase()));
}

// The password field's own settings of its box: the strength check and the generator.
function passwordBoxOf(userFields, name, same) {
  const f = userFields.find((x) => same(x.name, name)) || {};
  return { settings: { FldCheckPwdStrength: S.truthy(f.checkPwdStrength), FldGenPwd: S.truthy(f.genPwd) } };
}

// The ADO type of the activated field's parameter (a Boolean by default).
function activatedType(userFields, name, same) {
  const f = userFields.find((x) => same(x.name, name));
  if (!f) return 11;
  return S.TEXT_TYPES.has(f.adoType) ? 202 : f.adoType;
}

module.exports = { accountContext, mailContext };

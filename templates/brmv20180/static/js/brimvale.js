/* Site script: confirms deletions and saves, checks forms before
   they are sent, switches the pages of multi-page forms, filters the options of lists that
   follow another list and fills fields from a chosen lookup record. */
var hv_ValidateArgs = window.hv_ValidateArgs || {};
(function () {
  'use strict';

  var patterns = {
    INTEGER: /^[+-]?\d+$/,
    TIME: /^([01]?\d|2[0-3]):[0-5]\d(:[0-5]\d)?$/,
    GUID: /^\{?[0-9A-Fa-f]{8}-([0-9A-Fa-f]{4}-){3}[0-9A-Fa-f]{12}\}?$/,
    USPHONE: /^\(?\d{3}\)?[ .-]?\d{3}[ .-]?\d{4}$/,
    USZIP: /^\d{5}(-\d{4})?$/,
    EMAIL: /^[^@\s]+@[^@\s]+\.[^@\s]+$/,
    USSSN: /^\d{3}-?\d{2}-?\d{4}$/
  };

  function isNumber(v) {
    return v.trim() !== '' && !isNaN(Number(v));
  }

  function creditCard(v) {
    var s = v.replace(/[ -]/g, '');
    if (!/^\d{13,19}$/.test(s)) return false;
    var sum = 0;
    for (var i = 0; i < s.length; i++) {
      var d = Number(s.charAt(s.length - 1 - i));
      if (i % 2 === 1) {
        d *= 2;
        if (d > 9) d -= 9;
      }
      sum += d;
    }
    return sum % 10 === 0;
  }

  // The value of a control (text, list, or a group of radio buttons or check boxes).
  function valueOf(control) {
    if (control.classList && control.classList.contains('hv-choices')) {
      var checked = control.querySelectorAll('input:checked');
      var values = [];
      for (var i = 0; i < checked.length; i++) values.push(checked[i].value);
      return values.join(',');
    }
    if (control.type === 'checkbox') return control.checked ? '1' : '';
    return control.value || '';
  }

  // A date as the visitor types it: in the order of the site's locale (window.hv_DateOrder,
  // e.g. "dmy") when it has one, a four-digit first part reading as year, month, day; then an
  // optional time.
  function validDate(value) {
    var order = window.hv_DateOrder;
    if (!order || !/^(dmy|dym|mdy|myd|ydm|ymd)$/.test(order)) return !isNaN(Date.parse(value.replace(/\//g, '-'))) || !isNaN(Date.parse(value));
    var s = value.trim();
    var colon = s.indexOf(':');
    if (colon >= 0) {
      var at = Math.max(s.lastIndexOf(' ', colon), s.lastIndexOf('T', colon));
      if (!/^([01]?\d|2[0-3]):[0-5]\d(:[0-5]\d)?( ?[AaPp][Mm])?$/.test(s.slice(at + 1))) return false;
      s = at > 0 ? s.slice(0, at).trim() : '';
      if (!s) return true;
    }
    if (!/^\d{1,4}[\/.\- ]+\d{1,4}[\/.\- ]+\d{1,4}$/.test(s)) return false;
    var p = s.split(/[\/.\- ]+/);
    var o = p[0].length === 4 ? 'ymd' : order;
    var y = Number(p[o.indexOf('y')]);
    var m = Number(p[o.indexOf('m')]);
    var d = Number(p[o.indexOf('d')]);
    if (y < 30) y += 2000;
    else if (y < 100) y += 1900;
    return m >= 1 && m <= 12 && d >= 1 && d <= new Date(y, m, 0).getDate();
  }

  function valid(control, value) {
    var kind = control.getAttribute('data-hv-validate');
    if (!kind || value === '') return true;
    var args = hv_ValidateArgs[control.id];
    if (patterns[kind]) return patterns[kind].test(value);
    if (kind === 'FLOAT') return isNumber(value);
    if (kind === 'DATE') return validDate(value);
    if (kind === 'CREDITCARD') return creditCard(value);
    if (kind === 'RANGE') {
      if (!isNumber(value)) return false;
      var min = control.getAttribute('data-hv-min');
      var max = control.getAttribute('data-hv-max');
      if (min !== null && isNumber(min) && Number(value) < Number(min)) return false;
      if (max !== null && isNumber(max) && Number(value) > Number(max)) return false;
      return true;
    }
    if (kind === 'REGEX') {
      if (args instanceof RegExp) return args.test(value);
      return args ? new RegExp(String(args)).test(value) : true;
    }
    // A custom validation function of the site's own scripts.
    if (typeof window[kind] === 'function') return window[kind](value, args) !== false;
    return true;
  }

  function checkForm(form) {
    var controls = form.querySelectorAll('[data-hv-validate], [data-hv-required]');
    var messages = [];
    var first = null;
    for (var i = 0; i < controls.length; i++) {
      var c = controls[i];
      var value = valueOf(c);
      var bad = (c.hasAttribute('data-hv-required') && value === '') || !valid(c, value);
      if (c.classList) c.classList.toggle('hv-invalid', bad);
      if (bad) {
        messages.push(c.getAttribute('data-hv-message') || 'Incorrect value');
        if (!first) first = c;
      }
    }
    if (!messages.length) return true;
    window.alert(messages.join('\n'));
    if (first && first.focus) first.focus();
    return false;
  }

  function setUpForms(root) {
    var forms = (root || document).querySelectorAll('form.hv-form');
    for (var i = 0; i < forms.length; i++) {
      (function (form) {
        var button = form.querySelector('button[type=submit]');
        var deleting = button && button.textContent === 'Delete';
        form.addEventListener('submit', function (e) {
          if (deleting && !window.confirm((window.hv_Phrases && window.hv_Phrases.ConfirmDelete) || 'Delete this record?')) return e.preventDefault();
          // A form of a site without client-side validation is sent unchecked.
          if (!form.getAttribute('data-hv-novalidate') && !checkForm(form)) return e.preventDefault();
          // The developer's own check of the whole form.
          if (form.getAttribute('data-hv-custom-validate') && typeof window.Form_CustomValidate === 'function' && window.Form_CustomValidate(form) === false) return e.preventDefault();
          if (form.getAttribute('data-hv-confirm') && !window.confirm('Save these values?')) e.preventDefault();
        });
      })(forms[i]);
    }
    var sizes = (root || document).querySelectorAll('[data-hv-submit]');
    for (var j = 0; j < sizes.length; j++) {
      sizes[j].addEventListener('change', function (e) {
        e.target.form.submit();
      });
    }
  }

  // Multi-page forms: one page shown at a time, chosen in the page navigation.
  function setUpPages() {
    var navs = document.querySelectorAll('.hv-page-nav');
    for (var i = 0; i < navs.length; i++) {
      (function (nav) {
        var links = nav.querySelectorAll('a[data-hv-page]');
        function show(n) {
          for (var k = 0; k < links.length; k++) {
            var page = document.getElementById('hv-page-' + links[k].getAttribute('data-hv-page'));
            var on = links[k].getAttribute('data-hv-page') === n;
            if (page) page.hidden = !on;
            links[k].className = on ? 'hv-active' : '';
          }
        }
        for (var k = 0; k < links.length; k++) {
          links[k].addEventListener('click', function (e) {
            e.preventDefault();
            show(e.currentTarget.getAttribute('data-hv-page'));
          });
        }
        if (links.length) show(links[0].getAttribute('data-hv-page'));
      })(navs[i]);
    }
  }

  // Lists that follow a parent list: only the options whose filter value equals the parent's.
  function setUpParents(root) {
    var children = (root || document).querySelectorAll('[data-hv-parents]');
    for (var i = 0; i < children.length; i++) {
      (function (child) {
        var parents = child.getAttribute('data-hv-parents').split(',');
        function filter() {
          var options = child.querySelectorAll('option, label');
          for (var k = 0; k < options.length; k++) {
            var shown = true;
            for (var p = 0; p < parents.length; p++) {
              var parent = document.getElementById(parents[p]);
              var want = options[k].getAttribute('data-hv-filter-' + parents[p]);
              var value = parent ? valueOf(parent) : '';
              if (want !== null && value !== '' && want !== value) shown = false;
            }
            options[k].hidden = !shown;
          }
        }
        for (var p = 0; p < parents.length; p++) {
          var parent = document.getElementById(parents[p]);
          if (parent) parent.addEventListener('change', filter);
        }
        filter();
      })(children[i]);
    }
  }

  // Lookups that fill other controls: the chosen record's values go into the controls named in
  // data-hv-fills, each taken from the record's data-hv-fill-<control> attribute.
  function chosenRecord(control) {
    if (control.hvRecord !== undefined) return control.hvRecord;
    if (control.tagName === 'SELECT') return control.selectedIndex >= 0 ? control.options[control.selectedIndex] : null;
    if (control.classList && control.classList.contains('hv-choices')) {
      var checked = control.querySelector('input:checked');
      return checked ? checked.parentNode : null;
    }
    if (control.list) {
      var options = control.list.querySelectorAll('option');
      for (var i = 0; i < options.length; i++) if (options[i].value === control.value) return options[i];
    }
    return null;
  }

  function fillControl(target, value) {
    if (target.classList && target.classList.contains('hv-choices')) {
      var inputs = target.querySelectorAll('input');
      for (var i = 0; i < inputs.length; i++) inputs[i].checked = inputs[i].value === value;
    } else if (target.type === 'checkbox') {
      target.checked = ['1', '-1', 'true', 'yes', 'on'].indexOf(String(value).toLowerCase()) >= 0;
    } else if (target.tagName === 'INPUT' || target.tagName === 'SELECT' || target.tagName === 'TEXTAREA') {
      if (target.type === 'file' || target.type === 'password') return;
      target.value = value;
    } else return;
    target.dispatchEvent(new Event('change', { bubbles: true }));
  }

  function setUpFills(root) {
    var sources = (root || document).querySelectorAll('[data-hv-fills]');
    for (var i = 0; i < sources.length; i++) {
      (function (source) {
        var targets = source.getAttribute('data-hv-fills').split(',');
        source.addEventListener('change', function () {
          var record = chosenRecord(source);
          if (!record) return;
          for (var t = 0; t < targets.length; t++) {
            var value = record.getAttribute('data-hv-fill-' + targets[t]);
            var target = document.getElementById(targets[t]);
            if (target && value !== null) fillControl(target, value);
          }
        });
      })(sources[i]);
    }
  }

  // The searched words marked in the cells of a list.
  function highlight() {
    var tables = document.querySelectorAll('table[data-hv-highlight]');
    for (var i = 0; i < tables.length; i++) {
      var words = tables[i].getAttribute('data-hv-highlight').split(/\s+/).filter(function (w) {
        return w.length > 0;
      });
      if (!words.length) continue;
      var pattern = new RegExp('(' + words.map(function (w) {
        return w.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
      }).join('|') + ')', 'gi');
      var walker = document.createTreeWalker(tables[i].tBodies[0] || tables[i], NodeFilter.SHOW_TEXT, null);
      var nodes = [];
      while (walker.nextNode()) nodes.push(walker.currentNode);
      nodes.forEach(function (node) {
        var parts = node.nodeValue.split(pattern);
        if (parts.length < 2) return;
        var frag = document.createDocumentFragment();
        parts.forEach(function (part, k) {
          if (k % 2 === 1) {
            var mark = document.createElement('mark');
            mark.textContent = part;
            frag.appendChild(mark);
          } else if (part) frag.appendChild(document.createTextNode(part));
        });
        node.parentNode.replaceChild(frag, node);
      });
    }
  }

  document.addEventListener('DOMContentLoaded', function () {
    highlight();
    setUpForms();
    setUpPages();
    setUpParents();
    setUpFills();
  });
  // A page's content shown later (in the list's dialog) gets the checks of its forms.
  window.hv_SetUpForms = function (root) {
    setUpForms(root);
    setUpParents(root);
    setUpFills(root);
  };
})();

/* Field controls: the modal lookup dialog, lists in a drop-down panel, the password strength
   meter and generator, the HTML editor and the number of files of a multiple upload. */
(function () {
  'use strict';

  function each(selector, fn, root) {
    var found = (root || document).querySelectorAll(selector);
    for (var i = 0; i < found.length; i++) fn(found[i]);
  }

  function changed(control) {
    control.dispatchEvent(new Event('change', { bubbles: true }));
  }

  // The modal lookup: the records in pages of the dialog's page size, searched by their text;
  // a chosen record's value goes into the hidden input and its text beside it.
  function setUpModalLookup(dialog) {
    var input = document.getElementById(dialog.getAttribute('data-hv-for'));
    if (!input) return;
    var label = document.getElementById(input.id + '_label');
    var size = parseInt(dialog.getAttribute('data-hv-page-size'), 10) || 10;
    var multiple = dialog.hasAttribute('data-hv-multiple');
    var rows = Array.prototype.slice.call(dialog.querySelectorAll('tbody tr'));
    var search = dialog.querySelector('.hv-modal-search');
    var pager = dialog.querySelector('.hv-modal-pager');
    var page = 0;
    function matching() {
      var q = search ? search.value.toLowerCase() : '';
      return rows.filter(function (r) {
        return !q || r.textContent.toLowerCase().indexOf(q) >= 0;
      });
    }
    function pagerButton(text, to, pages) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = text;
      b.disabled = to < 0 || to >= pages;
      b.addEventListener('click', function () {
        page = to;
        show();
      });
      return b;
    }
    function show() {
      var shown = matching();
      var pages = Math.max(1, Math.ceil(shown.length / size));
      if (page >= pages) page = pages - 1;
      rows.forEach(function (r) {
        r.hidden = true;
      });
      shown.slice(page * size, page * size + size).forEach(function (r) {
        r.hidden = false;
      });
      if (!pager) return;
      pager.textContent = '';
      pager.appendChild(pagerButton('<', page - 1, pages));
      pager.appendChild(document.createTextNode(' ' + (page + 1) + ' / ' + pages + ' '));
      pager.appendChild(pagerButton('>', page + 1, pages));
    }
    function labelOf(r) {
      return r.textContent.trim();
    }
    function take() {
      var chosen = rows.filter(function (r) {
        return r.classList.contains('hv-selected');
      });
      input.value = chosen.map(function (r) {
        return r.getAttribute('data-hv-value');
      }).join(',');
      if (label) label.value = chosen.map(labelOf).join(', ');
      input.hvRecord = chosen.length === 1 ? chosen[0] : null;
      changed(input);
    }
    function bind(r) {
      r.addEventListener('click', function () {
        if (multiple) {
          r.classList.toggle('hv-selected');
          var box = r.querySelector('input[type=checkbox]');
          if (box) box.checked = r.classList.contains('hv-selected');
          return;
        }
        rows.forEach(function (o) {
          o.classList.toggle('hv-selected', o === r);
        });
        take();
        dialog.close();
      });
    }
    rows.forEach(bind);
    // A lookup that follows parent fields: its records come from the page for the parents'
    // current values each time the dialog opens, and a parent's change clears the choice.
    var parents = (dialog.getAttribute('data-hv-lookup-parents') || '').split(',').filter(Boolean);
    function parentValue(id) {
      var c = document.getElementById(id);
      if (!c) return '';
      if (c.classList.contains('hv-choices')) {
        return Array.prototype.map.call(c.querySelectorAll('input:checked'), function (b) {
          return b.value;
        }).join(',');
      }
      if (c.type === 'checkbox') return c.checked ? '1' : '';
      return c.value || '';
    }
    function reload() {
      if (!parents.length || !window.fetch || !window.URL) return Promise.resolve();
      var u = new URL(input.form ? input.form.getAttribute('action') || window.location.href : window.location.href, window.location.href);
      u.searchParams.set('hv_lookup', input.id);
      u.searchParams.set(input.id, input.value);
      parents.forEach(function (id) {
        u.searchParams.set(id, parentValue(id));
      });
      return fetch(u.href, { credentials: 'same-origin' })
        .then(function (r) {
          return r.ok ? r.text() : Promise.reject(new Error(r.statusText));
        })
        .then(function (text) {
          var body = dialog.querySelector('tbody');
          body.innerHTML = text;
          rows = Array.prototype.slice.call(body.querySelectorAll('tr'));
          rows.forEach(bind);
        });
    }
    parents.forEach(function (id) {
      var c = document.getElementById(id);
      if (!c) return;
      c.addEventListener('change', function () {
        if (!input.value) return;
        input.value = '';
        if (label) label.value = '';
        input.hvRecord = null;
        changed(input);
      });
    });
    if (search)
      search.addEventListener('input', function () {
        page = 0;
        show();
      });
    var done = dialog.querySelector('.hv-modal-done');
    if (done)
      done.addEventListener('click', function () {
        take();
        dialog.close();
      });
    var close = dialog.querySelector('.hv-modal-close');
    if (close)
      close.addEventListener('click', function () {
        dialog.close();
      });
    var open = document.querySelector('[data-hv-modal="' + dialog.id + '"]');
    if (open)
      open.addEventListener('click', function () {
        if (search) search.value = '';
        page = 0;
        reload().then(show, show).then(function () {
          if (dialog.showModal) dialog.showModal();
          else dialog.setAttribute('open', '');
        });
      });
    show();
  }

  // A list in a drop-down panel: the button shows the chosen labels.
  function setUpDropdown(details) {
    var toggle = details.querySelector('.hv-dropdown-toggle');
    function update() {
      var labels = [];
      var checked = details.querySelectorAll('input:checked');
      for (var i = 0; i < checked.length; i++) labels.push(checked[i].parentNode.textContent.trim());
      toggle.textContent = labels.length ? labels.join(', ') : toggle.getAttribute('data-hv-empty');
    }
    details.addEventListener('change', function (e) {
      update();
      if (e.target.type === 'radio') details.open = false;
    });
    document.addEventListener('click', function (e) {
      if (!details.contains(e.target)) details.open = false;
    });
    update();
  }

  // The strength of a password from 0 to 4: its length and its kinds of characters.
  function strength(v) {
    var kinds = [/[a-z]/, /[A-Z]/, /[0-9]/, /[^A-Za-z0-9]/].filter(function (re) {
      return re.test(v);
    }).length;
    if (v.length < 8) return Math.min(kinds, 1);
    return Math.min(4, kinds + (v.length >= 12 ? 1 : 0));
  }

  var strengthNames = ['Very weak', 'Weak', 'Fair', 'Good', 'Strong'];

  function strong(v) {
    return v.length >= 8 && strength(v) >= 3;
  }

  function setUpStrength(input) {
    var meter = document.getElementById(input.id + '_strength');
    function update() {
      if (!meter) return;
      var s = strength(input.value);
      meter.textContent = input.value ? strengthNames[s] : '';
      meter.className = 'hv-pwd-meter hv-pwd-' + s;
    }
    input.addEventListener('input', update);
    if (input.form)
      input.form.addEventListener('submit', function (e) {
        if (e.defaultPrevented || !input.value || strong(input.value)) return;
        e.preventDefault();
        window.alert('Password is too weak: use at least 8 characters of three kinds (small and capital letters, digits, other characters).');
        input.focus();
      });
    update();
  }

  // A generated password: 16 characters of every kind, from the browser's random numbers.
  function generatePassword() {
    var sets = ['abcdefghijkmnopqrstuvwxyz', 'ABCDEFGHJKLMNPQRSTUVWXYZ', '23456789', '!#$%&*+-=?@_'];
    var all = sets.join('');
    var n = new Uint32Array(16);
    window.crypto.getRandomValues(n);
    var out = sets.map(function (set, k) {
      return set.charAt(n[k] % set.length);
    });
    for (var i = sets.length; i < n.length; i++) out.push(all.charAt(n[i] % all.length));
    // shuffled, so the kinds are not always first
    for (var j = out.length - 1; j > 0; j--) {
      var r = n[j] % (j + 1);
      var t = out[j];
      out[j] = out[r];
      out[r] = t;
    }
    return out.join('');
  }

  function setUpGenerator(button) {
    button.addEventListener('click', function () {
      var input = document.getElementById(button.getAttribute('data-hv-for'));
      if (!input) return;
      input.value = generatePassword();
      input.type = 'text';
      input.dispatchEvent(new Event('input', { bubbles: true }));
      input.select();
    });
  }

  // The HTML editor: the text edited in place with a few formatting buttons; the TEXTAREA takes
  // the HTML when the form is sent.
  function setUpEditor(area) {
    var box = document.createElement('div');
    box.className = 'hv-editor';
    var bar = document.createElement('div');
    bar.className = 'hv-editor-bar';
    var page = document.createElement('div');
    page.className = 'hv-editor-page';
    page.contentEditable = 'true';
    page.innerHTML = area.value;
    [['bold', 'B'], ['italic', 'I'], ['underline', 'U'], ['insertUnorderedList', '\u2022'], ['insertOrderedList', '1.'], ['createLink', 'Link'], ['removeFormat', '\u00d7']].forEach(function (c) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = c[1];
      b.title = c[0];
      b.addEventListener('click', function () {
        var arg = c[0] === 'createLink' ? window.prompt('Address') : null;
        if (c[0] === 'createLink' && !arg) return;
        document.execCommand(c[0], false, arg);
        page.focus();
      });
      bar.appendChild(b);
    });
    box.appendChild(bar);
    box.appendChild(page);
    area.hidden = true;
    area.parentNode.insertBefore(box, area);
    function sync() {
      area.value = page.innerHTML;
    }
    page.addEventListener('input', sync);
    if (area.form) area.form.addEventListener('submit', sync, true);
  }

  // A multiple upload takes at most its number of files.
  function setUpFiles(input) {
    var max = parseInt(input.getAttribute('data-hv-max-files'), 10);
    input.addEventListener('change', function () {
      if (max > 0 && input.files && input.files.length > max) {
        window.alert('Choose at most ' + max + ' files.');
        input.value = '';
      }
    });
  }

  // A text box's suggestions in a list of the set width and height: the lookup's options that
  // hold the typed text.
  function setUpSuggest(box) {
    var input = document.getElementById(box.getAttribute('data-hv-for'));
    var source = input && input.list;
    if (!source) return;
    input.removeAttribute('list');
    input.setAttribute('autocomplete', 'off');
    var options = Array.prototype.slice.call(source.querySelectorAll('option'));
    function pick(o) {
      input.value = o.value;
      box.hidden = true;
      input.hvRecord = o;
      changed(input);
    }
    input.addEventListener('input', function () {
      var q = input.value.toLowerCase();
      box.textContent = '';
      options.forEach(function (o) {
        if (q && (o.value + ' ' + o.textContent).toLowerCase().indexOf(q) < 0) return;
        var item = document.createElement('div');
        item.className = 'hv-suggest-item';
        item.textContent = o.textContent || o.value;
        item.addEventListener('mousedown', function (e) {
          e.preventDefault();
          pick(o);
        });
        box.appendChild(item);
      });
      box.hidden = !box.firstChild;
    });
    input.addEventListener('blur', function () {
      box.hidden = true;
    });
  }

  // A list that follows a parent loses a chosen option that the parent's new value hides.
  function setUpChildReset(child) {
    var parents = child.getAttribute('data-hv-parents').split(',');
    parents.forEach(function (id) {
      var parent = document.getElementById(id);
      if (!parent) return;
      parent.addEventListener('change', function () {
        var lost = false;
        var chosen = child.querySelectorAll('option:checked, input:checked');
        for (var i = 0; i < chosen.length; i++) {
          var holder = chosen[i].tagName === 'OPTION' ? chosen[i] : chosen[i].parentNode;
          if (!holder.hidden || !chosen[i].value) continue;
          if (chosen[i].tagName === 'OPTION') chosen[i].selected = false;
          else chosen[i].checked = false;
          lost = true;
        }
        if (lost) changed(child);
      });
    });
  }

  function setUp(root) {
    each('dialog.hv-modal-lookup', setUpModalLookup, root);
    each('.hv-suggest[data-hv-for]', setUpSuggest, root);
    each('[data-hv-parents]', setUpChildReset, root);
    each('details.hv-dropdown', setUpDropdown, root);
    each('input[data-hv-pwd-strength]', setUpStrength, root);
    each('button.hv-gen-pwd', setUpGenerator, root);
    each('textarea[data-hv-editor=html]', setUpEditor, root);
    each('input[type=file][data-hv-max-files]', setUpFiles, root);
  }
  document.addEventListener('DOMContentLoaded', function () {
    setUp(document);
  });
  // The controls of a page's content shown later (in the list's dialog).
  window.hv_SetUpFieldControls = setUp;
})();

/* The header's toggle button folds the menu open and shut on a narrow screen. */
(function () {
  'use strict';
  document.addEventListener('click', function (e) {
    var button = e.target.closest ? e.target.closest('[data-hv-toggle]') : null;
    if (!button) return;
    var target = document.getElementById(button.getAttribute('data-hv-toggle'));
    if (!target) return;
    var open = target.classList.toggle('in');
    button.setAttribute('aria-expanded', open ? 'true' : 'false');
    button.classList.toggle('collapsed', !open);
  });
})();

/* "Add new" beside a lookup: the dialog's fields post to the lookup table's add-option page, and
   the answered record becomes an option of the control, chosen. */
(function () {
  'use strict';
  function label(values, names) {
    return names.map(function (n) { return values[n] == null ? '' : String(values[n]); }).filter(Boolean).join(', ');
  }
  function addChoice(control, value, text) {
    if (control.tagName === 'SELECT') {
      var option = document.createElement('option');
      option.value = value;
      option.textContent = text;
      control.appendChild(option);
      option.selected = true;
    } else {
      var first = control.querySelector('input');
      var input = document.createElement('input');
      input.type = first ? first.type : 'radio';
      input.name = control.id;
      input.value = value;
      input.checked = true;
      var item = document.createElement('label');
      item.appendChild(input);
      item.appendChild(document.createTextNode(' ' + text));
      control.appendChild(item);
    }
    control.dispatchEvent(new Event('change', { bubbles: true }));
  }
  function setUp(dialog) {
    var control = document.getElementById(dialog.getAttribute('data-hv-for'));
    var form = dialog.closest('form');
    var error = dialog.querySelector('.hv-add-option-error');
    var open = document.querySelector('[data-hv-add-option="' + dialog.id + '"]');
    if (open) open.addEventListener('click', function () { dialog.showModal(); });
    dialog.querySelector('.hv-add-option-close').addEventListener('click', function () { dialog.close(); });
    dialog.querySelector('.hv-add-option-save').addEventListener('click', function () {
      var data = new FormData();
      var token = form ? form.querySelector('input[name=hv_token]') : null;
      if (token) data.append('hv_token', token.value);
      dialog.querySelectorAll('[data-hv-name]').forEach(function (input) {
        data.append(input.getAttribute('data-hv-name'), input.value);
      });
      fetch(dialog.getAttribute('data-hv-action'), { method: 'POST', body: new URLSearchParams(data), credentials: 'same-origin' })
        .then(function (r) { return r.json(); })
        .then(function (answer) {
          if (!answer.ok) throw new Error(answer.error || 'The option was not added.');
          var values = answer.values || {};
          var value = values[dialog.getAttribute('data-hv-link')];
          if (control && value != null) addChoice(control, String(value), label(values, dialog.getAttribute('data-hv-display').split('|')) || String(value));
          dialog.close();
        })
        .catch(function (e) { error.textContent = e.message; });
    });
  }
  document.addEventListener('DOMContentLoaded', function () {
    document.querySelectorAll('dialog.hv-add-option-dialog').forEach(setUp);
  });
})();

/* Pages shown in a dialog over the list: the page is fetched in its modal mode ("modal=1"), which
   writes only its content; its forms post back into the dialog, and a page that is done sends
   the visitor on to the list, which the browser then shows again. */
(function () {
  'use strict';
  function modalUrl(url) {
    var u = new URL(url, window.location.href);
    u.searchParams.set('modal', '1');
    return u.href;
  }
  function show(dialog, text, base) {
    var page = new DOMParser().parseFromString(text, 'text/html');
    var body = dialog.querySelector('.hv-modal-body');
    body.textContent = '';
    Array.prototype.forEach.call(page.body.childNodes, function (n) {
      if (n.nodeName !== 'SCRIPT') body.appendChild(document.importNode(n, true));
    });
    body.querySelectorAll('form').forEach(function (f) {
      f.action = new URL(f.getAttribute('action') || base, base).href;
    });
    body.querySelectorAll('a[href]').forEach(function (a) {
      a.href = new URL(a.getAttribute('href'), base).href;
    });
    if (window.hv_SetUpForms) window.hv_SetUpForms(body);
    if (window.hv_SetUpFieldControls) window.hv_SetUpFieldControls(body);
    if (!dialog.open) dialog.showModal();
  }
  // Loads a page into the dialog; `init` is the fetch's request (a post of a form).
  function open(dialog, url, init) {
    var request = Object.assign({ credentials: 'same-origin' }, init || {});
    return fetch(modalUrl(url), request).then(function (r) {
      if (r.redirected && new URL(r.url).searchParams.get('modal') !== '1') {
        window.location.href = r.url;
        return;
      }
      return r.text().then(function (text) {
        show(dialog, text, r.url);
      });
    });
  }
  function usable(dialog) {
    return dialog && typeof dialog.showModal === 'function' && window.fetch && window.DOMParser && window.FormData && window.URL;
  }
  // The dialog's own posts stay in it; its other forms (a search, sent to the list) and its
  // links to the list leave it.
  function keep(dialog, list) {
    if (dialog.hvKept) return;
    dialog.hvKept = true;
    dialog.addEventListener('submit', function (e) {
      var f = e.target;
      if (e.defaultPrevented || !f.closest('.hv-modal-body') || (f.getAttribute('method') || '').toLowerCase() !== 'post') return;
      e.preventDefault();
      open(dialog, f.action, { method: 'POST', body: new FormData(f) }).catch(function () {
        f.submit();
      });
    });
    dialog.addEventListener('click', function (e) {
      var a = e.target.closest ? e.target.closest('.hv-modal-body a[href]') : null;
      if (!a || a.target || a.hostname !== window.location.hostname || a.getAttribute('href').charAt(0) === '#') return;
      if (list && a.pathname === list) return;
      e.preventDefault();
      open(dialog, a.href).catch(function () {
        window.location.href = a.href;
      });
    });
  }
  window.hv_ModalPage = {
    usable: usable,
    open: function (dialog, url, init) {
      keep(dialog, window.location.pathname);
      return open(dialog, url, init);
    }
  };
})();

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
  // a chosen record's value goes into the hidden input and its text beside it. A dialog of the
  // server's (data-hv-server) asks the page for each page of records, searched there.
  function setUpModalLookup(dialog) {
    var input = document.getElementById(dialog.getAttribute('data-hv-for'));
    if (!input) return;
    if (dialog.hasAttribute('data-hv-server')) return setUpServerLookup(dialog, input);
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
    function reload() {
      if (!parents.length || !window.fetch || !window.URL) return Promise.resolve();
      return fetch(lookupUrl(dialog, input, {}), { credentials: 'same-origin' })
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

  // The address of a request of the page for a dialog's records: the control, its value and the
  // values of the parents it follows, and any more entries.
  function lookupUrl(dialog, input, more) {
    var u = new URL(input.form ? input.form.getAttribute('action') || window.location.href : window.location.href, window.location.href);
    u.searchParams.set('hv_lookup', input.id);
    u.searchParams.set(input.id, input.value);
    (dialog.getAttribute('data-hv-lookup-parents') || '').split(',').filter(Boolean).forEach(function (id) {
      u.searchParams.set(id, parentValueOf(id));
    });
    for (var k in more) u.searchParams.set(k, more[k]);
    return u.href;
  }

  function parentValueOf(id) {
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

  // A dialog whose records the page gives a page at a time, searched on the server: the chosen
  // values are kept across pages (several of them for a multiple value).
  function setUpServerLookup(dialog, input) {
    var label = document.getElementById(input.id + '_label');
    var multiple = dialog.hasAttribute('data-hv-multiple');
    var search = dialog.querySelector('.hv-modal-search');
    var pager = dialog.querySelector('.hv-modal-pager');
    var body = dialog.querySelector('tbody');
    var page = 0;
    var asked = 0;
    var timer = null;
    var picked = [];
    function pickFromInput() {
      var values = input.value ? input.value.split(',') : [];
      var labels = label && label.value ? label.value.split(', ') : [];
      picked = values.map(function (v, k) {
        return { value: v, label: labels.length === values.length ? labels[k] : v };
      });
    }
    function indexOf(v) {
      for (var k = 0; k < picked.length; k++) if (picked[k].value === v) return k;
      return -1;
    }
    function take() {
      input.value = picked.map(function (p) {
        return p.value;
      }).join(',');
      if (label) label.value = picked.map(function (p) {
        return p.label;
      }).join(', ');
      changed(input);
    }
    function pagerButton(text, to, enabled) {
      var b = document.createElement('button');
      b.type = 'button';
      b.textContent = text;
      b.disabled = !enabled;
      b.addEventListener('click', function () {
        load(to);
      });
      return b;
    }
    function load(to) {
      if (!window.fetch || !window.URL) return Promise.resolve();
      var mine = ++asked;
      var q = { hv_q: search ? search.value : '', hv_p: String(to) };
      return fetch(lookupUrl(dialog, input, q), { credentials: 'same-origin' })
        .then(function (r) {
          return r.ok ? r.text() : Promise.reject(new Error(r.statusText));
        })
        .then(function (text) {
          if (mine !== asked) return;
          page = to;
          body.innerHTML = text;
          var more = !!body.querySelector('.hv-modal-more');
          Array.prototype.forEach.call(body.querySelectorAll('tr[data-hv-value]'), function (r) {
            var v = r.getAttribute('data-hv-value');
            var on = indexOf(v) >= 0;
            r.classList.toggle('hv-selected', on);
            var box = r.querySelector('input[type=checkbox]');
            if (box) box.checked = on;
            r.addEventListener('click', function () {
              var at = indexOf(v);
              if (multiple) {
                if (at >= 0) picked.splice(at, 1);
                else picked.push({ value: v, label: r.textContent.trim() });
                r.classList.toggle('hv-selected', at < 0);
                if (box) box.checked = at < 0;
                return;
              }
              picked = [{ value: v, label: r.textContent.trim() }];
              input.hvRecord = r;
              take();
              dialog.close();
            });
          });
          if (!pager) return;
          pager.textContent = '';
          pager.appendChild(pagerButton('<', page - 1, page > 0));
          pager.appendChild(document.createTextNode(' ' + (page + 1) + ' '));
          pager.appendChild(pagerButton('>', page + 1, more));
        });
    }
    (dialog.getAttribute('data-hv-lookup-parents') || '').split(',').filter(Boolean).forEach(function (id) {
      var c = document.getElementById(id);
      if (!c) return;
      c.addEventListener('change', function () {
        if (!input.value) return;
        picked = [];
        input.hvRecord = null;
        take();
      });
    });
    if (search)
      search.addEventListener('input', function () {
        clearTimeout(timer);
        timer = setTimeout(function () {
          load(0);
        }, 250);
      });
    var done = dialog.querySelector('.hv-modal-done');
    if (done)
      done.addEventListener('click', function () {
        input.hvRecord = null;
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
        pickFromInput();
        load(0).then(null, function () {}).then(function () {
          if (dialog.showModal) dialog.showModal();
          else dialog.setAttribute('open', '');
        });
      });
  }

  // A list in a drop-down panel: the button shows the chosen labels.
  function setUpDropdown(details) {
    var toggle = details.querySelector('.hv-dropdown-toggle');
    // Only a field's drop-down has a toggle that names its choices (a list row's links have none).
    if (!toggle) return;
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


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

  // A number in the page's own form, as the server takes it: an optional sign, digits with the
  // page's decimal separator (window.hv_DecimalPoint) and no grouping, an optional exponent,
  // blanks around it.
  function decimalPoint() {
    return window.hv_DecimalPoint === ',' ? ',' : '.';
  }
  function isNumber(v) {
    var p = decimalPoint() === ',' ? ',' : '\\.';
    return new RegExp('^ *[+-]?(\\d+(' + p + '\\d*)?|' + p + '\\d+)([eE][+-]?\\d+)? *$').test(v);
  }
  function numberOf(v) {
    return Number(v.trim().replace(decimalPoint(), '.'));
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
      if (min !== null && min.trim() !== '' && !isNaN(Number(min)) && numberOf(value) < Number(min)) return false;
      if (max !== null && max.trim() !== '' && !isNaN(Number(max)) && numberOf(value) > Number(max)) return false;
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

  /* A refused field's row of the form shows the refusal under its control. */
  function markGroup(control, message) {
    var group = control.closest ? control.closest('.form-group') : null;
    if (!group) return;
    group.classList.toggle('has-error', message !== '');
    var help = group.querySelector('.hv-field-message');
    if (help) help.textContent = message;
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
      markGroup(c, bad ? c.getAttribute('data-hv-message') || 'Incorrect value' : '');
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
            /* (the framework marks the tab's item) */
            if (links[k].parentNode.classList) links[k].parentNode.classList.toggle('active', on);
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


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


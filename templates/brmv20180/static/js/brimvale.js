/* Site script: confirms deletions and marks the current menu entry. */
(function () {
  'use strict';

  function markCurrentMenuEntry() {
    var here = window.location.pathname.split('/').pop().toLowerCase();
    var links = document.querySelectorAll('.hv-menu a');
    for (var i = 0; i < links.length; i++) {
      var target = links[i].getAttribute('href').split('/').pop().toLowerCase();
      if (target && here.indexOf(target.replace(/list\.asp$/, '')) === 0)
        links[i].className += ' hv-current';
    }
  }

  function confirmDeletions() {
    var forms = document.querySelectorAll('form.hv-form');
    for (var i = 0; i < forms.length; i++) {
      if (!forms[i].querySelector('button[type=submit]')) continue;
      if (forms[i].querySelector('button[type=submit]').textContent !== 'Delete') continue;
      forms[i].addEventListener('submit', function (e) {
        if (!window.confirm('Delete this record?')) e.preventDefault();
      });
    }
  }

  document.addEventListener('DOMContentLoaded', function () {
    markCurrentMenuEntry();
    confirmDeletions();
  });
})();

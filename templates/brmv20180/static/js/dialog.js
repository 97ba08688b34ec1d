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

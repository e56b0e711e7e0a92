// The page's services that need no document, shared by the page and the web platform's tests under node:
// preferences on a Storage (the browser's local storage) and HTTP on fetch with a time limit, whose answers
// go into the module through morvane_http_done.
'use strict';

var MorvaneServices = {
  // store(): the Storage, asked for on each call (a browser may refuse it to a page in a sandbox).
  storage: function (store) {
    return {
      get: function (key) { return store().getItem(key); },
      // The browser's refusal (a full storage) as a text, or null.
      set: function (key, value) {
        try {
          store().setItem(key, value);
          return null;
        } catch (error) {
          return String(error && error.message || error);
        }
      },
      remove: function (key) { store().removeItem(key); },
      removeAll: function (prefix) {
        const storage = store();
        for (let i = storage.length - 1; i >= 0; --i) {
          const key = storage.key(i);
          if (key && key.startsWith(prefix)) storage.removeItem(key);
        }
      },
    };
  },

  // game(): the running module.
  http: function (game) {
    const requests = new Map();  // id -> AbortController
    function answer(id, status, body, headers, error) {
      if (!requests.has(id)) return;  // cancelled
      requests.delete(id);
      const Module = game();
      const length = body ? body.length : 0;
      const pointer = Module._malloc(Math.max(1, length));
      if (length) Module.HEAPU8.set(body, pointer);
      Module.ccall('morvane_http_done', null, ['number', 'number', 'number', 'number', 'string', 'string'],
        [id, status, pointer, length, headers, error]);
      Module._free(pointer);
    }
    return {
      send: function (id, method, url, headerList, body, timeoutMs) {
        const controller = new AbortController();
        requests.set(id, controller);
        let timedOut = false;
        const timer = timeoutMs > 0 ? setTimeout(function () { timedOut = true; controller.abort(); }, timeoutMs) : 0;
        const headers = new Headers();
        for (const pair of headerList) {
          try { headers.append(pair[0], pair[1]); } catch (error) { /* a header the browser sets itself */ }
        }
        const withBody = method !== 'GET' && method !== 'HEAD';
        fetch(url, { method: method, headers: headers, body: withBody ? body : undefined, signal: controller.signal,
          cache: 'no-store' })
          .then(function (response) {
            return response.arrayBuffer().then(function (bytes) {
              const lines = [];
              response.headers.forEach(function (value, name) { lines.push(name + ': ' + value); });
              answer(id, response.status, new Uint8Array(bytes), lines.join('\n'), '');
            });
          })
          .catch(function (error) {
            answer(id, 0, null, '', timedOut ? 'time limit reached' : String(error && error.message || error));
          })
          .finally(function () { clearTimeout(timer); });
      },
      cancel: function (id) {
        const controller = requests.get(id);
        requests.delete(id);
        if (controller) controller.abort();
      },
    };
  },
};

if (typeof module === 'object' && module.exports) module.exports = MorvaneServices;

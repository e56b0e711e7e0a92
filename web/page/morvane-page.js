// The page's side of the game: draws the game's draw list on the canvas (2D context), feeds the page's
// pointer, touch and keyboard input to the game, keeps its storage, runs its HTTP requests on fetch,
// and is the bridge to the social network's page API (FAPI) for the scene object "okCore".
'use strict';

var Module = { noInitialRun: false };

var MorvanePage = (function () {
  const FONT = 'MorvaneDejaVu';
  const element = document.getElementById('game');
  const context = element.getContext('2d', { alpha: false });
  const measuring = document.createElement('canvas').getContext('2d');
  const logs = [];

  function log(level, text) {
    logs.push({ level: level, text: text });
    if (logs.length > 5000) logs.splice(0, 1000);
    (level === 'error' ? console.error : console.log)(text);
  }

  // ---- start-up: the font and the settings that the server publishes beside the page
  const settings = fetch('morvane-settings.toml', { cache: 'no-store' })
    .then(function (answer) { return answer.ok ? answer.text() : ''; })
    .catch(function () { return ''; });
  const ready = Promise.all([document.fonts.load('16px ' + FONT), settings]).then(function (values) {
    page.settingsText = values[1];
  });

  // ---- canvas
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(element.clientWidth * ratio));
    const height = Math.max(1, Math.round(element.clientHeight * ratio));
    if (element.width !== width) element.width = width;
    if (element.height !== height) element.height = height;
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  const pictures = new Map();  // id -> ImageBitmap (absent until decoded)
  const tinted = new Map();    // "id|r,g,b" -> canvas
  let clipKey = '';

  function css(r, g, b, a) {
    return 'rgba(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) + ',' + a + ')';
  }

  function tintedPicture(id, bitmap, r, g, b) {
    const key = id + '|' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255);
    let copy = tinted.get(key);
    if (!copy) {
      copy = document.createElement('canvas');
      copy.width = bitmap.width;
      copy.height = bitmap.height;
      const c = copy.getContext('2d');
      c.drawImage(bitmap, 0, 0);
      c.globalCompositeOperation = 'multiply';
      c.fillStyle = css(r, g, b, 1);
      c.fillRect(0, 0, copy.width, copy.height);
      c.globalCompositeOperation = 'destination-in';
      c.drawImage(bitmap, 0, 0);
      if (tinted.size > 512) tinted.clear();
      tinted.set(key, copy);
    }
    return copy;
  }

  const canvas = {
    pixelWidth: function () { fitCanvas(); return element.width; },
    pixelHeight: function () { return element.height; },
    measure: function (text) {
      measuring.font = '100px ' + FONT;
      return measuring.measureText(text).width;
    },
    begin: function (bars, x, y, w, h, back) {
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.globalAlpha = 1;
      context.fillStyle = css(bars[0], bars[1], bars[2], 1);
      context.fillRect(0, 0, element.width, element.height);
      context.fillStyle = css(back[0], back[1], back[2], 1);
      context.fillRect(x, y, w, h);
      context.imageSmoothingEnabled = true;
      context.imageSmoothingQuality = 'high';
      context.textBaseline = 'alphabetic';
      context.save();
      clipKey = '';
    },
    clip: function (x, y, w, h) {
      const key = x + ',' + y + ',' + w + ',' + h;
      if (key === clipKey) return;
      clipKey = key;
      context.restore();
      context.save();
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.beginPath();
      context.rect(x, y, w, h);
      context.clip();
    },
    picture: function (id, name, bytes) {
      createImageBitmap(new Blob([bytes], { type: 'image/png' })).then(
        function (bitmap) { pictures.set(id, bitmap); },
        function () { log('warning', 'The picture "' + name + '" cannot be shown'); });
    },
    forgetPicture: function (id) {
      const bitmap = pictures.get(id);
      if (bitmap && bitmap.close) bitmap.close();
      pictures.delete(id);
      for (const key of Array.from(tinted.keys())) if (key.startsWith(id + '|')) tinted.delete(key);
    },
    // A rectangle given by three corners in page pixels, filled with a picture or (id 0) with the colour.
    quad: function (id, sx, sy, sw, sh, ax, ay, bx, by, cx, cy, r, g, b, a) {
      if (id === 0) {
        context.setTransform(bx - ax, by - ay, cx - ax, cy - ay, ax, ay);
        context.globalAlpha = 1;
        context.fillStyle = css(r, g, b, a);
        context.fillRect(0, 0, 1, 1);
        return;
      }
      const bitmap = pictures.get(id);
      if (!bitmap || sw <= 0 || sh <= 0) return;
      const white = r > 0.995 && g > 0.995 && b > 0.995;
      const source = white ? bitmap : tintedPicture(id, bitmap, r, g, b);
      context.setTransform((bx - ax) / sw, (by - ay) / sw, (cx - ax) / sh, (cy - ay) / sh, ax, ay);
      context.globalAlpha = Math.min(1, Math.max(0, a));
      context.drawImage(source, sx, sy, sw, sh, 0, 0, sw, sh);
    },
    text: function (text, x, baseline, size, r, g, b, a) {
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.globalAlpha = 1;
      context.font = size + 'px ' + FONT;
      context.fillStyle = css(r, g, b, a);
      context.fillText(text.replace(/\t/g, ' ').replace(/\r/g, ''), x, baseline);
    },
    end: function () {
      context.restore();
      context.setTransform(1, 0, 0, 1, 0, 0);
      context.globalAlpha = 1;
    },
  };

  // ---- input: pointer events cover the mouse, touch and pens; the game wants pixels from the lower left
  const pointers = new Map();  // page pointer id -> game pointer id
  function gamePointer(event, assign) {
    if (event.pointerType === 'mouse') return 0;
    if (!pointers.has(event.pointerId) && assign) {
      let free = 1;
      while (Array.from(pointers.values()).includes(free)) ++free;
      pointers.set(event.pointerId, free);
    }
    return pointers.has(event.pointerId) ? pointers.get(event.pointerId) : -1;
  }
  function pixel(event) {
    const box = element.getBoundingClientRect();
    return [(event.clientX - box.left) * element.width / box.width,
      element.height - (event.clientY - box.top) * element.height / box.height];
  }
  function pointer(phase) {
    return function (event) {
      if (!page.running) return;
      const id = gamePointer(event, phase === 0);
      if (id < 0) return;
      const at = pixel(event);
      if (phase === 0) element.setPointerCapture(event.pointerId);
      Module._morvane_pointer(phase, id, at[0], at[1]);
      if (phase === 2) pointers.delete(event.pointerId);
      event.preventDefault();
      // Focusing the text box inside the player's own gesture is what brings a phone's keyboard up.
      if (phase === 2 && Module._morvane_wants_text()) textBox.show();
      else if (document.activeElement !== box) element.focus();
    };
  }
  element.addEventListener('pointerdown', pointer(0));
  element.addEventListener('pointermove', pointer(1));
  element.addEventListener('pointerup', pointer(2));
  element.addEventListener('pointercancel', pointer(2));
  element.addEventListener('wheel', function (event) {
    if (!page.running) return;
    const at = pixel(event);
    const lines = event.deltaMode === 1 ? 1 : event.deltaMode === 2 ? 10 : 1 / 100;
    Module._morvane_wheel(at[0], at[1], -event.deltaX * lines * 60, -event.deltaY * lines * 60);
    event.preventDefault();
  }, { passive: false });
  function sendKey(key) { return Module.ccall('morvane_key', 'number', ['string'], [key]) === 1; }
  // The characters the field took (its limit may take fewer).
  function sendText(text) { return text ? Module.ccall('morvane_text', 'number', ['string'], [text]) : 0; }
  window.addEventListener('keydown', function (event) {
    if (!page.running || event.isComposing) return;
    if (sendKey(event.key)) {
      event.preventDefault();
      return;
    }
    // A phone's keyboard says "Unidentified" here and types through the text box's input events instead.
    const typed = event.key.length > 0 && Array.from(event.key).length === 1 && !event.ctrlKey && !event.metaKey;
    if (typed && Module._morvane_wants_text()) {
      sendText(event.key);
      event.preventDefault();
    }
  });
  window.addEventListener('paste', function (event) {
    if (!page.running || !Module._morvane_wants_text()) return;
    sendText(event.clipboardData.getData('text'));
    event.preventDefault();
  });

  // ---- the text box: while a field of the game is focused, the page's hidden input holds the focus, so
  // that phones show their keyboard; what it receives goes into the field, and it is emptied again.
  // A word being composed (predictive keyboards, IMEs) is shown in the field as it grows and replaced
  // by the committed word.
  const box = document.getElementById('text-box');
  let composed = 0;  // characters of the word being composed that the field holds
  function replaceComposed(text) {
    for (; composed > 0; --composed) sendKey('Backspace');
    composed = sendText(text);
  }
  const textBox = {
    show: function () { if (box && document.activeElement !== box) box.focus({ preventScroll: true }); },
    hide: function () {
      if (box && document.activeElement === box) {
        box.blur();
        element.focus();
      }
      composed = 0;
      if (box) box.value = '';
    },
  };
  if (box) {
    box.addEventListener('compositionstart', function () { composed = 0; });
    box.addEventListener('compositionupdate', function (event) {
      if (page.running && Module._morvane_wants_text()) replaceComposed(event.data || '');
    });
    box.addEventListener('compositionend', function (event) {
      if (page.running && Module._morvane_wants_text()) replaceComposed(event.data || '');
      composed = 0;
      box.value = '';
    });
    box.addEventListener('input', function (event) {
      if (!page.running || event.isComposing) return;
      if (Module._morvane_wants_text()) {
        if (event.inputType === 'deleteContentBackward') sendKey('Backspace');
        else if (event.inputType === 'deleteContentForward') sendKey('Delete');
        else sendText(box.value);
      }
      box.value = '';
    });
  }

  // ---- storage: preferences in local storage; the folders copied to IndexedDB after changes
  const storage = MorvaneServices.storage(function () { return window.localStorage; });
  let syncTimer = 0;
  let syncing = false;
  let syncAgain = false;
  function syncNow() {
    clearTimeout(syncTimer);
    syncTimer = 0;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    Module.FS.syncfs(false, function (error) {
      syncing = false;
      if (error) log('error', 'The files could not be kept in the browser: ' + error);
      if (syncAgain) {
        syncAgain = false;
        syncNow();
      }
    });
  }
  const files = {
    scheduleSync: function () { if (!syncTimer) syncTimer = setTimeout(syncNow, 250); },
    syncNow: syncNow,
  };
  document.addEventListener('visibilitychange', function () {
    if (!page.running) return;
    Module._morvane_pause(document.hidden ? 1 : 0);
    if (document.hidden) syncNow();
  });
  window.addEventListener('pagehide', function () { if (page.running) syncNow(); });

  // ---- HTTP on fetch
  const http = MorvaneServices.http(function () { return Module; });

  // ---- the social network's page: scripts from the game, answers to the scene object "okCore"
  function sendMessage(object, entryPoint, text) {
    if (!page.running) return false;
    return Module.ccall('morvane_page_message', 'number', ['string', 'string', 'string'],
      [object, entryPoint, String(text)]) === 1;
  }
  const bridge = {
    evaluated: [],
    evaluate: function (script) {
      bridge.evaluated.push(script);
      try {
        (0, eval)(script);  // the game's own request texts, against the page's API
        return null;
      } catch (error) {
        return String(error && error.message || error);
      }
    },
  };
  // FAPI answers every UI call here; the game hears the result.
  window.API_callback = function (method, result, data) { sendMessage('okCore', 'Callback', result); };
  function startSocialNetwork() {
    if (!window.FAPI) {
      log('info', 'No social network on this page');
      return;
    }
    const parameters = window.FAPI.Util && window.FAPI.Util.getRequestParameters
      ? window.FAPI.Util.getRequestParameters() : {};
    window.FAPI.init(parameters.api_server, parameters.apiconnection,
      function () { sendMessage('okCore', 'OnInitSuccess', parameters.logged_user_id || ''); },
      function (error) { sendMessage('okCore', 'OnInitFailed', String(error)); });
  }

  const page = {
    ready: ready,
    settingsText: '',
    running: false,
    startedAt: performance.now(),
    menuAt: 0,
    logs: logs,
    log: log,
    canvas: canvas,
    storage: storage,
    files: files,
    http: http,
    bridge: bridge,
    sendMessage: sendMessage,
    // The running game as tests and tools read it: scene, progress, the controls a player could press.
    probe: function () {
      if (!page.running) return null;
      const text = Module._morvane_probe();
      const json = Module.UTF8ToString(text);
      Module._free(text);
      return JSON.parse(json);
    },
    // Queues a request through the game's bridge, as the game's own requests go; the answer is logged.
    enqueue: function (script) { Module.ccall('morvane_ok_enqueue', null, ['string'], [script]); },
    // The game's focus moved to a field (true) or away from every field.
    textWanted: function (wanted) {
      if (wanted) textBox.show();
      else textBox.hide();
    },
    started: function () {
      page.running = true;
      const status = document.getElementById('status');
      if (status) status.remove();
      // The scene objects exist once the first frame has run.
      requestAnimationFrame(function () { requestAnimationFrame(startSocialNetwork); });
    },
  };
  return page;
})();

// The page around the game: the loading bar (real progress of the downloads), the message
// where the game cannot run, the notice bar, the content that loads after the start, the
// second-tab check and the service worker for later visits.
(function () {
  'use strict';
  var canvas = document.getElementById('canvas');
  var loader = document.getElementById('loader');
  var barFill = document.querySelector('#bar div');
  var statusLine = document.getElementById('status');
  var events = window.tqEvents = [];
  var WASM_BYTES = 0; // the module's size, written here by scripts/web.sh

  function message(title, text) {
    var box = document.getElementById('message');
    box.querySelector('h1').textContent = title;
    box.querySelector('p').textContent = text;
    box.style.display = 'flex';
    loader.style.display = 'none';
    canvas.style.display = 'none';
    events.push({ what: 'message', detail: title + ': ' + text });
  }
  function notice(text) {
    var n = document.getElementById('notice');
    n.querySelector('span').textContent = text;
    n.style.display = 'block';
    n.querySelector('button').onclick = function () { n.style.display = 'none'; };
    events.push({ what: 'notice', detail: text });
  }
  window.tqMessage = message;

  // WebGL first: without it there is nothing to draw on.
  // (Asked of a canvas of its own: the game's canvas must stay free for the game's context.)
  var gl = null;
  try {
    var probe = document.createElement('canvas');
    gl = probe.getContext('webgl') || probe.getContext('experimental-webgl');
    var lose = gl && gl.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
  } catch (e) { gl = null; }
  if (!gl) {
    message('Tilequill needs WebGL',
            'This browser cannot draw the game: WebGL is turned off or not available. ' +
            'Turn on hardware acceleration in the browser\'s settings, or try another browser.');
    return;
  }

  // Downloads: the game's module and the first content package, weighed by their sizes.
  var expected = { wasm: 0, core: 0 };
  var loaded = { wasm: 0, core: 0 };
  function showProgress() {
    var total = expected.wasm + expected.core;
    var done = loaded.wasm + loaded.core;
    var frac = total > 0 ? Math.min(1, done / total) : 0;
    barFill.style.width = (frac * 100).toFixed(1) + '%';
    statusLine.textContent = total > 0 ? 'Loading ' + (done / 1048576).toFixed(1) + ' of ' +
      (total / 1048576).toFixed(1) + ' MB' : 'Loading\u2026';
  }

  var Module = window.Module = {
    canvas: canvas,
    print: function (t) { console.log(t); },
    printErr: function (t) { console.error(t); },
    // The content packager reports "Downloading data... (loaded/total)".
    setStatus: function (text) {
      var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (!m) return;
      if (rest.loading) {
        rest.loaded = parseFloat(m[1]);
        rest.expected = parseFloat(m[2]);
        if (rest.held) showRestProgress();
        return;
      }
      loaded.core = parseFloat(m[1]);
      expected.core = parseFloat(m[2]);
      showProgress();
    },
    // The module itself, fetched here so that its bytes count on the bar.
    instantiateWasm: function (imports, done) {
      fetch('tilequill.wasm').then(function (response) {
        if (!response.ok) throw new Error('HTTP ' + response.status);
        // Its size as built (scripts/web.sh writes it below): a compressed answer's length
        // is not what the reader counts.
        expected.wasm = WASM_BYTES || parseInt(response.headers.get('Content-Length') || '0', 10) || 2000000;
        var reader = response.body.getReader();
        var chunks = [];
        function pump() {
          return reader.read().then(function (r) {
            if (r.done) return;
            chunks.push(r.value);
            loaded.wasm += r.value.length;
            showProgress();
            return pump();
          });
        }
        return pump().then(function () {
          var bytes = new Uint8Array(loaded.wasm);
          var at = 0;
          chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
          return WebAssembly.instantiate(bytes, imports);
        });
      }).then(function (result) {
        done(result.instance, result.module);
      }).catch(function (e) {
        message('Tilequill did not load', 'The game could not be downloaded (' + e.message + '). Reload the page to try again.');
      });
      return {};
    },
    tqNotice: notice,
    tqMessage: message,
    tqEvent: function (what, detail) {
      events.push({ what: what, detail: detail, at: performance.now() });
      if (what === 'running') {
        // The game draws its own logo and bar now; the rest of the content follows it.
        loader.style.opacity = '0';
        setTimeout(function () { loader.style.display = 'none'; }, 300);
        loadRest();
      }
    },
    onAbort: function (what) {
      message('Tilequill stopped', 'Something went wrong (' + what + '). Reload the page to play again.');
    }
  };
  window.addEventListener('error', function (e) {
    if (e && e.message && /abort|RuntimeError/i.test(e.message))
      message('Tilequill stopped', 'Something went wrong (' + e.message + '). Reload the page to play again.');
  });

  // The rest of the content arrives while the logo and the menu show. Until it is all there,
  // a press on the game is held back (with a word of how far the download is), so that no
  // screen opens without its pictures.
  var rest = { loading: false, ready: false, held: false, loaded: 0, expected: 0 };
  function showRestProgress() {
    var pct = rest.expected > 0 ? Math.floor((100 * rest.loaded) / rest.expected) : 0;
    notice('Loading the rest of the game\u2026 ' + pct + ' %');
  }
  function loadRest() {
    if (rest.loading) return;
    rest.loading = true;
    var remove = Module.removeRunDependency;
    var done = function () {
      if (rest.ready) return;
      rest.ready = true;
      events.push({ what: 'content', detail: 'all', at: performance.now() });
      if (rest.held) document.getElementById('notice').style.display = 'none';
    };
    Module.removeRunDependency = function (id) {
      if (remove) remove.apply(this, arguments);
      if (String(id).indexOf('content-rest.data') >= 0) done();
    };
    loadScript('content-rest.js');
  }
  function holdUntilReady(e) {
    if (rest.ready || !rest.loading || e.target !== canvas) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    rest.held = true;
    showRestProgress();
  }
  ['pointerdown', 'mousedown', 'touchstart', 'wheel'].forEach(function (type) {
    window.addEventListener(type, holdUntilReady, { capture: true, passive: false });
  });

  function loadScript(src, then) {
    var s = document.createElement('script');
    s.src = src;
    s.async = false;
    if (then) s.onload = then;
    s.onerror = function () { message('Tilequill did not load', src + ' could not be downloaded. Reload the page to try again.'); };
    document.body.appendChild(s);
  }

  // One game per browser: a second tab of the same page would play the same saved game.
  function start() {
    loadScript('content-core.js');
    loadScript('tilequill.js');
  }
  if (navigator.locks && navigator.locks.request) {
    navigator.locks.request('tilequill-instance', { ifAvailable: true }, function (lock) {
      if (!lock) {
        message('Tilequill is already open',
                'The game is running in another tab or window of this browser. Close that one, then reload this page.');
        return null;
      }
      start();
      // Held for as long as the page lives.
      return new Promise(function () {});
    });
  } else {
    start();
  }

  // Later visits load from the browser's cache, and play with the network gone.
  if ('serviceWorker' in navigator && !/[?&]nosw\b/.test(location.search)) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('tilequill: no offline copy: ' + e);
      });
    });
  }
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  canvas.focus();
  window.addEventListener('pointerdown', function () { canvas.focus(); });
})();

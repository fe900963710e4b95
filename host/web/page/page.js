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
  // A response's whole body as one array, telling onChunk the size of each piece as it comes
  // (the bars count the bytes read, not what a compressed answer says its length is).
  function readAll(response, onChunk) {
    var reader = response.body.getReader();
    var chunks = [], total = 0;
    function pump() {
      return reader.read().then(function (r) {
        if (r.done) return;
        chunks.push(r.value);
        total += r.value.length;
        onChunk(r.value.length);
        return pump();
      });
    }
    return pump().then(function () {
      var bytes = new Uint8Array(total), at = 0;
      chunks.forEach(function (c) { bytes.set(c, at); at += c.length; });
      return bytes;
    });
  }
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
    // The module, fetched by first() below so that its bytes count on the bar; handed over once
    // the first content package is in place too, so that the game starts with its content.
    instantiateWasm: function (imports, done) {
      first.ready.then(function () {
        return WebAssembly.instantiate(first.wasm, imports);
      }).then(function (result) {
        first.wasm = null;
        done(result.instance, result.module);
      }).catch(function (e) {
        message('Tilequill did not load', 'The game could not be started (' + (e.message || e) + '). Reload the page to try again.');
      });
      return {};
    },
    tqNotice: notice,
    tqMessage: message,
    tqEvent: function (what, detail) {
      events.push({ what: what, detail: detail, at: performance.now() });
      if (what === 'screen') onScreen(detail);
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

  // The other content packages arrive one after another behind the logo and the menu, in the
  // order the screens need them: the category list's (screens) behind the logo, then behind the
  // menu help and the settings (help), the open categories' maps, what all maps share (maps),
  // the game screen's, the other maps. The game tells which screen shows and what a press there can
  // open (the "screen" event); a press is held back (with a word of how far the download is)
  // only until the packages of those screens have arrived, so that no screen opens without its
  // pictures, and what they need moves to the front of the queue. A package that cannot be
  // downloaded is said, with a button to try again.
  var PACKAGES = []; // name, bytes, files: scripts/web.sh writes them here
  var pkg = {};
  PACKAGES.forEach(function (p) { pkg[p.name] = { name: p.name, bytes: p.bytes, state: p.name === 'core' ? 'loading' : 'waiting', loaded: 0 }; });
  var content = { started: false, current: null, held: false, heldAt: null,
                  screen: { name: 'logo', maps: [], current: '', challenge: null, play: null } };
  function mapPackage(key) { return pkg['map-' + key] ? 'map-' + key : null; }
  // The packages a press on this screen (at this point of the window, when known) may need:
  // those of every screen it can open.
  function inRect(r, at) {
    return r && at && at.x >= r[0] - 4 && at.x <= r[0] + r[2] + 4 && at.y >= r[1] - 4 && at.y <= r[1] + r[3] + 4;
  }
  // PLAY on the menu opens the category list (screens); the menu's other button, and the
  // settings button of every later screen, open help, credits and the settings (help); a press
  // on the category list opens a map (maps and the open categories' pictures) or the daily
  // challenge (game); the map and the game screen need the game screen's package.
  function needed(at) {
    var s = content.screen, out = [];
    var add = function (name) { if (name && pkg[name] && out.indexOf(name) < 0) out.push(name); };
    if (s.name === 'logo') return out;
    add('screens');
    if (s.name === 'menu' && inRect(s.play, at)) return out;
    if (s.name !== 'menu') add('maps');
    add('help');
    if (s.name === 'category') {
      s.maps.forEach(function (k) { add(mapPackage(k)); });
      if (inRect(s.challenge, at)) add('game');
    } else if (s.name === 'map' || s.name === 'game') {
      add('game');
      add(mapPackage(s.current));
    }
    return out;
  }
  function missing(at) {
    return needed(at === undefined ? content.heldAt : at).filter(function (n) { return pkg[n].state !== 'ready'; });
  }
  // While the logo shows, only what PLAY needs comes (the rest follows once the menu is up): the
  // menu is then playable after the fewest bytes, on a slow line too.
  function queue() {
    if (content.screen.name === 'logo') return pkg.screens && pkg.screens.state === 'waiting' ? ['screens'] : [];
    var order = needed(null);
    content.screen.maps.forEach(function (k) { if (mapPackage(k) && order.indexOf(mapPackage(k)) < 0) order.push(mapPackage(k)); });
    ['screens', 'maps', 'help', 'game'].concat(Object.keys(pkg)).forEach(function (n) { if (pkg[n] && order.indexOf(n) < 0) order.push(n); });
    return order.filter(function (n) { return pkg[n].state === 'waiting'; });
  }
  function showHeld() {
    var wait = missing();
    if (!wait.length) return;
    var failed = wait.filter(function (n) { return pkg[n].state === 'failed'; });
    if (failed.length) return;
    var total = 0, done = 0;
    wait.forEach(function (n) { total += pkg[n].bytes; done += pkg[n].state === 'ready' ? pkg[n].bytes : pkg[n].loaded; });
    var pct = total > 0 ? Math.floor((100 * done) / total) : 0;
    notice('Loading the next screen\u2026 ' + pct + ' % of ' + (total / 1048576).toFixed(1) + ' MB');
  }
  function failedNotice(p, why) {
    var n = document.getElementById('notice');
    var what = p.name === 'screens' ? 'the category list' : p.name === 'help' ? 'help and the settings' :
      p.name === 'maps' ? 'the maps' : p.name === 'game' ? 'the game screen' :
      'the ' + p.name.replace(/^map-/, '').replace(/_/g, ' ') + ' map';
    notice('Part of the game (' + what + ') could not be downloaded: ' + why + '. ');
    var retry = document.createElement('button');
    retry.type = 'button';
    retry.textContent = 'Try again';
    retry.className = 'retry';
    retry.style.cssText = 'position:static;font-size:14px;text-decoration:underline';
    retry.onclick = function () {
      n.style.display = 'none';
      if (p.state === 'failed') p.state = 'waiting';
      next();
    };
    n.querySelector('span').appendChild(retry);
  }
  // One package at a time in the background; one that a screen waits for starts at once, beside it.
  function next() {
    var waitedFor = missing(content.held ? content.heldAt : null).filter(function (n) { return pkg[n].state === 'waiting'; });
    waitedFor.forEach(startPackage);
    if (!content.current && !waitedFor.length && queue().length) startPackage(queue()[0]);
  }
  function startPackage(name) {
    var p = pkg[name];
    if (!content.current) content.current = p;
    p.state = 'loading';
    p.loaded = 0;
    var file = 'content-' + name + '.data';
    var fail = function (why) {
      if (content.current === p) content.current = null;
      p.state = 'failed';
      events.push({ what: 'content-failed', detail: name + ' (' + why + ')', at: performance.now() });
      console.error('tilequill: ' + file + ' could not be downloaded: ' + why);
      failedNotice(p, why);
      next(); // the others go on; this one waits for its button
    };
    fetch(file).then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return readAll(response, function (n) {
        p.loaded += n;
        if (content.held) showHeld();
      }).then(function (bytes) {
        if (p.loaded !== p.bytes) throw new Error('got ' + p.loaded + ' of ' + p.bytes + ' bytes');
        preloaded[file] = bytes.buffer;
        // The package's loader takes the bytes fetched here and puts its files in place.
        loadScript('content-' + name + '.js', null, function () { fail('its loader did not arrive'); });
      });
    }).catch(function (e) { fail(e.message || String(e)); });
  }
  var preloaded = {};
  Module.getPreloadedPackage = function (file) {
    var data = preloaded[file];
    delete preloaded[file];
    return data || null;
  };
  function arrived(id) {
    var m = /content-(.+)\.data/.exec(String(id));
    if (!m || !pkg[m[1]] || pkg[m[1]].state === 'ready' || m[1] === 'core') return;
    var p = pkg[m[1]];
    p.state = 'ready';
    p.loaded = p.bytes;
    if (content.current === p) content.current = null;
    // What the game looked for before the package came is looked for again.
    if (Module._tq_web_content_arrived) Module._tq_web_content_arrived();
    events.push({ what: 'content', detail: p.name, at: performance.now() });
    if (queue().length === 0 && !content.current && Object.keys(pkg).every(function (n) { return pkg[n].state === 'ready' || n === 'core'; })) {
      events.push({ what: 'content', detail: 'all', at: performance.now() });
      registerOffline();
    }
    if (content.held && !missing().length) {
      content.held = false;
      document.getElementById('notice').style.display = 'none';
    }
    next();
  }
  function loadRest() {
    if (content.started) return;
    content.started = true;
    var remove = Module.removeRunDependency;
    Module.removeRunDependency = function (id) {
      if (remove) remove.apply(this, arguments);
      arrived(id);
    };
    next();
  }
  function onScreen(detail) {
    var parts = String(detail).split(';');
    var s = { name: parts[0], maps: [], current: '', challenge: null, play: null };
    parts.slice(1).forEach(function (kv) {
      var i = kv.indexOf('='), k = kv.slice(0, i), v = kv.slice(i + 1);
      if (k === 'maps') s.maps = v ? v.split(',') : [];
      else if (k === 'current') s.current = v;
      else if (k === 'challenge' && v) s.challenge = v.split(',').map(Number);
      else if (k === 'play' && v) s.play = v.split(',').map(Number);
    });
    content.screen = s;
    if (content.started) next();
    if (content.held) {
      if (missing().length) showHeld();
      else { content.held = false; document.getElementById('notice').style.display = 'none'; }
    }
  }
  function holdUntilReady(e) {
    var t = e.touches && e.touches.length ? e.touches[0] : e;
    var at = t && typeof t.clientX === 'number' ? { x: t.clientX, y: t.clientY } : null;
    if (!content.started || e.target !== canvas || !missing(at).length) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    content.held = true;
    content.heldAt = at;
    next();
    var failed = missing().filter(function (n) { return pkg[n].state === 'failed'; });
    if (failed.length) failedNotice(pkg[failed[0]], 'try again to go on');
    else showHeld();
  }
  ['pointerdown', 'mousedown', 'touchstart', 'wheel'].forEach(function (type) {
    window.addEventListener(type, holdUntilReady, { capture: true, passive: false });
  });

  function loadScript(src, then, failed) {
    var s = document.createElement('script');
    s.src = src;
    s.async = false;
    if (then) s.onload = then;
    s.onerror = failed || function () { message('Tilequill did not load', src + ' could not be downloaded. Reload the page to try again.'); };
    document.body.appendChild(s);
  }

  // The first downloads: the module and the first content package side by side, each read here
  // (the bar counts their bytes) and the package's loader given its bytes. One that fails is
  // named on the page with a button that tries again what failed (what arrived is kept).
  var first = { wasm: null, core: false, coreScript: false, failed: {}, ready: null };
  first.ready = new Promise(function (resolve) { first.resolve = resolve; });
  function firstDone() {
    if (first.wasm && first.core && first.coreScript) first.resolve();
  }
  function firstFailed(what, why) {
    first.failed[what] = why;
    events.push({ what: 'first-failed', detail: what + ' (' + why + ')', at: performance.now() });
    console.error('tilequill: ' + what + ' could not be downloaded: ' + why);
    var names = { wasm: 'the game (tilequill.wasm)', core: 'its first content (content-core.data)',
                  script: 'the game\'s loader (tilequill.js)', coreScript: 'the first content\'s loader (content-core.js)' };
    var list = Object.keys(first.failed).map(function (k) { return names[k] + ': ' + first.failed[k]; });
    message('Tilequill did not load', 'Part of the game could not be downloaded: ' + list.join('; ') +
            '. Check the connection, then try again.');
    var box = document.getElementById('message');
    var retry = box.querySelector('button.retry');
    if (!retry) {
      retry = document.createElement('button');
      retry.type = 'button';
      retry.className = 'retry';
      retry.textContent = 'Try again';
      box.querySelector('div').appendChild(retry);
    }
    retry.onclick = function () {
      var again = first.failed;
      first.failed = {};
      box.style.display = 'none';
      loader.style.display = '';
      canvas.style.display = '';
      events.push({ what: 'first-retry', detail: Object.keys(again).join(','), at: performance.now() });
      if (again.wasm) fetchWasm();
      if (again.core) fetchCore();
      if (again.coreScript) loadCoreScript();
      if (again.script) loadGameScript();
    };
  }
  function fetchWasm() {
    loaded.wasm = 0;
    showProgress();
    fetch('tilequill.wasm').then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      // Its size as built (scripts/web.sh writes it below): a compressed answer's length is not
      // what the reader counts.
      expected.wasm = WASM_BYTES || parseInt(response.headers.get('Content-Length') || '0', 10) || 2000000;
      return readAll(response, function (n) { loaded.wasm += n; showProgress(); });
    }).then(function (bytes) {
      first.wasm = bytes;
      firstDone();
    }).catch(function (e) { firstFailed('wasm', e.message || String(e)); });
  }
  function fetchCore() {
    var core = pkg.core;
    loaded.core = 0;
    expected.core = core ? core.bytes : 0;
    showProgress();
    fetch('content-core.data').then(function (response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      return readAll(response, function (n) { loaded.core += n; showProgress(); });
    }).then(function (bytes) {
      if (core && bytes.length !== core.bytes) throw new Error('got ' + bytes.length + ' of ' + core.bytes + ' bytes');
      preloaded['content-core.data'] = bytes.buffer;
      loadCoreScript();
    }).catch(function (e) { firstFailed('core', e.message || String(e)); });
  }
  // The package's loader takes the bytes at once and puts its files in place before the game
  // starts (it waits for the module's start, which waits for it).
  function loadCoreScript() {
    loadScript('content-core.js', function () {
      first.core = true;
      first.coreScript = true;
      firstDone();
    }, function () { firstFailed('coreScript', 'no answer'); });
  }
  function loadGameScript() {
    loadScript('tilequill.js', null, function () { firstFailed('script', 'no answer'); });
  }
  // One game per browser: a second tab of the same page would play the same saved game.
  function start() {
    fetchWasm();
    fetchCore();
    loadGameScript();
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

  // Later visits load from the browser's cache, and play with the network gone. Registered once
  // all the content is in (its first copy then comes from the browser's HTTP cache), so that the
  // copy does not take the network from the packages the player waits for.
  function registerOffline() {
    if (!('serviceWorker' in navigator) || /[?&]nosw\b/.test(location.search)) return;
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('tilequill: no offline copy: ' + e);
    });
  }
  // A visit started from the offline copy keeps it up to date at once.
  if ('serviceWorker' in navigator && navigator.serviceWorker.controller) registerOffline();
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  canvas.focus();
  window.addEventListener('pointerdown', function () { canvas.focus(); });
})();

// The page's side of the web host (WebHost.cpp, WebServices.cpp): functions the game calls.
mergeInto(LibraryManager.library, {
  tq_web_mount_storage__deps: ['$FS', '$IDBFS'],
  tq_web_sync__deps: ['$FS'],
  tq_web_query__deps: ['malloc'],
  tq_web_browser_text__deps: ['malloc'],
  // Opening the sound device needs these, and this compiler version leaves them out.
  tq_web_watch_page__deps: ['$autoResumeAudioContext', '$dynCall'],
  tq_web_mount_storage: function(folder) {
    var path = UTF8ToString(folder);
    try { FS.mkdir(path); } catch (e) {}
    Module.tqStorage = { path: path, dirty: false, busy: false, kept: false, refusedSaid: false };
    var st = Module.tqStorage;
    var inFolder = function(p) { return typeof p === 'string' && (p === path || p.indexOf(path + '/') === 0); };
    var close = FS.close;
    FS.close = function(stream) {
        var r = close.apply(this, arguments);
        if (stream && (stream.flags & 3) && inFolder(stream.path)) st.dirty = true;
        return r;
    };
    // The game's log goes to the browser's console too, line by line as it is written.
    var write = FS.write;
    var logTail = '';
    FS.write = function(stream, buffer, offset, length) {
        var r = write.apply(this, arguments);
        if (stream && typeof stream.path === 'string' && stream.path.indexOf(path + '/kv_log_') === 0) {
            try {
                logTail += UTF8ArrayToString(buffer.subarray(offset, offset + length), 0);
                var lines = logTail.split('\n');
                logTail = lines.pop();
                lines.forEach(function(line) {
                    if (line.indexOf('[ERROR]') >= 0) console.error('tilequill: ' + line);
                    else console.log('tilequill: ' + line);
                });
            } catch (e) {}
        }
        return r;
    };
    ['rename', 'unlink', 'rmdir', 'mkdir'].forEach(function(name) {
        var f = FS[name];
        FS[name] = function(p) {
            var r = f.apply(this, arguments);
            if (inFolder(p)) st.dirty = true;
            return r;
        };
    });
    var done = function(ok, why) {
        st.kept = ok;
        if (!ok) console.warn('tilequill: the browser does not keep data for this page (' + why + '): progress will not be kept');
        _tq_web_storage_ready(ok ? 1 : 0);
    };
    var hasIdb = false;
    try { hasIdb = typeof indexedDB !== 'undefined' && indexedDB !== null; } catch (e) { hasIdb = false; }
    if (!hasIdb) { done(false, 'no IndexedDB'); return; }
    try { FS.mount(IDBFS, {}, path); } catch (e) { done(false, String(e)); return; }
    try {
        FS.syncfs(true, function(err) {
            if (err) {
                // The folder stays in memory: unmount the storage so that nothing is written back.
                try { FS.unmount(path); FS.mkdir(path); } catch (e) {}
                done(false, String(err && (err.message || err.name || err.errno) || err));
            } else {
                done(true, '');
            }
        });
    } catch (e) {
        done(false, String(e));
    }
  },
  tq_web_sync: function(force) {
    var st = Module.tqStorage;
    if (!st || !st.kept) return;
    if (!(st.dirty || force) || st.busy) return;
    st.dirty = false;
    st.busy = true;
    FS.syncfs(false, function(err) {
        st.busy = false;
        if (err) {
            st.dirty = true;
            console.error('tilequill: could not write the saved game to the browser\'s storage: ' + (err.message || err.name || err.errno || err));
            if (Module.tqNotice && !st.refusedSaid) {
                st.refusedSaid = true;
                Module.tqNotice('The browser did not store the game (' + (err.name || 'storage refused') + '): progress may not be kept.');
            }
        } else if (Module.tqOnSynced) {
            Module.tqOnSynced();
        }
    });
  },
  tq_web_sync_busy: function() {
    var st = Module.tqStorage;
    return st && (st.busy || st.dirty) ? 1 : 0;
  },
  tq_web_watch_page: function() {
    var hidden = function() { _tq_web_page_hidden(); };
    document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') hidden(); else _tq_web_page_shown();
    });
    window.addEventListener('pagehide', hidden);
    window.addEventListener('pageshow', function(e) { if (e.persisted) _tq_web_page_shown(); });
    // The game's loop pauses while nothing is due; what the player does wakes it at once (the
    // game's own handlers have queued the event by then).
    ['pointerdown', 'pointermove', 'pointerup', 'mousedown', 'mousemove', 'mouseup', 'touchstart',
     'touchmove', 'touchend', 'touchcancel', 'wheel', 'keydown', 'keyup', 'resize', 'focus'].forEach(function(type) {
        window.addEventListener(type, function() { _tq_web_wake(); }, { capture: true, passive: true });
    });
    // A second finger is no touch of the game's: only the first one drives it.
    var canvas = Module.canvas;
    if (canvas) {
        canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
    }
  },
  tq_web_page_event: function(what, detail) {
    if (Module.tqEvent) Module.tqEvent(UTF8ToString(what), UTF8ToString(detail));
  },
  tq_web_window_width: function() { return Math.max(64, Math.floor(window.innerWidth || 768)); },
  tq_web_window_height: function() { return Math.max(64, Math.floor(window.innerHeight || 1024)); },
  tq_web_show_message: function(title, text) {
    if (Module.tqMessage) Module.tqMessage(UTF8ToString(title), UTF8ToString(text));
  },
  tq_web_storage_notice: function() {
    if (Module.tqNotice)
        Module.tqNotice('This browser does not let the page keep data (a private window, or storage turned off): you can play, but progress will not be kept after you leave.');
  },
  tq_web_query: function(name) {
    var url = '';
    var key = UTF8ToString(name);
    try { url = new URLSearchParams(location.search).get(key) || ''; } catch (e) {}
    if (!url && key === 'server' && Module.tqServerUrl) url = Module.tqServerUrl;
    var n = lengthBytesUTF8(url) + 1;
    var p = _malloc(n);
    stringToUTF8(url, p, n);
    return p;
  },
  tq_web_open: function(url, sameTab) {
    var u = UTF8ToString(url);
    try {
        if (sameTab) { window.location.href = u; return 1; }
        var w = window.open(u, '_blank', 'noopener');
        return 1;
    } catch (e) {
        console.error('tilequill: the browser did not open ' + u + ': ' + e);
        return 0;
    }
  },
  tq_web_online: function() { return (typeof navigator === 'undefined' || navigator.onLine !== false) ? 1 : 0; },
  // A browser text as a C string the caller frees.
  tq_web_browser_text: function(which) {
    var s = '';
    try {
        if (which === 0) s = navigator.language || '';
        else if (which === 1) {
            var ua = navigator.userAgent || '';
            var i = ua.indexOf('Chrome/');
            if (i < 0) i = ua.indexOf('Firefox/');
            if (i >= 0) s = ua.substring(ua.indexOf('/', i) + 1).split(' ')[0].split('.').slice(0, 3).join('.');
        }
        else if (which === 2) s = 'Web browser' + (navigator.platform ? ' (' + navigator.platform + ')' : '');
    } catch (e) {}
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  },
});

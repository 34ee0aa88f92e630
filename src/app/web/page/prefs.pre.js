// Preferences in the browser: /prefs is a folder of the in-memory file system that is kept in
// IndexedDB (database "/prefs", store "FILE_DATA", one entry per file or folder keyed by its path:
// the layout emscripten's IDBFS uses, so saves of earlier builds still load). It is read back
// before main runs, and written out by Module.rollrunSyncPrefs after every durable write and when
// the page is hidden. Under node /prefs is an ordinary in-memory folder.
//
// One tab owns the save (a Web Lock, or a BroadcastChannel question where locks are missing);
// another tab plays on with what it read but writes nothing, and says so. A write-out is one
// transaction that either completes or is a failure (an error, an abort such as a full quota, or
// a closed database); a failure is retried after a pause and never holds later write-outs back.
// When progress cannot be kept the player is told once, through Module.rollrunTell.
//
// Module.rollrunPrefs tells the page and its tests how it goes: synced and failed write-outs,
// busy/again, retrying (a failure's pause runs), owner (true, false, or null before the question is settled), store ('indexeddb'
// or 'none') and skipped (write-outs a tab that does not own the save left out).
Module['rollrunPrefs'] = { synced: 0, failed: 0, busy: false, again: false, retrying: false, owner: null, store: 'indexeddb',
  skipped: 0 };

// One line on screen, each kind at most once a page. `lasting` ones stay; the others go with the
// player's first touch after they were seen for a few seconds.
Module['rollrunTold'] = [];
Module['rollrunTell'] = function (kind, text, lasting) {
  var told = Module['rollrunTold'];
  if (told.some(function (t) { return t.kind === kind; })) return;
  told.push({ kind: kind, text: text });
  if (typeof document === 'undefined') return;
  if (typeof window.rollrunNotice === 'function') {
    window.rollrunNotice(text, { lasting: !!lasting });
    return;
  }
  var box = document.getElementById('rollrun-notices');
  if (!box) {
    box = document.createElement('div');
    box.id = 'rollrun-notices';
    box.style.cssText = 'position:fixed;left:8px;right:8px;top:max(8px, env(safe-area-inset-top));z-index:10;' +
      'display:flex;flex-direction:column;align-items:center;gap:6px;pointer-events:none;';
    document.body.appendChild(box);
  }
  var line = document.createElement('div');
  line.className = 'rollrun-notice';
  line.textContent = text;
  line.style.cssText = 'max-width:26em;padding:8px 12px;border-radius:8px;background:rgba(16,24,32,0.88);' +
    'color:#e8f0f8;font:15px/1.3 sans-serif;text-align:center;';
  box.appendChild(line);
  if (lasting) return;
  var shown = Date.now();
  function dismiss() {
    if (Date.now() - shown < 4000) return;
    line.remove();
    window.removeEventListener('pointerdown', dismiss, true);
  }
  window.addEventListener('pointerdown', dismiss, { capture: true, passive: true });
};

(function () {
  var state = Module['rollrunPrefs'];
  var root = '/prefs';
  var storeName = 'FILE_DATA';
  var db = null;
  var failedInRow = 0;
  var retryTimer = null;
  var notKept = 'Your progress cannot be kept in this browser: it is lost when the page closes.';

  function openDatabase(done) {
    var request;
    try {
      request = indexedDB.open(root, 21);
    } catch (e) {
      done(e);
      return;
    }
    request.onupgradeneeded = function () {
      var d = request.result;
      if (!d.objectStoreNames.contains(storeName))
        d.createObjectStore(storeName).createIndex('timestamp', 'timestamp', { unique: false });
    };
    request.onsuccess = function () {
      db = request.result;
      // The browser may close the connection (storage cleared): the next write-out opens it again.
      db.onclose = function () { db = null; };
      db.onversionchange = function () { db.close(); db = null; };
      done(null);
    };
    request.onerror = function (e) {
      e.preventDefault();
      done(request.error || new Error('IndexedDB refused to open'));
    };
  }

  function readBack(done) {
    var tx;
    try {
      tx = db.transaction([storeName], 'readonly');
    } catch (e) {
      done(e);
      return;
    }
    var entries = [];
    tx.objectStore(storeName).openCursor().onsuccess = function (e) {
      var cursor = e.target.result;
      if (!cursor) return;
      entries.push({ path: cursor.key, value: cursor.value });
      cursor.continue();
    };
    tx.oncomplete = function () {
      // Folders before what they hold.
      entries.sort(function (a, b) { return a.path.length - b.path.length; });
      entries.forEach(function (entry) {
        var path = String(entry.path), value = entry.value || {};
        if (path.indexOf(root + '/') !== 0) return;
        if (FS.isDir(value.mode)) FS.mkdirTree(path);
        else if (value.contents) FS.writeFile(path, new Uint8Array(value.contents), { canOwn: true });
      });
      done(null);
    };
    tx.onabort = function () { done(tx.error || new Error('reading was aborted')); };
  }

  function localEntries() {
    var out = [];
    (function walk(dir) {
      FS.readdir(dir).forEach(function (name) {
        if (name === '.' || name === '..') return;
        var path = dir + '/' + name;
        var stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          out.push({ path: path, value: { timestamp: stat.mtime, mode: stat.mode } });
          walk(path);
        } else if (FS.isFile(stat.mode)) {
          out.push({ path: path, value: { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) } });
        }
      });
    })(root);
    return out;
  }

  // Which tab owns the save: the one holding the lock (held while the page lives).
  function claim(settled) {
    var answered = false;
    function done(owner) {
      if (answered) return;
      answered = true;
      settled(owner);
    }
    if (typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request) {
      navigator.locks.request('rollrun-save', { ifAvailable: true }, function (lock) {
        done(!!lock);
        if (lock) return new Promise(function () {});
      }).catch(function () { done(true); });
      return;
    }
    if (typeof BroadcastChannel !== 'undefined') {
      var channel = new BroadcastChannel('rollrun-save');
      var taken = false;
      channel.onmessage = function (e) {
        if (e.data === 'who owns the save?' && state.owner) channel.postMessage('mine');
        else if (e.data === 'mine') taken = true;
      };
      channel.postMessage('who owns the save?');
      setTimeout(function () { done(!taken); }, 250);
      return;
    }
    done(true);
  }

  function settleOwner(owner) {
    state.owner = owner;
    if (!owner)
      Module['rollrunTell']('other-tab', 'The game is open in another tab: progress made here is not kept. ' +
        'Close the other tab and reload to play on here.', true);
  }

  function failed(err) {
    state.failed++;
    failedInRow++;
    console.error('rollrun: /prefs: progress could not be stored: ' + (err && (err.name || err.message) || err));
    if (failedInRow >= 3)
      Module['rollrunTell']('not-stored', 'Your progress could not be saved (the browser\'s storage is full or ' +
        'unavailable). The game goes on and keeps trying.');
    // Pauses of 1, 2, 4 ... at most 30 seconds; a newer request retries at the same time.
    var pause = Math.min(30000, 1000 * Math.pow(2, Math.min(failedInRow - 1, 5)));
    state.retrying = true;
    retryTimer = setTimeout(function () {
      retryTimer = null;
      state.retrying = false;
      Module['rollrunSyncPrefs']();
    }, pause);
  }

  function writeOut() {
    state.busy = true;
    state.again = false;
    var ended = false;
    function end(err) {
      if (ended) return;
      ended = true;
      state.busy = false;
      if (err) {
        failed(err);
        return;
      }
      state.synced++;
      failedInRow = 0;
      if (state.again) Module['rollrunSyncPrefs']();
    }
    if (!db) {
      openDatabase(function (err) { if (err) end(err); else { ended = true; writeOut(); } });
      return;
    }
    var entries = localEntries();
    var tx;
    try {
      tx = db.transaction([storeName], 'readwrite');
    } catch (e) {
      db = null;
      end(e);
      return;
    }
    tx.oncomplete = function () { end(null); };
    tx.onabort = function () { end(tx.error || new Error('the storage transaction was aborted')); };
    tx.onerror = function () {};  // the transaction aborts after it, which ends the write-out
    try {
      var store = tx.objectStore(storeName);
      var keep = {};
      entries.forEach(function (entry) {
        keep[entry.path] = true;
        store.put(entry.value, entry.path);
      });
      // Files gone from the folder (a journal, a file kept aside) go from the store too.
      store.getAllKeys().onsuccess = function (e) {
        e.target.result.forEach(function (key) {
          if (!keep[key] && String(key).indexOf(root + '/') === 0) store.delete(key);
        });
      };
    } catch (e) {
      // A request refused at once (the store gone, a value it cannot take): none of it is kept.
      try { tx.abort(); } catch (ignored) {}
      end(e);
    }
  }

  // One write-out at a time; a request during one, or during a failure's pause, runs after it.
  Module['rollrunSyncPrefs'] = function () {
    if (typeof indexedDB === 'undefined' || state.store !== 'indexeddb') return;
    if (state.owner === false) {
      state.skipped++;
      return;
    }
    if (state.busy || retryTimer !== null || state.owner === null) {
      state.again = true;
      return;
    }
    writeOut();
  };

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir(root);
    if (ENVIRONMENT_IS_NODE) {
      // Headless runs under node reach the real file system at /host (--prefs /host/tmp/p.db).
      FS.mkdir('/host');
      FS.mount(NODEFS, { root: '/' }, '/host');
      return;
    }
    if (typeof indexedDB === 'undefined' || !indexedDB) {
      state.store = 'none';
      state.owner = true;
      Module['rollrunTell']('not-kept', notKept);
      return;
    }
    addRunDependency('rollrun-prefs');
    var waiting = 2;
    function step() {
      if (--waiting > 0) return;
      if (state.again) {
        state.again = false;
        Module['rollrunSyncPrefs']();
      }
      removeRunDependency('rollrun-prefs');
    }
    claim(function (owner) {
      settleOwner(owner);
      step();
    });
    openDatabase(function (err) {
      if (err) {
        // Private windows of some browsers have no IndexedDB to open.
        state.store = 'none';
        console.warn('rollrun: /prefs: no storage for progress: ' + (err.name || err.message || err));
        Module['rollrunTell']('not-kept', notKept);
        step();
        return;
      }
      readBack(function (readErr) {
        if (readErr) console.error('rollrun: /prefs: stored progress could not be read: ' + (readErr.name || readErr));
        step();
      });
    });
  });
})();

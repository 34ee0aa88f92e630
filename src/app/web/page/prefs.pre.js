// Preferences in the browser: /prefs is an IndexedDB-backed folder. It is read back before main
// runs, and written out by Module.rollrunSyncPrefs after every durable write and when the page
// is hidden. Under node /prefs is an ordinary in-memory folder.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/prefs');
  if (ENVIRONMENT_IS_NODE) {
    // Headless runs under node reach the real file system at /host (--prefs /host/tmp/p.db).
    FS.mkdir('/host');
    FS.mount(NODEFS, { root: '/' }, '/host');
    return;
  }
  if (typeof indexedDB === 'undefined') return;
  FS.mount(IDBFS, {}, '/prefs');
  addRunDependency('rollrun-prefs');
  FS.syncfs(true, function (err) {
    if (err) console.error('rollrun: /prefs: stored preferences could not be read: ' + err);
    removeRunDependency('rollrun-prefs');
  });
});

// One write-out at a time; a request during one runs once more after it. Module.rollrunPrefs
// tells the page (and its tests) how many write-outs finished and whether one is pending.
Module['rollrunPrefs'] = { synced: 0, failed: 0, busy: false, again: false };
Module['rollrunSyncPrefs'] = function () {
  var state = Module['rollrunPrefs'];
  if (typeof indexedDB === 'undefined') return;
  if (state.busy) { state.again = true; return; }
  state.busy = true;
  FS.syncfs(false, function (err) {
    state.busy = false;
    if (err) { state.failed++; console.error('rollrun: /prefs: preferences could not be stored: ' + err); }
    else state.synced++;
    if (state.again) { state.again = false; Module['rollrunSyncPrefs'](); }
  });
};

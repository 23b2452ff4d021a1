// Runs before the game: the writable directory /data is IndexedDB-backed and is read back from
// the browser's storage before main starts (the game copies it back after every settings flush).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('tk-storage');
  FS.syncfs(true, function (error) {
    if (error) console.warn('storage: cannot read the writable directory back: ' + error);
    removeRunDependency('tk-storage');
  });
});

// Runs inside the module before the game starts: the data and cache folders come back from the
// browser's IndexedDB, and the page has its font and settings, before main() is called.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  for (const folder of ['/persistent', '/cache']) {
    FS.mkdir(folder);
    FS.mount(IDBFS, {}, folder);
  }
  addRunDependency('morvane-storage');
  FS.syncfs(true, function (error) {
    if (error) MorvanePage.log('error', 'The saved files could not be read back: ' + error);
    removeRunDependency('morvane-storage');
  });
  addRunDependency('morvane-page');
  MorvanePage.ready.then(
    function () { removeRunDependency('morvane-page'); },
    function (error) {
      MorvanePage.log('error', 'The page is not ready: ' + error);
      removeRunDependency('morvane-page');
    });
});
Module.print = function (text) { MorvanePage.log('info', text); };
Module.printErr = function (text) { MorvanePage.log('error', text); };

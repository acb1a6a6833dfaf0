// The engine's files in a browser tab, set up before main runs (--pre-js).
//
// - /app holds the program's own files (the page's preloaded data), and
//   /proc/self/exe names a program there, so the engine finds its data
//   beside "the executable" as it does on the desktop (FileLocations).
// - The working directory, /save, where the engine and the game write, is
//   kept in the browser's storage (IndexedDB). main starts only once the
//   stored files are back in it, so no save can replace them unread;
//   Module.storageReady tells whether the storage is there at all, and
//   Module.storageFolder names the folder kept there. Later changes to
//   files that tabs share go through library_browser.js's shared changes.
// - Module.screenText() and Module.frameFigures() read the last frame shown
//   and the frame times, for tests and measurements;
//   Module.resetFrameFigures() starts the figures afresh.
// - The page's address chooses what main is asked for, as a command line
//   would: ?seed=N and ?daily choose the run seed; ?replay plays the
//   recording the page was handed (Module.replayRecording, kept for the next
//   load in the tab's session storage), and ?replay&verify checks it
//   headless and prints "verified: ..." or where it went out of sync.
//   Module.savedRecordings() lists the recordings the table's runs keep.
var REPLAY_KEY = 'brevane-replay';
var REPLAY_FILE = '/replay.bvrec';

// The command line the page's address stands for.
Module['arguments'] = (function() {
  var query = new URLSearchParams(location.search);
  if (query.has('replay')) {
    var replay = ['--replay', REPLAY_FILE];
    return query.has('verify') ? replay.concat('--verify') : replay;
  }
  if (query.has('daily')) {
    return ['--daily'];
  }
  var seed = query.get('seed');
  return seed !== null ? ['--seed', seed] : [];
})();

// Loads the page again to play a recording (its bytes, an ArrayBuffer or
// Uint8Array), or to check it with `verify`.
Module['replayRecording'] = function(bytes, verify) {
  var view = new Uint8Array(bytes);
  var text = '';
  for (var i = 0; i < view.length; ++i) {
    text += String.fromCharCode(view[i]);
  }
  sessionStorage.setItem(REPLAY_KEY, btoa(text));
  location.search = verify ? '?replay&verify' : '?replay';
};

// The recordings the high-score table's runs keep: [{name, bytes}].
Module['savedRecordings'] = function() {
  var found = [];
  var folder = '/save/recordings';
  try {
    FS.readdir(folder).forEach(function(name) {
      if (name.endsWith('.bvrec')) {
        found.push({name: name, bytes: FS.readFile(folder + '/' + name)});
      }
    });
  } catch (e) {
    // No recordings yet.
  }
  return found;
};

Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  var kept = sessionStorage.getItem(REPLAY_KEY);
  if (kept !== null) {
    var text = atob(kept);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) {
      bytes[i] = text.charCodeAt(i);
    }
    FS.writeFile(REPLAY_FILE, bytes);
  }
  FS.mkdir('/save');
  FS.symlink('/app/program', '/proc/self/exe');
  Module['storageFolder'] = '/save';
  // A file stored without its folder (a recording kept by an earlier page,
  // which stored the file alone) still comes back: its folder is made
  // first, instead of the whole storage failing to load.
  var storeLocalEntry = IDBFS.storeLocalEntry;
  IDBFS.storeLocalEntry = function(path, entry, callback) {
    if (FS.isFile(entry['mode'])) {
      try {
        FS.mkdirTree(PATH.dirname(path));
      } catch (e) {
        // storeLocalEntry says what stands in the way.
      }
    }
    storeLocalEntry(path, entry, callback);
  };
  FS.mount(IDBFS, {}, '/save');
  FS.chdir('/save');
  Module['storageReady'] = false;
  addRunDependency('storage');
  FS.syncfs(true, function(error) {
    if (error) {
      err('brevane: the browser keeps no files for this page, so nothing will be saved: ' +
          error);
    } else {
      Module['storageReady'] = true;
    }
    removeRunDependency('storage');
  });
});

// The last frame shown, one line of text a row (bytes as Latin-1); '' until
// the program runs.
Module['screenText'] = function() {
  var text = '';
  if (!runtimeInitialized) {
    return text;
  }
  for (var at = Module['_bvScreenText'](); HEAPU8[at] !== 0; ++at) {
    text += String.fromCharCode(HEAPU8[at]);
  }
  return text;
};

// The frames of the last minute or so, in milliseconds: each frame's own
// work (from the step event to the drawing handed to the browser) and the
// time from one frame to the next; slowFrames counts the frames whose work
// took more than a frame's 33 ms.
Module['frameFigures'] = function() {
  if (!runtimeInitialized) {
    return {frames: 0, workMedian: 0, work99: 0, workMax: 0, intervalMedian: 0, slowFrames: 0};
  }
  var at = Module['_bvFrameFigures']() >> 3;
  return {
    frames: HEAPF64[at],
    workMedian: HEAPF64[at + 1],
    work99: HEAPF64[at + 2],
    workMax: HEAPF64[at + 3],
    intervalMedian: HEAPF64[at + 4],
    slowFrames: HEAPF64[at + 5],
  };
};

Module['resetFrameFigures'] = function() {
  if (runtimeInitialized) {
    Module['_bvResetFrameFigures']();
  }
};

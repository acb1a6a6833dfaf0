// The page's side of the browser platform, linked into the program's script
// (--js-library): the cell font as the page's canvas text draws it, and the
// changes to files that every tab of the page shares through the page's
// storage.
mergeInto(LibraryManager.library, {
  $BrowserCellFont: {
    // The name the page's canvas text knows the cell font by.
    family: 'brevane-cell',
    ready: false,
  },

  // Starts loading the cell font from the file system into the page's fonts;
  // 0, or -1 when the file is not there.
  bvLoadCellFont__deps: ['$BrowserCellFont'],
  bvLoadCellFont: function(path) {
    var bytes;
    try {
      bytes = FS.readFile(UTF8ToString(path));
    } catch (e) {
      return -1;
    }
    BrowserCellFont.ready = false;
    var face = new FontFace(BrowserCellFont.family, bytes);
    face.load().then(function() {
      document.fonts.add(face);
      BrowserCellFont.ready = true;
    }, function(error) {
      err('brevane: the cell font does not load: ' + error);
    });
    return 0;
  },

  // 1 once the cell font can draw.
  bvCellFontReady__deps: ['$BrowserCellFont'],
  bvCellFontReady: function() {
    return BrowserCellFont.ready ? 1 : 0;
  },

  // Rasterises the bold glyphs of the byte values into an atlas of
  // `columns` tiles a row, each glyph clipped to its tile with its pen and
  // baseline where given, and writes the atlas's coverage, one byte a pixel,
  // to `alpha`.
  bvRasteriseGlyphs__deps: ['$BrowserCellFont'],
  bvRasteriseGlyphs: function(alpha, width, height, tileWidth, tileHeight, columns, penX,
                              baseline, fontPixels) {
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var context = canvas.getContext('2d', {willReadFrequently: true});
    context.font = 'bold ' + fontPixels + 'px "' + BrowserCellFont.family + '"';
    context.textBaseline = 'alphabetic';
    context.fillStyle = '#fff';
    for (var code = 33; code < 256; ++code) {
      // No glyphs for the control codes; 160 is a space.
      if (code >= 127 && code <= 160) {
        continue;
      }
      var x = (code % columns) * tileWidth;
      var y = Math.floor(code / columns) * tileHeight;
      context.save();
      context.beginPath();
      context.rect(x, y, tileWidth, tileHeight);
      context.clip();
      context.fillText(String.fromCharCode(code), x + penX, y + baseline);
      context.restore();
    }
    var pixels = context.getImageData(0, 0, width, height).data;
    for (var i = 0, count = width * height; i < count; ++i) {
      HEAPU8[alpha + i] = pixels[4 * i + 3];
    }
  },

  // Whether the pointer shows over the canvas: it is hidden over the
  // picture only, not over the bars beside it.
  bvShowPointer: function(selector, shown) {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (canvas) {
      canvas.style.cursor = shown ? '' : 'none';
    }
  },

  // Whether the page has a touch screen (a phone, a tablet, a laptop with one).
  bvHasTouchScreen: function() {
    return (navigator.maxTouchPoints || 0) > 0 || 'ontouchstart' in window ? 1 : 0;
  },

  // What the page says to the player, in the player's words, in place of the
  // picture (Module.tellPlayer, the page's): why the game cannot go on, or
  // that it is paused. An empty text says nothing.
  bvTellPlayer: function(text) {
    if (Module['tellPlayer']) {
      Module['tellPlayer'](UTF8ToString(text));
    }
  },

  // The game has ended: the page thanks the player and, at the next key or
  // tap, asks for another game (bvAnotherGameAsked).
  $BrowserAnotherGame: {asked: false},
  bvOfferAnotherGame__deps: ['$BrowserAnotherGame'],
  bvOfferAnotherGame: function() {
    BrowserAnotherGame.asked = false;
    if (Module['tellPlayer']) {
      Module['tellPlayer']('thanks for playing: press a key or tap to play again');
    }
    var ask = function(event) {
      // The browser's own shortcuts stay the browser's.
      if (event.type === 'keydown' && (event.ctrlKey || event.altKey || event.metaKey)) {
        return;
      }
      event.preventDefault();
      window.removeEventListener('keydown', ask, true);
      window.removeEventListener('pointerdown', ask, true);
      BrowserAnotherGame.asked = true;
      if (Module['tellPlayer']) {
        Module['tellPlayer']('');
      }
    };
    window.addEventListener('keydown', ask, true);
    window.addEventListener('pointerdown', ask, true);
  },
  bvAnotherGameAsked__deps: ['$BrowserAnotherGame'],
  bvAnotherGameAsked: function() {
    return BrowserAnotherGame.asked ? 1 : 0;
  },

  // A text field kept out of sight for the initials: a phone shows its own
  // keyboard only for a text field focused by a tap, and sends what is
  // typed there as inserted text, not key presses. What it inserts comes to
  // the program a character at a time (_bvTypeCharacter); a key press the
  // program took as a key (a desktop keyboard's) inserts nothing, as the page
  // takes it. The field holds one space, so that a backspace always has
  // something to delete and says so; a phone's enter submits the field's
  // form.
  $BrowserTextEntry: {
    field: null,
    wanted: false,
    KEEP: ' ',

    make: function() {
      if (BrowserTextEntry.field) {
        return BrowserTextEntry.field;
      }
      var form = document.createElement('form');
      form.id = 'text-entry-form';
      form.style.cssText = 'position:fixed;left:0;bottom:0;width:1px;height:1px;' +
                           'overflow:hidden;opacity:0;pointer-events:none;';
      var field = document.createElement('input');
      field.id = 'text-entry';
      field.type = 'text';
      field.setAttribute('autocomplete', 'off');
      field.setAttribute('autocorrect', 'off');
      field.setAttribute('autocapitalize', 'characters');
      field.setAttribute('spellcheck', 'false');
      field.setAttribute('enterkeyhint', 'done');
      field.setAttribute('aria-label', 'your initials');
      // At 16 px a phone does not zoom in on the field it focuses.
      field.style.cssText = 'font-size:16px;width:1px;height:1px;border:0;padding:0;';
      form.appendChild(field);
      document.body.appendChild(form);
      var type = function(code) {
        Module['_bvTypeCharacter'](code);
      };
      var settle = function() {
        field.value = BrowserTextEntry.KEEP;
        field.setSelectionRange(1, 1);
      };
      field.addEventListener('focus', settle);
      field.addEventListener('input', function(event) {
        var text = field.value;
        if (text.length < BrowserTextEntry.KEEP.length) {
          type(8);
        } else {
          // Wherever the caret was, what is there besides the space kept.
          var typed = text.replace(BrowserTextEntry.KEEP, '');
          for (var i = 0; i < typed.length; ++i) {
            type(typed.charCodeAt(i));
          }
        }
        if (event.inputType === 'insertLineBreak') {
          type(10);
        }
        settle();
      });
      form.addEventListener('submit', function(event) {
        event.preventDefault();
        type(10);
      });
      BrowserTextEntry.field = field;
      return field;
    },
  },

  // Whether the game waits for typed text: a tap then brings up the
  // keyboard (bvFocusTextEntry); no longer, and the keyboard goes.
  bvSetTextEntry__deps: ['$BrowserTextEntry'],
  bvSetTextEntry: function(wanted) {
    BrowserTextEntry.wanted = !!wanted;
    var field = BrowserTextEntry.make();
    if (!wanted && document.activeElement === field) {
      field.blur();
    }
  },

  // Within a tap: the field takes the focus while the game waits for text.
  bvFocusTextEntry__deps: ['$BrowserTextEntry'],
  bvFocusTextEntry: function() {
    if (BrowserTextEntry.wanted) {
      BrowserTextEntry.make().focus({preventScroll: true});
    }
  },

  // Shows or hides the canvas as the window opens or closes; a closed window
  // is the page's to explain (Module.onWindowClosed).
  bvShowWindow: function(selector, shown) {
    var canvas = document.querySelector(UTF8ToString(selector));
    if (canvas) {
      canvas.style.visibility = shown ? '' : 'hidden';
    }
    if (!shown && Module['onWindowClosed']) {
      Module['onWindowClosed']();
    }
  },

  // Every tab of the page keeps the working directory in memory, loaded
  // from the page's storage (IndexedDB) when it opened. A change to a file
  // that tabs share (the high-score table) is made under a Web Lock that
  // all of them take (navigator.locks), with the file brought in afresh
  // from the storage first and stored before the lock goes, so that no tab
  // writes over a row another one saved. Only the files named are read and
  // stored: the rest of the directory, another tab's files included, is
  // left as it is. Every step has a time limit, and a store that fails
  // (the storage is full, a transaction is aborted) says so instead of
  // leaving the game waiting.
  $BrowserSharedFiles__deps: ['$FS', '$IDBFS', '$PATH_FS'],
  $BrowserSharedFiles: {
    lockName: 'brevane-shared-files',
    // Lets go of the lock the change begun last holds; null when none.
    releaseLock: null,
    // The lock is let go once a store settles, but never kept longer than
    // this: a transaction that neither completes nor aborts must not keep
    // every other tab from saving for good.
    longestStoreMs: 30000,
    warnedNoLocks: false,

    withTimeout: function(promise, ms, what) {
      return new Promise(function(resolve, reject) {
        var timer = setTimeout(function() {
          reject(new Error(what + ' took more than ' + ms + ' ms'));
        }, Math.max(0, ms));
        promise.then(function(value) {
          clearTimeout(timer);
          resolve(value);
        }, function(error) {
          clearTimeout(timer);
          reject(error);
        });
      });
    },

    // The storage's database, as IDBFS keeps it for the working directory.
    database: function() {
      return new Promise(function(resolve, reject) {
        IDBFS.getDB(Module['storageFolder'], function(error, db) {
          if (error) {
            reject(error instanceof Error ? error : new Error(String(error)));
          } else {
            resolve(db);
          }
        });
      });
    },

    // Resolves with the function that lets go of the lock once every tab's
    // lock is this one's; null where the page has no Web Locks (a page not
    // served from a secure origin), where tabs' changes may then cross.
    lock: function(waitMs) {
      if (!navigator.locks) {
        if (!BrowserSharedFiles.warnedNoLocks) {
          BrowserSharedFiles.warnedNoLocks = true;
          console.warn('brevane: this page has no Web Locks (is it served over https or from ' +
                       'localhost?): saves of two tabs at once may cross');
        }
        return Promise.resolve(null);
      }
      var controller = new AbortController();
      var timer = setTimeout(function() { controller.abort(); }, waitMs);
      return new Promise(function(resolve, reject) {
        navigator.locks.request(BrowserSharedFiles.lockName, {signal: controller.signal},
                                function() {
          clearTimeout(timer);
          // Held until the promise given back settles.
          return new Promise(function(release) { resolve(release); });
        }).catch(function(error) {
          clearTimeout(timer);
          reject(error && error.name === 'AbortError'
                     ? new Error('another tab held the lock for more than ' + waitMs + ' ms')
                     : error);
        });
      });
    },

    // The transaction's end: its completion, or why it failed.
    settled: function(transaction) {
      return new Promise(function(resolve, reject) {
        transaction.oncomplete = function() { resolve(); };
        transaction.onabort = function() {
          reject(transaction.error || new Error('the storage aborted the change'));
        };
      });
    },

    // Brings `paths` in from the storage: each as stored, or gone when the
    // storage holds none.
    pull: function(db, paths) {
      var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readonly');
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      var entries = {};
      paths.forEach(function(path) {
        var request = store.get(path);
        request.onsuccess = function() { entries[path] = request.result; };
      });
      return BrowserSharedFiles.settled(transaction).then(function() {
        paths.forEach(function(path) {
          if (entries[path]) {
            IDBFS.storeLocalEntry(path, entries[path], function(error) {
              if (error) {
                throw error;
              }
            });
          } else if (FS.analyzePath(path).exists) {
            FS.unlink(path);
          }
        });
      });
    },

    // Stores `paths` in one transaction: each as it stands, or gone from the
    // storage when it no longer exists.
    push: function(db, paths) {
      var transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      var store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      var done = BrowserSharedFiles.settled(transaction);
      try {
        paths.forEach(function(path) {
          if (!FS.analyzePath(path).exists) {
            store.delete(path);
            return;
          }
          IDBFS.loadLocalEntry(path, function(error, entry) {
            if (error) {
              throw error;
            }
            store.put(entry, path);
          });
        });
      } catch (error) {
        transaction.abort();
        return done.then(function() { throw error; }, function() { throw error; });
      }
      return done;
    },

    // Every change of this tab waits for the one before it to end: two
    // changes of one tab must not wait for each other's lock. (A promise,
    // once the first change has begun.)
    idle: null,
    // Ends the change under way (lets the next one begin).
    changeEnded: null,
    // The steps started and not yet asked for: {state: 0 pending, 1 done,
    // -1 failed, error}.
    steps: {},
    lastStep: 0,

    // The next change of this tab: `work` runs once the one before has
    // ended, and the change ends when `ended` is called.
    nextChange: function(work) {
      var before = BrowserSharedFiles.idle || Promise.resolve();
      var ended;
      BrowserSharedFiles.idle = new Promise(function(resolve) { ended = resolve; });
      return before.then(function() {
        BrowserSharedFiles.changeEnded = ended;
        return work();
      });
    },

    endChange: function() {
      var ended = BrowserSharedFiles.changeEnded;
      BrowserSharedFiles.changeEnded = null;
      if (ended) {
        ended();
      }
    },

    begin: function(paths, waitMs) {
      return BrowserSharedFiles.nextChange(function() {
        if (!Module['storageReady']) {
          throw new Error('the browser keeps no files for this page');
        }
        var deadline = Date.now() + waitMs;
        return BrowserSharedFiles.lock(waitMs).then(function(release) {
          var pulled = BrowserSharedFiles.database().then(function(db) {
            return BrowserSharedFiles.pull(db, paths);
          });
          return BrowserSharedFiles.withTimeout(pulled, deadline - Date.now(),
                                                'bringing the files in from the storage')
              .then(function() {
                BrowserSharedFiles.releaseLock = release;
              }, function(error) {
                if (release) {
                  release();
                }
                throw error;
              });
        });
      }).catch(function(error) {
        BrowserSharedFiles.endChange();
        throw error;
      });
    },

    end: function(paths, waitMs, keepAlso) {
      var release = BrowserSharedFiles.releaseLock || function() {};
      BrowserSharedFiles.releaseLock = null;
      var letGoOfAll = function() {
        release();
        BrowserSharedFiles.endChange();
      };
      if (!paths.length) {
        letGoOfAll();
        return Promise.resolve();
      }
      var stored = BrowserSharedFiles.database().then(function(db) {
        return BrowserSharedFiles.push(db, paths);
      });
      // The lock goes once the store has settled, whatever this change waits
      // for: a store that ends late must not land over another tab's.
      var letGo = setTimeout(letGoOfAll, BrowserSharedFiles.longestStoreMs);
      stored.then(function() {
        clearTimeout(letGo);
        letGoOfAll();
        // The tab's own files (its log) ride along, unawaited.
        if (keepAlso.length) {
          BrowserSharedFiles.database().then(function(db) {
            return BrowserSharedFiles.push(db, keepAlso);
          }).catch(function() {});
        }
      }, function() {
        clearTimeout(letGo);
        letGoOfAll();
      });
      return BrowserSharedFiles.withTimeout(stored, waitMs, 'storing the files');
    },

    // A store with no change begun: a change of its own, with nothing
    // brought in.
    storeAlone: function(paths, waitMs, keepAlso) {
      return BrowserSharedFiles.nextChange(function() {
        if (!Module['storageReady']) {
          throw new Error('the browser keeps no files for this page');
        }
        var deadline = Date.now() + waitMs;
        return BrowserSharedFiles.lock(waitMs).then(function(release) {
          BrowserSharedFiles.releaseLock = release;
          return BrowserSharedFiles.end(paths, Math.max(0, deadline - Date.now()), keepAlso);
        });
      }).catch(function(error) {
        BrowserSharedFiles.endChange();
        throw error;
      });
    },

    // Starts a step; its number, for bvSharedStep.
    startStep: function(promise) {
      var step = ++BrowserSharedFiles.lastStep;
      var entry = {state: 0, error: ''};
      BrowserSharedFiles.steps[step] = entry;
      promise.then(function() {
        entry.state = 1;
      }, function(failure) {
        var message = failure && failure.message ? failure.message : String(failure);
        if (failure && failure.name && failure.name !== 'Error' &&
            message.indexOf(failure.name) < 0) {
          message = failure.name + ': ' + message;
        }
        entry.state = -1;
        entry.error = message;
      });
      return step;
    },

    // Absolute paths, as the storage knows the files, from the program's
    // text of paths a line each (relative ones are in the working directory).
    paths: function(text) {
      return UTF8ToString(text).split('\n').filter(function(path) {
        return path.length > 0;
      }).map(function(path) { return PATH_FS.resolve(path); });
    },
  },

  // Begins a change to the shared files named in `paths` (a path a line),
  // without waiting: the step's number. It is done once this tab holds the
  // lock and has them as stored.
  bvStartSharedChange__deps: ['$BrowserSharedFiles'],
  bvStartSharedChange: function(paths, waitMs) {
    return BrowserSharedFiles.startStep(
        BrowserSharedFiles.begin(BrowserSharedFiles.paths(paths), waitMs));
  },

  // Ends it (or, with none begun, makes a change of its own), without
  // waiting: the step's number, done once the storage holds `paths`; `keep`
  // (the tab's own files) is stored after them, unawaited.
  bvStartSharedStore__deps: ['$BrowserSharedFiles'],
  bvStartSharedStore: function(paths, keep, waitMs) {
    var stored = BrowserSharedFiles.paths(paths);
    var kept = BrowserSharedFiles.paths(keep);
    var begun = BrowserSharedFiles.changeEnded !== null;
    return BrowserSharedFiles.startStep(
        begun ? BrowserSharedFiles.end(stored, waitMs, kept)
              : BrowserSharedFiles.storeAlone(stored, waitMs, kept));
  },

  // How a step stands: 0 while the storage works on it, 1 done, -1 failed
  // with the reason in `error`; a step is forgotten once it has ended.
  bvSharedStep__deps: ['$BrowserSharedFiles'],
  bvSharedStep: function(step, error, errorSize) {
    var entry = BrowserSharedFiles.steps[step];
    if (!entry) {
      stringToUTF8('no such step of a shared change', error, errorSize);
      return -1;
    }
    if (entry.state !== 0) {
      delete BrowserSharedFiles.steps[step];
      if (entry.state < 0) {
        stringToUTF8(entry.error, error, errorSize);
      }
    }
    return entry.state;
  },
});

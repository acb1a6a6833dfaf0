// The page's side of the browser platform, linked into the program's script
// (--js-library): the cell font as the page's canvas text draws it, and
// whether the page's storage holds the working directory.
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

  // 1 when the working directory is kept in the page's storage (pre.js).
  bvStorageReady: function() {
    return Module['storageReady'] ? 1 : 0;
  },
});

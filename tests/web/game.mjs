// What the browser tests and measurements share: Chromium as CI runs it, and
// the game as its page shows it through the test hook Module.screenText()
// (the last frame's character cells, one line a row).
import process from 'node:process';
import puppeteer from 'puppeteer-core';

export const TITLE = 'p e l l u n';
// The owl's glyph by facing, and its hop by facing (one map tile: two
// columns sideways, one row up or down).
export const OWL = '^>v<';
export const HOP = [[0, -1], [2, 0], [0, 1], [-2, 0]];

export function fail(message) {
  throw new Error(message);
}

// Debian's Chromium, headless, drawing WebGL with SwiftShader.
export function launchChromium(options) {
  const args = ['--enable-unsafe-swiftshader', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run',
                '--no-default-browser-check'];
  // Chromium refuses its sandbox to root (CI runs as root).
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    ...options,
  });
}

// The browsers a test has open, so that every one is closed at its end,
// whatever happens on the way.
export class OpenBrowsers {
  constructor() {
    this.open = new Set();
  }

  async launch(options) {
    const browser = await launchChromium(options);
    this.open.add(browser);
    return browser;
  }

  async close(browser) {
    this.open.delete(browser);
    await browser.close();
  }

  async closeAll() {
    for (const browser of this.open) {
      await browser.close().catch(() => {});
    }
    this.open.clear();
  }
}

export async function screenText(page) {
  return page.evaluate(() => typeof Module !== 'undefined' && Module.screenText ?
                                 Module.screenText() : '');
}

// Reads `read()` every 50 ms until it satisfies `test`, and returns it; fails
// after `timeout` ms with `complaint(last reading)`.
export async function waitUntil(read, test, complaint, timeout) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await read();
    if (test(value)) {
      return value;
    }
    if (Date.now() > deadline) {
      fail(complaint(value));
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Waits until the screen satisfies `test`; returns the screen's text.
export async function waitForScreen(page, test, what, timeout = 10000) {
  return waitUntil(() => screenText(page), test,
                   (text) => `waited ${timeout / 1000} s for ${what}; the screen shows:\n${text}`,
                   timeout);
}

// Waits until the game has drawn `count` more frames. Polled by time: a tab
// behind another has no animation frames to poll by.
export async function framesPass(page, count) {
  const at = await framesShown(page);
  await page.waitForFunction((from, more) => Module.frameFigures().frames > from + more,
                             {polling: 50}, at, count);
}

// The owl on the map rows (the top row is its status line): its cell and
// facing, or null unless exactly one owl glyph shows.
export function findOwl(text) {
  const rows = text.split('\n');
  let owl = null;
  for (let row = 1; row < rows.length; ++row) {
    for (let column = 0; column < rows[row].length; ++column) {
      const facing = OWL.indexOf(rows[row][column]);
      if (facing >= 0) {
        if (owl) {
          return null;
        }
        owl = {column, row, facing};
      }
    }
  }
  return owl;
}

// What lies one hop from the owl in a facing: '#' a tree, '@' a seed, 'E'
// the exit, '}' a bug, ' ' open ground.
export function ahead(text, owl, facing) {
  const rows = text.split('\n');
  const [dx, dy] = HOP[facing];
  const row = rows[owl.row + dy] || '';
  return row[owl.column + dx] || '#';
}

export const dead = (text) => text.includes('you died!');

// The map builder shows its stage in the middle of the screen until the map
// is done; the owl is placed on its start tile only then.
export const BUILDING = ['generating map!', 'waiting for thread exit!', 'map generation done!',
                         'waiting for build start!', 'building map!', 'map building done!',
                         'sending event!'];
export const mapReady = (text) =>
  findOwl(text) !== null && !BUILDING.some((stage) => text.includes(stage));

// How a test plays: the keys of a keyboard, or (tests/web/phone.mjs) the
// touches of a phone. Each is an action on the page.
export const KEYBOARD = {
  right: (page) => page.keyboard.press('d'),
  left: (page) => page.keyboard.press('a'),
  hop: (page) => page.keyboard.press('w'),
};

// Turns the owl to `facing` with d (right) and a (left).
export async function turn(page, owl, facing, controls = KEYBOARD) {
  const right = (facing - owl.facing + 4) % 4;
  const presses = right === 3 ? [controls.left] : Array(right).fill(controls.right);
  for (const press of presses) {
    await press(page);
  }
  const text = await waitForScreen(page, (t) => dead(t) || findOwl(t)?.facing === facing,
                                   `the owl to face ${OWL[facing]}`);
  return dead(text) ? null : findOwl(text);
}

export async function framesShown(page) {
  return page.evaluate(() => Module.frameFigures().frames);
}

// One hop in the owl's facing; the screen after it. The owl takes no hop in
// the few frames after the last one, so a press that five frames later has
// not moved it was too early, and is made again.
export async function hop(page, owl, controls = KEYBOARD) {
  const hopped = (t) => {
    const moved = findOwl(t);
    return dead(t) || (moved && (moved.column !== owl.column || moved.row !== owl.row));
  };
  const deadline = Date.now() + 10000;
  for (;;) {
    const pressedAt = await framesShown(page);
    await controls.hop(page);
    let text;
    do {
      await new Promise((resolve) => setTimeout(resolve, 50));
      text = await screenText(page);
      if (hopped(text)) {
        return text;
      }
    } while (await framesShown(page) < pressedAt + 5);
    if (Date.now() > deadline) {
      fail(`waited 10 s for the owl to hop; the screen shows:\n${text}`);
    }
  }
}


// Records every error the page logs (console errors, uncaught errors, failed
// requests, HTTP errors) in `problems`.
export function recordProblems(page, problems) {
  page.on('console', (message) => {
    if (message.type() === 'error') {
      problems.push(`console error: ${message.text()}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  page.on('response', (response) => {
    if (response.status() >= 400) {
      problems.push(`HTTP ${response.status()}: ${response.url()}`);
    }
  });
}

// How many hops the owl is from the first thing in a facing that is not open
// ground or a seed, when that is a tree or a bug; null when it is the exit,
// the screen's edge or the status line.
function hopsToDeath(text, owl, facing) {
  const rows = text.split('\n');
  const [dx, dy] = HOP[facing];
  for (let hops = 1; ; ++hops) {
    const row = owl.row + hops * dy;
    const thing = row >= 1 ? (rows[row] || '')[owl.column + hops * dx] : undefined;
    if (thing === ' ' || thing === '@') {
      continue;
    }
    return thing === '#' || thing === '}' ? hops : null;
  }
}

// Flies the owl into a tree (or a bug): straight at the nearest one in line,
// or, with none in line, a hop in a random open facing (never the exit,
// which would start a new map).
export async function die(page, controls = KEYBOARD) {
  for (let step = 0; step < 200; ++step) {
    const text = await waitForScreen(page, (t) => dead(t) || mapReady(t), 'the owl on its map');
    if (dead(text)) {
      return;
    }
    let owl = findOwl(text);
    const distances = [0, 1, 2, 3].map((f) => hopsToDeath(text, owl, f));
    let facing = -1;
    distances.forEach((hops, f) => {
      if (hops !== null && (facing < 0 || hops < distances[facing])) {
        facing = f;
      }
    });
    if (facing < 0) {
      const open = [0, 1, 2, 3].filter((f) => [' ', '@'].includes(ahead(text, owl, f)));
      facing = open[Math.floor(Math.random() * open.length)];
    }
    owl = await turn(page, owl, facing, controls);
    if (owl) {
      await hop(page, owl, controls);
    }
  }
  fail('the owl did not die in 200 hops');
}

// The death screen takes keys only after a moment: the first initial is
// typed until it shows, then the others (Enter is left to the caller).
export async function typeInitials(page, initials) {
  const typed = (count) => (t) => t.includes(`your initials: ${initials.slice(0, count)
                                                               .split('').join(' ')}`);
  await waitForScreen(page, (t) => t.includes('your initials: _ _ _'),
                      'the initials to be asked for');
  const deadline = Date.now() + 10000;
  while (!typed(1)(await screenText(page))) {
    if (Date.now() > deadline) {
      fail('the death screen takes no initials');
    }
    await page.keyboard.press(initials[0].toLowerCase());
    // Counted in frames, not time: a slow machine's frames come late, and a
    // key pressed again before the first was drawn types the letter twice.
    await framesPass(page, 6);
  }
  await page.keyboard.type(initials.slice(1).toLowerCase());
  await waitForScreen(page, typed(initials.length), `the initials ${initials}`);
}

// What the browser's storage holds of the high-score table ('' for none).
export async function storedTable(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const open = indexedDB.open('/save');
    open.onerror = () => reject(open.error);
    open.onsuccess = () => {
      const db = open.result;
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA')
                      .get('/save/highscores.csv');
      get.onerror = () => reject(get.error);
      get.onsuccess = () => {
        db.close();
        resolve(get.result ? new TextDecoder().decode(get.result.contents) : '');
      };
    };
  }));
}

// The game's picture on the page's canvas, as the game letterboxes it: its
// rectangle in device pixels of the canvas, and the same in CSS pixels of
// the page.
export const PICTURE = {width: 1472, height: 960, columns: 115, rows: 30};
export async function pictureOnThePage(page) {
  const canvas = await page.evaluate(() => {
    const element = document.getElementById('canvas');
    const box = element.getBoundingClientRect();
    return {width: element.width, height: element.height, left: box.left, top: box.top,
            ratio: element.width / box.width};
  });
  const wide = canvas.width * PICTURE.height >= canvas.height * PICTURE.width;
  const width = wide ? Math.round(canvas.height * PICTURE.width / PICTURE.height) : canvas.width;
  const height = wide ? canvas.height : Math.round(canvas.width * PICTURE.height / PICTURE.width);
  const device = {left: Math.floor((canvas.width - width) / 2),
                  top: Math.floor((canvas.height - height) / 2), width, height};
  const css = {left: canvas.left + device.left / canvas.ratio,
               top: canvas.top + device.top / canvas.ratio,
               width: width / canvas.ratio, height: height / canvas.ratio};
  return {canvas, device, css};
}

// The middle of a character cell, in CSS pixels of the page.
export async function cellOnThePage(page, column, row) {
  const {css} = await pictureOnThePage(page);
  return {x: css.left + (column + 0.5) * css.width / PICTURE.columns,
          y: css.top + (row + 0.5) * css.height / PICTURE.rows};
}

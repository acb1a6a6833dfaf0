// Plays the browser build in Debian's headless Chromium as a player would:
// the title appears, P starts a map, hops move the owl, the owl dies, the
// initials are typed, the table reaches the browser's storage, and after a
// reload and after a restart of the browser the table still shows them. The
// page must log no error.
//
// The game's state is read from the page's test hook, Module.screenText():
// the last frame's character cells, one line a row.
//
//   node browser-test.mjs URL [--screenshot FILE]
//
// URL serves build-web/ (scripts/test-web.sh starts the server). With
// --screenshot, a picture of the forest in the browser is saved to FILE.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import puppeteer from 'puppeteer-core';

const url = process.argv[2];
const screenshotAt = process.argv.indexOf('--screenshot');
const screenshot = screenshotAt > 0 ? process.argv[screenshotAt + 1] : null;
if (!url) {
  console.error('usage: node browser-test.mjs URL [--screenshot FILE]');
  process.exit(2);
}

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const VIEWPORT = {width: 1280, height: 720};
const TITLE = 'p e l l u n';
const INITIALS = 'WEB';
// The owl's glyph by facing, and its hop by facing (one map tile: two
// columns sideways, one row up or down).
const OWL = '^>v<';
const HOP = [[0, -1], [2, 0], [0, 1], [-2, 0]];

const problems = [];
const browsers = new Set();
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'brevane-web-'));

function fail(message) {
  throw new Error(message);
}

async function launch() {
  const args = ['--enable-unsafe-swiftshader', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run',
                '--no-default-browser-check'];
  // Chromium refuses its sandbox to root (CI runs as root).
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args,
    userDataDir,
    defaultViewport: VIEWPORT,
  });
  browsers.add(browser);
  return browser;
}

async function close(browser) {
  browsers.delete(browser);
  await browser.close();
}

// A new page on the game, every error it logs recorded.
async function openGame(browser) {
  const page = await browser.newPage();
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
  const started = Date.now();
  await page.goto(url);
  await waitForScreen(page, (text) => text.includes(TITLE), 'the title screen', 30000);
  return {page, titleAfter: Date.now() - started};
}

async function screenText(page) {
  return page.evaluate(() => typeof Module !== 'undefined' && Module.screenText ?
                                 Module.screenText() : '');
}

// Waits until the screen satisfies `test`; returns the screen's text.
async function waitForScreen(page, test, what, timeout = 10000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const text = await screenText(page);
    if (test(text)) {
      return text;
    }
    if (Date.now() > deadline) {
      fail(`waited ${timeout / 1000} s for ${what}; the screen shows:\n${text}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The owl on the map rows (the top row is its status line): its cell and
// facing, or null unless exactly one owl glyph shows.
function findOwl(text) {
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
function ahead(text, owl, facing) {
  const rows = text.split('\n');
  const [dx, dy] = HOP[facing];
  const row = rows[owl.row + dy] || '';
  return row[owl.column + dx] || '#';
}

const dead = (text) => text.includes('you died!');

// The map builder shows its stage in the middle of the screen until the map
// is done; the owl is placed on its start tile only then.
const BUILDING = ['generating map!', 'waiting for thread exit!', 'map generation done!',
                  'waiting for build start!', 'building map!', 'map building done!',
                  'sending event!'];
const mapReady = (text) => findOwl(text) !== null && !BUILDING.some((t) => text.includes(t));

// Turns the owl to `facing` with d (right) and a (left).
async function turn(page, owl, facing) {
  const right = (facing - owl.facing + 4) % 4;
  const presses = right === 3 ? ['a'] : Array(right).fill('d');
  for (const key of presses) {
    await page.keyboard.press(key);
  }
  const text = await waitForScreen(page, (t) => dead(t) || findOwl(t)?.facing === facing,
                                   `the owl to face ${OWL[facing]}`);
  return dead(text) ? null : findOwl(text);
}

async function framesShown(page) {
  return page.evaluate(() => Module.frameFigures().frames);
}

// One hop in the owl's facing; the screen after it. The owl takes no hop in
// the few frames after the last one, so a press that five frames later has
// not moved it was too early, and is made again.
async function hop(page, owl) {
  const hopped = (t) => {
    const moved = findOwl(t);
    return dead(t) || (moved && (moved.column !== owl.column || moved.row !== owl.row));
  };
  const deadline = Date.now() + 10000;
  for (;;) {
    const pressedAt = await framesShown(page);
    await page.keyboard.press('w');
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

// Hops the owl onto open ground twice, checking where it lands.
async function hopAround(page) {
  for (let hops = 0; hops < 2; ++hops) {
    const text = await screenText(page);
    let owl = findOwl(text);
    const facing = [0, 1, 2, 3].find((f) => ahead(text, owl, f) === ' ');
    if (facing === undefined) {
      return;
    }
    owl = await turn(page, owl, facing);
    if (!owl) {
      return;
    }
    const after = await hop(page, owl);
    const landed = findOwl(after);
    if (dead(after)) {
      return;
    }
    const [dx, dy] = HOP[facing];
    if (landed.column !== owl.column + dx || landed.row !== owl.row + dy) {
      fail(`the owl hopped from ${owl.column},${owl.row} to ${landed.column},${landed.row}`);
    }
  }
}

// Flies the owl into a tree (or a bug), walking the open ground until one is
// next to it.
async function die(page) {
  for (let step = 0; step < 200; ++step) {
    const text = await waitForScreen(page, (t) => dead(t) || mapReady(t), 'the owl on its map');
    if (dead(text)) {
      return;
    }
    let owl = findOwl(text);
    const around = [0, 1, 2, 3].map((f) => ahead(text, owl, f));
    let facing = around.findIndex((thing) => thing === '#' || thing === '}');
    if (facing < 0) {
      // Open ground or seeds; never the exit, which would start a new map.
      const open = [0, 1, 2, 3].filter((f) => around[f] === ' ' || around[f] === '@');
      facing = open[step % open.length];
    }
    owl = await turn(page, owl, facing);
    if (owl) {
      await hop(page, owl);
    }
  }
  fail('the owl did not die in 200 hops');
}

// The death screen takes keys only after a moment: the first initial is
// typed until it shows, then the others.
async function typeInitials(page) {
  const typed = (count) => (t) => t.includes(`your initials: ${INITIALS.slice(0, count)
                                                               .split('').join(' ')}`);
  await waitForScreen(page, (t) => t.includes('your initials: _ _ _'),
                      'the initials to be asked for');
  const deadline = Date.now() + 10000;
  while (!typed(1)(await screenText(page))) {
    if (Date.now() > deadline) {
      fail('the death screen takes no initials');
    }
    await page.keyboard.press(INITIALS[0].toLowerCase());
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
  await page.keyboard.type(INITIALS.slice(1).toLowerCase());
  await waitForScreen(page, typed(INITIALS.length), `the initials ${INITIALS}`);
}

// What the browser's storage holds of the high-score table.
async function storedTable(page) {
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

async function tableShowsInitials(page, when) {
  await page.keyboard.press('h');
  await waitForScreen(page, (t) => t.includes('rank   name') && t.includes(` ${INITIALS} `),
                      `the high-score table with ${INITIALS} ${when}`);
}

async function main() {
  let browser = await launch();
  let {page, titleAfter} = await openGame(browser);
  console.log(`browser test: the title screen after ${titleAfter} ms`);

  await page.keyboard.press('p');
  await waitForScreen(page, (t) => mapReady(t) && !t.includes(TITLE), 'the forest', 20000);
  if (screenshot) {
    await page.screenshot({path: screenshot});
    console.log(`browser test: screenshot in ${screenshot}`);
  }
  await hopAround(page);
  await die(page);
  await typeInitials(page);
  await page.keyboard.press('Enter');
  // The save counts as done only once the storage holds it, so by the time
  // the screen moves on the table must be there.
  await waitForScreen(page, (t) => t.includes('press any key to return'), 'the saved run');
  const stored = await storedTable(page);
  if (!stored.includes(`${INITIALS},`)) {
    fail(`the browser's storage does not hold the saved run: '${stored}'`);
  }
  await page.keyboard.press('Enter');
  await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen after the run');
  const figures = await page.evaluate(() => Module.frameFigures());

  await page.reload();
  await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen after a reload', 30000);
  await tableShowsInitials(page, 'after a reload');
  await close(browser);

  browser = await launch();
  ({page} = await openGame(browser));
  await tableShowsInitials(page, 'after a restart of the browser');
  await close(browser);

  if (problems.length) {
    fail(`the page logged errors:\n  ${problems.join('\n  ')}`);
  }
  console.log(`browser test: frames ${figures.frames}, work median ` +
              `${figures.workMedian.toFixed(2)} ms, 99th percentile ` +
              `${figures.work99.toFixed(2)} ms, interval median ` +
              `${figures.intervalMedian.toFixed(1)} ms`);
  console.log('browser test: passed');
}

try {
  await main();
} catch (error) {
  console.error(`browser test: FAILED: ${error.stack}`);
  if (problems.length) {
    console.error(`  the page also logged:\n  ${problems.join('\n  ')}`);
  }
  process.exitCode = 1;
} finally {
  for (const browser of browsers) {
    await browser.close().catch(() => {});
  }
  fs.rmSync(userDataDir, {recursive: true, force: true});
}

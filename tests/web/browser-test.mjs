// Plays the browser build in Debian's headless Chromium as a player would:
// the title appears, P starts a map, hops move the owl, the owl dies, the
// initials are typed, the table reaches the browser's storage, and after a
// reload and after a restart of the browser the table still shows them. The
// page must log no error.
//
// The game's state is read from the page's test hook, Module.screenText():
// the last frame's character cells, one line a row.
//
// Then a phone plays it with touches alone (phone.mjs), and the page is
// tried as players try it (page.mjs: loading, failures, a hidden tab, the
// browser's keys, Quit, the top row at four sizes), in the same browser.
//
// The first page plays with ?seed=424242, which its death screen shows. With
// --desktop, the runs played in the page (with keys and with touches) are
// replayed by that desktop program from the recordings the page kept with
// their table rows; with --recordings,
// each recording of that folder (made on the desktop) is replayed in the
// page. Each must replay exactly.
//
//   node browser-test.mjs URL [--screenshot FILE] [--desktop PROGRAM] [--recordings FOLDER]
//
// URL serves build-web/ (scripts/test-web.sh starts the server). With
// --screenshot, a picture of the forest in the browser is saved to FILE.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';

import {ahead, dead, die, fail, findOwl, HOP, hop, mapReady, OpenBrowsers, recordProblems,
        screenText, storedTable, TITLE, turn, typeInitials, waitForScreen} from './game.mjs';
import {thePageAsPlayersExpectIt} from './page.mjs';
import {PHONE, playOnAPhone} from './phone.mjs';
import {savedRecordings, verifyInThePage, verifyOnTheDesktop} from './replays.mjs';

const url = process.argv[2];
const option = (name) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : null;
};
const screenshot = option('--screenshot');
const desktop = option('--desktop');
const desktopRecordings = option('--recordings');
if (!url) {
  console.error('usage: node browser-test.mjs URL [--screenshot FILE] [--desktop PROGRAM] ' +
                '[--recordings FOLDER]');
  process.exit(2);
}

const VIEWPORT = {width: 1280, height: 720};
const INITIALS = 'WEB';
// The run seed the first page plays with (?seed=N), shown on its death screen.
const RUN_SEED = 424242;

const problems = [];
const browsers = new OpenBrowsers();
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'brevane-web-'));

const launch = () => browsers.launch({userDataDir, defaultViewport: VIEWPORT});
const close = (browser) => browsers.close(browser);

// A new page on the game, every error it logs recorded.
async function openGame(browser, query = '') {
  const page = await browser.newPage();
  recordProblems(page, problems);
  const started = Date.now();
  await page.goto(url + query);
  await waitForScreen(page, (text) => text.includes(TITLE), 'the title screen', 30000);
  return {page, titleAfter: Date.now() - started};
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

// No audio before the first key press (the browser would keep it mute and
// complain); with it, Web Audio runs and holds the game's five sounds. AL is
// the OpenAL of emscripten's script.
async function audioStartsWithTheFirstKey(page) {
  const audio = () => page.evaluate(() => (typeof AL === 'undefined' || !AL.currentCtx) ? null : {
    state: AL.currentCtx.audioCtx.state,
    buffers: Object.values(AL.buffers).filter((buffer) => buffer && buffer.length > 0).length,
  });
  const before = await audio();
  if (before) {
    fail(`audio started before any key was pressed: ${JSON.stringify(before)}`);
  }
  await page.keyboard.press('p');
  const deadline = Date.now() + 5000;
  let after = await audio();
  while (!(after && after.state === 'running' && after.buffers >= 5)) {
    if (Date.now() > deadline) {
      fail(`audio did not start with the first key press: ${JSON.stringify(after)}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
    after = await audio();
  }
}

// A window of another size and pixel ratio: the canvas takes its pixels.
async function canvasFollowsTheWindow(page) {
  await page.setViewport({width: 700, height: 500, deviceScaleFactor: 2});
  await page.waitForFunction(() => {
    const canvas = document.getElementById('canvas');
    return canvas.width === 1400 && canvas.height === 1000;
  }, {timeout: 10000}).catch(() => fail('the canvas did not follow the window to 1400 x 1000'));
  if (screenshot) {
    await page.screenshot({path: screenshot.replace(/\.png$/, '-small.png')});
  }
  await page.setViewport(VIEWPORT);
}

async function tableShowsInitials(page, when) {
  await page.keyboard.press('h');
  await waitForScreen(page, (t) => t.includes('rank   name') && t.includes(` ${INITIALS} `),
                      `the high-score table with ${INITIALS} ${when}`);
}

async function main() {
  let browser = await launch();
  let {page, titleAfter} = await openGame(browser, `?seed=${RUN_SEED}`);
  console.log(`browser test: the title screen after ${titleAfter} ms`);

  await audioStartsWithTheFirstKey(page);
  await waitForScreen(page, (t) => mapReady(t) && !t.includes(TITLE), 'the forest', 20000);
  if (screenshot) {
    await page.screenshot({path: screenshot});
    console.log(`browser test: screenshot in ${screenshot}`);
  }
  await hopAround(page);
  await die(page);
  await waitForScreen(page, (t) => t.includes(`run seed: ${RUN_SEED}`),
                      `the death screen showing the run seed ${RUN_SEED} of ?seed=${RUN_SEED}`);
  await typeInitials(page, INITIALS);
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
  const recordings = await savedRecordings(page);
  if (recordings.length !== 1) {
    fail(`the table's row keeps ${recordings.length} recordings, not one`);
  }
  if (desktop) {
    for (const line of verifyOnTheDesktop(desktop, recordings, userDataDir)) {
      console.log(`browser test: the page's run on the desktop: ${line}`);
    }
  }
  await canvasFollowsTheWindow(page);
  const figures = await page.evaluate(() => Module.frameFigures());

  await page.reload();
  await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen after a reload', 30000);
  await tableShowsInitials(page, 'after a reload');
  await close(browser);

  browser = await launch();
  ({page} = await openGame(browser));
  await tableShowsInitials(page, 'after a restart of the browser');
  await page.close();
  const phone = await playOnAPhone(browser, url, problems);
  console.log(`browser test: played on a phone (${PHONE}) with touches alone`);
  if (phone.recordings.length !== 1) {
    fail(`the phone's run keeps ${phone.recordings.length} recordings, not one`);
  }
  if (desktop) {
    for (const line of verifyOnTheDesktop(desktop, phone.recordings, userDataDir)) {
      console.log(`browser test: the phone's run on the desktop: ${line}`);
    }
  }
  await thePageAsPlayersExpectIt(browser, url);
  console.log('browser test: the page loads, fails, pauses, quits and plays again as players ' +
              'expect, and its top row is whole at four sizes');
  if (desktopRecordings) {
    for (const name of fs.readdirSync(desktopRecordings).filter((n) => n.endsWith('.bvrec')).sort()) {
      const line = await verifyInThePage(browser, url, path.join(desktopRecordings, name));
      console.log(`browser test: ${name}, recorded on the desktop, in the page: ${line}`);
    }
  }
  await close(browser);

  if (problems.length) {
    fail(`the page logged errors:\n  ${problems.join('\n  ')}`);
  }
  console.log(`browser test: frames ${figures.frames}, work median ` +
              `${figures.workMedian.toFixed(2)} ms, 99th percentile ` +
              `${figures.work99.toFixed(2)} ms, interval median ` +
              `${figures.intervalMedian.toFixed(1)} ms`);
  const onThePhone = phone.figures;
  console.log(`browser test: on the phone, frames ${onThePhone.frames}, work median ` +
              `${onThePhone.workMedian.toFixed(2)} ms, 99th percentile ` +
              `${onThePhone.work99.toFixed(2)} ms, interval median ` +
              `${onThePhone.intervalMedian.toFixed(1)} ms ` +
              `(${(1000 / onThePhone.intervalMedian).toFixed(1)} frames a second)`);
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
  await browsers.closeAll();
  fs.rmSync(userDataDir, {recursive: true, force: true});
}

// The browser's storage as the high-score table's saves meet it, in Debian's
// headless Chromium:
//   - two tabs of the page in one browser, saving at the same moment and 3 s
//     apart: every tab's run is stored, none written over by another tab;
//   - the storage's quota exceeded: the save ends within a few seconds as a
//     failed one ("score not saved"), frames go on, and the table shown is
//     the one stored;
//   - no storage at all (indexedDB refused): the same, and the run is listed
//     neither on the death screen nor under High scores.
// Each case plays real runs to their death, as browser-test.mjs does.
//
//   node storage-test.mjs URL
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';

import {die, fail, OpenBrowsers, recordProblems, storedTable, TITLE, typeInitials,
        waitForScreen} from './game.mjs';

const url = process.argv[2];
if (!url) {
  console.error('usage: node storage-test.mjs URL');
  process.exit(2);
}

const VIEWPORT = {width: 1280, height: 720};
// The death screen's panel: 52 columns from column 31.
const PANEL_FIRST = 31;
const PANEL_LAST = 82;
// A failed save ends within the save's time limits (5 s) and a frame or two.
const SAVE_ENDS_MS = 7000;
// The message the page logs to the console when it has no storage at all.
const NO_STORAGE = 'the browser keeps no files for this page';

const browsers = new OpenBrowsers();
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'brevane-storage-'));
let profiles = 0;

// A browser of its own profile, so every case starts with empty storage.
const launch = () => browsers.launch({userDataDir: path.join(scratch, `profile-${profiles++}`),
                                      defaultViewport: VIEWPORT});
const close = (browser) => browsers.close(browser);

// The page as if it stood in a window of its own, in sight: a tab that is
// not the browser's front one would be hidden, and a hidden page pauses.
function alwaysInSight() {
  Object.defineProperty(document, 'hidden', {get: () => false});
  Object.defineProperty(document, 'visibilityState', {get: () => 'visible'});
  window.addEventListener('visibilitychange', (event) => event.stopImmediatePropagation(), true);
}

// A tab on the game at its title screen; what it logs goes to `problems`.
async function openTab(browser, problems, beforeLoad) {
  const page = await browser.newPage();
  recordProblems(page, problems);
  await page.evaluateOnNewDocument(alwaysInSight);
  if (beforeLoad) {
    await page.evaluateOnNewDocument(beforeLoad);
  }
  await page.goto(url);
  await waitForScreen(page, (text) => text.includes(TITLE), 'the title screen', 30000);
  return page;
}

// Starts a run and plays it to the initials prompt, the initials typed.
async function toThePrompt(page, initials) {
  await page.keyboard.press('p');
  await die(page);
  await typeInitials(page, initials);
}

const rowsOf = (table) => table.split('\n').filter((line) => /^[A-Z0-9-]{3},/.test(line));

// Saves in every tab (Enter), `apartMs` from one tab to the next; waits until
// each shows its result.
async function saveIn(pages, apartMs) {
  const saved = pages.map(async (page, i) => {
    await new Promise((resolve) => setTimeout(resolve, i * apartMs));
    await page.keyboard.press('Enter');
    return waitForScreen(page, (t) => t.includes('press any key to return'), 'the saved run',
                         apartMs * pages.length + SAVE_ENDS_MS);
  });
  return Promise.all(saved);
}

async function twoTabsKeepEveryRow() {
  const problems = [];
  const browser = await launch();
  const rounds = [{apartMs: 0, initials: ['TBA', 'TBB']}, {apartMs: 3000, initials: ['TBC', 'TBD']}];
  const expected = [];
  for (const {apartMs, initials} of rounds) {
    const tabs = [await openTab(browser, problems), await openTab(browser, problems)];
    // Played one after the other; the first waits at its prompt meanwhile.
    for (const [i, tab] of tabs.entries()) {
      await toThePrompt(tab, initials[i]);
    }
    const screens = await saveIn(tabs, apartMs);
    expected.push(...initials);
    const stored = rowsOf(await storedTable(tabs[0])).map((row) => row.slice(0, 3));
    for (const name of expected) {
      if (!stored.includes(name)) {
        fail(`saves ${apartMs} ms apart in two tabs: the storage lost ${name}: ${stored}`);
      }
    }
    // Each tab shows the place its run took in the table it saved into: the
    // later save's row stands there still, the earlier one's there or one
    // below, where the later run beat it.
    const moved = screens.map((text, i) => {
      const shown = /new high score! #(\d+)/.exec(text);
      if (!shown) {
        fail(`tab ${initials[i]} shows no rank after its save:\n${text}`);
      }
      return stored.indexOf(initials[i]) + 1 - Number(shown[1]);
    });
    if (moved.some((by) => by < 0 || by > 1) || Math.min(...moved) !== 0) {
      fail(`saves ${apartMs} ms apart: the tabs showed places ${moved} away from their rows ` +
           `in the stored table ${stored}`);
    }
    for (const tab of tabs) {
      await tab.close();
    }
    console.log(`storage test: two tabs ${apartMs} ms apart kept ${expected.length} rows`);
  }
  await close(browser);
  if (problems.length) {
    fail(`the page logged errors with two tabs:\n  ${problems.join('\n  ')}`);
  }
}

// The screen's row `row` holds a message beginning with `text` within the
// death screen's panel (the message ends where two spaces follow it).
function withinThePanel(screen, row, text) {
  const line = screen.split('\n')[row] || '';
  const first = line.indexOf(text);
  const end = line.indexOf('  ', first);
  const last = (end < 0 ? line.length : end) - 1;
  return first >= PANEL_FIRST && last <= PANEL_LAST;
}

// A save the storage cannot take: "score not saved" within a few seconds,
// frames going on, and no table listing the run the storage does not hold.
async function aFailedSaveEndsAndListsNothingUnstored(what, prepare, beforeLoad) {
  const problems = [];
  const browser = await launch();
  const page = await openTab(browser, problems, beforeLoad);
  await toThePrompt(page, 'QTA');
  await prepare(page);
  const pressed = Date.now();
  await page.keyboard.press('Enter');
  const screen = await waitForScreen(page, (t) => t.includes('score not saved'),
                                     `${what}: the failed save`, SAVE_ENDS_MS);
  const took = Date.now() - pressed;
  const frames = () => page.evaluate(() => Module.frameFigures().frames);
  const before = await frames();
  await new Promise((resolve) => setTimeout(resolve, 1000));
  if (!withinThePanel(screen, 10, 'score not saved')) {
    fail(`${what}: the message runs out of the death screen's panel:\n${screen.split('\n')[10]}`);
  }
  if (screen.includes(' QTA ')) {
    fail(`${what}: the death screen lists the run the storage does not hold:\n${screen}`);
  }
  const after = await frames();
  if (after < before + 10) {
    fail(`${what}: the game did not go on after the failed save (${after - before} frames in 1 s)`);
  }
  await page.keyboard.press('Enter');
  await waitForScreen(page, (t) => t.includes(TITLE), `${what}: the title screen`);
  await page.keyboard.press('h');
  const table = await waitForScreen(page, (t) => t.includes('rank   name'),
                                    `${what}: the high-score table`);
  if (table.includes(' QTA ')) {
    fail(`${what}: High scores lists the run the storage does not hold:\n${table}`);
  }
  await close(browser);
  const unexpected = problems.filter((problem) => !problem.includes(NO_STORAGE));
  if (unexpected.length) {
    fail(`${what}: the page logged errors:\n  ${unexpected.join('\n  ')}`);
  }
  console.log(`storage test: ${what}: "score not saved" after ${took} ms`);
}

// The origin's quota, through the browser's developer protocol, at what the
// storage holds now: the save's transaction is then aborted.
async function exceedTheQuota(page) {
  const session = await page.createCDPSession();
  const origin = new URL(url).origin;
  await session.send('Storage.overrideQuotaForOrigin', {origin, quotaSize: 1});
}

async function main() {
  await twoTabsKeepEveryRow();
  await aFailedSaveEndsAndListsNothingUnstored('the quota exceeded', exceedTheQuota);
  await aFailedSaveEndsAndListsNothingUnstored('no storage', async () => {}, () => {
    Object.defineProperty(window, 'indexedDB', {
      get() {
        throw new DOMException('this page may keep nothing', 'SecurityError');
      },
    });
  });
  console.log('storage test: passed');
}

try {
  await main();
} catch (error) {
  console.error(`storage test: FAILED: ${error.stack}`);
  process.exitCode = 1;
} finally {
  await browsers.closeAll();
  fs.rmSync(scratch, {recursive: true, force: true});
}

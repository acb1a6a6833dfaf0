// Measures the browser build in Debian's headless Chromium (SwiftShader's
// software WebGL), for the README:
// - the transfer of a first visit: every file the page loads, as served and
//   gzipped (gzip -9, as a web server would send it compressed);
// - the time from opening the page to the title screen, with an empty cache
//   each time (the median and the slowest of the runs);
// - the frames while a map is played (the owl turning on the spot, the bugs
//   moving): each frame's own work in the page, from the step event to the
//   drawing handed to the browser, and the time from one frame to the next,
//   at a window of 1280 x 720 and one of 1920 x 1080;
// - the frames around the two moments that once stalled the picture: P on
//   the title screen (a new map) and Enter on the initials (a save to the
//   browser's storage): how many frames took more than 33 ms of work, and
//   the slowest, over several tries.
//
//   node figures.mjs URL [--runs N] [--seconds S] [--only transfer|play|stalls]
//                        [--cpu-slowdown N]
//
// URL serves build-web/ (python3 -m http.server -d build-web, say). Figures
// depend on the machine and on what else it is doing.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';
import zlib from 'node:zlib';

import {die, findOwl, launchChromium, mapReady, TITLE, turn, typeInitials,
        waitForScreen} from './game.mjs';

const url = process.argv[2];
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const runs = option('--runs', 5);
const seconds = option('--seconds', 20);
// Chromium's CPU throttling, as its developer tools emulate a phone's
// slower processor (4: a phone of the middle range).
const slowdown = option('--cpu-slowdown', 1);
const onlyAt = process.argv.indexOf('--only');
const only = onlyAt > 0 ? process.argv[onlyAt + 1] : null;
if (!url) {
  console.error('usage: node figures.mjs URL [--runs N] [--seconds S] ' +
                '[--only transfer|play|stalls]');
  process.exit(2);
}

const kilobytes = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Opens the page in a context of its own (nothing cached, nothing stored);
// resolves with the page once the title shows, the files it loaded and the
// milliseconds from the navigation's start to the title.
async function firstVisit(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const files = [];
  page.on('response', async (response) => {
    const body = await response.buffer().catch(() => null);
    if (body) {
      files.push({name: new URL(response.url()).pathname, size: body.length,
                  gzipped: zlib.gzipSync(body, {level: 9}).length});
    }
  });
  await page.goto(url);
  const title = await page.waitForFunction(
      (text) => typeof Module !== 'undefined' && Module.screenText &&
                Module.screenText().includes(text) && performance.now(),
      {polling: 10, timeout: 30000}, TITLE);
  return {page, context, files, titleAfter: await title.jsonValue()};
}

async function transferAndStart(browser) {
  const times = [];
  let files = [];
  for (let run = 0; run < runs; ++run) {
    const visit = await firstVisit(browser);
    times.push(visit.titleAfter);
    files = visit.files;
    await visit.context.close();
  }
  console.log('First visit, every file the page loads:');
  let size = 0;
  let gzipped = 0;
  for (const file of files.sort((a, b) => b.gzipped - a.gzipped)) {
    console.log(`  ${file.name.padEnd(24)} ${kilobytes(file.size).padStart(10)} ` +
                `${kilobytes(file.gzipped).padStart(10)} gzipped`);
    size += file.size;
    gzipped += file.gzipped;
  }
  console.log(`  ${'total'.padEnd(24)} ${kilobytes(size).padStart(10)} ` +
              `${kilobytes(gzipped).padStart(10)} gzipped`);
  console.log(`Opening the page to the title screen (${runs} runs, empty cache): median ` +
              `${median(times).toFixed(0)} ms, slowest ${Math.max(...times).toFixed(0)} ms`);
}

async function playFrames(browser, width, height) {
  const visit = await firstVisit(browser);
  const page = visit.page;
  await page.setViewport({width, height});
  await page.keyboard.press('p');
  const text = await waitForScreen(page, (t) => mapReady(t) && !t.includes(TITLE), 'the forest',
                                   20000);
  await page.evaluate(() => Module.resetFrameFigures());
  let owl = findOwl(text);
  const until = Date.now() + seconds * 1000;
  while (owl && Date.now() < until) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
    owl = await turn(page, owl, (owl.facing + 1) % 4);
  }
  const figures = await page.evaluate(() => Module.frameFigures());
  await visit.context.close();
  console.log(`Playing a map at ${width} x ${height} for ${seconds} s: ${figures.frames} frames; ` +
              `work per frame median ${figures.workMedian.toFixed(2)} ms, 99th percentile ` +
              `${figures.work99.toFixed(2)} ms, slowest ${figures.workMax.toFixed(2)} ms; ` +
              `frame to frame median ${figures.intervalMedian.toFixed(1)} ms ` +
              `(${(1000 / figures.intervalMedian).toFixed(1)} frames a second)` +
              (owl ? '' : ' (the owl died on the way)'));
}

// The frames from `act` until `done` shows on the screen: how many took
// more than a frame's time of work, and the slowest.
async function framesDuring(page, act, done, what) {
  await page.evaluate(() => Module.resetFrameFigures());
  await act();
  await waitForScreen(page, done, what, 20000);
  // A few frames more, so the frame that finished it is counted.
  const shown = await page.evaluate(() => Module.frameFigures().frames);
  await page.waitForFunction((at) => Module.frameFigures().frames >= at + 3, {}, shown);
  return page.evaluate(() => Module.frameFigures());
}

const describeStalls = (tries) =>
  `${tries.reduce((sum, f) => sum + f.slowFrames, 0)} frames over 33 ms in ${tries.length} ` +
  `tries (${tries.map((f) => f.slowFrames).join(', ')}), slowest ` +
  `${Math.max(...tries.map((f) => f.workMax)).toFixed(0)} ms`;

// P on the title screen and Enter on the initials, `runs` times each, in a
// browser with a profile on disk as a player's is (the storage then writes
// to the disk, as it does for players).
async function stalls() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'brevane-figures-'));
  const browser = await launchChromium({userDataDir: profile,
                                        defaultViewport: {width: 1280, height: 720}});
  const newMap = [];
  const save = [];
  const back = [];
  for (let run = 0; run < runs; ++run) {
    const page = await browser.newPage();
    if (slowdown > 1) {
      const session = await page.createCDPSession();
      await session.send('Emulation.setCPUThrottlingRate', {rate: slowdown});
    }
    await page.goto(url);
    await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen', 30000);
    newMap.push(await framesDuring(page, () => page.keyboard.press('p'),
                                   (t) => mapReady(t) && !t.includes(TITLE), 'the forest'));
    await die(page);
    await typeInitials(page, 'FIG');
    save.push(await framesDuring(page, () => page.keyboard.press('Enter'),
                                 (t) => t.includes('press any key to return'), 'the saved run'));
    // Back on the title screen the run's recording is kept beside the table.
    back.push(await framesDuring(page, () => page.keyboard.press('Enter'),
                                 (t) => t.includes(TITLE), 'the title screen'));
    await page.close();
  }
  await browser.close();
  fs.rmSync(profile, {recursive: true, force: true});
  console.log(`P on the title screen to the forest: ${describeStalls(newMap)}`);
  console.log(`Enter on the initials to the saved run: ${describeStalls(save)}`);
  console.log(`A key on the saved run to the title screen: ${describeStalls(back)}`);
}

const browser = await launchChromium({defaultViewport: {width: 1280, height: 720}});
try {
  if (!only || only === 'transfer') {
    await transferAndStart(browser);
  }
  if (!only || only === 'play') {
    await playFrames(browser, 1280, 720);
    await playFrames(browser, 1920, 1080);
  }
  if (!only || only === 'stalls') {
    await stalls();
  }
} finally {
  await browser.close();
}

// Measures the browser build in Debian's headless Chromium (SwiftShader's
// software WebGL), for the README:
// - the transfer of a first visit: every file the page loads, as served and
//   gzipped (gzip -9, as a web server would send it compressed);
// - the time from opening the page to the title screen, with an empty cache
//   each time (the median and the slowest of the runs);
// - the frames while a map is played (the owl turning on the spot, the bugs
//   moving): each frame's own work in the page, from the step event to the
//   drawing handed to the browser, and the time from one frame to the next,
//   at a window of 1280 x 720 and one of 1920 x 1080.
//
//   node figures.mjs URL [--runs N] [--seconds S]
//
// URL serves build-web/ (python3 -m http.server -d build-web, say). Figures
// depend on the machine and on what else it is doing.
import process from 'node:process';
import zlib from 'node:zlib';

import {findOwl, launchChromium, mapReady, TITLE, turn, waitForScreen} from './game.mjs';

const url = process.argv[2];
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? Number(process.argv[at + 1]) : fallback;
};
const runs = option('--runs', 5);
const seconds = option('--seconds', 20);
if (!url) {
  console.error('usage: node figures.mjs URL [--runs N] [--seconds S]');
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

const browser = await launchChromium({defaultViewport: {width: 1280, height: 720}});
try {
  await transferAndStart(browser);
  await playFrames(browser, 1280, 720);
  await playFrames(browser, 1920, 1080);
} finally {
  await browser.close();
}

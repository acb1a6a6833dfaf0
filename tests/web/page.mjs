// The page as players expect it, in Debian's headless Chromium: it shows its
// progress while its files come and says in players' words when one does
// not come or the browser cannot draw; a hidden tab pauses the game until a
// key; the browser's own keys stay the browser's and the pointer hides over
// the picture only; Quit thanks the player and a key plays again without a
// reload; and the top row's tall glyphs are whole at every size of window.
// Run by browser-test.mjs, in its browser.
import {dead, fail, findOwl, framesPass, mapReady, PICTURE, pictureOnThePage, recordProblems,
        screenText, TITLE, turn, waitForScreen, waitUntil} from './game.mjs';

const LOAD_FAILED = 'could not load the game: reload the page';
const NO_WEBGL = 'this browser cannot draw the game: WebGL is off or missing';
const THANKS = 'thanks for playing: press a key or tap to play again';
const FILES = ['brevane.js', 'brevane.wasm', 'brevane.data'];

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const said = (page) => page.evaluate(() => {
  const message = document.getElementById('message');
  return message.style.display === 'none' ? '' : message.textContent;
});

function waitForWords(page, test, what, timeout = 10000) {
  return waitUntil(() => said(page), test,
                   (text) => `waited ${timeout / 1000} s for the page to say ${what}; it says '${text}'`,
                   timeout);
}

// A page in a context of its own (nothing cached or stored), `prepare`d
// before it loads.
async function freshPage(browser, prepare) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1280, height: 720});
  if (prepare) {
    await prepare(page);
  }
  return {page, context};
}

// The bytes of the total while the files come, slowly.
async function loadingShowsItsProgress(browser, url) {
  const {page, context} = await freshPage(browser, (p) => p.emulateNetworkConditions(
      {download: 1024 * 1024, upload: 1024 * 1024, latency: 20}));
  await page.goto(url);
  await waitForWords(page, (t) => /^loading brevane: [\d,]+ of [\d,]+ KB$/.test(t),
                     'how much has come of the total');
  await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen, slowly loaded', 30000);
  await context.close();
}

// A file that is not there, or gives no answer: the page says so for good.
async function aFileThatDoesNotComeIsSaidSo(browser, url) {
  const cases = FILES.map((file) => ({file, answer: 'a 404'}));
  cases.push({file: 'brevane.data', answer: 'no answer'});
  for (const {file, answer} of cases) {
    const {page, context} = await freshPage(browser, async (p) => {
      await p.setRequestInterception(true);
      p.on('request', (request) => {
        if (!request.url().endsWith(`/${file}`)) {
          request.continue();
        } else if (answer === 'a 404') {
          request.respond({status: 404, body: 'not found'});
        }
        // Otherwise it hangs, unanswered.
      });
      await p.evaluateOnNewDocument(() => {
        window.brevaneLoadTimeoutMs = 1500;
      });
    });
    await page.goto(url, {waitUntil: 'domcontentloaded'});
    await waitForWords(page, (t) => t === LOAD_FAILED, `that ${file} could not load (${answer})`);
    await pause(1000);
    const later = await said(page);
    if (later !== LOAD_FAILED) {
      fail(`after ${answer} for ${file} the page went on to say '${later}'`);
    }
    await context.close();
  }
}

async function noWebGLIsSaidSo(browser, url) {
  const {page, context} = await freshPage(browser, (p) => p.evaluateOnNewDocument(() => {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
      return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
    };
  }));
  await page.goto(url);
  await waitForWords(page, (t) => t === NO_WEBGL, 'that it cannot draw without WebGL');
  await context.close();
}

const levelTime = (text) => Number(/Level Time: ([\d.]+)/.exec(text)?.[1]);

async function setHidden(page, hidden) {
  await page.evaluate((value) => {
    Object.defineProperty(document, 'hidden', {value, configurable: true});
    Object.defineProperty(document, 'visibilityState',
                          {value: value ? 'hidden' : 'visible', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// Hidden for two seconds, the game stands still; a key goes on without a hop.
async function aHiddenTabPauses(page) {
  let text = await waitForScreen(page, mapReady, 'the forest');
  const owl = findOwl(text);
  await setHidden(page, true);
  await waitForWords(page, (t) => t.startsWith('paused'), '"paused"');
  text = await screenText(page);
  const before = levelTime(text);
  await pause(2000);
  await setHidden(page, false);
  await pause(300);
  if (!(await said(page)).startsWith('paused')) {
    fail('the page no longer says "paused" when the player comes back before a key');
  }
  if (levelTime(await screenText(page)) !== before) {
    fail('the level time went on while the tab was hidden');
  }
  await page.keyboard.press('w');
  await waitForWords(page, (t) => t === '', 'nothing once a key went on');
  await framesPass(page, 10);
  text = await screenText(page);
  const after = findOwl(text);
  if (!after || after.column !== owl.column || after.row !== owl.row) {
    fail('the key that ended the pause moved the owl');
  }
  if (!(levelTime(text) < before + 1)) {
    fail(`the level time jumped from ${before} s to ${levelTime(text)} s over a pause`);
  }
}

// Ctrl, Alt and Meta with a key are the browser's (the game does not turn),
// Tab is the browser's, and the pointer hides over the picture only.
async function theBrowsersKeysAndPointer(page) {
  let owl = findOwl(await waitForScreen(page, mapReady, 'the forest'));
  for (const modifier of ['Control', 'Alt', 'Meta']) {
    await page.keyboard.down(modifier);
    await page.keyboard.press('d');
    await page.keyboard.up(modifier);
  }
  await framesPass(page, 5);
  const now = findOwl(await screenText(page));
  if (!now || now.facing !== owl.facing) {
    fail('a Ctrl, Alt or Meta combination turned the owl');
  }
  owl = await turn(page, owl, (owl.facing + 1) % 4);
  if (!owl) {
    fail('the owl died turning');
  }
  const tabTaken = await page.evaluate(() => new Promise((resolve) => {
    window.addEventListener('keydown', (event) => resolve(event.defaultPrevented), {once: true});
    window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Tab', code: 'Tab', cancelable: true}));
  }));
  if (tabTaken) {
    fail('the page keeps Tab from the browser');
  }
  const {css} = await pictureOnThePage(page);
  const cursor = () => page.evaluate(() => document.getElementById('canvas').style.cursor);
  await page.mouse.move(css.left + css.width / 2, css.top + css.height / 2);
  await page.waitForFunction(() => document.getElementById('canvas').style.cursor === 'none');
  await page.mouse.move(css.left / 2, css.top + css.height / 2);
  await pause(200);
  if ((await cursor()) === 'none') {
    fail('the pointer is hidden over the bar beside the picture');
  }
}

// The rows of device pixels, counted from the picture's top, at which some
// pixel of the status line's cells is lit: read from a screenshot, which the
// page itself decodes (another tab would hide the game's, and pause it).
async function inkRowsOfTheStatusLine(page) {
  const {device} = await pictureOnThePage(page);
  const png = await page.screenshot({encoding: 'base64'});
  return page.evaluate((data, area, rows) => new Promise((resolve) => {
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const cell = Math.ceil(area.height / rows);
      const band = context.getImageData(area.left, area.top, Math.round(area.width * 0.6), cell);
      const lit = [];
      for (let y = 0; y < band.height; ++y) {
        for (let x = 0; x < band.width; ++x) {
          if (band.data[4 * (y * band.width + x) + 1] > 96) {
            lit.push(y);
            break;
          }
        }
      }
      resolve(lit);
    };
    image.src = `data:image/png;base64,${data}`;
  }), png, device, PICTURE.rows);
}

// At each size the status line's glyphs start below the picture's first row
// of pixels: none of them is cut off at the top.
async function theTopRowIsWhole(page) {
  const sizes = [{width: 700, height: 500, deviceScaleFactor: 1},
                 {width: 1280, height: 720, deviceScaleFactor: 1},
                 {width: 1920, height: 1080, deviceScaleFactor: 1},
                 {width: 1280, height: 720, deviceScaleFactor: 2}];
  for (const size of sizes) {
    await page.setViewport(size);
    await page.waitForFunction((ratio) => document.getElementById('canvas').width ===
                                          Math.round(innerWidth * ratio), {},
                               size.deviceScaleFactor);
    await framesPass(page, 3);
    const inkRows = await inkRowsOfTheStatusLine(page);
    const where = `at ${size.width} x ${size.height}, pixel ratio ${size.deviceScaleFactor}`;
    if (!inkRows.length) {
      fail(`${where} the status line shows nothing`);
    }
    if (inkRows[0] === 0) {
      fail(`${where} the status line's glyphs reach the picture's first row of pixels: ` +
           'their tops are cut off');
    }
  }
  await page.setViewport({width: 1280, height: 720});
}

// Quit thanks the player; a key plays again, on the same page.
async function quitThanksAndAKeyPlaysAgain(page) {
  await page.evaluate(() => {
    window.samePage = true;
  });
  await page.keyboard.press('q');
  await waitForWords(page, (t) => t === THANKS, 'thanks for playing');
  await page.keyboard.press('Enter');
  await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen of the next game');
  if (!(await page.evaluate(() => window.samePage)) || (await said(page)) !== '') {
    fail('playing again reloaded the page or left its message up');
  }
}

export async function thePageAsPlayersExpectIt(browser, url) {
  await loadingShowsItsProgress(browser, url);
  await aFileThatDoesNotComeIsSaidSo(browser, url);
  await noWebGLIsSaidSo(browser, url);

  const problems = [];
  const page = await browser.newPage();
  recordProblems(page, problems);
  await page.setViewport({width: 1280, height: 720});
  await page.goto(`${url}?seed=5`);
  await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen', 30000);
  await page.keyboard.press('p');
  await waitForScreen(page, (t) => mapReady(t) && !t.includes(TITLE), 'the forest', 20000);
  await aHiddenTabPauses(page);
  await theBrowsersKeysAndPointer(page);
  await theTopRowIsWhole(page);
  if (dead(await screenText(page))) {
    fail('the owl died in the forest it was left standing in');
  }
  await page.keyboard.press('Escape');
  await waitForWords(page, (t) => t === THANKS, 'thanks for playing after Escape');
  await page.keyboard.press('Enter');
  await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen after Escape');
  await quitThanksAndAKeyPlaysAgain(page);
  await page.close();
  if (problems.length) {
    fail(`the page logged errors:\n  ${problems.join('\n  ')}`);
  }
}

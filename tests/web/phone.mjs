// The game on a phone, as Chromium emulates one: a landscape phone's
// viewport, touch on, and no key pressed anywhere. A tap on a menu line
// chooses it (the controls guide says what touches do), taps hop, a hold
// keeps hopping, swipes turn, the owl dies, the initials are inserted as a
// phone's keyboard inserts them (text into the page's field, no key events)
// and its enter saves; the run is then in the browser's storage, its
// recording beside the table (for browser-test.mjs to replay on the
// desktop). The canvas
// fills the phone and nothing of the page scrolls or zooms; held upright,
// the page asks to turn the phone and the game plays on. Run by
// browser-test.mjs, in its browser.
import {KnownDevices} from 'puppeteer-core';

import {savedRecordings} from './replays.mjs';

import {ahead, cellOnThePage, dead, die, fail, findOwl, framesPass, HOP, hop, mapReady,
        recordProblems, screenText, storedTable, TITLE, turn, waitForScreen} from './game.mjs';

export const PHONE = 'Pixel 2 XL landscape';
const INITIALS = 'TAP';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A tap in the middle of the picture, and swipes from there.
async function middle(page) {
  return cellOnThePage(page, 57, 15);
}

// Taps and swipes in the forest are the canvas's touch events, made in the
// page in one go: sent one by one from here, each waits for the browser's
// answer, and on a busy machine a swipe's or a tap's events come so far
// apart that the game rightly takes the touch for a hold.
export const TOUCH = {
  hop: (page) => touchInOneGo(page, 0),
  right: (page) => touchInOneGo(page, 1),
  left: (page) => touchInOneGo(page, -1),
};

// A touch from the middle of the picture that moves 60 CSS pixels sideways
// (`direction` 1 to the right, -1 to the left) or, at 0, stays: a swipe or
// a tap.
async function touchInOneGo(page, direction) {
  const {x, y} = await middle(page);
  await page.evaluate((startX, startY, dx) => {
    const canvas = document.getElementById('canvas');
    const at = (clientX, clientY) => new Touch({identifier: 1, target: canvas, clientX, clientY});
    const send = (type, touch, down) => canvas.dispatchEvent(new TouchEvent(type, {
      touches: down ? [touch] : [], targetTouches: down ? [touch] : [], changedTouches: [touch],
      bubbles: true, cancelable: true}));
    send('touchstart', at(startX, startY), true);
    if (dx !== 0) {
      send('touchmove', at(startX + dx, startY + 4), true);
    }
    send('touchend', at(startX + dx, startY + (dx !== 0 ? 4 : 0)), false);
  }, x, y, direction * 60);
}

async function tapCell(page, column, row) {
  const {x, y} = await cellOnThePage(page, column, row);
  await page.touchscreen.tap(x, y);
}

// The page takes every touch and keeps still: a double tap zooms nothing and
// a drag down scrolls or reloads nothing.
async function thePageKeepsStill(page) {
  const {x, y} = await middle(page);
  await page.touchscreen.tap(x, y);
  await page.touchscreen.tap(x, y);
  await page.touchscreen.touchStart(x, 40);
  await page.touchscreen.touchMove(x, 300);
  await page.touchscreen.touchEnd();
  const still = await page.evaluate(() => {
    const style = getComputedStyle(document.body);
    return {scale: window.visualViewport.scale, scrolled: window.scrollY,
            touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
            selection: style.userSelect, overscroll: style.overscrollBehaviorY};
  });
  if (still.scale !== 1 || still.scrolled !== 0 || still.touchAction !== 'none' ||
      still.selection !== 'none' || still.overscroll !== 'none') {
    fail(`on a phone the page moved or would: ${JSON.stringify(still)}`);
  }
}

// The canvas takes the phone's whole screen, and upright the page asks to
// turn it while the game goes on.
async function theScreenIsTheGames(page) {
  const size = await page.evaluate(() => ({
    canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    screen: [Math.round(innerWidth * devicePixelRatio), Math.round(innerHeight * devicePixelRatio)],
  }));
  if (size.canvas.join() !== size.screen.join()) {
    fail(`on a phone the canvas is ${size.canvas.join(' x ')}, the screen ${size.screen.join(' x ')}`);
  }
  const turnShown = () => page.evaluate(
      () => getComputedStyle(document.getElementById('turn')).display !== 'none');
  if (await turnShown()) {
    fail('a phone held sideways is asked to turn');
  }
  const landscape = page.viewport();
  await page.setViewport({...landscape, width: landscape.height, height: landscape.width,
                          isLandscape: false});
  const frames = await page.evaluate(() => Module.frameFigures().frames);
  await pause(500);
  if (!(await turnShown())) {
    fail('a phone held upright is not asked to turn');
  }
  if (await page.evaluate(() => Module.frameFigures().frames) < frames + 5) {
    fail('the game stopped while the phone was held upright');
  }
  await page.setViewport(landscape);
  // The game fits its picture to the screen again at its next frame.
  await page.waitForFunction(() => document.getElementById('canvas').width ===
                                    Math.round(innerWidth * devicePixelRatio));
  await framesPass(page, 2);
}

// Hops through taps twice, and holds where there is room for two hops.
async function tapsAndAHold(page) {
  for (let hops = 0; hops < 2; ++hops) {
    const text = await screenText(page);
    const owl = findOwl(text);
    const facing = [0, 1, 2, 3].find((f) => ahead(text, owl, f) === ' ');
    if (facing === undefined) {
      break;
    }
    const turned = await turn(page, owl, facing, TOUCH);
    if (!turned || dead(await hop(page, turned, TOUCH))) {
      return;
    }
  }
  const text = await screenText(page);
  let owl = findOwl(text);
  const room = (f) => [1, 2, 3].every((n) => {
    const [dx, dy] = HOP[f];
    return ahead(text, {column: owl.column + dx * (n - 1), row: owl.row + dy * (n - 1)}, f) === ' ';
  });
  const facing = [0, 1, 2, 3].find(room);
  if (facing === undefined) {
    console.log('phone test: no room for a hold of two hops here; holding skipped');
    return;
  }
  owl = await turn(page, owl, facing, TOUCH);
  if (!owl) {
    return;
  }
  const {x, y} = await middle(page);
  await page.touchscreen.touchStart(x, y);
  const moved = await waitForScreen(page, (t) => {
    const now = findOwl(t);
    return dead(t) || (now && Math.abs(now.column - owl.column) / 2 + Math.abs(now.row - owl.row) >= 2);
  }, 'a held finger to keep the owl hopping', 5000);
  await page.touchscreen.touchEnd();
  if (dead(moved)) {
    fail('the owl died in room for three hops');
  }
}

// The prompt takes the phone's keyboard at a tap, once the screen takes keys.
async function theKeyboardComesUp(page) {
  await waitForScreen(page, (t) => t.includes('your initials: _ _ _'), 'the initials prompt');
  const deadline = Date.now() + 10000;
  for (;;) {
    await tapCell(page, 57, 11);
    const focused = await page.evaluate(() => document.activeElement &&
                                              document.activeElement.id === 'text-entry');
    if (focused) {
      return;
    }
    if (Date.now() > deadline) {
      fail('a tap on the initials prompt brings up no keyboard');
    }
    await pause(200);
  }
}

export async function playOnAPhone(browser, url, problems) {
  const page = await browser.newPage();
  recordProblems(page, problems);
  await page.emulate(KnownDevices[PHONE]);
  // Not one key event reaches the page in this test.
  await page.evaluateOnNewDocument(() => {
    window.keyEvents = 0;
    window.addEventListener('keydown', () => ++window.keyEvents, true);
  });
  await page.goto(url);
  await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen on a phone', 30000);
  await theScreenIsTheGames(page);

  await tapCell(page, 57, 20);
  await waitForScreen(page, (t) => t.includes('controls') && t.includes('on a touch screen: tap'),
                      'the controls guide, saying what touches do');
  await tapCell(page, 57, 22);
  await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen after the guide');
  await tapCell(page, 57, 18);
  await waitForScreen(page, (t) => mapReady(t) && !t.includes(TITLE), 'the forest on a phone', 20000);
  await page.evaluate(() => Module.resetFrameFigures());

  const owl = findOwl(await screenText(page));
  const turned = await turn(page, owl, (owl.facing + 1) % 4, TOUCH);
  if (turned && !(await turn(page, turned, owl.facing, TOUCH))) {
    return fail('the owl died turning');
  }
  await tapsAndAHold(page);
  const figures = await page.evaluate(() => Module.frameFigures());
  await die(page, TOUCH);
  // Taps and swipes on the death screen do nothing of the game's.
  await thePageKeepsStill(page);

  await theKeyboardComesUp(page);
  for (const letter of INITIALS) {
    await page.keyboard.sendCharacter(letter);
  }
  await waitForScreen(page, (t) => t.includes(`your initials: ${INITIALS.split('').join(' ')}`),
                      `the initials ${INITIALS} inserted as a phone inserts them`);
  // The phone keyboard's enter, as text into the field.
  await page.keyboard.sendCharacter('\n');
  await waitForScreen(page, (t) => t.includes('press any key to return'), 'the saved run');
  if (!(await storedTable(page)).includes(`${INITIALS},`)) {
    fail('the run saved on a phone is not in the browser\'s storage');
  }
  if (await page.evaluate(() => document.activeElement && document.activeElement.id === 'text-entry')) {
    fail('the phone\'s keyboard stays up after the initials are saved');
  }
  await tapCell(page, 57, 15);
  await waitForScreen(page, (t) => t.includes(TITLE), 'the title screen after a tap');
  const keyEvents = await page.evaluate(() => window.keyEvents);
  if (keyEvents !== 0) {
    fail(`the phone test sent ${keyEvents} key events`);
  }
  const recordings = (await savedRecordings(page)).filter((r) => r.name.startsWith(INITIALS));
  await page.close();
  return {figures, recordings};
}

// Runs recorded in one place replay exactly in the other: a run played in
// the page replays on the desktop (brevane --replay FILE --verify), and runs
// recorded on the desktop replay in the page (?replay&verify, through
// Module.replayRecording).
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import {fail} from './game.mjs';

// The recordings the page's high-score table keeps: [{name, bytes}].
export async function savedRecordings(page) {
  const saved = await page.evaluate(() => Module.savedRecordings().map(
      (recording) => ({name: recording.name, bytes: Array.from(recording.bytes)})));
  return saved.map((recording) => ({name: recording.name, bytes: Buffer.from(recording.bytes)}));
}

// Verifies each recording with the desktop program; the lines it printed.
export function verifyOnTheDesktop(desktop, recordings, folder) {
  return recordings.map((recording) => {
    const file = path.join(folder, recording.name);
    fs.writeFileSync(file, recording.bytes);
    let line;
    try {
      line = execFileSync(desktop, ['--replay', file, '--verify'], {encoding: 'utf8'}).trim();
    } catch (error) {
      fail(`the desktop could not replay ${recording.name}: ${error.stdout || ''}${error.stderr || ''}`);
    }
    if (!line.startsWith('verified: ')) {
      fail(`the page's run ${recording.name} does not replay on the desktop: ${line}`);
    }
    return line;
  });
}

// Verifies a recording file in a page of the game at `url`; the line the
// page printed.
export async function verifyInThePage(browser, url, file) {
  const page = await browser.newPage();
  try {
    const printed = new Promise((resolve) => {
      page.on('console', (message) => {
        const text = message.text();
        if (text.startsWith('verified: ') || text.startsWith('replay out of sync')) {
          resolve(text);
        }
      });
    });
    await page.goto(url);
    await page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun,
                               {timeout: 30000});
    const bytes = Array.from(fs.readFileSync(file));
    await page.evaluate((data) => Module.replayRecording(new Uint8Array(data), true), bytes);
    const line = await Promise.race([
      printed,
      new Promise((resolve) => setTimeout(() => resolve('no answer in 60 s'), 60000)),
    ]);
    if (!line.startsWith('verified: ')) {
      fail(`${path.basename(file)} does not replay in the page: ${line}`);
    }
    return line;
  } finally {
    await page.close();
  }
}

// Verifies every recording of a folder in the page (?replay&verify), one
// browser for all: prints how many replayed exactly and each that did not.
//
//   node verify-recordings.mjs URL FOLDER
import fs from 'node:fs';
import path from 'node:path';
import process from 'node:process';

import {launchChromium} from './game.mjs';
import {verifyInThePage} from './replays.mjs';

const [url, folder] = process.argv.slice(2);
if (!url || !folder) {
  console.error('usage: node verify-recordings.mjs URL FOLDER');
  process.exit(2);
}
const names = fs.readdirSync(folder).filter((name) => name.endsWith('.bvrec')).sort();
const browser = await launchChromium({defaultViewport: {width: 1280, height: 720}});
let failed = 0;
const started = Date.now();
try {
  for (const name of names) {
    try {
      await verifyInThePage(browser, url, path.join(folder, name));
    } catch (error) {
      failed += 1;
      console.log(`verify-recordings: ${name}: ${error.message}`);
    }
  }
} finally {
  await browser.close();
}
console.log(`verify-recordings: ${names.length - failed} of ${names.length} replayed exactly in ` +
            `the page (${((Date.now() - started) / 1000).toFixed(0)} s)`);
process.exitCode = failed === 0 ? 0 : 1;

#!/usr/bin/env node
// The browser edition's benchmark: a long game in headless Chromium at 1400x900, the mean
// time of its first and last 100 lines (each with the frame that shows it), their ratio,
// and what loading the page costs. The figures go in docs/performance.md.
//
// Usage: node bench.js WEB_DIR NATIVE_GAME [--lines N] [--runs R] [--phone]
// (--phone: at 390x844 as a phone, three device pixels to a CSS pixel)
// Exits 0, 1 when the game's output differs from the native game's, 77 when Chromium or
// puppeteer-core is missing.
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const common = require('./common');

async function main() {
  const args = process.argv.slice(2);
  const option = (name, fallback) => {
    const at = args.indexOf(name);
    if (at < 0) return fallback;
    const value = Number(args[at + 1]);
    args.splice(at, 2);
    return value;
  };
  const phone = args.includes('--phone');
  if (phone) args.splice(args.indexOf('--phone'), 1);
  const viewport = phone ?
    { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 } :
    { width: 1400, height: 900 };
  const count = option('--lines', 10000);
  const runs = option('--runs', 3);
  if (args.length !== 2 || !(count > 200) || !(runs >= 1)) {
    console.error('usage: node bench.js WEB_DIR NATIVE_GAME [--lines N] [--runs R] [--phone]');
    process.exit(2);
  }
  const [webDir, game] = args;
  const { chromium, puppeteer } = common.requirements(webDir);

  let bytes = 0;
  let gzipped = 0;
  const sizes = [];
  for (const file of fs.readdirSync(webDir).sort()) {
    const data = fs.readFileSync(path.join(webDir, file));
    bytes += data.length;
    gzipped += zlib.gzipSync(data, { level: 9 }).length;
    sizes.push(`${file} ${data.length}`);
  }
  console.log(`${viewport.width}x${viewport.height}; page: ${bytes} bytes (${gzipped} ` +
      `gzipped): ${sizes.join(', ')}`);

  const lines = common.longGame(count);
  const expected = common.nativeOutput(game, lines);
  const server = await common.serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const { browser, close } = await common.launch(puppeteer, chromium);
  let faults = 0;
  try {
    for (let run = 1; run <= runs; run++) {
      // A browser context of its own for each run: a page of the same browser would go on
      // with the game the run before kept in the browser's storage.
      const context = await browser.createBrowserContext();
      const { page, errors, wall, shownAt } = await common.openGame(context, url, viewport);
      const r = await common.playLongGame(page, lines);
      const output = await page.evaluate(() => window.quorvantix.output);
      const same = output === expected;
      if (!same || errors.length > 0) faults++;
      console.log(`run ${run}: load ${shownAt.toFixed(0)} ms to the first prompt (${wall} ms ` +
          `wall); ${count} lines in ${(r.wall / 1000).toFixed(1)} s; first 100 ` +
          `${r.firstMean.toFixed(2)} ms a line (most ${r.firstMax.toFixed(1)}), last 100 ` +
          `${r.lastMean.toFixed(2)} ms (most ${r.lastMax.toFixed(1)}), last / first ` +
          `${(r.lastMean / r.firstMean).toFixed(2)}; chart drawn ${r.engineDraws} times for ` +
          `${r.changes} changes; transcript ${r.transcriptLength} characters in ${r.blocks} ` +
          `blocks, ${r.volumes} volumes; output ` +
          `${same ? 'the native game\'s' : 'DIFFERS from the native game\'s'}` +
          `${errors.length ? '; page errors: ' + errors.join('; ') : ''}`);
      await context.close();
    }
  } finally {
    await close();
    server.close();
  }
  process.exit(faults ? 1 : 0);
}

main().catch((error) => {
  console.log(`FAIL: ${(error && error.stack) || error}`);
  process.exit(1);
});

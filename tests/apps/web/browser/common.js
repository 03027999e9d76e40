// What the browser test and the benchmark share: a static server for the page, headless
// Chromium, the native game run on the same lines, and the long game they both play.
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const SKIP = 77; // ctest's status for a test that cannot run here

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      if (fs.statSync(candidate).isFile()) return candidate;
    } catch (_) {
      // not here
    }
  }
  return null;
}

function skip(message) {
  console.log(`SKIP: ${message}`);
  process.exit(SKIP);
}

const WEB_FILES = ['index.html', 'chart.js', 'page.js', 'transcript.js', 'line.js', 'game.js',
  'ship.js', 'route.js', 'chart_hooks.js', 'plans.js', 'plan_view.js', 'plan_follow.js', 'kept.js',
  'game_bar.js', 'layout.js', 'start.js', 'planner.js', 'style.css', 'icon.svg',
  'quorvantix.js', 'quorvantix.wasm', 'quorvantix-planner.js', 'quorvantix-planner.wasm'];

// Why the browser cannot be played here (Chromium, puppeteer-core or the browser build is
// missing), or null.
function missing(webDir) {
  if (!onPath('chromium')) return 'chromium is not on PATH';
  try {
    require.resolve('puppeteer-core');
  } catch (_) {
    return 'puppeteer-core is not installed here (npm ci in tests/apps/web/browser)';
  }
  if (!fs.existsSync(path.join(webDir, 'quorvantix.wasm'))) {
    return `${webDir} holds no browser build: make web`;
  }
  return null;
}

// Chromium and puppeteer-core, or a skip; the page's files, or a fault.
function requirements(webDir) {
  const why = missing(webDir);
  if (why) skip(why);
  for (const file of WEB_FILES) {
    if (!fs.existsSync(path.join(webDir, file))) {
      throw new Error(`${path.join(webDir, file)} is missing: build it with make web`);
    }
  }
  return { chromium: onPath('chromium'), puppeteer: require('puppeteer-core') };
}

// The native game's output for these lines, as bytes.
function nativeBytes(game, lines) {
  const run = childProcess.spawnSync(game, [], {
    input: Buffer.concat(lines.map((l) => Buffer.from(`${l}\n`, 'utf8'))),
    maxBuffer: 256 * 1024 * 1024,
    timeout: 60000,
  });
  if (run.error) throw new Error(`the native game ${game} did not run: ${run.error.message}`);
  if (run.status !== 0) throw new Error(`the native game exited ${run.status}: ${run.stderr}`);
  return run.stdout;
}

// The same, decoded as the page decodes the engine's bytes.
function nativeOutput(game, lines) {
  return new TextDecoder('utf-8').decode(nativeBytes(game, lines));
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// A static server for `root` on 127.0.0.1, on a free port the system picks.
function serve(root) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch (_) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.resolve(base, `.${name}`);
    if (file !== base && !file.startsWith(base + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// Headless Chromium with a profile of its own, removed with `close`.
async function launch(puppeteer, chromium) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvantix-chromium-'));
  const flags = [
    '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`,
    '--allow-file-access-from-files',
  ];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: flags,
    defaultViewport: null,
    timeout: 60000,
  });
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// A page at `url` in the given viewport, its errors collected, loaded to the first prompt.
async function openGame(browser, url, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String((error && error.message) || error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`console: ${message.text()}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) errors.push(`${response.status()}: ${response.url()}`);
  });
  page.on('requestfailed', (request) =>
    errors.push(`request failed: ${request.url()} ${request.failure()?.errorText}`));
  const started = Date.now();
  await page.goto(url, { waitUntil: 'domcontentloaded', timeout: 30000 });
  await page.waitForSelector('body[data-ready="1"]', { timeout: 30000 }).catch(() => {
    throw new Error('the page never set body[data-ready="1"] (30 s): the first prompt never ' +
        `came${errors.length ? '; ' + errors.join('; ') : ''}`);
  });
  const wall = Date.now() - started;
  const shownAt = await page.evaluate(() => window.quorvantix.shownAt);
  return { page, errors, wall, shownAt };
}

// ---- The long game. ----

// A small generator of its own, so that the same seed gives the same game everywhere.
function lineMaker(seed) {
  let s = seed >>> 0;
  const next = () => {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
  const pick = (list) => list[Math.floor(next() * list.length)];
  const goods = ['food', 'tex', 'rad', 'sla', 'liq', 'lux', 'narc', 'comp', 'mach', 'allo',
    'fire', 'furs', 'min', 'gold', 'plat', 'gem'];
  const names = ['la', 'di', 're', 'ri', 'le', 'za', 'or', 'is', 'ti', 'so', 'en', 'us',
    'an', 'be', 'at', 'ra', 'ce', 've', 'ma', 'qu', 'ge', 'ar', 'in', 'es'];
  const amounts = ['1', '2', '3', '5', '8', '10', '20'];
  // Trading, the market, jumps, the local chart, sneaks, reports, fuel, hold and cash,
  // galhyp, help and mistakes, in about the shares of the native benchmark's script.
  const kinds = [
    [30, () => `${pick(['b', 's', 'buy', 'sell'])} ${pick(goods)} ${pick(amounts)}`],
    [12, () => pick(['m', 'mkt'])],
    [12, () => `${pick(['j', 'jump'])} ${pick(names)}`],
    [10, () => pick(['l', 'local'])],
    [8, () => `${pick(['sn', 'sneak'])} ${pick(names)}`],
    [8, () => `${pick(['i', 'info'])} ${pick(names)}`],
    [8, () => `${pick(['f', 'fuel'])} ${pick(amounts)}`],
    [7, () => pick([`ho ${pick(['10', '20', '30', '40'])}`, `c ${pick(['5', '50', '-20'])}`])],
    [1, () => 'g'],
    [1, () => 'help'],
    [3, () => pick(['xyzzy', 'b', 'j', 'fuel x', 'sell furs -5', 'abcdefghijklmnopqrstu'])],
  ];
  const total = kinds.reduce((sum, [w]) => sum + w, 0);
  return () => {
    let r = next() * total;
    for (const [w, make] of kinds) {
      if ((r -= w) < 0) return make();
    }
    return 'mkt';
  };
}

// `count` lines whose last `measured` are its first again, so that the two ends that the
// benchmark compares ask the same of the game and differ only in what came before.
function longGame(count, measured = 100, seed = 17) {
  const make = lineMaker(seed);
  const lines = Array.from({ length: count - measured }, make);
  return lines.concat(lines.slice(0, measured));
}

// Plays `lines` on a page loaded with a new game, through the page's own send, as Enter
// does. The first and last `measured` lines each start after a frame and are timed with
// the rendering of the frame that shows them; the lines between are played in batches, a
// frame after each. Meanwhile it counts what would make the chart change (another system,
// galaxy or fuel) and watches the transcript for anything but additions.
async function playLongGame(page, lines, measured = 100) {
  return page.evaluate(async (all, measured) => {
    const q = window.quorvantix;
    const transcript = document.getElementById('transcript');
    const firstBlock = transcript.firstElementChild;
    const rebuilt = [];
    const watcher = new MutationObserver((records) => {
      for (const r of records) {
        // Text may only grow at its end.
        if (r.type === 'characterData' && !r.target.data.startsWith(r.oldValue)) {
          rebuilt.push(`text changed: ${JSON.stringify(r.oldValue.slice(-40))}`);
        }
        for (const node of r.removedNodes) {
          if (node.id !== 'line') rebuilt.push(`removed ${node.nodeName}`);
        }
      }
    });
    watcher.observe(transcript, { childList: true, characterData: true, characterDataOldValue: true,
      subtree: true });
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    // The work of the frame after a line: from its animation callbacks to the task after
    // its style, layout and paint.
    const renderOfNextFrame = () => new Promise((resolve) => {
      requestAnimationFrame(() => {
        const start = performance.now();
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now() - start);
        channel.port2.postMessage(0);
      });
    });
    const drawsBefore = q.state().chartDraws;
    const pageDrawsBefore = q.pageChartDraws;
    let changes = 0;
    let last = q.state();
    const note = () => {
      const now = q.state();
      if (now.galaxy !== last.galaxy || now.system !== last.system || now.fuel !== last.fuel) {
        changes++;
      }
      last = now;
    };
    const timed = async (line) => {
      await frame();
      // Asked for before the line, so that its callback comes first in the next frame,
      // before the chart's own.
      const rendered = renderOfNextFrame();
      const start = performance.now();
      q.send(line);
      const script = performance.now() - start;
      note();
      return script + (await rendered);
    };
    const first = [];
    const lastTimes = [];
    const middleEnd = all.length - measured;
    const wallStart = performance.now();
    for (let i = 0; i < measured; i++) first.push(await timed(all[i]));
    for (let i = measured; i < middleEnd; i += 100) {
      for (let j = i; j < Math.min(i + 100, middleEnd); j++) {
        q.send(all[j]);
        note();
      }
      await frame();
    }
    for (let i = middleEnd; i < all.length; i++) lastTimes.push(await timed(all[i]));
    const wall = performance.now() - wallStart;
    await frame();
    watcher.disconnect();
    const mean = (list) => list.reduce((a, b) => a + b, 0) / list.length;
    return {
      firstMean: mean(first),
      lastMean: mean(lastTimes),
      firstMax: Math.max(...first),
      lastMax: Math.max(...lastTimes),
      wall,
      changes,
      engineDraws: q.state().chartDraws - drawsBefore,
      pageDraws: q.pageChartDraws - pageDrawsBefore,
      rebuilt: rebuilt.slice(0, 5),
      rebuiltCount: rebuilt.length,
      sameFirstBlock: transcript.firstElementChild === firstBlock,
      volumes: transcript.children.length,
      blocks: transcript.querySelectorAll('.chunk').length,
      transcriptLength: transcript.textContent.length,
      ended: q.state().ended,
    };
  }, lines, measured);
}

module.exports = {
  SKIP, onPath, skip, missing, requirements, nativeBytes, nativeOutput, serve, launch, openGame,
  longGame, playLongGame,
};

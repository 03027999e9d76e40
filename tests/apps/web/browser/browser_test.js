#!/usr/bin/env node
// Plays the browser edition in headless Chromium through its real input, and checks it
// against the native game: the same lines give the same output, byte for byte; the
// transcript shows them; the star chart follows the ship; a click on a star fills in the
// line; history and Tab completion work. Saves a screenshot of the page after some play.
//
// Usage: node browser_test.js WEB_DIR NATIVE_GAME SCREENSHOT_PATH
// Exits 0 when all is well, 1 on any fault, 2 on bad usage, 77 when Chromium or
// puppeteer-core is missing (the test is then skipped).
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const SKIP = 77;

// The first game: every line through the real input, compared with the native game.
// It starts with rand so that the game's own generator sets the markets: the C library's
// differs between the browser's build and a Linux one.
const TOO_LONG = 'abcdefghijklmnopqrstuvwxy';  // 25 characters
const FIRST_GAME = [
  'rand', 'mkt', 'b fo 5', 'local', 'j diso', 'mkt', 's fo 5', 'sn lave', 'info diso',
  'fuel 2', 'galhyp', 'local', 'xyzzy', TOO_LONG, 'hold 5', 'quit',
];
// The second game, after the clicks, the history and the completions: these lines are sent.
const SECOND_GAME_START = ['rand', 'mkt'];
const SECOND_GAME_REST = ['j diso', 'fuel 4', 'b fo 3', 'local'];

const failures = [];
function fail(message) {
  failures.push(message);
  console.log(`FAIL: ${message}`);
}
function check(condition, message) {
  if (condition) return true;
  fail(message);
  return false;
}
function pass(message) {
  console.log(`ok: ${message}`);
}

function usage() {
  console.error('usage: node browser_test.js WEB_DIR NATIVE_GAME SCREENSHOT_PATH');
  process.exit(2);
}

function skip(message) {
  console.log(`SKIP: ${message}`);
  process.exit(SKIP);
}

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

// Where two texts first differ, shown with some context on each side.
function firstDifference(expected, actual) {
  let i = 0;
  while (i < expected.length && i < actual.length && expected[i] === actual[i]) ++i;
  const from = Math.max(0, i - 60);
  return `first difference at character ${i} of ${expected.length} expected / ` +
      `${actual.length} got\n  expected: ${JSON.stringify(expected.slice(from, i + 60))}\n` +
      `  got:      ${JSON.stringify(actual.slice(from, i + 60))}`;
}

function nativeOutput(game, lines) {
  const run = childProcess.spawnSync(game, [], {
    input: Buffer.from(lines.map((l) => `${l}\n`).join(''), 'latin1'),
    maxBuffer: 16 * 1024 * 1024,
    timeout: 20000,
  });
  if (run.error) throw new Error(`the native game ${game} did not run: ${run.error.message}`);
  if (run.status !== 0) throw new Error(`the native game exited ${run.status}: ${run.stderr}`);
  return run.stdout.toString('latin1');
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.json': 'application/json',
};

// A static server for WEB_DIR on 127.0.0.1, on a free port the system picks.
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
        response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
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

const output = (page) => page.evaluate(() => String(window.quorvantix.output));

async function isShown(page, selector) {
  return page.evaluate((sel) => {
    const el = document.querySelector(sel);
    if (!el || el.hidden) return false;
    const style = getComputedStyle(el);
    if (style.display === 'none' || style.visibility === 'hidden') return false;
    const box = el.getBoundingClientRect();
    return box.width > 0 && box.height > 0;
  }, selector);
}

async function setLine(page, text) {
  await page.evaluate((value) => {
    const input = document.querySelector('#line');
    input.value = value;
    input.dispatchEvent(new Event('input', {bubbles: true}));
  }, text);
}

const lineValue = (page) => page.evaluate(() => {
  const input = document.querySelector('#line');
  return input ? input.value : null;
});

// Types one line into #line as a player does and presses Enter; waits for the game's answer
// (its output grows, or the game ends).
async function typeLine(page, text) {
  await page.focus('#line');
  await setLine(page, '');
  const before = (await output(page)).length;
  await page.type('#line', text);
  const typed = await lineValue(page);
  check(typed === text, `the input shows ${JSON.stringify(typed)} after typing ` +
      `${JSON.stringify(text)}`);
  await page.keyboard.press('Enter');
  try {
    await page.waitForFunction((n) => {
      const q = window.quorvantix;
      const ended = document.querySelector('#ended');
      return String(q.output).length > n || (ended && !ended.hidden);
    }, {timeout: 5000, polling: 20}, before);
  } catch (_) {
    fail(`no answer from the game within 5 s after ${JSON.stringify(text)}`);
  }
  const after = await lineValue(page);
  const over = await page.evaluate(() => !document.querySelector('#ended').hidden);
  check(after === '' || (over && after === null), `the input still holds ${JSON.stringify(after)} after Enter on ` +
      `${JSON.stringify(text)}`);
}

// The chart as the page shows it: its title, the home ring's centre, the systems.
async function chartState(page) {
  return page.evaluate(() => {
    const svg = document.querySelector('#chart svg');
    if (!svg) return null;
    const title = svg.querySelector('title');
    const home = svg.querySelector('circle.home');
    const systems = [...svg.querySelectorAll('circle.system')].map((c) => ({
      index: Number(c.dataset.index),
      id: c.id,
      name: c.dataset.name,
      cx: c.getAttribute('cx'),
      cy: c.getAttribute('cy'),
      tip: (c.querySelector('title') || {}).textContent || '',
    }));
    return {
      title: title ? title.textContent : '',
      home: home ? {cx: home.getAttribute('cx'), cy: home.getAttribute('cy')} : null,
      reach: [...svg.querySelectorAll('line.reach')].map((l) => Number(l.dataset.to)),
      systems,
    };
  });
}

function homeName(chart) {
  if (!chart || !chart.home) return null;
  const at = chart.systems.find((s) => s.cx === chart.home.cx && s.cy === chart.home.cy);
  return at ? at.name : null;
}

// Waits until the chart's ring is on `name` in galaxy `galaxy`, then checks the markup.
async function checkChartAt(page, name, galaxy, when, anyInReach = true) {
  try {
    await page.waitForFunction((n, g) => {
      const svg = document.querySelector('#chart svg');
      const title = svg && svg.querySelector('title');
      return title && title.textContent.startsWith(`Galaxy ${g} from ${n},`);
    }, {timeout: 3000, polling: 20}, name, galaxy);
  } catch (_) {
    // the checks below tell what is wrong
  }
  const chart = await chartState(page);
  if (!check(chart !== null, `${when}: no SVG in #chart`)) return null;
  check(chart.title.startsWith(`Galaxy ${galaxy} from ${name},`),
      `${when}: the chart's title is ${JSON.stringify(chart.title)}, not of galaxy ${galaxy} ` +
      `from ${name}`);
  const dot = chart.systems.find((s) => s.name === name);
  if (check(dot !== undefined, `${when}: no circle.system[data-name="${name}"] on the chart`)) {
    check(dot.id === `s${dot.index}`, `${when}: ${name}'s dot has id ${dot.id}, ` +
        `data-index ${dot.index}`);
    check(chart.home !== null && chart.home.cx === dot.cx && chart.home.cy === dot.cy,
        `${when}: the home ring is at ${JSON.stringify(chart.home)}, on ` +
        `${homeName(chart)}, not on ${name}'s dot (${dot.cx}, ${dot.cy})`);
  }
  if (anyInReach) {
    check(chart.reach.length > 0, `${when}: no line.reach joins the systems in reach`);
  } else {
    check(chart.reach.length === 0, `${when}: line.reach drawn with no system in reach`);
  }
  check(chart.systems.length === 256, `${when}: ${chart.systems.length} systems on the chart`);
  return chart;
}

// Clicks a system's dot with the mouse, as a player does.
async function clickDot(page, index) {
  const dot = await page.$(`#chart circle.system[data-index="${index}"]`);
  if (!dot) throw new Error(`no dot of index ${index}`);
  await dot.scrollIntoView();
  const box = await dot.boundingBox();
  // What the pointer would hit there: a name or a ring over the dot would take the click.
  const hit = await page.evaluate((x, y) => {
    const el = document.elementFromPoint(x, y);
    return el ? `${el.tagName}${el.id ? '#' + el.id : ''}${el.getAttribute('class') ?
        '.' + el.getAttribute('class') : ''}` : 'nothing';
  }, box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  return hit;
}

async function main() {
  const args = process.argv.slice(2);
  if (args.length !== 3) usage();
  const [webDir, nativeGame, screenshotPath] = args;

  const chromium = onPath('chromium');
  if (!chromium) skip('chromium is not on PATH');
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch (_) {
    skip('puppeteer-core is not installed here (npm ci in tests/apps/web/browser)');
  }
  for (const file of ['index.html', 'app.js', 'style.css', 'quorvantix.js', 'quorvantix.wasm']) {
    if (!fs.existsSync(path.join(webDir, file))) {
      throw new Error(`${path.join(webDir, file)} is missing: build it with make web`);
    }
  }
  if (!fs.existsSync(nativeGame)) throw new Error(`the native game ${nativeGame} is missing`);

  const expectedFirst = nativeOutput(nativeGame, FIRST_GAME);
  const server = await serve(webDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvantix-chromium-'));
  const flags = [
    '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', '--disable-quic', `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) flags.push('--no-sandbox');
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      args: flags,
      defaultViewport: {width: 1400, height: 1000},
      timeout: 60000,
    });
    const page = await browser.newPage();
    const pageErrors = [];
    page.on('pageerror', (error) => pageErrors.push(String(error && error.message || error)));
    page.on('console', (message) => {
      if (message.type() === 'error') console.log(`page console error: ${message.text()}`);
    });
    page.on('response', (response) => {
      if (response.status() >= 400) console.log(`${response.status()}: ${response.url()}`);
    });
    page.on('requestfailed', (request) =>
      console.log(`request failed: ${request.url()} ${request.failure()?.errorText}`));

    // Loading: from the navigation's start to the first prompt.
    const started = Date.now();
    await page.goto(url, {waitUntil: 'domcontentloaded', timeout: 30000});
    try {
      await page.waitForSelector('body[data-ready="1"]', {timeout: 30000});
    } catch (_) {
      throw new Error('the page never set body[data-ready="1"] (30 s): the first prompt ' +
          `never came${pageErrors.length ? '; page errors: ' + pageErrors.join('; ') : ''}`);
    }
    const wall = Date.now() - started;
    const contract = await page.evaluate(() => ({
      ready: window.quorvantix && window.quorvantix.ready,
      shownAt: window.quorvantix && window.quorvantix.shownAt,
      send: typeof (window.quorvantix && window.quorvantix.send),
      output: typeof (window.quorvantix && window.quorvantix.output),
    }));
    check(contract.ready === true, `window.quorvantix.ready is ${contract.ready}, not true`);
    check(typeof contract.shownAt === 'number' && contract.shownAt > 0,
        `window.quorvantix.shownAt is ${contract.shownAt}`);
    check(contract.send === 'function', 'window.quorvantix.send is not a function');
    check(contract.output === 'string', 'window.quorvantix.output is not a string');
    console.log(`load: first prompt ${Number(contract.shownAt).toFixed(1)} ms after ` +
        `navigation start (window.quorvantix.shownAt); ${wall} ms wall time to ` +
        'body[data-ready="1"]');

    const welcome = await output(page);
    check(expectedFirst.startsWith(welcome) && welcome.endsWith('Cash :100.0>'),
        `the first output is not the native game's welcome and first prompt:\n` +
        firstDifference(expectedFirst, welcome));
    const focused = await page.evaluate(() => document.activeElement &&
        document.activeElement.id);
    check(focused === 'line', `#line does not have the focus once loaded (${focused} has)`);

    // The first game, through the real input.
    for (const text of FIRST_GAME) {
      await typeLine(page, text);
      if (text === 'local') {
        // a galaxy's first chart
      } else if (text === 'j diso') {
        const chart = await checkChartAt(page, 'DISO', 1, 'after j diso');
        if (chart) {
          const diso = chart.systems.find((s) => s.name === 'DISO');
          if (diso) check(diso.index === 147, `DISO has index ${diso.index}, not 147`);
        }
      } else if (text === 'sn lave') {
        // 3.4 light years in the tank, and DISO, the nearest, 3.6 away
        await checkChartAt(page, 'LAVE', 1, 'after sn lave', false);
      } else if (text === 'galhyp') {
        // the same place in the next galaxy: its system number 7
        const chart = await checkChartAt(page, 'ESRILEES', 2, 'after galhyp');
        if (chart) {
          check(!chart.systems.some((s) => s.name === 'DISO'),
              'after galhyp the chart still names DISO: not galaxy 2\'s systems');
        }
      }
    }
    const gotFirst = await output(page);
    if (check(gotFirst === expectedFirst, 'window.quorvantix.output differs from the native ' +
        `game's output for the same lines: ${firstDifference(expectedFirst, gotFirst)}`)) {
      pass(`the first game's output (${gotFirst.length} characters) is the native game's`);
    }

    const transcript = await page.$eval('#transcript', (el) => el.textContent);
    for (const wanted of ['Cash :100.0>', 'System:  DISO', 'Buying 5t of Food',
      'Galaxy number 2', 'Bad command (xyzzy)', 'Line too long (19 characters at most)',
      'j diso', TOO_LONG]) {
      check(transcript.includes(wanted), `the transcript lacks ${JSON.stringify(wanted)}`);
    }
    const pre = await page.$eval('#transcript', (el) => getComputedStyle(el).whiteSpace);
    check(pre.startsWith('pre'), `the transcript's white-space is ${pre}: the market's ` +
        'columns would not line up');

    check(await isShown(page, '#ended'), 'after quit #ended is not shown');
    check(await isShown(page, '#new-game'), 'after quit #new-game is not shown');
    if (await page.evaluate(() => {
      const input = document.querySelector('#line');
      return input && !input.disabled && !input.readOnly;
    })) {
      console.log('note: after quit #line still takes input');
    }

    // A new game.
    await page.click('#new-game');
    try {
      await page.waitForFunction((w) => String(window.quorvantix.output) === w,
          {timeout: 5000, polling: 20}, welcome);
    } catch (_) {
      fail('after #new-game window.quorvantix.output is not the new game\'s welcome: ' +
          firstDifference(welcome, await output(page)));
    }
    check(!(await isShown(page, '#ended')), 'in the new game #ended is still shown');
    const startChart = await checkChartAt(page, 'LAVE', 1, 'in the new game');

    // Clicks on the chart fill in the line and send nothing.
    if (startChart) {
      const before = await output(page);
      const transcriptBefore = await page.$eval('#transcript', (el) => el.textContent);
      const diso = startChart.systems.find((s) => s.name === 'DISO');
      check(startChart.reach.includes(diso.index), 'DISO is not joined to LAVE as in reach');
      await setLine(page, '');
      let hit = await clickDot(page, diso.index);
      let value = await lineValue(page);
      if (check(value === 'jump diso', `a click on DISO's dot (${hit} under the pointer) ` +
          `puts ${JSON.stringify(value)} in #line, not "jump diso"`)) {
        pass('a click on DISO puts "jump diso" on the line');
      }
      // Far away: beyond the 7 light years that the tank holds.
      const far = startChart.systems
          .map((s) => ({...s, distance: Number((/, ([0-9.]+) light years$/.exec(s.tip) ||
              [])[1])}))
          .filter((s) => s.distance > 30)
          .sort((a, b) => a.distance - b.distance)[0];
      if (check(far !== undefined, 'no dot\'s tip tells a distance over 30 light years')) {
        hit = await clickDot(page, far.index);
        value = await lineValue(page);
        const wanted = `sneak ${far.name.toLowerCase()}`;
        if (check(value === wanted, `a click on ${far.name}'s dot (${far.distance} light ` +
            `years; ${hit} under the pointer) puts ${JSON.stringify(value)} in #line, not ` +
            `${JSON.stringify(wanted)}`)) {
          pass(`a click on ${far.name} (${far.distance} LY) puts "${wanted}" on the line`);
        }
      }
      check(await output(page) === before, 'a click on the chart changed the game\'s output');
      check(await page.$eval('#transcript', (el) => el.textContent) === transcriptBefore,
          'a click on the chart changed the transcript');
    }

    // History: Up recalls the last line sent.
    for (const text of SECOND_GAME_START) await typeLine(page, text);
    await page.focus('#line');
    await page.keyboard.press('ArrowUp');
    let value = await lineValue(page);
    check(value === 'mkt', `ArrowUp after sending mkt gives ${JSON.stringify(value)}`);
    await page.keyboard.press('ArrowUp');
    value = await lineValue(page);
    check(value === 'rand', `a second ArrowUp gives ${JSON.stringify(value)}, not "rand"`);
    await page.keyboard.press('ArrowDown');
    value = await lineValue(page);
    check(value === 'mkt', `ArrowDown then gives ${JSON.stringify(value)}, not "mkt"`);
    await page.keyboard.press('ArrowDown');
    value = await lineValue(page);
    check(value === '', `ArrowDown past the newest line gives ${JSON.stringify(value)}, not ""`);

    // Tab completion.
    for (const [typed, wanted] of [['ju', 'jump '], ['i lees', 'i leesti']]) {
      await setLine(page, '');
      await page.focus('#line');
      await page.type('#line', typed);
      await page.keyboard.press('Tab');
      value = await lineValue(page);
      const focus = await page.evaluate(() => document.activeElement &&
          document.activeElement.id);
      check(value === wanted, `Tab on ${JSON.stringify(typed)} gives ` +
          `${JSON.stringify(value)}, not ${JSON.stringify(wanted)}`);
      check(focus === 'line', `Tab on ${JSON.stringify(typed)} moved the focus to ${focus}`);
    }
    await setLine(page, '');

    // Some more play, then the screenshot: a real game in the transcript, and the chart from
    // DISO with the systems in reach joined.
    for (const text of SECOND_GAME_REST) await typeLine(page, text);
    const expectedSecond = nativeOutput(nativeGame, [...SECOND_GAME_START, ...SECOND_GAME_REST]);
    const gotSecond = await output(page);
    check(gotSecond === expectedSecond, 'the second game\'s output differs from the native ' +
        `game's: ${firstDifference(expectedSecond, gotSecond)}`);
    await checkChartAt(page, 'DISO', 1, 'in the second game after j diso');
    const bottom = await page.$eval('#transcript', (el) =>
      el.scrollHeight <= el.clientHeight || el.scrollTop + el.clientHeight >= el.scrollHeight - 2);
    check(bottom, 'the transcript is not scrolled to its newest line');

    fs.mkdirSync(path.dirname(path.resolve(screenshotPath)), {recursive: true});
    await page.screenshot({path: screenshotPath, fullPage: true});
    console.log(`screenshot: ${screenshotPath}`);

    check(pageErrors.length === 0, `errors thrown in the page: ${pageErrors.join('; ')}`);
  } finally {
    if (browser) await browser.close().catch(() => {});
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }

  if (failures.length > 0) {
    console.log(`browser test: ${failures.length} fault(s)`);
    process.exit(1);
  }
  console.log('browser test: all passed');
}

const watchdog = setTimeout(() => {
  console.log('FAIL: the browser test took over 3 minutes');
  process.exit(1);
}, 180000);
watchdog.unref();

main().catch((error) => {
  console.log(`FAIL: ${error && error.stack || error}`);
  process.exit(1);
});

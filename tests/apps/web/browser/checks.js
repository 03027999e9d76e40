// Plays the browser edition in headless Chromium through its real input, at 1400x900 and as
// a phone at 390x844, and holds it to the native game and to what a player needs: the same
// lines give the same output byte for byte (a 10 MB paste and bytes over 0x7F among them);
// a 10,000-line game adds to the transcript without rebuilding it and redraws the chart only
// when the system, galaxy or fuel change (the engine's count), with the timing of its first
// and last lines printed; the chart zooms and pans by wheel, pinch, drag, buttons and keys
// with names that never overlap and are 12 px or more, all of them when zoomed in; a click
// on a name, near a dot or between two dots puts on the line the command that the native
// game carries out to reach that very system, with steps where no name can (QUBE behind
// QUBEEN, or beyond a sneak); the ship panel follows buy, a cash below nothing, jump and
// galhyp; a pasted line of 19 characters and CR LF plays; the phone layout shows prompt,
// answer and chart at once, with 44 px keys and a 16 px input; the page has a
// Content-Security-Policy, explains itself when opened as a file, and works from the keyboard.
// Saves a screenshot of each size.
//
// The checks in three parts, each a test file of node's runner (file, desktop and phone
// .test.js here) and a ctest entry: `node --test` in this folder runs all three. They play
// the build in QV_WEB_DIR against the native game QV_NATIVE_GAME (by default build/web and
// build/release/quorvantix) and save the screenshot at QV_SCREENSHOT (the phone's beside it,
// its name ending in -phone); a part is skipped where Chromium, puppeteer-core or the browser
// build is missing.
'use strict';

const assert = require('node:assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test } = require('node:test');
const common = require('./common');

const TOO_LONG = 'abcdefghijklmnopqrstuvwxy'; // 25 characters
const TEN_MB = 10 * 1024 * 1024;
// What the game answers to a line it does not carry out.
const REFUSED =
  /Bad command|Bad jump|Jump to far|Line too long|Cannot|Can't|Unknown|Hold too full|not understood/;

// The faults of the check running now: each check goes on after a fault, so that one run
// shows them all, and its test fails at the end with the list.
let faults = [];
function fail(message) {
  faults.push(message);
  console.log(`FAIL: ${message}`);
}

// Runs `body` with faults of its own, and fails when it found any.
async function withFaults(body) {
  const outer = faults;
  faults = [];
  let found;
  try {
    await body();
  } finally {
    found = faults;
    faults = outer;
  }
  assert.deepStrictEqual(found, [], `${found.length} fault(s)`);
}

// One group of checks on the page as it stands, as a test of its own under `t`.
const group = (t, name, body) => t.test(name, () => withFaults(body));
function check(condition, message) {
  if (condition) return true;
  fail(message);
  return false;
}
function pass(message) {
  console.log(`ok: ${message}`);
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

// One game on one page, with every line it was sent, so that the native game can play the
// same lines: the oracle for the output and for where a line flies.
class Game {
  constructor(page, native) {
    this.page = page;
    this.native = native;
    this.lines = [];
  }

  output() {
    return this.page.evaluate(() => String(window.quorvantix.output));
  }

  // The native game's answer to `line` after this game's lines, with the prompt after it.
  answer(line) {
    const before = common.nativeBytes(this.native, this.lines);
    const after = common.nativeBytes(this.native, [...this.lines, line]);
    return after.subarray(before.length).toString('utf8');
  }

  // The system the native game arrives at for `line` played now, or null.
  arrival(line) {
    const found = /System: {2}([A-Z]+)/.exec(this.answer(line));
    return found ? found[1] : null;
  }

  // Holds the page's output to the native game's for the lines so far.
  async same(when) {
    const expected = common.nativeOutput(this.native, this.lines);
    const got = await this.output();
    return check(got === expected, `${when}: the page's output differs from the native ` +
        `game's for the same ${this.lines.length} lines: ${firstDifference(expected, got)}`);
  }

  // Sends a line as the page's Enter does, without typing it.
  async send(line) {
    this.lines.push(line);
    await this.page.evaluate((l) => window.quorvantix.send(l), line);
  }
}

const lineValue = (page) => page.evaluate(() => {
  const input = document.querySelector('#line');
  return input ? input.value : null;
});

async function setLine(page, text) {
  await page.evaluate((value) => {
    const input = document.querySelector('#line');
    input.value = value;
    input.setSelectionRange(value.length, value.length);
  }, text);
}

// Types a line into #line as a player does and presses Enter.
async function typeLine(game, text) {
  const page = game.page;
  await page.focus('#line');
  await setLine(page, '');
  const before = (await game.output()).length;
  await page.keyboard.type(text);
  const typed = await lineValue(page);
  check(typed === text, `the input shows ${JSON.stringify(typed)} after typing ` +
      `${JSON.stringify(text)}`);
  game.lines.push(text);
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => String(window.quorvantix.output).length > n ||
      !document.querySelector('#ended').hidden, { timeout: 5000, polling: 20 }, before)
      .catch(() => fail(`no answer within 5 s after ${JSON.stringify(text)}`));
}

const shipPanel = (page) => page.evaluate(() => ({
  system: document.querySelector('#ship-system').textContent,
  cash: document.querySelector('#ship-cash').textContent,
  fuel: document.querySelector('#ship-fuel').textContent,
  reach: document.querySelector('#ship-reach-count').textContent,
  hold: document.querySelector('#ship-hold').textContent,
  cargo: [...document.querySelectorAll('#ship-cargo li')].map((li) => li.textContent),
}));

// The chart as the page shows it: its view, the home, and each name drawn with its box on
// the screen and its size.
const chartState = (page) => page.evaluate(() => {
  const c = window.quorvantix.chart;
  const svg = document.querySelector('#chart svg');
  const frame = svg.getBoundingClientRect();
  const home = document.querySelector('#chart circle.home');
  const names = [...document.querySelectorAll('#chart text.name')]
      .filter((t) => t.getAttribute('display') !== 'none')
      .map((t) => {
        const r = t.getBoundingClientRect();
        return { index: Number(t.dataset.index), name: t.textContent, l: r.left, t: r.top,
          r: r.right, b: r.bottom, size: parseFloat(getComputedStyle(t).fontSize) };
      });
  const dots = [...document.querySelectorAll('#chart circle.system')].map((d) => ({
    index: Number(d.dataset.index),
    name: d.dataset.name,
    x: frame.left + Number(d.getAttribute('cx')),
    y: frame.top + Number(d.getAttribute('cy')),
    r: Number(d.getAttribute('r')),
  }));
  return {
    k: c.view.k, ox: c.view.ox, oy: c.view.oy, mode: c.mode,
    frame: { l: frame.left, t: frame.top, r: frame.right, b: frame.bottom,
      width: frame.width, height: frame.height },
    svgWidth: Number(svg.getAttribute('width')),
    svgHeight: Number(svg.getAttribute('height')),
    viewBox: svg.getAttribute('viewBox'),
    home: c.moment.home,
    homeAt: { x: frame.left + Number(home.getAttribute('cx')),
      y: frame.top + Number(home.getAttribute('cy')) },
    names,
    dots,
  };
});

// No two names drawn overlap, and each is 12 px or more: their boxes on the screen compared.
function checkNames(state, when) {
  const { names } = state;
  let overlaps = 0;
  for (let i = 0; i < names.length; i++) {
    for (let j = i + 1; j < names.length; j++) {
      const a = names[i];
      const b = names[j];
      if (a.l < b.r - 0.5 && b.l < a.r - 0.5 && a.t < b.b - 0.5 && b.t < a.b - 0.5) {
        if (overlaps++ < 3) fail(`${when}: ${a.name} and ${b.name} overlap`);
      }
    }
  }
  const small = names.filter((n) => n.size < 12 || n.b - n.t < 12);
  check(small.length === 0, `${when}: ${small.length} names under 12 px ` +
      `(${small.slice(0, 3).map((n) => `${n.name} ${n.size}px, ${n.b - n.t}px high`)})`);
  check(names.length > 0, `${when}: no name drawn`);
  return overlaps === 0;
}

// A point of the chart that claims only `dot`: `away` px from its centre, off every name
// and off the claim of any other dot; null when there is none.
function pointNear(state, dot, away) {
  for (let a = 0; a < 16; a++) {
    const x = dot.x + away * Math.cos((a * Math.PI) / 8);
    const y = dot.y + away * Math.sin((a * Math.PI) / 8);
    const f = state.frame;
    if (x < f.l + 4 || x > f.r - 4 || y < f.t + 50 || y > f.b - 4) continue;
    if (state.names.some((n) => x >= n.l - 1 && x <= n.r + 1 && y >= n.t - 1 && y <= n.b + 1)) {
      continue;
    }
    if (state.dots.some((o) => o !== dot && Math.hypot(o.x - x, o.y - y) <= o.r + 14)) continue;
    return { x, y };
  }
  return null;
}

// A name drawn whose middle is on no dot (where a press would be claimed by both).
function freeName(state, skip) {
  return state.names.find((n) => !skip.includes(n.name) && !state.dots.some((d) =>
    Math.hypot(d.x - (n.l + n.r) / 2, d.y - (n.t + n.b) / 2) <= d.r + 2));
}

// The verb and name of a line the page put there.
function splitLine(line) {
  const at = line.indexOf(' ');
  return at < 0 ? [line, ''] : [line.slice(0, at), line.slice(at + 1)];
}

// The line on the page flies to `name` in the native game, written as the planner writes its
// hops ("j" or "sn", "s" being sell, and the whole name): a jump where the fuel reaches and a
// sneak beyond.
function checkFlight(game, line, name, when) {
  const [verb, start] = splitLine(line);
  if (!check((verb === 'j' || verb === 'sn') && start === name.toLowerCase(),
      `${when}: the line is ${JSON.stringify(line)}`)) {
    return false;
  }
  const arrived = game.arrival(line);
  if (!check(arrived === name, `${when}: the native game flies ${JSON.stringify(line)} to ` +
      `${arrived}, not ${name}`)) return false;
  if (verb === 'sn') {
    check(/Jump to far/.test(game.answer(`j ${start}`)), `${when}: the page put a sneak ` +
        `on the line where the fuel reaches ${name}`);
  }
  return true;
}

// A click with the mouse, or a tap on a phone; gives the line it leaves.
async function clickAt(page, x, y) {
  const touch = await page.evaluate(() => matchMedia('(pointer: coarse)').matches);
  if (touch) await page.touchscreen.tap(x, y);
  else await page.mouse.click(x, y);
  return lineValue(page);
}

// A click on a name, and one 10 px from a dot: each puts on the line what flies there.
async function pressChecks(game, where) {
  const page = game.page;
  const state = await chartState(page);
  await setLine(page, '');
  const named = freeName(state, [state.dots[state.home].name, 'DISO']);
  let line = await clickAt(page, (named.l + named.r) / 2, (named.t + named.b) / 2);
  if (checkFlight(game, line, named.name, `${where}: a press on the name ${named.name}`)) {
    pass(`${where}: a press on the name ${named.name} puts ${JSON.stringify(line)} on the line`);
  }
  const lonely = state.dots.map((d) => ({ d, p: pointNear(state, d, 10) }))
      .find(({ d, p }) => p && d.index !== state.home && d.name !== named.name);
  if (check(lonely !== undefined, `${where}: no dot has a free point 10 px off`)) {
    line = await clickAt(page, lonely.p.x, lonely.p.y);
    if (checkFlight(game, line, lonely.d.name, `${where}: a press 10 px from ` +
        `${lonely.d.name}'s dot`)) {
      pass(`${where}: a press 10 px from ${lonely.d.name}'s dot puts ${JSON.stringify(line)} ` +
          'on the line');
    }
  }
  check((await game.output()) === common.nativeOutput(game.native, game.lines),
      `${where}: a press on the chart sent a line`);
  await setLine(page, '');
}

// ---- The desktop. ----

async function desktop(t, { browser, url, native, screenshot }) {
  const { page, errors, wall, shownAt } = await common.openGame(browser, url,
      { width: 1400, height: 900 });
  console.log(`load: first prompt ${shownAt.toFixed(1)} ms after navigation start; ${wall} ms ` +
      'wall time to body[data-ready="1"]');
  await page.evaluate(() => window.quorvantix.stack.mark());
  const violations = [];
  await page.exposeFunction('qvViolation', (v) => violations.push(v));
  await page.evaluate(() => document.addEventListener('securitypolicyviolation',
      (e) => window.qvViolation(`${e.violatedDirective} ${e.blockedURI}`)));

  // Hygiene: the policy, the live transcript, the help open until the first command.
  const hygiene = await page.evaluate(() => {
    const meta = document.querySelector('meta[http-equiv="Content-Security-Policy"]');
    const t = document.querySelector('#transcript');
    return {
      policy: meta ? meta.content : '',
      live: t.getAttribute('aria-live'),
      role: t.getAttribute('role'),
      helpOpen: document.querySelector('#help').open,
      focused: document.activeElement && document.activeElement.id,
    };
  });
  for (const part of ["default-src 'none'", "script-src 'self' 'wasm-unsafe-eval'",
    "connect-src 'self'", "style-src 'self'"]) {
    check(hygiene.policy.includes(part), `the Content-Security-Policy lacks ${part}: ` +
        `${hygiene.policy}`);
  }
  check(!/unsafe-inline|unsafe-eval'|https?:|\*/.test(hygiene.policy.replace(
      "'wasm-unsafe-eval'", '')), `the policy allows more than the page's own files: ` +
      hygiene.policy);
  check(hygiene.live === 'polite' && hygiene.role === 'log', `the transcript is not a live ` +
      `region: aria-live=${hygiene.live}, role=${hygiene.role}`);
  check(hygiene.helpOpen, 'the help is folded before the first command');
  check(hygiene.focused === 'line', `#line lacks the focus once loaded (${hygiene.focused})`);
  const inline = await page.evaluate(() => {
    const s = document.createElement('script');
    s.textContent = 'window.qvInlineRan = true';
    document.head.append(s);
    return window.qvInlineRan === true;
  });
  check(!inline, 'an inline script ran: the policy does not hold');
  // Chromium says so on the console; that error is the one planted here.
  await new Promise((resolve) => setTimeout(resolve, 100));
  const planted = errors.findIndex((e) => e.includes('Content Security Policy'));
  if (planted >= 0) errors.splice(planted, 1);

  // ---- The first game, through the real input, against the native game. ----
  let game = new Game(page, native);
  const welcome = await game.output();
  check(common.nativeOutput(native, []) === welcome, 'the first output is not the native ' +
      'game\'s welcome');
  const draws = async () => page.evaluate(() => [window.quorvantix.state().chartDraws,
    window.quorvantix.pageChartDraws]);
  // Which lines change what the chart shows, by hand: the jump and the sneak move the ship,
  // fuel 2 fills the tank, galhyp changes the galaxy; nothing else does.
  const FIRST = [
    ['mkt', 0], ['c -150', 0], ['c 150', 0], ['b fo 5', 0], ['local', 0], ['j diso', 1], ['mkt', 0], ['s fo 5', 0],
    ['sn lave', 1], ['info diso', 0], ['fuel 2', 1], ['galhyp', 1], ['local', 0],
    ['xyzzy', 0], [TOO_LONG, 0], ['ééé', 0], ['éééééééééé', 0], ['hold 5', 0],
    ['quit', 0],
  ];
  for (const [line, redraws] of FIRST) {
    const [engineBefore, pageBefore] = await draws();
    await typeLine(game, line);
    const [engineAfter, pageAfter] = await draws();
    check(engineAfter - engineBefore === redraws && pageAfter - pageBefore === redraws,
        `after ${JSON.stringify(line)} the chart was drawn ${engineAfter - engineBefore} ` +
        `times (engine) and ${pageAfter - pageBefore} (page), not ${redraws}`);
    const ship = await shipPanel(page);
    // The panel by hand: food costs 3.6 at Lave, Diso is 3.6 light years off, and sells it
    // for 3.2 (the README's game: 82.0 after buying, 98.0 after selling).
    if (line === 'mkt' && game.lines.length === 1) {
      check(await page.evaluate(() => !document.querySelector('#help').open),
          'the help is still open after the first command');
    }
    if (line === 'c -150') {
      // 100.0 less 150: the cash below nothing, with its sign, as the prompt shows it.
      check(ship.cash === '-50.0 credits', `the ship panel after c -150: ${JSON.stringify(ship)}`);
    } else if (line === 'c 150') {
      check(ship.cash === '100.0 credits', `the ship panel after c 150: ${JSON.stringify(ship)}`);
    } else if (line === 'b fo 5') {
      check(ship.cash === '82.0 credits' && ship.hold === '15 t free' &&
          ship.cargo.join() === 'Food 5t', `the ship panel after b fo 5: ${JSON.stringify(ship)}`);
    } else if (line === 'j diso') {
      check(ship.system === 'DISO, galaxy 1' && ship.fuel === '3.4 light years',
          `the ship panel after j diso: ${JSON.stringify(ship)}`);
    } else if (line === 's fo 5') {
      check(ship.cash === '98.0 credits' && ship.hold === '20 t free' &&
          ship.cargo.join() === 'nothing aboard', `the ship panel after s fo 5: ` +
          JSON.stringify(ship));
    } else if (line === 'fuel 2') {
      check(ship.system === 'LAVE, galaxy 1' && ship.fuel === '5.4 light years',
          `the ship panel after fuel 2: ${JSON.stringify(ship)}`);
    } else if (line === 'galhyp') {
      // The same place in the next galaxy: its system number 7.
      check(ship.system === 'ESRILEES, galaxy 2' && ship.fuel === '5.4 light years',
          `the ship panel after galhyp: ${JSON.stringify(ship)}`);
      const names = await page.evaluate(() =>
        [...document.querySelectorAll('#chart circle.system')].map((c) => c.dataset.name));
      check(names.length === 256 && !names.includes('DISO') && names.includes('ESRILEES'),
          'after galhyp the chart does not show galaxy 2');
    }
  }
  if (await game.same('the first game')) {
    pass(`the first game's output (${(await game.output()).length} characters, bytes over ` +
        '0x7F among them) is the native game\'s, and the ship panel and the chart\'s redraws ' +
        'followed buy, jump, sell, fuel and galhyp');
  }
  const transcript = await page.$eval('#transcript', (el) => el.textContent);
  for (const wanted of ['System:  DISO', 'Bad command (xyzzy)', 'Bad command (ééé)',
    'Line too long (19 characters at most)', TOO_LONG]) {
    check(transcript.includes(wanted), `the transcript lacks ${JSON.stringify(wanted)}`);
  }
  check(!(await page.$('#line')) && !(await page.$eval('#ended', (e) => e.hidden)),
      'after quit the line is still there or New game is not offered');

  // ---- The second game: the chart, clicks, completion, history, pastes. ----
  await page.click('#new-game');
  game = new Game(page, native);
  await page.waitForFunction((w) => String(window.quorvantix.output) === w,
      { timeout: 5000 }, welcome).catch(() => fail('New game did not start a new game'));
  await group(t, 'the planner', () => planChecks(game, 'at 1400x900'));
  await group(t, 'the route line', () => wayChecks(page));
  await group(t, 'the chart', () => chartChecks(game));
  await group(t, 'the line', () => inputChecks(game));
  await game.same('the second game');

  // ---- The long game. ----
  const newGame = () => page.evaluate(() => {
    window.quorvantix.send('quit');
    document.querySelector('#new-game').click();
  });
  await newGame();
  await group(t, 'the tip at ARRAESSO', () => hiddenTipChecks(new Game(page, native)));

  await newGame();
  await group(t, 'the long game', () => longGameChecks(page, native, 'at 1400x900'));
  await group(t, 'the game kept', () => keptChecks(browser, url, page, native,
      common.longGame(10000)));

  // ---- A slow plan says so.
  await newGame();
  await group(t, 'the planner at work', () => workingChecks(new Game(page, native),
      'at 1400x900'));

  // ---- The planner's plans followed: a forecast through a waypoint, the exact plan to its end.
  await newGame();
  await group(t, 'the plans followed', () => followChecks(new Game(page, native), 'at 1400x900'));

  // ---- The screenshot: a short game, the chart from Diso with a tip. ----
  await newGame();
  game = new Game(page, native);
  for (const line of ['mkt', 'b fo 5', 'j diso', 'local']) await typeLine(game, line);
  await game.same('the screenshot\'s game');
  let state = await chartState(page);
  check(state.mode === 'follow', `a new game's chart is not near the ship (${state.mode})`);
  const leesti = state.dots.find((d) => d.name === 'LEESTI');
  if (!await planSettled(page) || !await page.$('#plan-lines')) {
    fail('no plans from Diso within 60 s');
  }
  await page.mouse.move(leesti.x, leesti.y);
  await page.focus('#line');
  state = await chartState(page);
  check(state.svgWidth === Math.round(state.frame.width) && state.viewBox ===
      `0 0 ${state.svgWidth} ${state.svgHeight}`, 'the chart\'s SVG is scaled, not drawn at ' +
      `its size on the screen (${state.svgWidth} in ${state.frame.width} px)`);
  fs.mkdirSync(path.dirname(path.resolve(screenshot)), { recursive: true });
  await page.screenshot({ path: screenshot });
  console.log(`screenshot: ${screenshot}`);

  const stack = await page.evaluate(() => [window.quorvantix.stack.size(),
    window.quorvantix.stack.used()]);
  check(stack[0] === 65536, `the engine's stack is ${stack[0]} bytes, not 64 KiB`);
  console.log(`stack: the deepest call used ${stack[1]} of its ${stack[0]} bytes`);
  check(violations.length === 1, `policy violations besides the planted inline script: ` +
      violations.join('; '));
  check(errors.length === 0, `errors in the page at 1400x900: ${errors.join('; ')}`);
  await page.close();
}

// The atlas beside the native game: the oracle for the page's plans, which come from the same
// planner in another engine. Its run-json for a game's lines (--after), the forecast's or the
// exact one.
function atlasPlan(game, stops, exact) {
  const atlas = path.join(path.dirname(game.native), 'quorvantix-atlas');
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'quorvantix-after-')), 'lines');
  fs.writeFileSync(file, Buffer.concat(game.lines.map((l) => Buffer.from(`${l}\n`, 'utf8'))));
  const run = childProcess.spawnSync(atlas, ['--after', file, '--format', 'run-json', '--stops',
    String(stops), ...(exact ? ['--exact'] : [])], { encoding: 'utf8', timeout: 120000 });
  fs.rmSync(path.dirname(file), { recursive: true, force: true });
  if (run.status !== 0) throw new Error(`${atlas} exited ${run.status}: ${run.stderr}`);
  return JSON.parse(run.stdout);
}

const tenth = (n) => n.toFixed(1);

// The planner's panel as it stands: each plan's heading, route, range and lines.
const planPanel = (page) => page.evaluate(() => {
  const text = (sel) => (document.querySelector(sel) || {}).textContent || '';
  const lines = (sel) => [...document.querySelectorAll(`${sel} button`)].map((b) => b.dataset.line);
  return {
    status: text('#plan-status'),
    busy: document.querySelector('#plan-panel').getAttribute('aria-busy') === 'true',
    plans: window.quorvantix.plansShown || 0,
    exactHead: text('#plan-exact .plan-head h3'),
    exactNow: text('#plan-exact .plan-now'),
    exactWay: text('#plan-exact .plan-way'),
    exactStops: [...document.querySelectorAll('#plan-exact .plan-way strong')]
      .map((s) => s.textContent),
    exact: lines('#plan-exact-lines'),
    exactDone: document.querySelectorAll('#plan-exact-lines button.done').length,
    exactNext: (document.querySelector('#plan-exact-lines button[aria-current]') || {})
      .textContent,
    endCash: document.querySelector('#plan-exact').dataset.endCash,
    forecastHead: text('#plan-result .plan-head h3'),
    forecastWhy: text('#plan-result .plan-why'),
    forecastWay: text('#plan-result .plan-way'),
    forecastStops: [...document.querySelectorAll('#plan-result .plan-way strong')]
      .map((s) => s.textContent),
    range: text('#plan-result .plan-range'),
    forecast: lines('#plan-lines'),
    forecastNext: (document.querySelector('#plan-lines button[aria-current]') || {}).textContent,
    done: document.querySelector('#plan-done').hidden ? '' : text('#plan-done'),
    order: [...document.querySelectorAll('#plan-exact, #plan-result')].map((e) => e.id),
  };
});

// Waits until no plan is under way and the exact plan is shown; false after 60 s.
const planSettled = (page) => page.waitForFunction(() =>
  !document.querySelector('#plan-panel[aria-busy]') &&
    document.querySelector('#plan-exact[data-end-cash]'), { timeout: 60000, polling: 50 })
    .then(() => true, () => false);

// A plan's systems in order, from its stops and hops.
function systemsOf(plan) {
  return [plan.stops[0].name, ...plan.stops.slice(1).flatMap((s) => s.leg.hops
    .map((h) => h.to.name))];
}

// A route line read back: "A ⇄ B ×k" is A, then B and A again k times.
function expandWay(text) {
  return text.split(' → ').flatMap((part) => {
    const run = /^(\S+) ⇄ (\S+) ×([0-9]+)$/.exec(part);
    return run ? [run[1], ...Array(Number(run[3])).fill([run[2], run[1]]).flat()] : [part];
  });
}

// The route line, from plans made up for it (a stop's name starred), worked by hand: a stretch
// back and forth is compressed from two times there and back, and never hides a stop.
const WAYS = [
  [['A', ['B', 'A']], '*A* → B → *A*'],
  [['A', ['B', 'A', 'B', 'A']], '*A* ⇄ B ×2'],
  [['A', ['B', 'A', 'B', 'A', 'B']], '*A* ⇄ B ×2 → *B*'],
  [['A', ['C', 'B', 'C', 'B', 'C', 'D']], '*A* → C ⇄ B ×2 → *D*'],
  [['A', ['B', 'A'], ['B', 'A']], '*A* → B → *A* → B → *A*'],
  [['A', ['B'], ['A', 'B', 'A', 'B']], '*A* → *B* ⇄ A ×2'],
];

async function wayChecks(page) {
  for (const [[start, ...legs], wanted] of WAYS) {
    const plan = { stops: [{ name: start }, ...legs.map((hops) => ({ leg: { hops: hops.map(
      (name) => ({ to: { name } })) } }))] };
    const got = await page.evaluate((p) => window.quorvantix.way(p), plan);
    check(got === wanted, `the route of ${JSON.stringify([start, ...legs])} reads ` +
        `${JSON.stringify(got)}, not ${JSON.stringify(wanted)}`);
  }
}

// The planner at the dock: the exact plan first, headed with the final cash that the atlas
// names for the same lines, and its route; the forecast below it with the atlas's mean and
// its 10th to 90th percentile, and the lines to type, each of which the native game carries
// out whole, flying to the run's first stop; a click puts a line on the prompt and sends
// nothing; a line plays at once while it plans; the time shown runs to the panel drawn.
async function planChecks(game, where) {
  const page = game.page;
  if (!check(await planSettled(page), `${where}: the planner showed no run within 60 s ` +
      `(${await page.$eval('#plan-status', (p) => p.textContent)})`)) return;
  const plan = await planPanel(page);
  const stops = Number(await page.$eval('#plan-stops', (s) => s.value));
  const forecast = atlasPlan(game, stops, false);
  const exact = atlasPlan(game, stops, true);
  check(JSON.stringify(plan.order) === '["plan-exact","plan-result"]', `${where}: the plans ` +
      `are not the exact one first: ${plan.order}`);
  check(plan.exactHead === `Best run from here: ${tenth(exact.end_cash)} at the end` &&
      plan.endCash === tenth(exact.end_cash) && JSON.stringify(plan.exact) ===
      JSON.stringify(exact.lines), `${where}: the exact plan is ${JSON.stringify(plan.exactHead)}` +
      ` with ${plan.exact.length} lines, not the atlas's ${tenth(exact.end_cash)} with ` +
      `${exact.lines.length}`);
  const stopsOf = (p) => p.stops.map((s) => s.name).filter((n, i, all) => n !== all[i - 1]);
  check(expandWay(plan.exactWay).join() === systemsOf(exact).join() &&
      plan.exactStops.join() === stopsOf(exact).join(), `${where}: the exact plan's route reads ` +
      `${JSON.stringify(plan.exactWay)}, stops ${plan.exactStops}, for the atlas's ` +
      `${systemsOf(exact)}`);
  // The range shown is the forecast's own: its mean, and its 10th and 90th percentiles in
  // that order.
  const f = forecast.forecast;
  const range = `Cash at the end: ${tenth(f.mean)} on the mean, ${tenth(f.p10)} to ` +
      `${tenth(f.p90)} from the 10th to the 90th percentile`;
  check(plan.range.startsWith(range) && plan.forecastHead ===
      `Worth without knowing the markets ahead: ${tenth(f.mean)} on the mean`,
  `${where}: the forecast reads ${JSON.stringify(plan.forecastHead)}, ` +
      `${JSON.stringify(plan.range)}, not the atlas's ${JSON.stringify(range)}`);
  check(plan.forecastWhy.includes('knows only the odds'), `${where}: the forecast does not say ` +
      `why it differs from the best run: ${JSON.stringify(plan.forecastWhy)}`);
  check(expandWay(plan.forecastWay).join() === systemsOf(forecast).join() &&
      plan.forecastStops.join() === stopsOf(forecast).join(), `${where}: the forecast's route ` +
      `reads ${JSON.stringify(plan.forecastWay)}, stops ${plan.forecastStops}, for the atlas's ` +
      `${systemsOf(forecast)}`);
  // The forecast's lines are the planner's, as far as the sale at the first stop, where the
  // page says the next plan is made.
  const then = await page.$eval('#plan-result .plan-then', (p) => p.textContent);
  check(JSON.stringify(plan.forecast) === JSON.stringify(forecast.lines) &&
      (forecast.plan_again_at ? then.includes(`as far as the sale at ` +
          `${forecast.plan_again_at.name}`) : then.includes('to the run\'s end')),
  `${where}: the forecast's lines are ${JSON.stringify(plan.forecast)} ` +
      `(${JSON.stringify(then)}), not the atlas's ${JSON.stringify(forecast.lines)} to ` +
      JSON.stringify(forecast.plan_again_at));
  const next = forecast.stops[1].name;
  const after = new Game(page, game.native);
  after.lines = [...game.lines];
  let arrived = null;
  for (const line of plan.forecast) {
    const answer = after.answer(line);
    check(!REFUSED.test(answer), `${where}: the native game refuses the plan's ` +
        `${JSON.stringify(line)}: ${JSON.stringify(answer)}`);
    const asked = /^[bs] \S+ (\d+)$/.exec(line);
    const done = /(Buying|Selling) (\d+)/.exec(answer);
    if (asked) {
      check(done && done[2] === asked[1], `${where}: the native game cut the plan's ` +
          `${JSON.stringify(line)}: ${JSON.stringify(answer)}`);
    }
    const landed = /System: {2}([A-Z]+)/.exec(answer);
    if (landed) arrived = landed[1];
    after.lines.push(line);
  }
  check(plan.forecast.length > 0 && arrived === next, `${where}: the plan's lines fly to ` +
      `${arrived}, not its first stop ${next}`);
  if (where.includes('390')) {
    const sizes = await page.evaluate(() => [...document.querySelectorAll(
      '#plan-panel button, #plan-panel select')].map((b) => [b.getBoundingClientRect().width,
      b.getBoundingClientRect().height]));
    check(sizes.every(([w, h]) => w >= 44 && h >= 44), `${where}: the planner's ` +
        `controls are smaller than 44 px: ${JSON.stringify(sizes)}`);
  }
  // A click on the first line: on the prompt, not sent.
  const before = await game.output();
  await page.evaluate(() => document.querySelector('#plan-lines button').scrollIntoView());
  await clickAt(page, ...(await page.$eval('#plan-lines button', (b) => {
    const r = b.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  })));
  check(await lineValue(page) === plan.forecast[0] && await game.output() === before,
      `${where}: a click on the plan's ${JSON.stringify(plan.forecast[0])} leaves ` +
      `${JSON.stringify(await lineValue(page))} on the line`);
  // Ask again, and play a line while the planner works: the line is answered at once, while
  // the plan is still under way in its worker (a plan made on the page's own thread would be
  // done, or would hold the line up, before the line is answered). The time it shows runs
  // from the request to the panel drawn: no less than the test sees pass until both plans
  // are on the page.
  await setLine(page, '');
  const during = await page.evaluate(async () => {
    const q = window.quorvantix;
    const shown = q.plansShown || 0;
    const start = performance.now();
    document.querySelector('#plan-go').click();
    const answer = q.send('mkt');
    const result = {
      pending: document.querySelector('#plan-panel').getAttribute('aria-busy') === 'true',
      shown: (q.plansShown || 0) - shown,
      answered: String(answer).includes('Fuel :'),
    };
    await new Promise((resolve) => {
      const drawn = () => (document.querySelector('#plan-exact[data-end-cash]') &&
        document.querySelector('#plan-lines') ? resolve() : requestAnimationFrame(drawn));
      drawn();
    });
    result.seen = (performance.now() - start) / 1000;
    await new Promise((resolve) => {
      const said = () => (/^Planned from/.test(document.querySelector('#plan-status')
        .textContent) ? resolve() : setTimeout(said, 10));
      said();
    });
    result.status = document.querySelector('#plan-status').textContent;
    return result;
  });
  game.lines.push('mkt');
  check(during.pending && during.shown === 0 && during.answered, `${where}: a line played ` +
      `while the planner works was not answered before the plan came: ${JSON.stringify(during)}`);
  const said = /^Planned from [A-Z]+ in ([0-9]+\.[0-9]) s\.$/.exec(during.status);
  check(said && Number(said[1]) >= during.seen - 0.05, `${where}: the planner says ` +
      `${JSON.stringify(during.status)} for plans that took ${during.seen.toFixed(2)} s to show`);
  pass(`${where}: the planner plans ${plan.exactWay} to ${plan.endCash} and, without knowing ` +
      `the markets, ${plan.forecastWay} (${plan.range}), as the atlas does; the forecast's ` +
      `${plan.forecast.length} lines here are each carried out whole by the native game, flying ` +
      `to ${arrived}; a line played while it plans again is answered at once; ` +
      JSON.stringify(during.status));
}

// A plan that takes longer than a moment says that it is working, and where from; a jump
// meanwhile makes it say the new place at once, never the old one.
async function workingChecks(game, where) {
  const page = game.page;
  await page.select('#plan-stops', '8');
  const working = await page.waitForFunction(() => document.querySelector('#plan-status')
      .textContent.startsWith('Planning from LAVE…') &&
      document.querySelector('#plan-exact .working'), { timeout: 10000, polling: 20 })
      .then(() => true, () => false);
  check(working, `${where}: an 8-stop plan from Lave does not say that it is working: ` +
      JSON.stringify(await planPanel(page)));
  game.lines.push('j diso');
  // What the frame after the line shows.
  const after = await page.evaluate(() => {
    window.quorvantix.send('j diso');
    return new Promise((resolve) => requestAnimationFrame(() =>
      resolve(document.querySelector('#plan-status').textContent)));
  });
  check(after === 'Planning from DISO…', `${where}: after a jump to Diso while planning from ` +
      `Lave the planner says ${JSON.stringify(after)}`);
  await page.select('#plan-stops', '3');
  await planSettled(page);
  if (working && after === 'Planning from DISO…') {
    pass(`${where}: a slow plan says "Planning from LAVE…", then "Planning from DISO…" ` +
        'at once after the jump');
  }
}

// Is the box `b` inside the visible part of the side column (below the plan's heading that
// stays at its top, when given) and of the window?
const sideView = (page) => page.evaluate(() => {
  const box = (e) => {
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return { t: r.top, b: r.bottom, h: r.height };
  };
  return {
    side: box(document.querySelector('#side')),
    height: innerHeight,
    scroll: document.querySelector('#side').scrollTop,
    ship: box(document.querySelector('#ship-panel')),
    cash: box(document.querySelector('#ship-cash')),
    head: box(document.querySelector('#plan-exact .plan-head')),
    current: box(document.querySelector('#plan-exact-lines button[aria-current]')),
    first: box(document.querySelector('#plan-exact-lines button')),
    done: box(document.querySelector('#plan-done')),
  };
});
const within = (b, v, top = v.side.t) => b !== null && b.h > 0 && b.t >= top - 0.5 &&
    b.b <= Math.min(v.side.b, v.height) + 0.5;

// Clicks (or taps) the marked line of a list and sends it as Enter does; `scroll` brings the
// line into view first, where the page does not keep it there itself.
async function playMarked(game, list, where, scroll = false) {
  const page = game.page;
  // The player clicks once the plans asked for after the last line are drawn: a plan drawn
  // above the list moves its lines.
  await page.waitForFunction(() => !document.querySelector('#plan-panel[aria-busy]'),
      { timeout: 60000, polling: 20 }).catch(() => {});
  const line = await page.$eval(`#${list} button[aria-current]`, (b, s) => {
    if (s) b.scrollIntoView({ block: 'center' });
    return b.dataset.line;
  }, scroll);
  await clickAt(page, ...(await page.$eval(`#${list} button[aria-current]`, (b) => {
    const r = b.getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  })));
  check(await lineValue(page) === line, `${where}: a click on ${JSON.stringify(line)} ` +
      `puts ${JSON.stringify(await lineValue(page))} on the line`);
  game.lines.push(line);
  if (await page.evaluate(() => matchMedia('(pointer: coarse)').matches)) await page.tap('#line');
  else await page.focus('#line');
  await page.keyboard.press('Enter');
  return line;
}

// The exact plan followed to its last line by clicks on its marked line: at each line the plan
// is the one first shown, all its lines there, those played marked done and the next current,
// in view below its heading, which stays in view with the ship's cash; its lines end on the
// cash it names, and then the panel says so, with the ship's panel in view, and the next plan
// comes without moving the page.
async function followExact(game, where) {
  const page = game.page;
  const exact = await planPanel(page);
  // A plan made before lines of it were played (a forecast's sales that are its first lines
  // too) is followed from the first line not yet played; it started from a cash before them.
  const start = exact.exactDone === 0 ? (await shipPanel(page)).cash.split(' ')[0] : null;
  for (let n = exact.exactDone; n < exact.exact.length; ++n) {
    const now = await planPanel(page);
    if (!check(now.endCash === exact.endCash && JSON.stringify(now.exact) ===
        JSON.stringify(exact.exact) && now.exactDone === n && now.exactNext === exact.exact[n],
    `${where}: the exact plan was not kept while followed, at line ${n + 1} of ` +
        `${exact.exact.length}: ${JSON.stringify({ now, exact })}`)) return false;
    const cash = (await shipPanel(page)).cash.split(' ')[0];
    check(now.exactNow === `${cash} credits now · line ${n + 1} of ${exact.exact.length}`,
        `${where}: line ${n + 1} of the exact plan: its heading says ` +
        `${JSON.stringify(now.exactNow)} with ${cash} on the ship`);
    const v = await sideView(page);
    check(within(v.head, v) && within(v.current, v, v.head.b), `${where}: line ${n + 1} of ` +
        `the exact plan: the heading or the current line is out of view: ${JSON.stringify(v)}`);
    await playMarked(game, 'plan-exact-lines', where);
  }
  const cash = /Cash :(-?[0-9]+\.[0-9])>$/.exec(await game.output());
  check(cash && cash[1] === exact.endCash, `${where}: the exact plan's ${exact.exact.length} ` +
      `lines end on ${cash && cash[1]}, not its ${exact.endCash}`);
  const done = await planPanel(page);
  const v = await sideView(page);
  const ship = await shipPanel(page);
  const from = start === null ? /^Run done: (-?[0-9]+\.[0-9]) → /.exec(done.done)?.[1] : start;
  check(done.done === `Run done: ${from} → ${exact.endCash}, as named.` &&
      ship.cash === `${exact.endCash} credits`, `${where}: at the plan's end the panel says ` +
      `${JSON.stringify(done.done)}, the ship ${ship.cash}`);
  check(within(v.ship, v) && within(v.done, v), `${where}: at the plan's end the ship's ` +
      `panel or the word that the run is done is out of view: ${JSON.stringify(v)}`);
  // The next plan, offered below without moving anything.
  const offered = await page.waitForFunction((n) => window.quorvantix.plansShown > n &&
      document.querySelector('#plan-exact[data-end-cash]'), { timeout: 60000, polling: 50 },
  done.plans).then(() => true, () => false);
  const later = await sideView(page);
  check(offered && later.scroll === v.scroll && later.done.t === v.done.t && later.ship.t ===
      v.ship.t && within(later.ship, later), `${where}: the next plan ` +
      `${offered ? 'moved the page' : 'did not come'}: ${JSON.stringify({ v, later })}`);
  return true;
}

// On a phone, the Ship tab at its top shows the first line of the best run from here; that
// plan followed to its end by taps (followExact).
async function phonePlanChecks(game, where) {
  const page = game.page;
  await page.select('#plan-stops', '2');
  if (!check(await planSettled(page), `${where}: no exact plan of 2 stops within 60 s`)) return;
  await page.evaluate(() => { document.querySelector('#side').scrollTop = 0; });
  const v = await sideView(page);
  check(within(v.first, v), `${where}: the best run's first line is off the Ship tab's ` +
      `first screen: ${JSON.stringify(v)}`);
  const exact = await planPanel(page);
  if (await followExact(game, where) && await game.same(`${where}: the plan followed`)) {
    pass(`${where}: the best run's first line is on the Ship tab's first screen, and its ` +
        `${exact.exact.length} lines, tapped in order, end on its ${exact.endCash} credits, ` +
        'where the panel says so with the ship in view');
  }
  await page.select('#plan-stops', '3');
  await planSettled(page);
}

// A plan's lines clicked in order and sent. The forecast's first leg from Lave goes by a
// waypoint, and there the plan stays, its next line marked; its lines go on to the sale at
// its first stop, where the page plans again from there, the atlas's plan for the same lines;
// the exact plan from there is then followed to its end (followExact).
async function followChecks(game, where) {
  const page = game.page;
  await page.select('#plan-stops', '2');
  if (!check(await planSettled(page), `${where}: no exact plan within 60 s ` +
      `(${await page.$eval('#plan-status', (p) => p.textContent)})`)) return;
  await page.waitForSelector('#plan-lines', { timeout: 60000 });
  const first = await planPanel(page);
  const hops = first.forecast.filter((l) => /^(j|sn) /.test(l)).length;
  check(hops >= 2, `${where}: the forecast's first leg from Lave has ${hops} hop, not a ` +
      `waypoint: ${JSON.stringify(first.forecast)}`);
  // The forecast's lines up to the waypoint's jump.
  const waypoint = first.forecast.findIndex((l) => /^(j|sn) /.test(l));
  for (let n = 0; n <= waypoint; ++n) await playMarked(game, 'plan-lines', where, true);
  await page.waitForFunction(() => !document.querySelector('#plan-panel[aria-busy]'),
      { timeout: 60000 }).catch(() => {});
  const there = await planPanel(page);
  check(JSON.stringify(there.forecast) === JSON.stringify(first.forecast) &&
      there.forecastNext === first.forecast[waypoint + 1],
  `${where}: at the waypoint the plan was not kept with its next line marked: ` +
      JSON.stringify({ first, there }));
  // The rest of them, to the sale at the first stop: there the next plan is made.
  for (let n = waypoint + 1; n < first.forecast.length; ++n) {
    await playMarked(game, 'plan-lines', where, true);
  }
  const stop = first.forecastStops[1];
  const again = await planSettled(page) && await page.waitForSelector('#plan-lines',
      { timeout: 60000 }).then(() => true, () => false);
  const next = await planPanel(page);
  const atlas = atlasPlan(game, 2, false);
  check(again && next.forecastStops[0] === stop && JSON.stringify(next.forecast) ===
      JSON.stringify(atlas.lines), `${where}: after the sale at ${stop} the next plan is ` +
      `${JSON.stringify(next.forecastWay)} with ${JSON.stringify(next.forecast)}, not the ` +
      `atlas's ${JSON.stringify(atlas.lines)}`);
  const exact = await planPanel(page);
  if (await followExact(game, where) && await game.same(`${where}: the plans followed`)) {
    pass(`${where}: the forecast is kept through its waypoint to the sale at ${stop}, where ` +
        `the next plan is made; the exact plan's ${exact.exact.length} lines from there, ` +
        `clicked in order, end on its ${exact.endCash} credits, where the panel says so with ` +
        'the ship in view');
  }
}

async function chartChecks(game) {
  const page = game.page;
  let state = await chartState(page);
  checkNames(state, 'the chart at Lave');
  check(state.names.some((n) => n.name === 'LAVE'), 'the ship\'s system LAVE has no name');

  // Hover: the tip of Diso, as local shows it at Lave (TL 8, Average Agri, Democracy, 3.6).
  const diso = state.dots.find((d) => d.name === 'DISO');
  await page.mouse.move(diso.x, diso.y);
  const tip = await page.evaluate(() => {
    const t = document.querySelector('#chart-tip');
    return t.hidden ? '' : t.textContent;
  });
  check(['DISO', 'Average Agri, Democracy', 'Tech level 8', '3.6 light years away',
    'The fuel (7.0) reaches it'].every((s) => tip.includes(s)), `the tip on Diso: ` +
      JSON.stringify(tip));

  await pressChecks(game, 'at 1400x900');
  let line;

  // Wheel, keys, buttons and drag.
  const at = { x: (state.frame.l + state.frame.r) / 2, y: (state.frame.t + state.frame.b) / 2 };
  await page.mouse.move(at.x, at.y);
  const layout = () => page.evaluate(() => window.quorvantix.chart.layoutNow());
  const before = state;
  await page.mouse.wheel({ deltaY: 400 });
  await layout();
  const out = await chartState(page);
  check(out.k < before.k, `the wheel did not zoom out (${before.k} → ${out.k})`);
  checkNames(out, 'zoomed out by the wheel');
  check(out.names.length < before.names.length, `zoomed out, ${out.names.length} names ` +
      `against ${before.names.length}: not fewer`);
  await page.mouse.wheel({ deltaY: -800 });
  await layout();
  const wheelIn = await chartState(page);
  check(wheelIn.k > before.k, `the wheel did not zoom in (${before.k} → ${wheelIn.k})`);
  checkNames(wheelIn, 'zoomed in by the wheel');

  await page.focus('#chart');
  const keys = async (key) => {
    await page.keyboard.press(key);
    await layout();
    return chartState(page);
  };
  let s0 = await keys('0');
  check(s0.mode === 'fit' && s0.dots.every((d) => d.x >= s0.frame.l && d.x <= s0.frame.r &&
      d.y >= s0.frame.t && d.y <= s0.frame.b), '0 does not show the whole galaxy');
  checkNames(s0, 'the whole galaxy');
  const plus = await keys('+');
  check(Math.abs(plus.k / s0.k - 1.5) < 1e-6, `+ zoomed by ${plus.k / s0.k}, not 1.5`);
  const minus = await keys('-');
  check(Math.abs(minus.k - s0.k) < 1e-6, '− did not undo +');
  await keys('+');
  await keys('+');
  const left = await chartState(page);
  const panned = await keys('ArrowLeft');
  check(Math.abs(panned.ox - left.ox - 60) < 1e-6, `ArrowLeft moved the chart by ` +
      `${panned.ox - left.ox}, not 60`);
  const centred = await keys('c');
  check(Math.abs(centred.homeAt.x - (centred.frame.l + centred.frame.r) / 2) < 1.5 &&
      Math.abs(centred.homeAt.y - (centred.frame.t + centred.frame.b) / 2) < 1.5,
      'c does not centre the chart on the ship');
  for (const [button, factor] of [['#zoom-in', 1.5], ['#zoom-out', 1 / 1.5]]) {
    const b = await chartState(page);
    await page.click(button);
    await layout();
    const a = await chartState(page);
    check(Math.abs(a.k / b.k - factor) < 1e-6, `${button} zoomed by ${a.k / b.k}`);
    checkNames(a, `after ${button}`);
  }
  await page.click('#zoom-fit');
  await layout();
  check((await chartState(page)).mode === 'fit', '#zoom-fit does not show the whole galaxy');
  await page.click('#zoom-ship');
  await layout();
  // Lave is near the galaxy's left edge, which the chart keeps in view: a drag to the left.
  const dragFrom = await chartState(page);
  await page.mouse.move(at.x, at.y);
  await page.mouse.down();
  for (let n = 1; n <= 8; n++) await page.mouse.move(at.x - 10 * n, at.y - 5 * n);
  await page.mouse.up();
  await layout();
  const dragged = await chartState(page);
  check(Math.abs(dragged.ox - dragFrom.ox + 80) < 1 && Math.abs(dragged.oy - dragFrom.oy + 40) < 1,
      `a drag of (-80, -40) moved the chart by (${dragged.ox - dragFrom.ox}, ` +
      `${dragged.oy - dragFrom.oy})`);
  check(await page.$eval('#choice', (c) => c.hidden), 'a drag was taken for a click');

  // The keyboard chooses too: n steps from the ship to the nearest system, Diso (3.6), and
  // Enter puts the jump there.
  await page.focus('#chart');
  await page.keyboard.press('n');
  const first = await page.$eval('#chart-tip', (t) => t.textContent);
  await page.keyboard.press('n');
  const second = await page.$eval('#chart-tip', (t) => t.textContent);
  check(first.startsWith('LAVE') && first.includes('The ship is here') &&
      second.startsWith('DISO'), `n shows ${JSON.stringify(first)}, then ` +
      JSON.stringify(second));
  await setLine(page, '');
  await page.keyboard.press('Enter');
  line = await lineValue(page);
  checkFlight(game, line, 'DISO', 'Enter on Diso in the chart');
  check(await page.evaluate(() => document.activeElement.id === 'line'),
      'after Enter in the chart the command line lacks the focus');
  await page.focus('#chart');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  check(await page.evaluate(() => document.activeElement.id === 'line'),
      'Escape in the chart does not go back to the command line');

  // Two dots that one press claims: the page asks which.
  await page.click('#zoom-fit');
  await layout();
  state = await chartState(page);
  const pair = ambiguousPoint(state);
  if (check(pair !== null, 'no two dots a press can claim together at the whole galaxy')) {
    await setLine(page, '');
    await page.mouse.click(pair.x, pair.y);
    const offered = await page.evaluate(() => {
      const c = document.querySelector('#choice');
      return c.hidden ? [] : [...c.querySelectorAll('button')].map((b) => b.textContent);
    });
    const bName = state.dots[pair.b].name;
    check(offered.length >= 2 && offered.some((t) => t.startsWith(`${state.dots[pair.a].name} `)) &&
        offered.some((t) => t.startsWith(`${bName} `)), `a press near ` +
        `${state.dots[pair.a].name} and ${bName} offers ${JSON.stringify(offered)}`);
    const button = await page.$(`#choice button[data-index="${pair.b}"]`);
    if (button) {
      await button.click();
      line = await lineValue(page);
      if (checkFlight(game, line, bName, `the choice of ${bName}`)) {
        pass(`a press between ${state.dots[pair.a].name} and ${bName} offers both, and the ` +
            `choice puts ${JSON.stringify(line)} on the line`);
      }
    }
  }

  await qubeChecks(game, 'at 1400x900');
  await farChecks(game, 'at 1400x900');
  await everyGalaxyZoomedIn(game);
}

// A point within 12 px of the edges of two dots, on neither, on no name, and near no third.
function ambiguousPoint(state) {
  const dots = state.dots;
  for (let a = 0; a < dots.length; a++) {
    for (let b = a + 1; b < dots.length; b++) {
      const A = dots[a];
      const B = dots[b];
      const gap = Math.hypot(A.x - B.x, A.y - B.y);
      if (gap < 6 || gap > 18) continue;
      const x = (A.x + B.x) / 2;
      const y = (A.y + B.y) / 2 + 3;
      const f = state.frame;
      if (x < f.l + 10 || x > f.r - 10 || y < f.t + 60 || y > f.b - 10) continue;
      const claims = dots.filter((d) => Math.hypot(d.x - x, d.y - y) <= d.r + 12);
      const on = dots.filter((d) => Math.hypot(d.x - x, d.y - y) <= d.r + 1);
      const named = state.names.some((n) => x >= n.l && x <= n.r && y >= n.t && y <= n.b);
      if (claims.length === 2 && on.length === 0 && !named) return { x, y, a, b };
    }
  }
  return null;
}

// QUBE from Lave: every start of its name names QUBEEN, which is nearer; the page says so
// and offers steps, which the native game flies to QUBE.
async function qubeChecks(game, where) {
  const page = game.page;
  const qube = await page.evaluate(() => {
    const c = window.quorvantix.chart;
    const i = c.galaxy.systems.findIndex((s) => s[5] === 'QUBE');
    c.view.k = 12;
    c.centreOn(i);
    c.layoutNow();
    return i;
  });
  for (const start of ['q', 'qu', 'qub', 'qube']) {
    check(game.arrival(`sneak ${start}`) !== 'QUBE', `the native game flies "sneak ${start}" ` +
        'from Lave to QUBE: the QUBE case is not one');
  }
  check(game.arrival('sneak qube') === 'QUBEEN', 'the native game does not fly "sneak qube" ' +
      'from Lave to QUBEEN');
  const state = await chartState(page);
  const label = state.names.find((n) => n.index === qube);
  await setLine(page, '');
  if (!check(label !== undefined, 'QUBE has no name on the chart zoomed in on it')) return;
  const line = await clickAt(page, (label.l + label.r) / 2, (label.t + label.b) / 2);
  const note = await page.evaluate(() => {
    const r = document.querySelector('#route');
    return { shown: !r.hidden, text: r.textContent,
      steps: [...r.querySelectorAll('li button')].map((b) => b.textContent) };
  });
  check(note.shown && note.text.includes('QUBEEN') && note.steps.length >= 2 &&
      note.steps[0] === line, `${where}: a press on QUBE: line ${JSON.stringify(line)}, ` +
      `beside it ${JSON.stringify(note)}`);
  check(await game.output() === common.nativeOutput(game.native, game.lines),
      `${where}: the press on QUBE sent a line`);
  if (await flySteps(game, note.steps, 'QUBE', `${where}: the steps to QUBE`)) {
    pass(`${where}: a press on QUBE says that QUBEEN is named first and puts the steps ` +
        `${JSON.stringify(note.steps)} on the line, which fly to QUBE`);
  }
}

// At ARRAESSO (a sneak from Lave in a new game), QUBE is 6.7 light years off, within the 7.0 in the tank,
// but `j qube` goes to QUBEEN, 4.7 off: the tip over QUBE says steps, not a jump, and no reach
// line goes to it, while one goes to QUBEEN.
async function hiddenTipChecks(game) {
  const page = game.page;
  if (!check(game.arrival('sn arraesso') === 'ARRAESSO', 'the native game does not fly ' +
      '"sn arraesso"')) return;
  await typeLine(game, 'sn arraesso');
  check(game.arrival('j qube') === 'QUBEEN', 'the native game does not fly "j qube" from ' +
      'ARRAESSO to QUBEEN: the case is not one');
  const qube = await page.evaluate(() => {
    const c = window.quorvantix.chart;
    const i = c.galaxy.systems.findIndex((s) => s[5] === 'QUBE');
    c.view.k = 12;
    c.centreOn(i);
    c.layoutNow();
    const lines = [...document.querySelectorAll('#chart .reach line')].map((l) =>
      c.galaxy.systems[Number(l.dataset.to)][5]);
    return { index: i, lines };
  });
  const dot = (await chartState(page)).dots[qube.index];
  await page.mouse.move(dot.x, dot.y);
  const tip = await page.evaluate(() => {
    const t = document.querySelector('#chart-tip');
    return t.hidden ? '' : t.textContent;
  });
  check(tip.startsWith('QUBE') && !tip.startsWith('QUBEEN') &&
      tip.includes('6.7 light years away') && tip.includes('in steps') && !tip.includes('jump'),
      `the tip on QUBE at ARRAESSO: ${JSON.stringify(tip)}`);
  check(!qube.lines.includes('QUBE') && qube.lines.includes('QUBEEN'), `the reach lines at ` +
      `ARRAESSO go to ${JSON.stringify(qube.lines)}`);
  await page.mouse.move(0, 0);
}

// Sends the steps that the page puts on the line, one by one, checking each against the
// native game, and that they end at `name`.
async function flySteps(game, steps, name, when) {
  const page = game.page;
  for (let n = 0; n < steps.length; n++) {
    const line = await lineValue(page);
    if (!check(line === steps[n], `${when}: step ${n + 1} on the line is ` +
        `${JSON.stringify(line)}, not ${JSON.stringify(steps[n])}`)) return false;
    const arrived = game.arrival(line);
    game.lines.push(line);
    if (await page.evaluate(() => matchMedia('(pointer: coarse)').matches)) {
      // On a phone the line is sent with the keyboard's own Enter, after a tap on the line.
      await page.tap('#line');
    } else {
      await page.focus('#line');
    }
    await page.keyboard.press('Enter');
    if (n === steps.length - 1) {
      check(arrived === name, `${when}: the native game's last step arrives at ${arrived}`);
    } else {
      check(arrived !== null && arrived !== name, `${when}: step ${n + 1} arrives at ${arrived}`);
    }
  }
  const ship = await shipPanel(page);
  const hidden = await page.$eval('#route', (r) => r.hidden);
  return check(ship.system.startsWith(`${name},`) && hidden, `${when}: the ship is at ` +
      `${ship.system} and the steps are ${hidden ? 'gone' : 'still shown'}`);
}

// A system beyond the 66.6 light years of a sneak: steps again.
async function farChecks(game, where) {
  const page = game.page;
  const far = await page.evaluate(() => {
    const c = window.quorvantix.chart;
    const d = c.moment.distance;
    let best = -1;
    for (let i = 0; i < d.length; i++) if (d[i] > 666 && (best < 0 || d[i] > d[best])) best = i;
    c.view.k = 10;
    c.centreOn(best);
    c.layoutNow();
    return { index: best, name: c.galaxy.systems[best][5], distance: d[best] };
  });
  const state = await chartState(page);
  const dot = state.dots[far.index];
  await setLine(page, '');
  const line = await clickAt(page, dot.x, dot.y);
  const note = await page.evaluate(() => {
    const r = document.querySelector('#route');
    return { shown: !r.hidden, text: r.textContent,
      steps: [...r.querySelectorAll('li button')].map((b) => b.textContent) };
  });
  check(note.shown && note.text.includes('beyond') && note.steps.length >= 2 &&
      note.steps[0] === line, `${where}: a press on ${far.name}, ${far.distance / 10} light ` +
      `years off: line ${JSON.stringify(line)}, beside it ${JSON.stringify(note)}`);
  if (await flySteps(game, note.steps, far.name, `${where}: the steps to ${far.name}`)) {
    pass(`${where}: a press on ${far.name}, beyond a sneak, gives ${note.steps.length} steps ` +
        'that fly there');
  }
}

// Zoomed all the way in on each system of each galaxy in turn, every system in view has its
// name, none overlaps another, and systems that share a position have leader lines.
async function everyGalaxyZoomedIn(game) {
  const page = game.page;
  const shared = {};
  for (let g = 1; g <= 8; g++) {
    const result = await page.evaluate(() => {
      const c = window.quorvantix.chart;
      const missing = [];
      let overlaps = 0;
      let groups = 0;
      let leadered = 0;
      for (let i = 0; i < 256; i++) {
        c.view.k = 1e9;
        c.clamp();
        c.centreOn(i);
        c.layoutNow();
        const shown = new Set(c.shownNames());
        for (let j = 0; j < 256; j++) {
          const x = c.screenX(j);
          const y = c.screenY(j);
          if (x > 90 && x < c.width - 90 && y > 60 && y < c.height - 30 && !shown.has(j)) {
            missing.push(c.galaxy.systems[j][5]);
          }
        }
        const boxes = c.placed.map((p) => p.box);
        for (let a = 0; a < boxes.length; a++) {
          for (let b = a + 1; b < boxes.length; b++) {
            const A = boxes[a];
            const B = boxes[b];
            if (A.l < B.r && B.l < A.r && A.t < B.b && B.t < A.b) overlaps++;
          }
        }
        const members = c.groups[c.groupOf[i]];
        if (members.length > 1 && members[0] === i) {
          groups++;
          if (members.every((m) => shown.has(m) &&
              c.leaders[m].getAttribute('display') === 'inline')) leadered++;
        }
      }
      return { galaxy: window.quorvantix.state().galaxy, missing: [...new Set(missing)],
        overlaps, groups, leadered };
    });
    shared[result.galaxy] = result.groups;
    check(result.missing.length === 0, `galaxy ${result.galaxy} zoomed in: no name for ` +
        result.missing.slice(0, 8).join(', '));
    check(result.overlaps === 0, `galaxy ${result.galaxy} zoomed in: ${result.overlaps} ` +
        'overlapping names');
    check(result.leadered === result.groups, `galaxy ${result.galaxy}: ${result.groups} ` +
        `systems share a position, ${result.leadered} with leader lines to their names`);
    await game.send('g');
  }
  // The issue found pairs that share a position in galaxies 4, 5 and 8.
  check(shared[4] > 0 && shared[5] > 0 && shared[8] > 0, `shared positions by galaxy: ` +
      JSON.stringify(shared));
  pass(`zoomed in on each of the 2,048 systems, every name in view is drawn and none ` +
      `overlaps; shared positions (leader lines) by galaxy: ${JSON.stringify(shared)}`);
  await page.click('#zoom-ship');
}

async function inputChecks(game) {
  const page = game.page;
  // Tab completes (key and button); on an empty line it moves the focus on.
  for (const [typed, wanted] of [['ju', 'jump '], ['i lees', 'i leesti']]) {
    await setLine(page, '');
    await page.focus('#line');
    await page.keyboard.type(typed);
    await page.keyboard.press('Tab');
    const value = await lineValue(page);
    check(value === wanted, `Tab on ${JSON.stringify(typed)} gives ${JSON.stringify(value)}`);
  }
  await setLine(page, 'mk');
  await page.click('#key-tab');
  check(await lineValue(page) === 'mkt ', 'the Tab key on the page does not complete "mk"');

  // History: Up, Down and the key for the line before.
  await setLine(page, '');
  for (const line of ['mkt', 'local']) await typeLine(game, line);
  await page.focus('#line');
  await page.keyboard.press('ArrowUp');
  const up = await lineValue(page);
  await page.keyboard.press('ArrowUp');
  const up2 = await lineValue(page);
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  const down = await lineValue(page);
  await page.click('#key-previous');
  const button = await lineValue(page);
  check(up === 'local' && up2 === 'mkt' && down === '' && button === 'local',
      `history: Up ${up}, Up ${up2}, Down Down ${JSON.stringify(down)}, the key ${button}`);

  await pasteChecks(game, 'at 1400x900');

  // The whole page from the keyboard: Tab from the empty line reaches every control.
  await setLine(page, '');
  await page.focus('#line');
  // Round the page once, back to the line: a plan shown has a button a line, so the number of
  // stops on the way depends on the plans.
  const seen = new Set();
  for (let n = 0; n < 1000 && !seen.has('line'); n++) {
    await page.keyboard.press('Tab');
    seen.add(await page.evaluate(() => {
      const e = document.activeElement;
      return e.id || e.dataset.send || (e.closest('#ship-reach') ? 'reach' : e.tagName);
    }));
  }
  for (const wanted of ['key-tab', 'key-previous', 'mkt', 'local', 'zoom-in', 'zoom-out',
    'zoom-fit', 'zoom-ship', 'chart', 'reach', 'SUMMARY', 'transcript', 'line']) {
    check(seen.has(wanted), `Tab never reaches ${wanted} (reached: ${[...seen].join(', ')})`);
  }
  await page.focus('#line');
}

// 10 MB on the line and Tab, then Enter; a paste of 10 MB and a line feed; then lines that
// still play, and a paste of several lines.
async function pasteChecks(game, where) {
  const page = game.page;
  const big = 'x'.repeat(TEN_MB);
  await page.evaluate((n) => {
    const input = document.querySelector('#line');
    input.value = 'x'.repeat(n);
    input.focus();
  }, TEN_MB);
  await page.keyboard.press('Tab');
  check(await page.evaluate(() => document.querySelector('#line').value.length) === TEN_MB,
      `${where}: Tab changed a 10 MB line`);
  game.lines.push(big);
  await page.keyboard.press('Enter');
  // A paste of 10 MB and a line feed plays at once, refused whole; several lines play one
  // by one, the text after the last line feed left on the line.
  const paste = (text) => page.evaluate((t) => {
    const input = document.querySelector('#line');
    input.focus();
    const data = new DataTransfer();
    data.setData('text/plain', t);
    input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true,
      cancelable: true }));
  }, text);
  await setLine(page, '');
  await page.evaluate((n) => {
    const input = document.querySelector('#line');
    input.focus();
    const data = new DataTransfer();
    data.setData('text/plain', `${'y'.repeat(n)}\n`);
    input.dispatchEvent(new ClipboardEvent('paste', { clipboardData: data, bubbles: true,
      cancelable: true }));
  }, TEN_MB);
  game.lines.push('y'.repeat(TEN_MB));
  await typeLine(game, 'mkt');
  await paste('b fo 2\r\nlocal\nj di');
  game.lines.push('b fo 2\r', 'local');
  check(await lineValue(page) === 'j di', `${where}: after a paste of three lines the line ` +
      `holds ${JSON.stringify(await lineValue(page))}`);
  await setLine(page, '');
  // A line of the most characters the game plays, pasted with a CR LF as a clipboard from
  // another system holds it: the CR goes with the line feed, and the line plays.
  const longest = 'sell liquor/wines 1\r';
  const expected = game.answer(longest);
  const before = (await game.output()).length;
  await paste(`${longest}\n`);
  game.lines.push(longest);
  const answer = (await game.output()).slice(before);
  check(answer === expected && !answer.includes('Line too long'), `${where}: the pasted ` +
      `line of 19 characters and CR LF is answered ${JSON.stringify(answer)}, not ` +
      JSON.stringify(expected));
  const tail = (await game.output()).slice(-2000);
  check(tail.includes('Buying 2t of Food'), `${where}: the pasted lines did not play`);
  if (await game.same(`${where}: after the 10 MB lines and the pastes`)) {
    pass(`${where}: a 10 MB line (typed and Tab, then pasted) is refused whole, the lines ` +
        'after it play, and a paste of several lines plays line by line');
  }
}

async function longGameChecks(page, native, where) {
  const lines = common.longGame(10000);
  const result = await common.playLongGame(page, lines);
  const expected = common.nativeOutput(native, lines);
  const got = await page.evaluate(() => String(window.quorvantix.output));
  check(got === expected, `${where}: the 10,000-line game differs from the native game: ` +
      firstDifference(expected, got));
  check(result.rebuiltCount === 0 && result.sameFirstBlock, `${where}: lines rebuilt the ` +
      `transcript: ${result.rebuiltCount} changes (${result.rebuilt.join('; ')})`);
  check(result.engineDraws === result.changes && result.pageDraws === result.changes,
      `${where}: the chart was drawn ${result.engineDraws} times (engine) and ` +
      `${result.pageDraws} (page) for ${result.changes} changes of system, galaxy or fuel`);
  check(!result.ended, `${where}: the long game ended`);
  pass(`${where}: 10,000 lines: the native game's output; no line rebuilt the transcript ` +
      `(${result.transcriptLength} characters); the chart drawn ${result.engineDraws} times ` +
      `for ${result.changes} changes`);
  console.log(`timing ${where}: the first 100 lines ${result.firstMean.toFixed(2)} ms a line, ` +
      `last 100 (the same lines) ${result.lastMean.toFixed(2)} ms: last / first ` +
      `${(result.lastMean / result.firstMean).toFixed(2)}`);
}

// ---- The game kept in the browser. ----

// A page's game as the tests read it: its output, its ship and what it says of the kept game.
const pageGame = (page) => page.evaluate(() => {
  const s = window.quorvantix.state();
  const note = document.querySelector('#game-note');
  return {
    output: String(window.quorvantix.output),
    ship: [s.galaxy, s.system, s.cash, s.fuel, s.holdspace, s.native, ...s.cargo].join(),
    transcript: document.querySelector('#transcript').textContent,
    kept: document.querySelector('#game-kept').textContent,
    note: note.hidden ? '' : note.textContent,
  };
});

async function reload(page) {
  await page.reload({ waitUntil: 'domcontentloaded' });
  await page.waitForSelector('body[data-ready="1"]', { timeout: 30000 });
}

// Waits until a page says what is asked of it; false after 5 s.
const says = (page, selector, text) => page.waitForFunction((s, t) => {
  const e = document.querySelector(s);
  return e && !e.hidden && e.textContent.includes(t);
}, { timeout: 5000, polling: 20 }, selector, text).then(() => true, () => false);

// Answers the page's question (its dialog) yes or no.
async function answer(page, yes) {
  if (!await page.waitForSelector('#ask[open]', { timeout: 5000 }).then(() => true, () => false)) {
    fail(`the page did not ask (${JSON.stringify((await pageGame(page)).note)})`);
    return;
  }
  await page.click(yes ? '#ask-yes' : '#ask-no');
  // The answer is taken once the dialog has closed, and acted on in the task after.
  await page.waitForFunction(() => !document.querySelector('#ask').open, { timeout: 5000 });
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

// The file that the page's download button gives, as bytes.
async function download(browser, page) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvantix-download-'));
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
  await page.click('#game-download');
  const file = path.join(dir, 'quorvantix-lines.txt');
  for (let n = 0; n < 100 && !fs.existsSync(file); n++) {
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  const bytes = fs.existsSync(file) ? fs.readFileSync(file) : null;
  fs.rmSync(dir, { recursive: true, force: true });
  await session.detach();
  return bytes;
}

// A lines file handed to the page's "Continue from a file", in a folder of its own that
// stays until the page has read it (the test's end).
let uploads = null;
async function upload(page, name, bytes) {
  uploads = uploads || fs.mkdtempSync(path.join(os.tmpdir(), 'quorvantix-upload-'));
  const file = path.join(fs.mkdtempSync(path.join(uploads, 'f')), name);
  fs.writeFileSync(file, bytes);
  const chooser = await page.$('#game-file');
  await chooser.uploadFile(file);
}

// The page's output for a game of `lines` against the native game's, and its ship.
async function sameGame(page, native, lines, when) {
  const got = await pageGame(page);
  const expected = common.nativeOutput(native, lines);
  if (!check(got.output === expected, `${when}: the page's output differs from the native ` +
      `game's for the same ${lines.length} lines: ${firstDifference(expected, got.output)}`)) {
    return false;
  }
  // The state the lines leave: the page goes on as the native game goes on.
  const next = await page.evaluate(() => window.quorvantix.send('mkt'));
  const wanted = common.nativeOutput(native, [...lines, 'mkt']).slice(expected.length);
  lines.push('mkt');
  return check(next === wanted, `${when}: after the lines, mkt answers ` +
      `${JSON.stringify(next)}, not the native game's ${JSON.stringify(wanted)}`);
}

// The lines are the save: a reload, or another tab, goes on with the game the lines kept in
// the browser leave, its answers not shown, exactly the native game's; the tab that played
// last owns the kept game and the other says so; New game asks first; the lines download as
// the terminal game's --record file, which the native game and the atlas's --after take; a
// lines file continues, refused with nothing changed when it quits or lacks its last line
// feed. `main` is the page that has just played the long game of `longLines`.
async function keptChecks(browser, url, main, native, longLines) {
  // Another tab (a page in the same browser) goes on with the long game: its 10,000 lines
  // played again.
  const { page, errors } = await common.openGame(browser, url, { width: 1400, height: 900 });
  let other = await pageGame(page);
  const mainGame = await pageGame(main);
  check(other.output === common.nativeOutput(native, longLines) && other.ship === mainGame.ship,
      `another tab does not go on with the long game: ${firstDifference(mainGame.output,
          other.output)}`);
  const prompt = mainGame.output.slice(mainGame.output.lastIndexOf('\n') + 1);
  check(other.transcript.includes(`The ${longLines.length} lines kept in this browser played ` +
      'again') && other.transcript.endsWith(prompt) && !other.transcript.includes('System:  ') &&
      other.kept === `Kept in this browser: ${longLines.length} lines.`, 'another tab shows ' +
      `more or less than the welcome and the prompt: ...${JSON.stringify(other.transcript
          .slice(-300))}; ${other.kept}`);
  // The last to play owns the kept game; the other says so.
  await page.evaluate(() => window.quorvantix.send('mkt'));
  check(await says(main, '#game-note', 'Another tab played last') &&
      await says(main, '#game-kept', 'Not kept'), 'a line played in the other tab: the first ' +
      `says ${JSON.stringify((await pageGame(main)).note)}`);
  const lines = [...longLines, 'local'];
  await main.evaluate(() => window.quorvantix.send('local'));
  check(await says(page, '#game-note', 'Another tab played last') &&
      await says(main, '#game-kept', `Kept in this browser: ${lines.length} lines`),
  `a line played in the first tab: the other says ${JSON.stringify((await pageGame(page)).note)}`);
  check((await pageGame(main)).note === '', 'the first tab, having played last, still says ' +
      `that another tab did: ${JSON.stringify((await pageGame(main)).note)}`);
  await page.click('#game-note button');
  await sameGame(page, native, lines, 'the other tab gone on with the first tab\'s game');
  check(await says(main, '#game-note', 'Another tab played last'), 'the other tab went on ' +
      'with the first tab\'s game and played a line there: the first tab does not say so');
  pass('another tab goes on with the 10,000-line game kept, showing only the welcome and the ' +
      'prompt; the tab that played last keeps the game and the other says so, and goes on ' +
      'with it when asked');

  // New game asks first.
  await page.click('#game-new');
  await answer(page, false);
  other = await pageGame(page);
  check(other.output === common.nativeOutput(native, lines), 'New game, answered "Keep ' +
      'playing", changed the game');
  await page.click('#game-new');
  await answer(page, true);
  other = await pageGame(page);
  check(other.output === common.nativeOutput(native, []) && other.kept ===
      'Kept in this browser: 0 lines.', `New game, answered "Start afresh": ${other.kept}`);

  // A game of every kind of line, reloaded: the same game goes on.
  // A line of 21 bytes whose 20th is a carriage return: refused whole, though its first 20
  // bytes would sell.
  const game = ['mkt', 'b fo 5', 'rand', 'j diso', `s fo 1${' '.repeat(13)}\rZ`, 'ééé', '',
    'y'.repeat(TEN_MB), 'c 1000',
    'b co 3\r', 'abcdefghijklmnopqrst\r', 'sn lave', 'f 1', 'g', 'local', 'rand', 'b fo 2'];
  for (const line of game) {
    // The 10 MB line is made on the page, not sent to it.
    await page.evaluate((l, n) => window.quorvantix.send(l || 'y'.repeat(n)),
        line.length > 1000 ? '' : line, line.length);
  }
  await reload(page);
  other = await pageGame(page);
  check(!other.transcript.includes('Buying') && other.kept ===
      `Kept in this browser: ${game.length} lines.`, `the reloaded game shows answers or ` +
      `keeps other lines: ${other.kept}`);
  const played = [...game];
  if (await sameGame(page, native, played, 'a reload')) {
    pass(`a reload goes on with the game of ${game.length} lines (rand, a 10 MB line, CR LF ` +
        'and bytes over 0x7F among them) as the native game does');
  }

  // The download: each line as it was typed and a line feed, a line longer than what the
  // engine reads kept as its first 21 bytes (20 read, and one to say there are more).
  const file = await download(browser, page);
  const expected = Buffer.concat(played.map((l) => Buffer.concat([
    Buffer.from(l, 'utf8').subarray(0, 21), Buffer.from('\n')])));
  if (check(file !== null && file.equals(expected), `the downloaded lines are ` +
      `${file && JSON.stringify(file.toString('latin1').slice(0, 300))}, not ` +
      JSON.stringify(expected.toString('latin1').slice(0, 300)))) {
    const run = childProcess.spawnSync(native, [], { input: file, maxBuffer: 1 << 26 });
    check(run.stdout.equals(common.nativeBytes(native, played)), 'the native game plays ' +
        'the downloaded lines otherwise than the game played');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvantix-after-'));
    fs.writeFileSync(path.join(dir, 'lines'), file);
    const atlas = childProcess.spawnSync(path.join(path.dirname(native), 'quorvantix-atlas'),
        ['--after', path.join(dir, 'lines'), '--format', 'run', '--stops', '1'],
        { encoding: 'utf8' });
    check(atlas.status === 0, `the atlas's --after refuses the downloaded lines: ${atlas.stderr}`);
    // The terminal game's --resume goes on where the page stands: mkt answers as it does there.
    const resumed = childProcess.spawnSync(native, ['--resume', path.join(dir, 'lines')],
        { input: 'mkt\n', encoding: 'utf8' });
    const mkt = common.nativeOutput(native, [...played, 'mkt'])
        .slice(common.nativeOutput(native, played).length);
    check(resumed.status === 0 && resumed.stdout.endsWith(mkt), 'the terminal game\'s ' +
        `--resume of the downloaded lines answers mkt otherwise: ${resumed.stderr} ` +
        JSON.stringify(resumed.stdout.slice(-200)));
    fs.rmSync(dir, { recursive: true, force: true });
    pass('the download is the lines as typed, which the native game, the atlas\'s --after ' +
        'and the terminal game\'s --resume play as the game played');
  }

  // Continuing from a file: refused, nothing changed, when its last line has no line feed or
  // it ends the game.
  const before = await pageGame(page);
  for (const [name, bytes, why] of [
    ['no-feed.txt', 'mkt\nj diso', 'has no line feed'],
    ['quits.txt', 'b fo 1\nquit\nmkt\n', 'ends the game'],
  ]) {
    await upload(page, name, Buffer.from(bytes));
    const said = await says(page, '#game-note', why);
    const now = await pageGame(page);
    check(said && now.output === before.output && now.ship === before.ship &&
        now.transcript === before.transcript && now.kept === before.kept, `${name}: the page ` +
        `says ${JSON.stringify(now.note)} and ${now.output === before.output ? 'kept' :
          'changed'} the game`);
  }
  await sameGame(page, native, played, 'after the refused files');
  // A file of lines typed elsewhere, bytes that are not UTF-8 and a 100,000-byte line among
  // them: asked first, then its game goes on, and is the kept game.
  const bytes = Buffer.concat([Buffer.from('b fo 3\n'), Buffer.from([0xff, 0xfe, 0x41, 0x0a]),
    Buffer.from(`${'z'.repeat(100000)}\n`), Buffer.from('j zaonce\r\n'), Buffer.from('rand\n'),
    Buffer.from('s fo 3\n'), Buffer.from('\n')]);
  await upload(page, 'elsewhere.txt', bytes);
  await answer(page, false);
  check((await pageGame(page)).output === common.nativeOutput(native, played), 'a file ' +
      'answered "Keep this game" changed the game');
  await upload(page, 'elsewhere.txt', bytes);
  await answer(page, true);
  await says(page, '#transcript', "of 'elsewhere.txt' played again");
  const nativeFile = (extra = []) => {
    const run = childProcess.spawnSync(native, [], { input: Buffer.concat([bytes,
      ...extra.map((l) => Buffer.from(`${l}\n`))]), maxBuffer: 1 << 26 });
    return new TextDecoder('utf-8').decode(run.stdout);
  };
  other = await pageGame(page);
  check(other.output === nativeFile() && other.transcript.includes("The 7 lines of " +
      "'elsewhere.txt' played again") && other.kept === 'Kept in this browser: 7 lines.',
  `the game of a lines file: ${firstDifference(nativeFile(), other.output)}; ${other.kept}`);
  await reload(page);
  const next = await page.evaluate(() => window.quorvantix.send('mkt'));
  const reloaded = await pageGame(page);
  if (check(reloaded.output === nativeFile(['mkt']) && next === nativeFile(['mkt'])
      .slice(nativeFile().length), 'the game of a lines file, reloaded, differs from the ' +
      `native game's: ${firstDifference(nativeFile(['mkt']), reloaded.output)}`)) {
    pass('a lines file with bytes that are not UTF-8 and a 100,000-byte line goes on as the ' +
        'native game, and is the game a reload goes on with; one without its last line feed, ' +
        'or that quits, is refused with nothing changed');
  }
  // A game the terminal game kept (--record) goes on here.
  const typed = ['b fo 4', 'x'.repeat(40), 'j leesti\r', 'rand', 'ééé', 'b co 1'];
  const record = path.join(fs.mkdtempSync(path.join(uploads, 'r')), 'kept.txt');
  childProcess.spawnSync(native, ['--record', record], { input: Buffer.concat(typed.map((l) =>
    Buffer.from(`${l}\n`, 'utf8'))) });
  await upload(page, 'kept.txt', fs.readFileSync(record));
  await answer(page, true);
  await says(page, '#transcript', "of 'kept.txt' played again");
  if (await sameGame(page, native, typed, 'the game of a file of --record')) {
    pass('a game kept by the terminal game\'s --record goes on in the page as it would there');
  }
  // The line that ends the game is not kept: a reload goes on from before it.
  await page.evaluate(() => window.quorvantix.send('quit'));
  await reload(page);
  check((await pageGame(page)).output === common.nativeOutput(native, typed), 'a reload after ' +
      'quit does not go on from before it');
  check(errors.length === 0, `errors in the other tab: ${errors.join('; ')}`);
  await page.close();
  fs.rmSync(uploads, { recursive: true, force: true });
}

// ---- The phone. ----

async function phone(t, { browser, url, native, screenshot }) {
  screenshot = screenshot.replace(/(\.png)?$/, '-phone.png');
  const { page, errors } = await common.openGame(browser, url, {
    width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3,
  });
  let game = new Game(page, native);
  const layout = () => page.evaluate(() => {
    const box = (sel) => {
      const e = document.querySelector(sel);
      if (!e) return null;
      const r = e.getBoundingClientRect();
      const s = getComputedStyle(e);
      return { l: r.left, t: r.top, r: r.right, b: r.bottom, w: r.width, h: r.height,
        shown: s.display !== 'none' && s.visibility !== 'hidden' && r.width > 0,
        font: parseFloat(s.fontSize) };
    };
    // The last answer: the last line of text before the prompt.
    const t = document.querySelector('#transcript');
    const text = t.lastElementChild.lastElementChild.firstChild;
    const end = text.data.lastIndexOf('\n\n');
    const range = document.createRange();
    range.setStart(text, Math.max(0, text.data.lastIndexOf('\n', end - 1) + 1));
    range.setEnd(text, Math.max(0, end));
    const answer = range.getBoundingClientRect();
    return {
      width: innerWidth, height: innerHeight,
      scrollHeight: document.documentElement.scrollHeight,
      scrollWidth: document.documentElement.scrollWidth,
      line: box('#line'), chart: box('#chart svg'), transcript: box('#transcript'),
      answer: { l: answer.left, t: answer.top, r: answer.right, b: answer.bottom },
      keys: ['#key-tab', '#key-previous', '#keys [data-send="mkt"]', '#keys [data-send="local"]',
        '#tab-chart', '#tab-ship', '#tab-help', '#zoom-in', '#zoom-out', '#zoom-fit',
        '#zoom-ship'].map((k) => ({ key: k, ...box(k) })),
      inputs: [...document.querySelectorAll('input')]
          .map((i) => parseFloat(getComputedStyle(i).fontSize)),
      help: document.querySelector('#help').open,
      helpShown: box('#help-panel').shown,
      ship: box('#ship-panel').shown,
    };
  });
  const inView = (b, v) => b && b.t >= -0.5 && b.b <= v.height + 0.5 && b.l >= -0.5 &&
      b.r <= v.width + 0.5;

  let v = await layout();
  check(!v.helpShown, 'on a phone the help takes room before the first command');
  check(v.inputs.every((f) => f >= 16), `an input under 16 px on a phone: ${v.inputs}`);
  for (const k of v.keys) {
    check(k.shown && k.w >= 44 && k.h >= 44, `on a phone ${k.key} is ${k.w}x${k.h}, not 44 px`);
  }
  // Taps: mkt and local are sent at once.
  for (const key of ['mkt', 'local']) {
    game.lines.push(key);
    await page.tap(`#keys [data-send="${key}"]`);
  }
  await game.same('on a phone after the mkt and local keys');
  v = await layout();
  check(!v.help && !v.helpShown, 'on a phone the help is not folded after the first command');
  const allInView = (when) => {
    check(v.scrollHeight <= v.height && v.scrollWidth <= v.width, `${when}: the page scrolls ` +
        `(${v.scrollWidth}x${v.scrollHeight} in ${v.width}x${v.height})`);
    check(inView(v.line, v), `${when}: the prompt's line is off the screen: ` +
        JSON.stringify(v.line));
    check(inView(v.answer, v) && v.answer.t >= v.transcript.t && v.answer.b <= v.transcript.b,
        `${when}: the last answer is off the screen: ${JSON.stringify(v.answer)}`);
    check(v.chart.shown && inView(v.chart, v) && v.chart.h >= 250, `${when}: the chart is ` +
        `not all on the screen, or small: ${JSON.stringify(v.chart)}`);
  };
  allInView('on a phone after local');
  let state = await chartState(page);
  checkNames(state, 'on a phone');
  check(state.svgWidth === Math.round(state.frame.width), 'on a phone the chart is scaled');

  // Tab and the line before, from the keys.
  await setLine(page, 'ju');
  await page.tap('#key-tab');
  check(await lineValue(page) === 'jump ', 'on a phone the Tab key does not complete "ju"');
  await page.tap('#key-previous');
  check(await lineValue(page) === 'local', 'on a phone the key for the line before does not ' +
      'give "local"');
  await setLine(page, '');

  // Pinch out and in, and a drag, by touch.
  const client = await page.createCDPSession();
  const touch = async (type, points) => client.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id })),
  });
  const cx = (state.frame.l + state.frame.r) / 2;
  const cy = (state.frame.t + state.frame.b) / 2;
  const pinch = async (from, to) => {
    await touch('touchStart', [[cx - from, cy], [cx + from, cy]]);
    for (let n = 1; n <= 6; n++) {
      const d = from + ((to - from) * n) / 6;
      await touch('touchMove', [[cx - d, cy], [cx + d, cy]]);
    }
    await touch('touchEnd', []);
    await page.evaluate(() => window.quorvantix.chart.layoutNow());
    return chartState(page);
  };
  const spread = await pinch(30, 90);
  check(spread.k > state.k * 2.5, `a pinch out zoomed by ${spread.k / state.k}, not about 3`);
  checkNames(spread, 'on a phone after a pinch out');
  const closed = await pinch(90, 30);
  check(Math.abs(closed.k / state.k - 1) < 0.05, `a pinch back zoomed to ${closed.k / state.k}`);
  await touch('touchStart', [[cx, cy]]);
  for (let n = 1; n <= 5; n++) await touch('touchMove', [[cx - 12 * n, cy]]);
  await touch('touchEnd', []);
  await page.evaluate(() => window.quorvantix.chart.layoutNow());
  const slid = await chartState(page);
  check(Math.abs(slid.ox - closed.ox + 60) < 1, `a drag by touch moved the chart by ` +
      `${slid.ox - closed.ox}, not -60`);
  check(await lineValue(page) === '', 'a pinch or a drag put a line on the prompt');

  // Taps on a name and 10 px from a dot, then QUBE and a system beyond a sneak.
  await group(t, 'taps', () => pressChecks(game, 'at 390x844'));
  await group(t, 'QUBE behind QUBEEN', () => qubeChecks(game, 'at 390x844'));
  await group(t, 'beyond a sneak', () => farChecks(game, 'at 390x844'));

  // A tap on a name: the line, and the keyboard left down.
  await page.evaluate(() => window.quorvantix.chart.follow());
  await page.evaluate(() => window.quorvantix.chart.layoutNow());
  state = await chartState(page);
  const named = freeName(state, [state.dots[state.home].name]);
  await page.tap('#line');
  await page.touchscreen.tap((named.l + named.r) / 2, (named.t + named.b) / 2);
  const line = await lineValue(page);
  checkFlight(game, line, named.name, `a tap on ${named.name} on a phone`);
  check(await page.evaluate(() => document.activeElement.id !== 'line'), 'a tap on the chart ' +
      'left the focus on the line, whose keyboard would cover the chart');
  await game.send(line);
  v = await layout();
  allInView(`on a phone after ${line}`);

  // The tabs: the ship, then the help, then the chart again.
  const tab = async (id) => {
    await page.tap(id);
    await page.evaluate(() => new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(resolve))));
    return layout();
  };
  v = await tab('#tab-ship');
  let ship = await shipPanel(page);
  check(v.ship && !v.chart.shown && ship.system === `${named.name}, galaxy 1`,
      `the Ship tab: ${JSON.stringify(ship)}, chart ${v.chart.shown ? 'shown' : 'hidden'}`);
  v = await tab('#tab-help');
  check(v.helpShown && v.help && !v.ship, 'the Game tab does not show the help');
  // The game's own controls, which a wide screen has in its header, are in this tab.
  const bar = await page.evaluate(() => [...document.querySelectorAll('#game-bar button')]
    .map((b) => {
      const r = b.getBoundingClientRect();
      return { id: b.id, w: r.width, h: r.height, inTab: !!b.closest('#help-panel') };
    }));
  check(bar.length === 3 && bar.every((b) => b.inTab && b.w >= 44 && b.h >= 44), 'on a phone ' +
      `the game's controls are not in the Game tab, 44 px: ${JSON.stringify(bar)}`);
  v = await tab('#tab-chart');
  allInView('on a phone back on the chart');
  await game.same('the phone\'s first game');

  // A new game: the ship panel after buy, galhyp and a jump chosen from the panel.
  const newGame = async () => {
    await page.evaluate(() => window.quorvantix.send('quit'));
    await page.tap('#new-game');
    return new Game(page, native);
  };
  game = await newGame();
  await typeLine(game, 'b fo 5');
  await typeLine(game, 'galhyp');
  v = await tab('#tab-ship');
  ship = await shipPanel(page);
  // By hand: food at 3.6 a tonne at Lave, and system 7 of galaxy 2 is ESRILEES.
  check(ship.system === 'ESRILEES, galaxy 2' && ship.cash === '82.0 credits' &&
      ship.hold === '15 t free' && ship.cargo.join() === 'Food 5t' &&
      ship.fuel === '7.0 light years', `the Ship tab after b fo 5 and galhyp: ` +
      JSON.stringify(ship));
  const reach = await page.$eval('#ship-reach button', (b) => b.textContent);
  const [to, away] = reach.split(' ');
  await page.tap('#ship-reach button');
  const jump = await lineValue(page);
  if (checkFlight(game, jump, to, `the panel's ${reach}`)) {
    await page.tap('#line');
    game.lines.push(jump);
    await page.keyboard.press('Enter');
    ship = await shipPanel(page);
    const left = 70 - Math.round(Number(away) * 10);
    check(ship.system === `${to}, galaxy 2` &&
        ship.fuel === `${Math.floor(left / 10)}.${left % 10} light years`, `the Ship tab after ` +
        `${jump} (${away} light years): ${JSON.stringify(ship)}`);
  }
  await group(t, 'the planner', () => planChecks(game, 'at 390x844'));
  await group(t, 'a plan followed', () => phonePlanChecks(game, 'at 390x844'));
  await tab('#tab-chart');
  await group(t, 'pastes', () => pasteChecks(game, 'at 390x844'));
  await game.same('the phone\'s second game');

  // The long game, then a short one for the screenshot.
  game = await newGame();
  await group(t, 'the long game', () => longGameChecks(page, native, 'at 390x844'));
  game = await newGame();
  for (const l of ['mkt', 'b fo 5', 'j diso', 'local']) await typeLine(game, l);
  await page.focus('#chart');
  v = await layout();
  allInView('on a phone for the screenshot');
  await game.same('the phone\'s screenshot game');

  await page.screenshot({ path: screenshot });
  console.log(`screenshot: ${screenshot}`);
  check(errors.length === 0, `errors in the page at 390x844: ${errors.join('; ')}`);
  await page.close();
}

// Opened as a file, the page says how to serve it.
async function fromFile(t, { browser, webDir }) {
  const page = await browser.newPage();
  await page.goto(`file://${path.resolve(webDir, 'index.html')}`);
  await page.waitForSelector('body[data-ready]', { timeout: 10000 }).catch(() => {});
  const text = await page.$eval('#transcript', (t) => t.textContent);
  check(text.includes('make serve-web') && !/fetch/i.test(text), 'opened as a file the page ' +
      `says ${JSON.stringify(text)}`);
  await page.close();
}

const ROOT = path.resolve(__dirname, '..', '..', '..', '..');
const WEB_DIR = path.resolve(process.env.QV_WEB_DIR || path.join(ROOT, 'build', 'web'));

// One part of the checks as a test: a server for the page and a browser of its own, `run`
// given them, its faults failing it at the end. Skipped where its tools are missing.
function part(name, run) {
  test(name, { skip: common.missing(WEB_DIR) || false, timeout: 12 * 60 * 1000 }, async (t) => {
    const { chromium, puppeteer } = common.requirements(WEB_DIR);
    const native = path.resolve(process.env.QV_NATIVE_GAME ||
        path.join(ROOT, 'build', 'release', 'quorvantix'));
    if (!fs.existsSync(native)) throw new Error(`the native game ${native} is missing`);
    const screenshot = path.resolve(process.env.QV_SCREENSHOT ||
        path.join(os.tmpdir(), 'quorvantix-browser.png'));
    const server = await common.serve(WEB_DIR);
    const url = `http://127.0.0.1:${server.address().port}/`;
    const { browser, close } = await common.launch(puppeteer, chromium);
    try {
      await withFaults(() => run(t, { browser, url, native, screenshot, webDir: WEB_DIR }));
    } finally {
      await close();
      server.close();
    }
  });
}

module.exports = { part, fromFile, desktop, phone };

#!/usr/bin/env node
// How long the browser's planner takes in WebAssembly: the plans its worker makes, from a new
// game at Lave, mode by mode and stop by stop, through the engines' own calls (engine.js); then
// from the hard states of bench/planner_speed.py, each played into the page's engine first.
// Usage: node bench/planner_worker.js WEB_DIR [--no-hard]
'use strict';
const fs = require('fs');
const path = require('path');

const dir = path.resolve(process.argv[2] || 'build/web');

async function load(name) {
  const factory = require(path.join(dir, `${name}.js`));
  // node's fetch cannot read a file path: the module's bytes are handed over.
  const wasmBinary = fs.readFileSync(path.join(dir, `${name}.wasm`));
  return factory.connect(await factory({ wasmBinary }));
}

async function main() {
  const page = await load('quorvantix');
  page.begin();
  const input = page.planStart(); // a new game's ship, dock and generators
  const planner = await load('quorvantix-planner');
  const modes = [['jumps', false, false, false], ['sneaks', true, false, false],
    ['a loop', false, true, false], ['exact', false, false, true],
    ['exact by sneaks', true, false, true]];
  // One mode's plans from `from` at 1 to 8 stops: each one's seconds, and the slowest.
  const row = (from, [name, sneak, loop, exact], mustFind) => {
    const times = [];
    let most = 0;
    for (let stops = 1; stops <= 8; ++stops) {
      if (loop && stops < 2) {
        times.push('    -');
        continue;
      }
      const began = process.hrtime.bigint();
      const plan = exact ? planner.exactPlan(from, stops, loop, sneak) :
        planner.plan(from, stops, loop, sneak);
      const seconds = Number(process.hrtime.bigint() - began) / 1e9;
      if (mustFind && !plan.found) throw new Error(`no ${name} plan of ${stops} stops`);
      most = Math.max(most, seconds);
      times.push(seconds.toFixed(3));
    }
    return { text: `${name.padEnd(16)} ${times.join(' ')}`, most };
  };
  let slowest = 0;
  console.log(`${'mode'.padEnd(16)} seconds for 1 to 8 stops`);
  for (const mode of modes) {
    const { text, most } = row(input, mode, true);
    slowest = Math.max(slowest, most);
    console.log(text);
  }
  console.log(`slowest plan: ${slowest.toFixed(3)} s`);
  if (process.argv.includes('--no-hard')) return;
  // The hard states: a large hold with much cash, cargo aboard with little cash, the cash's top
  // with cargo aboard, debt; every mode at 1 to 8 stops with the default detours.
  const hard = [
    ['ho 150, c 3000', ['ho 150', 'c 3000']],
    ['ho 200, c 4000', ['ho 200', 'c 4000']],
    ['ho 300, c 6000', ['ho 300', 'c 6000']],
    ['ho 65535, c 214748000', ['ho 65535', 'c 214748000']],
    ['57 t aboard, 100 cr', ['ho 57', 'c 10000', 'b na 55', 'b fo 2', 'c -7264.8']],
    ['106 t aboard, 100 cr', ['ho 106', 'c 10000', 'b na 55', 'b mi 51', 'c -6721.2']],
    ['213 t aboard, 100 cr', ['ho 213', 'c 20000', 'b na 55', 'b mi 58', 'b fo 16', 'b te 15',
      'b ra 17', 'b li 20', 'b lu 14', 'b ma 10', 'b al 8', 'c -13518.8']],
    ['cash top, 4 t aboard', ['b fo 4', 'c 214748364.7']],
    ['in debt, -1.2 cr', ['c -101.2']],
  ];
  let hardest = 0;
  console.log(`\nhard states: ${'mode'.padEnd(16)} seconds for 1 to 8 stops`);
  for (const [state, lines] of hard) {
    page.begin();
    for (const line of lines) page.play(line);
    const from = page.planStart();
    for (const mode of modes) {
      const { text, most } = row(from, mode, false);
      hardest = Math.max(hardest, most);
      console.log(`${state.padEnd(22)} ${text}`);
    }
  }
  console.log(`slowest hard plan: ${hardest.toFixed(3)} s`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

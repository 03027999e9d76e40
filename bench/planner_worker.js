#!/usr/bin/env node
// How long the browser's planner takes in WebAssembly: the plans its worker makes, from a new
// game at Lave, mode by mode and stop by stop, through the engines' own calls (engine.js).
// Usage: node bench/planner_worker.js WEB_DIR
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
  let slowest = 0;
  console.log(`${'mode'.padEnd(16)} seconds for 1 to 8 stops`);
  for (const [name, sneak, loop, exact] of modes) {
    const times = [];
    for (let stops = 1; stops <= 8; ++stops) {
      if (loop && stops < 2) {
        times.push('    -');
        continue;
      }
      const began = process.hrtime.bigint();
      const plan = exact ? planner.exactPlan(input, stops, loop, sneak) :
        planner.plan(input, stops, loop, sneak);
      const seconds = Number(process.hrtime.bigint() - began) / 1e9;
      if (!plan.found) throw new Error(`no ${name} plan of ${stops} stops`);
      slowest = Math.max(slowest, seconds);
      times.push(seconds.toFixed(3));
    }
    console.log(`${name.padEnd(16)} ${times.join(' ')}`);
  }
  console.log(`slowest plan: ${slowest.toFixed(3)} s`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

#!/usr/bin/env node
// The browser edition's engine under node against the native game, on the same script and in
// the same run, taking turns: the 200,000-command script of `make bench-game` by default. The
// engine is timed as the page uses it, through its calls in engine.js: one call a line (the
// line's first bytes into the engine's buffer, the call, the reply read where it lies), each
// run in a node of its own, so that every run starts from a cold engine as a page does. The
// native game reads the script's file and writes to /dev/null, timed from its launch to its
// exit: the engine's reply is read where it lies, so the cost of passing the output through a
// pipe is no part of what the engine is held to. (The native benchmark's figure through a
// pipe, quorvantix_game_bench, is printed beside it.) First, one untimed run of each holds the
// engine's output to the native game's, byte for byte. Then the time to the engine's first
// prompt (its glue loaded, its module compiled, the new game begun) beside the native game's
// whole start-up (a game quit at once, by the native benchmark).
//
// Usage: node engine_bench.js ENGINE_JS BENCH_DIR [--commands N] [--repeat K]
// BENCH_DIR is the bench preset's build: quorvantix, quorvantix_game_bench, startup_reference.
// Prints the figures; the last line is the engine's time over the native game's, writing to
// /dev/null.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { performance } = require('perf_hooks');

const STARTS = 30; // the engine's first prompts, the median taken
const NATIVE_RUNS = 5; // the native game's runs a round, as cheap as they are noisy

// A cold engine: loaded, begun, and (with a script) every line played. Reports in JSON; with
// `keep`, writes the engine's output to standard output instead.
async function child(enginePath, scriptPath, keep) {
  const script = scriptPath ? fs.readFileSync(scriptPath) : null;
  const wasmBinary = fs.readFileSync(enginePath.replace(/\.js$/, '.wasm'));
  const began = performance.now();
  const createQuorvantix = require(enginePath);
  const api = createQuorvantix.connect(await createQuorvantix({ wasmBinary }));
  api.begin();
  const firstPrompt = performance.now() - began;
  const pieces = keep ? [Buffer.from(api.replyBytes())] : null;
  let bytes = api.replyBytes().length;
  let lines = 0;
  const started = performance.now();
  let start = 0;
  while (script && start < script.length && !api.ended()) {
    const feed = script.indexOf(0x0a, start);
    const end = feed < 0 ? script.length : feed;
    api.playBytes(script, start, end, feed >= 0);
    const reply = api.replyBytes(); // where the page's decoder reads it
    bytes += reply.length;
    if (keep) pieces.push(Buffer.from(reply));
    ++lines;
    start = end + 1;
  }
  const seconds = (performance.now() - started) / 1000;
  if (keep) process.stdout.write(Buffer.concat(pieces));
  else process.stdout.write(JSON.stringify({ firstPrompt, seconds, lines, bytes }));
}

// The native game on the script `runs` times, its output to /dev/null: the best of the
// seconds from its launch to its exit. Launched from a node of its own, which holds none of
// the outputs compared, so that no launch copies more of a parent than any other.
function nativeChild(game, scriptPath, runs) {
  let best = Infinity;
  for (let k = 0; k < runs; k++) {
    const input = fs.openSync(scriptPath, 'r');
    const output = fs.openSync('/dev/null', 'w');
    const began = performance.now();
    const run = childProcess.spawnSync(game, [], { stdio: [input, output, 'pipe'] });
    best = Math.min(best, (performance.now() - began) / 1000);
    fs.closeSync(input);
    fs.closeSync(output);
    if (run.status !== 0) throw new Error(`${game} failed: ${run.stderr}`);
  }
  process.stdout.write(JSON.stringify({ seconds: best }));
}

// This script again in a node of its own: `--child` for the engine, `--native` for the game.
function node(args) {
  const run = childProcess.spawnSync(process.execPath, [__filename, ...args],
      { maxBuffer: 1 << 30 });
  if (run.status !== 0) throw new Error(`node ${args.join(' ')} failed: ${run.stderr}`);
  return run.stdout;
}

// The native benchmark's figures: `name: value`, the value's first number.
function nativeBench(dir, args) {
  const run = childProcess.spawnSync(path.join(dir, 'quorvantix_game_bench'), args,
      { encoding: 'utf8', maxBuffer: 1 << 30 });
  if (run.status !== 0) throw new Error(`quorvantix_game_bench ${args.join(' ')} failed`);
  const figures = {};
  for (const line of run.stdout.split('\n')) {
    const m = /^([^:]+): +(-?[0-9.]+)/.exec(line);
    if (m) figures[m[1].trim()] = Number(m[2]);
  }
  return figures;
}

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];
const number = (n) => n.toLocaleString('en-US');

function main() {
  const args = process.argv.slice(2);
  if (args[0] === '--native') return nativeChild(args[1], args[2], Number(args[3]));
  if (args[0] === '--child') {
    const keep = args[1] === '--keep';
    const rest = args.slice(keep ? 2 : 1);
    return child(path.resolve(rest[0]), rest[1], keep);
  }
  const option = (name, otherwise) => {
    const at = args.indexOf(name);
    return at >= 0 ? Number(args.splice(at, 2)[1]) : otherwise;
  };
  const repeat = option('--repeat', 3);
  const commands = option('--commands', 200000);
  if (args.length !== 2 || !(repeat >= 1) || !(commands >= 1)) {
    console.error('usage: node engine_bench.js ENGINE_JS BENCH_DIR [--commands N] [--repeat K]');
    process.exit(2);
  }
  const [enginePath, dir] = args.map((a) => path.resolve(a));
  const game = path.join(dir, 'quorvantix');
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvantix-engine-bench-'));
  const scriptPath = path.join(scratch, 'script.txt');
  const script = childProcess.execFileSync(path.join(dir, 'quorvantix_game_bench'),
      ['--print-script', '--commands', String(commands)], { maxBuffer: 1 << 30 });
  fs.writeFileSync(scriptPath, script);

  const expected = childProcess.execFileSync(game, [], { input: script, maxBuffer: 1 << 30 });
  const got = node(['--child', '--keep', enginePath, scriptPath]);
  if (!expected.equals(got)) {
    console.error(`the engine's output (${number(got.length)} bytes) differs from the native ` +
        `game's (${number(expected.length)} bytes)`);
    process.exit(1);
  }
  let bestNative = Infinity;
  let bestPipe = Infinity;
  let bestEngine = Infinity;
  let startUp = 0;
  for (let k = 0; k < repeat; k++) {
    const last = k === repeat - 1;
    const native = node(['--native', game, scriptPath, String(NATIVE_RUNS)]);
    bestNative = Math.min(bestNative, JSON.parse(native).seconds);
    const figures = nativeBench(dir, [game, '--commands', String(commands), '--repeat', '1',
      ...(last ? ['--startup', path.join(dir, 'startup_reference')] : [])]);
    bestPipe = Math.min(bestPipe, figures['game (best of 1)']);
    if (last) startUp = figures['start-up, game'];
    const engine = node(['--child', enginePath, scriptPath]);
    bestEngine = Math.min(bestEngine, JSON.parse(engine).seconds);
  }
  const prompts = [];
  for (let k = 0; k < STARTS; k++) {
    prompts.push(JSON.parse(node(['--child', enginePath])).firstPrompt);
  }
  fs.rmSync(scratch, { recursive: true });

  console.log(`script:                ${number(commands)} commands, ${number(script.length)} ` +
      `bytes; ${number(expected.length)} bytes out, the same from both`);
  console.log(`native game:           ${bestNative.toFixed(3)} s (best of ` +
      `${repeat * NATIVE_RUNS}, its output to /dev/null, from its launch to its exit)`);
  console.log(`through a pipe:        ${bestPipe.toFixed(3)} s (best of ${repeat}, by ` +
      `quorvantix_game_bench: ${(bestEngine / bestPipe).toFixed(2)} times for the engine)`);
  console.log(`engine under node:     ${bestEngine.toFixed(3)} s (best of ${repeat}, ` +
      `${(bestEngine / commands * 1e6).toFixed(2)} us a line)`);
  console.log(`native start-up:       ${startUp.toFixed(2)} ms (median of 30, a game quit at ` +
      'once, from its launch to its exit)');
  console.log(`first prompt:          ${median(prompts).toFixed(2)} ms (median of ${STARTS}: ` +
      'the glue loaded, the module compiled, the game begun)');
  console.log(`engine / native game:  ${(bestEngine / bestNative).toFixed(2)} (the native game ` +
      'to /dev/null)');
  return undefined;
}

Promise.resolve(main()).catch((e) => {
  console.error(e);
  process.exit(1);
});

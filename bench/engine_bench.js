#!/usr/bin/env node
// The browser edition's engine under node, timed as the page uses it: the time from loading
// the engine to the first prompt, then one call from JavaScript for each line of a script, as
// the page makes one for each line typed (the line's first bytes into the engine's buffer, the
// call, the reply read back as bytes). Prints the figures and the bytes of output, so that a
// caller can hold them against the native game's on the same script.
// Usage: node engine_bench.js path/to/quorvantix.js SCRIPT_FILE
'use strict';
const fs = require('fs');
const path = require('path');
const { performance } = require('perf_hooks');

async function main() {
  const [enginePath, scriptPath] = process.argv.slice(2);
  if (!enginePath || !scriptPath) {
    console.error('usage: node engine_bench.js ENGINE_JS SCRIPT_FILE');
    process.exit(2);
  }
  const script = fs.readFileSync(scriptPath);
  const wasmBinary = fs.readFileSync(path.resolve(enginePath).replace(/\.js$/, '.wasm'));
  const began = performance.now();
  const createQuorvantix = require(path.resolve(enginePath));
  const engine = await createQuorvantix({ wasmBinary });
  engine._qv_begin();
  const firstPrompt = performance.now() - began;
  let bytes = engine._qv_output_size();

  const lineBuffer = engine._qv_line_buffer();
  let lines = 0;
  const started = performance.now();
  let start = 0;
  while (start < script.length && !engine._qv_ended()) {
    const feed = script.indexOf(0x0a, start);
    const end = feed < 0 ? script.length : feed;
    const line = script.subarray(start, end);
    engine.HEAPU8.set(line.subarray(0, 20), lineBuffer);
    engine._qv_play(line.length, feed < 0 ? 0 : 1);
    const at = engine._qv_output();
    bytes += engine.HEAPU8.subarray(at, at + engine._qv_output_size()).length;
    ++lines;
    start = end + 1;
  }
  const seconds = (performance.now() - started) / 1000;
  console.log(`first prompt:   ${firstPrompt.toFixed(1)} ms (loading and compiling the engine, and the start)`);
  console.log(`lines:          ${lines} in ${seconds.toFixed(3)} s, ${((seconds / lines) * 1e6).toFixed(2)} us a line`);
  console.log(`output bytes:   ${bytes}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

#!/usr/bin/env node
// Plays a script through the browser edition's engine under node, line by line as the
// native game's reader splits it, and writes the game's output to standard output.
// Usage: node play_script.js path/to/quorvantix.js SCRIPT_FILE
'use strict';
const fs = require('fs');
const path = require('path');

async function main() {
  const [enginePath, scriptPath] = process.argv.slice(2);
  const createQuorvantix = require(path.resolve(enginePath));
  // The engine's .wasm is handed over here: node's fetch cannot read a file path.
  const wasmBinary = fs.readFileSync(path.resolve(enginePath).replace(/\.js$/, '.wasm'));
  const engine = await createQuorvantix({ wasmBinary });
  const lineBuffer = engine._qv_line_buffer();
  const reply = () => {
    const at = engine._qv_output();
    return Buffer.from(engine.HEAPU8.subarray(at, at + engine._qv_output_size()));
  };

  // The script's bytes as they are, split into lines at line feeds as the native reader
  // splits them; the engine applies the game's own line rule to each.
  const script = fs.readFileSync(scriptPath);
  engine._qv_begin();
  const pieces = [reply()];
  let start = 0;
  while (start < script.length && !engine._qv_ended()) {
    const feed = script.indexOf(0x0a, start);
    const end = feed < 0 ? script.length : feed;  // a last line without a feed is a line too
    const line = script.subarray(start, end);
    engine.HEAPU8.set(line.subarray(0, 20), lineBuffer);
    engine._qv_play(line.length, feed < 0 ? 0 : 1);
    pieces.push(reply());
    start = end + 1;
  }
  process.stdout.write(Buffer.concat(pieces));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

#!/usr/bin/env node
// Plays a script through the browser edition's engine under node, line by line as the
// native game's reader splits it, through the page's own calls (engine.js, in the engine's
// glue), and writes the game's output to standard output.
// Usage: node play_script.js path/to/quorvantix.js SCRIPT_FILE
'use strict';
const fs = require('fs');
const path = require('path');

async function main() {
  const [enginePath, scriptPath] = process.argv.slice(2);
  const createQuorvantix = require(path.resolve(enginePath));
  // The engine's .wasm is handed over here: node's fetch cannot read a file path.
  const wasmBinary = fs.readFileSync(path.resolve(enginePath).replace(/\.js$/, '.wasm'));
  const api = createQuorvantix.connect(await createQuorvantix({ wasmBinary }));

  // The script's bytes as they are, split into lines at line feeds as the native reader
  // splits them; the engine applies the game's own line rule to each.
  const script = fs.readFileSync(scriptPath);
  api.begin();
  const pieces = [Buffer.from(api.replyBytes())];
  let start = 0;
  while (start < script.length && !api.ended()) {
    const feed = script.indexOf(0x0a, start);
    const end = feed < 0 ? script.length : feed; // a last line without a feed is a line too
    api.playBytes(script, start, end, feed >= 0);
    pieces.push(Buffer.from(api.replyBytes()));
    start = end + 1;
  }
  process.stdout.write(Buffer.concat(pieces));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

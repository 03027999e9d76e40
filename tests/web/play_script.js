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
  const begin = engine.cwrap('qv_begin', 'string', []);
  const play = engine.cwrap('qv_play', 'string', ['string']);
  const ended = engine.cwrap('qv_ended', 'number', []);

  const script = fs.readFileSync(scriptPath, 'latin1');
  const pieces = [begin()];
  // As the reader splits input: at line feeds, one carriage return before a feed dropped,
  // and a last line without a feed still a line.
  const lines = script.split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  else if (lines.length > 0) lines.push(null);  // marks that the last line had no feed
  for (let i = 0; i < lines.length && !ended(); ++i) {
    let text = lines[i];
    if (text === null) break;
    const fed = !(i + 1 < lines.length && lines[i + 1] === null);
    if (fed && text.endsWith('\r') && text.length <= 20) text = text.slice(0, -1);
    pieces.push(play(text));
  }
  process.stdout.write(Buffer.from(pieces.join(''), 'latin1'));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});

// The trade planner's worker: a second instance of the engine, which plans a run from the
// ship and dock the page hands it, off the path of the page's lines.
'use strict';
/* global createQuorvantix */
importScripts('quorvantix.js');

const engine = createQuorvantix();
const decoder = new TextDecoder('utf-8');

// A request: its number, the engine's ShipState fields as the page read them, and the shape
// of the run. The answer: the same number and the planner's JSON, or what went wrong.
self.onmessage = async (event) => {
  const { id, fields, stops, loop, sneak } = event.data;
  try {
    const module = await engine;
    new Int32Array(module.HEAPU8.buffer, module._qv_plan_input(), fields.length).set(fields);
    const started = performance.now();
    const size = module._qv_plan(stops, loop ? 1 : 0, sneak ? 1 : 0);
    const at = module._qv_data();
    const plan = JSON.parse(decoder.decode(module.HEAPU8.subarray(at, at + size)));
    self.postMessage({ id, plan, ms: performance.now() - started });
  } catch (error) {
    self.postMessage({ id, error: String((error && error.message) || error) });
  }
};

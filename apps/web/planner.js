// The trade planner's worker: the planner's engine, which plans a run from the game the page
// hands it, off the path of the page's lines.
'use strict';
/* global createQuorvantix */
importScripts('quorvantix-planner.js');

const engine = createQuorvantix().then((module) => createQuorvantix.connect(module));

// A request: its number, the bytes of the page's engine's plan input, and the shape of the
// run. The answer: the same number and the planner's JSON, or what went wrong.
self.onmessage = async (event) => {
  const { id, input, stops, loop, sneak } = event.data;
  try {
    const api = await engine;
    const started = performance.now();
    const plan = api.plan(input, stops, loop, sneak);
    self.postMessage({ id, plan, ms: performance.now() - started });
  } catch (error) {
    self.postMessage({ id, error: String((error && error.message) || error) });
  }
};

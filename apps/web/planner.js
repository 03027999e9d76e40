// The trade planner's worker: the planner's engine, which plans a run from the game the page
// hands it, off the path of the page's lines.
'use strict';
/* global createQuorvantix */
importScripts('quorvantix-planner.js');

const engine = createQuorvantix().then((module) => createQuorvantix.connect(module));

// A request: its number, the bytes of the page's engine's plan input, the shape of the run, and
// which plans are wanted: the forecast's, the exact one, or both. The answer: the same number
// and the planner's JSON of each, or what went wrong.
self.onmessage = async (event) => {
  const { id, input, stops, loop, sneak, forecast, exact } = event.data;
  try {
    const api = await engine;
    const started = performance.now();
    const plan = forecast ? api.plan(input, stops, loop, sneak) : null;
    const ms = performance.now() - started;
    const best = exact ? api.exactPlan(input, stops, loop, sneak) : null;
    self.postMessage({ id, plan, exact: best, ms });
  } catch (error) {
    self.postMessage({ id, error: String((error && error.message) || error) });
  }
};

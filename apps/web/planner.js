// The trade planner's worker: the planner's engine, which plans a run from the game the page
// hands it, off the path of the page's lines.
'use strict';
/* global createQuorvantix */
importScripts('quorvantix-planner.js');

const engine = createQuorvantix().then((module) => createQuorvantix.connect(module));

// A request: its number, the bytes of the page's engine's plan input, the shape of the run, and
// which plans are wanted: the forecast's, the exact one, or both. Each plan is answered as soon
// as it is made, the forecast first (it is the quicker), as { id, part, plan } with the
// planner's JSON; then { id, part: 'end' }, with what went wrong if anything did. The page
// sends a request only when the one before has ended.
self.onmessage = async (event) => {
  const { id, input, stops, loop, sneak, forecast, exact } = event.data;
  try {
    const api = await engine;
    if (forecast) {
      self.postMessage({ id, part: 'forecast', plan: api.plan(input, stops, loop, sneak) });
    }
    if (exact) {
      self.postMessage({ id, part: 'exact', plan: api.exactPlan(input, stops, loop, sneak) });
    }
    self.postMessage({ id, part: 'end' });
  } catch (error) {
    self.postMessage({ id, part: 'end', error: String((error && error.message) || error) });
  }
};

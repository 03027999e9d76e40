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
// sends a request whenever the game changes, each one making those before it void: only the
// newest waiting is planned, and a request that a newer one overtakes between its two plans
// is left there.
let newest = null; // the newest request not yet begun
let latest = 0; // the number of the newest request sent
let running = false;

// Lets the messages that came meanwhile in, so that `latest` knows of them.
const pause = () => new Promise((resolve) => {
  const channel = new MessageChannel();
  channel.port1.onmessage = resolve;
  channel.port2.postMessage(0);
});

async function plan({ id, input, stops, loop, sneak, forecast, exact }) {
  try {
    const api = await engine;
    for (const [part, wanted, make] of [
      ['forecast', forecast, () => api.plan(input, stops, loop, sneak)],
      ['exact', exact, () => api.exactPlan(input, stops, loop, sneak)],
    ]) {
      if (!wanted) continue;
      await pause();
      if (id !== latest) break;
      self.postMessage({ id, part, plan: make() });
    }
    self.postMessage({ id, part: 'end' });
  } catch (error) {
    self.postMessage({ id, part: 'end', error: String((error && error.message) || error) });
  }
}

self.onmessage = async (event) => {
  newest = event.data;
  latest = newest.id;
  if (running) return;
  running = true;
  while (newest) {
    const request = newest;
    newest = null;
    await plan(request);
  }
  running = false;
};

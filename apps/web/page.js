// What the page's scripts share: the engine and what it said after the last line, the hooks.
// The browser edition's page is the game's engine behind a terminal-like transcript, a star
// chart, a ship panel, the planner and the keys a phone lacks; everything shown beside the
// transcript is read from the engine after each line, and nothing is parsed from the game's
// text. Each script after this one adds its part to the object made here, under its name
// (page.transcript, page.line, page.game, ...), and start.js wires them once all are in.
'use strict';
window.quorvantixPage = (function () {
  const $ = (id) => document.getElementById(id);

  function add(tag, text, parent, className) {
    const node = document.createElement(tag);
    if (text) node.textContent = text;
    if (className) node.className = className;
    parent.append(node);
    return node;
  }

  // A number in tenths as the game shows it.
  function tenths(n) {
    const a = Math.abs(n);
    return `${n < 0 ? '-' : ''}${Math.floor(a / 10)}.${a % 10}`;
  }

  return {
    $,
    add,
    tenths,
    // What the tests and the benchmark read and call; start.js adds the calls.
    hooks: (window.quorvantix = {
      ready: false,
      output: '', // the game's output of this game, decoded
      send: () => '',
      pageChartDraws: 0,
    }),
    api: null, // the engine, once loaded
    galaxy: null, // the engine's galaxy: names and systems
    moment: null, // the engine's chart: home, range, distances, reach
    state: null, // the engine's ship and dock, after the last line
    lastLine: null, // the line sent last
  };
})();

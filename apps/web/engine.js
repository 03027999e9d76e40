// The engines' calls as the page's scripts make them: the page, its planner's worker, and the
// tests and the benchmark under node. The build appends this file to each engine's glue
// (quorvantix.js and quorvantix-planner.js), after the factory createQuorvantix that it defines,
// so that createQuorvantix.connect(module) gives the calls of the module it makes. Every field
// of what an engine fills is read at the offset the engine itself gives (qv_layout, from the
// structs of engine_calls.h); a line goes into the engine's line buffer, the first bytes of it
// with its whole length beside them, and a reply is read where it lies. A line is one call.
/* global createQuorvantix */
(function () {
  'use strict';

  function connect(engine) {
    const decoder = new TextDecoder('utf-8'); // U+FFFD for bytes that are not UTF-8
    const encoder = new TextEncoder();
    // Views of the engine's memory, made again after it grows (the old ones are then empty).
    let bytes = null;
    let words = null;
    let halves = null;
    let lineView = null;
    const game = typeof engine._qv_play === 'function'; // the page's engine, not the planner's
    const lineBuffer = game ? engine._qv_line_buffer() : 0;
    const views = () => {
      if (bytes === null || bytes.byteLength === 0) {
        bytes = engine.HEAPU8;
        words = new Int32Array(bytes.buffer);
        halves = new Uint16Array(bytes.buffer);
        lineView = bytes.subarray(lineBuffer, lineBuffer + lineBytes);
      }
    };
    const text = (at, size) => decoder.decode(engine.HEAPU8.subarray(at, at + size));
    const data = (size) => text(engine._qv_data(), size);

    const layoutAt = engine._qv_layout();
    const layout = JSON.parse(text(layoutAt, engine.HEAPU8.indexOf(0, layoutAt) - layoutAt));
    const lineBytes = layout.line_bytes; // all of a line that the game's line rule reads
    const goods = layout.goods;
    const L = layout.LineState;
    const C = layout.ChartView;
    const R = layout.Route;
    const S = layout.RouteStep;
    const stateAt = game ? engine._qv_state() : 0;
    const int = (at) => words[at >> 2];
    const ints = (at, n) => Array.from(words.subarray(at >> 2, (at >> 2) + n));
    const field = (name) => int(stateAt + L[name]);
    // The fields read after every line, as indices of 32-bit words.
    const REPLY = (stateAt + L.reply) >> 2;
    const REPLY_SIZE = (stateAt + L.reply_size) >> 2;
    const ENDED = (stateAt + L.ended) >> 2;
    views();

    // The first bytes of a line into the line buffer; its length in bytes. Written in place
    // where the whole line fits, as a typed line does.
    const put = (line) => {
      views();
      const { read, written } = encoder.encodeInto(line, lineView);
      if (read === line.length) return written;
      const all = encoder.encode(line);
      bytes.set(all.subarray(0, lineBytes), lineBuffer);
      return all.length;
    };
    // A view made by the constructor rather than by subarray(), which looks up the
    // constructor of its result each time (0.7 ms of the 200,000-line script's 77).
    const replyBytes = () => {
      views();
      return new Uint8Array(bytes.buffer, words[REPLY] >>> 0, words[REPLY_SIZE]);
    };
    const reply = () => decoder.decode(replyBytes());

    return {
      layout,
      begin() {
        engine._qv_begin();
        return reply();
      },
      // One line, typed: the game's answer as text.
      play(line, fed = true) {
        engine._qv_play(put(line), fed ? 1 : 0);
        return reply();
      },
      // One line of a script: bytes `start` to `end` of `script`, as the native reader splits
      // it. Returns the reply's size; replyBytes() shows it where it lies.
      playBytes(script, start, end, fed) {
        views();
        const n = Math.min(end - start, lineBytes);
        for (let i = 0; i < n; i++) bytes[lineBuffer + i] = script[start + i];
        return engine._qv_play(end - start, fed ? 1 : 0);
      },
      replyBytes,
      ended: () => words[ENDED] !== 0,
      // The ship and the dock after the last line.
      state() {
        views();
        return {
          galaxy: field('galaxy_number'),
          system: field('system'),
          cash: field('cash'),
          fuel: field('fuel'),
          holdspace: field('holdspace'),
          ended: field('ended') !== 0,
          native: field('native_generator') !== 0,
          chartChanged: field('chart_changed') !== 0,
          chartDraws: field('chart_draws'),
          cargo: ints(stateAt + L.cargo, goods),
          stock: ints(stateAt + L.stock, goods),
          price: ints(stateAt + L.price, goods),
        };
      },
      // The chart from the ship: each system's distance, and how it is reached (the kinds
      // named in layout.reach: here, jump, sneak, hidden, beyond_sneak, nowhere).
      chart() {
        const at = engine._qv_chart();
        views();
        const from = (at + C.distance) >> 1;
        const reach = at + C.reach;
        return {
          galaxy: int(at + C.galaxy_number),
          home: int(at + C.home),
          range: int(at + C.range),
          distance: halves.slice(from, from + layout.systems),
          reach: Array.from(bytes.subarray(reach, reach + layout.systems), (r) => layout.reach[r]),
        };
      },
      // The lines that fly from system `from` to system `to`, and how it is reached.
      route(from, to) {
        const at = engine._qv_route(from, to);
        views();
        const steps = [];
        for (let k = 0; k < int(at + R.count); k++) {
          const step = at + R.steps + k * S.size;
          const line = step + S.line;
          steps.push({ to: int(step + S.to), line: text(line, bytes.indexOf(0, line) - line) });
        }
        return { reach: layout.reach[bytes[at + R.reach]], named: int(at + R.named), steps };
      },
      destination: (from, line) => engine._qv_destination(from, put(line)),
      galaxy: () => JSON.parse(data(engine._qv_galaxy())),
      complete(before) {
        const size = engine._qv_complete(put(before));
        return {
          words: data(size).split('\n').filter(Boolean),
          endsLine: engine._qv_completion_ends_line() !== 0,
        };
      },
      // The game as the planner's input: bytes to hand to a planner's engine as they are.
      planStart() {
        const at = engine._qv_plan_start();
        return engine.HEAPU8.slice(at, at + layout.PlanInput.size).buffer;
      },
      // A plan from such bytes (an engine of its own, which has no game): the forecast's,
      // or the exact one with the planner's detours unless asked for others.
      plan(input, stops, loop, sneak) {
        engine.HEAPU8.set(new Uint8Array(input), engine._qv_plan_input());
        return JSON.parse(data(engine._qv_plan(stops, loop ? 1 : 0, sneak ? 1 : 0)));
      },
      exactPlan(input, stops, loop, sneak, detours = -1) {
        engine.HEAPU8.set(new Uint8Array(input), engine._qv_plan_input());
        return JSON.parse(data(engine._qv_exact_plan(stops, loop ? 1 : 0, sneak ? 1 : 0,
            detours)));
      },
      stack: {
        size: () => engine._qv_stack_size(),
        mark: () => engine._qv_stack_mark(),
        used: () => engine._qv_stack_used(),
      },
    };
  }

  createQuorvantix.connect = connect;
})();

// The browser edition: the game's engine behind a terminal-like transcript, a star chart, a
// ship panel and the keys a phone lacks. Everything shown beside the transcript is read from
// the engine after each line; nothing is parsed from the game's text.
'use strict';
(function () {
  const ECHO_MOST = 200; // characters of a typed line that the transcript repeats
  const HISTORY_MOST = 200; // a longer line is not kept for Up
  const CHUNK_TEXT = 3000; // characters in one block of the transcript before the next
  const VOLUME_CHUNKS = 32; // blocks in one volume of the transcript before the next

  const $ = (id) => document.getElementById(id);
  const qv = (window.quorvantix = {
    ready: false,
    output: '', // the game's output of this game, decoded
    send: () => '',
    pageChartDraws: 0,
  });
  const transcript = $('transcript');
  const list = $('candidates');
  const routeNote = $('route');
  const ended = $('ended');
  const newGame = $('new-game');
  const help = $('help');
  const input = document.createElement('input');
  input.id = 'line';
  input.type = 'text';
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.enterKeyHint = 'send';
  input.setAttribute('autocapitalize', 'off');
  input.setAttribute('autocorrect', 'off');
  input.setAttribute('aria-label', 'Command');

  let api = null; // the engine, once loaded
  let galaxy = null; // the engine's galaxy: names and systems
  let moment = null; // the engine's chart: home, range, distances, reach
  let state = null; // the engine's ship and dock, after the last line
  let shownState = ''; // what the ship panel shows, to change only what changed
  let chunk = null; // the block of the transcript that lines are added to
  let chunkText = 0;
  let volume = null; // the volume that holds it
  let history = [];
  let at = 0; // where Up and Down stand in the history
  let draft = '';
  let sent = 0; // lines sent in this game
  let lastLine = null; // the line sent last
  let route = null; // steps to a system that no line reaches at once

  // ---- Numbers as the game shows them. ----

  function tenths(n) {
    const a = Math.abs(n);
    return `${n < 0 ? '-' : ''}${Math.floor(a / 10)}.${a % 10}`;
  }

  // ---- The transcript: it only ever grows, in blocks of bounded size. ----

  // Blocks of text in volumes of blocks: a line changes only the last block, and the browser
  // skips the volumes out of sight (see style.css), so that what a line costs does not grow
  // with the game. Two levels keep the volumes few in any game a player plays.
  function newChunk() {
    if (!volume || volume.childElementCount >= VOLUME_CHUNKS) {
      volume = document.createElement('div');
      volume.className = 'volume';
      transcript.append(volume);
    }
    chunk = document.createElement('pre');
    chunk.className = 'chunk';
    volume.append(chunk);
    chunkText = 0;
  }

  // Text goes on the end of the block's one text node, before the input when the input is
  // there: a node per piece would leave a long game with tens of thousands of them, which
  // the browser walks after every layout.
  function append(text) {
    if (text === '') return;
    const before = input.parentNode === chunk ? input : null;
    const last = before ? before.previousSibling : chunk.lastChild;
    if (last && last.nodeType === Node.TEXT_NODE) last.appendData(text);
    else chunk.insertBefore(document.createTextNode(text), before);
    chunkText += text.length;
  }

  // A reply ends with the prompt: a full block starts the next one there, so that the
  // prompt and the line typed after it stay together.
  function showReply(out) {
    const cut = out.lastIndexOf('\n') + 1;
    append(out.slice(0, cut));
    if (chunkText > CHUNK_TEXT) {
      const hadFocus = document.activeElement === input;
      newChunk();
      if (input.isConnected) chunk.append(input);
      if (hadFocus) focusLine();
    }
    append(out.slice(cut));
  }

  function echo(line) {
    if (line.length <= ECHO_MOST) return line;
    return `${line.slice(0, ECHO_MOST)}… (${line.length} characters in all)`;
  }

  function toBottom() {
    transcript.scrollTop = transcript.scrollHeight;
  }

  function focusLine() {
    if (input.isConnected && !input.disabled) input.focus({ preventScroll: true });
  }

  function setLine(value) {
    input.value = value;
    hideList();
    input.setSelectionRange(value.length, value.length);
  }

  function hideList() {
    list.hidden = true;
    list.textContent = '';
  }

  // ---- A game. ----

  function begin() {
    const out = api.begin();
    qv.output = out;
    history = [];
    at = 0;
    draft = '';
    sent = 0;
    route = null;
    showRoute();
    transcript.textContent = '';
    volume = null;
    newChunk();
    append(out);
    chunk.append(input);
    input.value = '';
    input.disabled = false;
    ended.hidden = true;
    hideList();
    galaxy = null;
    shownState = '';
    state = null;
    chart.reset();
    afterLine(true);
    toBottom();
    focusLine();
  }

  function send(line) {
    if (!api || api.ended()) return '';
    line = String(line);
    const hadFocus = document.activeElement === input;
    hideList();
    chart.closeChoice();
    if (line !== '' && line.length <= HISTORY_MOST && history[history.length - 1] !== line) {
      history.push(line);
    }
    at = history.length;
    draft = '';
    input.value = '';
    append(`${echo(line)}\n`);
    let out;
    try {
      out = api.play(line);
    } catch (error) {
      return fault(error);
    }
    qv.output += out;
    lastLine = line;
    showReply(out);
    if (++sent === 1) help.open = false; // the help folds away once the game is under way
    afterLine();
    if (state.ended) {
      input.disabled = true;
      input.remove();
      ended.hidden = false;
      route = null;
      showRoute();
      newGame.focus();
    } else if (hadFocus) {
      focusLine();
    }
    toBottom();
    return out;
  }

  // Several lines at once, as a paste brings them: each is played in turn, as at a terminal.
  function sendAll(lines) {
    for (const line of lines) {
      if (api.ended()) break;
      send(line);
    }
  }

  // An engine that stopped (it should not) is replaced by a new one with a new game.
  function fault(error) {
    api = null;
    append(`\n[The game's engine stopped: ${error && error.message ? error.message : error}.` +
        ' New game starts another.]\n');
    input.remove();
    ended.hidden = false;
    newGame.focus();
    return '';
  }

  // What the engine says of the ship and the chart after a line.
  function afterLine(redraw = false) {
    const before = state;
    state = api.state();
    if (redraw || state.chartChanged) drawChart();
    showShip();
    followRoute();
    followPlan(before);
  }

  function drawChart() {
    const view = api.chart();
    if (!galaxy || galaxy.galaxy !== view.galaxy) {
      galaxy = api.galaxy();
      chart.setGalaxy(galaxy);
    }
    moment = view;
    chart.setMoment(view);
    qv.pageChartDraws++;
    showReach();
  }

  // ---- The ship panel. ----

  function showShip() {
    const key = JSON.stringify([state.galaxy, state.system, state.cash, state.fuel,
      state.holdspace, state.cargo]);
    if (key === shownState) return;
    shownState = key;
    $('ship-system').textContent = `${galaxy.systems[state.system][5]}, galaxy ${state.galaxy}`;
    $('ship-cash').textContent = `${tenths(state.cash)} credits`;
    $('ship-fuel').textContent = `${tenths(state.fuel)} light years`;
    $('ship-hold').textContent = `${state.holdspace} t free`;
    const cargo = $('ship-cargo');
    cargo.textContent = '';
    state.cargo.forEach((amount, i) => {
      if (amount === 0) return;
      const item = document.createElement('li');
      const [name, unit] = galaxy.goods[i];
      item.textContent = `${name} ${amount}${unit}`;
      cargo.append(item);
    });
    if (!cargo.firstChild) {
      const item = document.createElement('li');
      item.textContent = 'nothing aboard';
      item.className = 'none';
      cargo.append(item);
    }
  }

  // The systems one jump reaches, nearest first, each a button that puts the jump on the line.
  function showReach() {
    const reach = $('ship-reach');
    reach.textContent = '';
    const near = chart.inReach.slice().sort((a, b) =>
      moment.distance[a] - moment.distance[b] || a - b);
    $('ship-reach-count').textContent = near.length === 0 ? 'no system in reach' :
        near.length === 1 ? '1 system in reach' : `${near.length} systems in reach`;
    for (const i of near) {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = `${galaxy.systems[i][5]} ${tenths(moment.distance[i])}`;
      button.addEventListener('click', () => choose(i, 'panel'));
      item.append(button);
      reach.append(item);
    }
  }

  // ---- From a chosen system to the line that reaches it. ----

  // The line for a click on system `to`, from the engine: a jump where the fuel reaches, a
  // sneak beyond, or the report of the ship's own system; where no line gets there, the steps
  // that do, and why.
  function planTo(to) {
    const here = state.system;
    const name = galaxy.systems[to][5];
    const way = api.route(here, to);
    if (['here', 'jump', 'sneak'].includes(way.reach)) return { line: way.steps[0].line };
    const why = way.reach === 'hidden' ?
      `From here every start of ${name} names ${galaxy.systems[way.named][5]}, nearer and ` +
          'named the same way.' :
      `${name} is ${tenths(moment.distance[to])} light years away, beyond the ` +
          `${tenths(galaxy.sneak)} that a sneak flies.`;
    if (way.steps.length === 0) {
      return { line: '', why: `${why} No steps reach it.`, to, galaxy: state.galaxy };
    }
    const steps = way.steps.map((step) => ({ to: step.to, line: step.line }));
    return { line: steps[0].line, why, steps, next: 0, to, from: here, galaxy: state.galaxy };
  }

  function choose(i, how) {
    if (!api || api.ended()) return;
    const plan = planTo(i);
    route = plan.steps || plan.why ? plan : null;
    setLine(plan.line);
    showRoute();
    // On a phone the keyboard would cover the chart: the line is there for Enter or a tap.
    if (how !== 'touch') focusLine();
  }

  function showRoute() {
    routeNote.textContent = '';
    if (!route) {
      routeNote.hidden = true;
      return;
    }
    const why = document.createElement('span');
    why.textContent = route.why;
    routeNote.append(why);
    if (route.steps) {
      const lead = document.createElement('span');
      lead.textContent = route.steps.length === 1 ? ' This step gets there:' :
          ` These ${route.steps.length} steps get there:`;
      routeNote.append(lead);
      const steps = document.createElement('ol');
      route.steps.forEach((step, n) => {
        const item = document.createElement('li');
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = step.line;
        if (n < route.next) button.className = 'done';
        if (n === route.next) button.setAttribute('aria-current', 'step');
        button.addEventListener('click', () => {
          setLine(step.line);
          focusLine();
        });
        item.append(button);
        steps.append(item);
      });
      routeNote.append(steps);
    }
    routeNote.hidden = false;
  }

  // After a step of the route lands where it should, the next step goes on the line; any
  // other flight ends the route.
  function followRoute() {
    if (!route) return;
    if (!route.steps || state.galaxy !== route.galaxy) {
      route = null;
    } else if (state.system === route.steps[route.next].to) {
      route.next++;
      if (route.next === route.steps.length) route = null;
      else setLine(route.steps[route.next].line);
    } else if (state.system !== (route.next === 0 ? route.from : route.steps[route.next - 1].to)) {
      route = null;
    }
    showRoute();
  }

  // ---- The trade planner, in a worker of its own. ----

  // Two plans from the ship and dock as they stand: the forecast's, made anew at each stop,
  // and the exact one, every later market known from the game's generators, kept to its end
  // while it is followed. Each is the lines to type, the next of them marked; a line of the
  // plan played moves it on (through the waypoints of a leg too), and a line that is not the
  // plan's and changes the ship, the system or the generators leaves it.
  const planStatus = $('plan-status');
  const planResult = $('plan-result');
  const exactResult = $('plan-exact');
  let planner = null; // the worker, started with the first plan
  let planAsked = 0; // the number of the last request sent
  let planBusy = false;
  let planAgain = false; // a request waits for the one under way
  let forecastPlan = null; // { lines, next }: the lines to type here, to the next stop
  let exactPlan = null; // { lines, next, endCash }: every line to the run's end
  let sentSincePlan = []; // the lines played since the plans asked for were asked for

  // Asks the worker for the plans not shown, or (`renew`) for both afresh.
  function askPlan(renew = false) {
    if (!api || !state || state.ended) return;
    if (!planner) {
      try {
        planner = new Worker('planner.js');
      } catch (error) {
        planStatus.textContent = `The planner cannot run here: ${error.message || error}`;
        return;
      }
      planner.onmessage = planDone;
      planner.onerror = (e) => {
        planBusy = false;
        planStatus.textContent = `The planner stopped: ${e.message || 'an error'}`;
      };
    }
    if (renew) {
      forecastPlan = null;
      exactPlan = null;
      showForecast(null);
      showExact(null);
    }
    if (forecastPlan && exactPlan) return;
    if (planBusy) {
      planAgain = true;
      return;
    }
    planBusy = true;
    planAgain = false;
    sentSincePlan = [];
    const input = api.planStart(); // the game's bytes as the engine lays them out
    planner.postMessage({
      id: ++planAsked,
      input,
      stops: Number($('plan-stops').value),
      loop: $('plan-loop').checked,
      sneak: $('plan-sneak').checked,
      forecast: !forecastPlan,
      exact: !exactPlan,
    }, [input]);
    planStatus.textContent = `Planning from ${galaxy.systems[state.system][5]}…`;
  }

  // The lines of the plan played while it was being made count as played.
  function caughtUp(lines) {
    let next = 0;
    for (const line of sentSincePlan) if (line === lines[next]) next++;
    return next;
  }

  function planDone(event) {
    planBusy = false;
    const { id, plan, exact, error, ms } = event.data;
    // An answer that a newer request overtook is dropped for the newer one.
    if (planAgain || id !== planAsked) {
      askPlan();
      return;
    }
    qv.plansShown = (qv.plansShown || 0) + 1;
    if (error) {
      planStatus.textContent = `The planner stopped: ${error}`;
      return;
    }
    const answer = plan || exact;
    if (answer.refused) {
      planStatus.textContent = `No plan: ${answer.reason}.`;
      return;
    }
    planStatus.textContent = answer.found ? `Planned in ${(ms / 1000).toFixed(1)} s.` :
      'No run from here: nothing in reach, or too little cash for the fuel.';
    if (plan && plan.found) {
      const lines = plan.stops[0].lines;
      forecastPlan = { lines, next: caughtUp(lines), plan };
      showForecast(forecastPlan);
    }
    if (exact && exact.found) {
      exactPlan = { lines: exact.lines, next: caughtUp(exact.lines), plan: exact };
      showExact(exactPlan);
    }
  }

  function add(tag, text, parent) {
    const node = document.createElement(tag);
    if (text) node.textContent = text;
    parent.append(node);
    return node;
  }

  // A plan's lines as buttons, each putting its line on the prompt.
  function lineList(parent, lines, id) {
    const list = add('ol', '', parent);
    list.id = id;
    for (const line of lines) {
      const button = add('button', line, add('li', '', list));
      button.type = 'button';
      button.dataset.line = line;
      button.addEventListener('click', () => {
        setLine(line);
        focusLine();
      });
    }
  }

  function credits(n) {
    return n.toFixed(1);
  }

  function showForecast(shown) {
    planResult.textContent = '';
    if (!shown) return;
    const { plan } = shown;
    const [start, ...stops] = plan.stops;
    add('p', `${start.name} → ${stops.map((s) => s.name).join(' → ')}`, planResult)
      .className = 'plan-way';
    const f = plan.forecast;
    add('p', `Cash at the end: ${credits(f.mean)} on the mean, ${credits(f.p10)} to ` +
        `${credits(f.p90)} from the 10th to the 90th percentile` +
        (f.exact ? '.' : ` (from ${f.samples} samples).`), planResult);
    add('p', shown.lines.length ? `To ${stops[0].name}, a click puts each line on the ` +
        'prompt in turn:' : 'Nothing to type here.', planResult);
    lineList(planResult, shown.lines, 'plan-lines');
    markLines(planResult, shown);
  }

  function showExact(shown) {
    exactResult.textContent = '';
    delete exactResult.dataset.endCash;
    if (!shown) return;
    const { plan } = shown;
    exactResult.dataset.endCash = credits(plan.end_cash);
    add('h3', 'Exactly', exactResult);
    add('p', plan.stops.map((s) => s.name).join(' → '), exactResult).className = 'plan-way';
    add('p', `Every later market is known from the game's generators: these ` +
        `${shown.lines.length} lines, typed in order, end on ${credits(plan.end_cash)} credits.`,
        exactResult);
    lineList(exactResult, shown.lines, 'plan-exact-lines');
    markLines(exactResult, shown);
  }

  function markLines(parent, shown) {
    parent.querySelectorAll('ol button').forEach((b, n) => {
      b.className = n < shown.next ? 'done' : '';
      if (n === shown.next) b.setAttribute('aria-current', 'step');
      else b.removeAttribute('aria-current');
    });
  }

  // Whether the last line changed the ship, the system or the generators.
  function changedGame(before) {
    if (state.system !== before.system || state.galaxy !== before.galaxy ||
        state.cash !== before.cash || state.fuel !== before.fuel ||
        state.holdspace !== before.holdspace || state.native !== before.native) {
      return true;
    }
    return state.cargo.some((n, i) => n !== before.cargo[i]);
  }

  // After each line: the plans move on with their lines, or are left.
  function followPlan(before) {
    if (!before) {
      askPlan(true);
      return;
    }
    sentSincePlan.push(lastLine);
    const changed = changedGame(before);
    const follow = (shown, parent) => {
      if (!shown) return shown;
      if (shown.lines[shown.next] === lastLine) {
        shown.next++;
        markLines(parent, shown);
        return shown.next < shown.lines.length ? shown : null;
      }
      return changed ? null : shown;
    };
    // The forecast's lines end at the next stop, where it is made anew; the exact plan's end
    // at the run's end, where the cash it named is on the prompt.
    forecastPlan = follow(forecastPlan, planResult);
    if (!forecastPlan) showForecast(null);
    const exactBefore = exactPlan;
    exactPlan = follow(exactPlan, exactResult);
    if (!exactPlan && exactBefore && exactBefore.next < exactBefore.lines.length) showExact(null);
    if (!forecastPlan || !exactPlan) askPlan();
  }

  $('plan-form').addEventListener('submit', (e) => {
    e.preventDefault();
    askPlan(true);
  });

  // ---- The tip of a system on the chart. ----

  function describe(i) {
    const [, , economy, government, tech, name] = galaxy.systems[i];
    const lines = [name, `${galaxy.economies[economy]}, ${galaxy.governments[government]}`,
      `Tech level ${tech}`];
    // How it is reached is the engine's answer, the same as a click's route.
    const reach = moment.reach[i];
    if (reach === 'here') {
      lines.push('The ship is here');
      return lines;
    }
    lines.push(`${tenths(moment.distance[i])} light years away`);
    lines.push({
      jump: `The fuel (${tenths(moment.range)}) reaches it: a jump`,
      sneak: `Beyond the fuel (${tenths(moment.range)}): a sneak`,
      hidden: 'Its name finds another system from here: in steps',
      beyond_sneak: `Beyond a sneak's ${tenths(galaxy.sneak)}: in steps`,
      nowhere: 'No steps reach it from here',
    }[reach]);
    return lines;
  }

  const chart = new window.StarChart($('chart'), $('chart-tip'), $('choice'), $('chart-tools'), {
    choose,
    describe,
    choiceText: (i) => `${galaxy.systems[i][5]} ${tenths(moment.distance[i])} LY`,
    leave: focusLine,
  });
  qv.chart = chart;

  // ---- Tab, Up and Down, and the keys for a phone. ----

  function complete() {
    if (!api) return;
    const value = input.value;
    const cursor = input.selectionStart ?? value.length;
    const before = value.slice(0, cursor);
    const after = value.slice(input.selectionEnd ?? cursor);
    const { words, endsLine } = api.complete(before);
    const last = before.slice(before.lastIndexOf(' ') + 1);
    const head = before.slice(0, before.length - last.length);
    hideList();
    if (words.length === 0) return;
    let done;
    if (words.length === 1) {
      done = head + words[0] + (endsLine ? '' : ' ');
    } else {
      let common = words[0];
      for (const w of words) {
        let i = 0;
        while (i < common.length && i < w.length && common[i] === w[i]) i++;
        common = common.slice(0, i);
      }
      done = common.length > last.length ? head + common : before;
      list.textContent = words.join('  ');
      list.hidden = false;
    }
    input.value = done + after;
    input.setSelectionRange(done.length, done.length);
  }

  function recall(step) {
    if (history.length === 0) return;
    if (at === history.length) draft = input.value;
    at = Math.max(0, Math.min(history.length, at + step));
    setLine(at === history.length ? draft : history[at]);
  }

  input.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    if (e.key === 'Enter') {
      e.preventDefault();
      send(input.value);
    } else if (e.key === 'Tab' && !e.shiftKey && input.value !== '') {
      // Tab completes what is typed; on an empty line it moves on, as a page's Tab does.
      e.preventDefault();
      complete();
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      recall(-1);
    } else if (e.key === 'ArrowDown') {
      e.preventDefault();
      recall(1);
    }
  });
  input.addEventListener('input', hideList);

  // A paste of several lines plays each whole line at once, as a terminal would, and leaves
  // the text after the last line feed on the line.
  input.addEventListener('paste', (e) => {
    const text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    e.preventDefault();
    const value = input.value;
    const start = input.selectionStart ?? value.length;
    const end = input.selectionEnd ?? start;
    const whole = value.slice(0, start) + text;
    const lines = whole.split('\n');
    const rest = lines.pop();
    if (lines.length > 0) sendAll(lines);
    if (!input.isConnected) return;
    input.value = rest + value.slice(end);
    input.setSelectionRange(rest.length, rest.length);
  });

  transcript.addEventListener('click', () => {
    if (String(window.getSelection()) === '') focusLine();
  });

  // The keys bar: a tap keeps the focus where it is, so that a phone's keyboard stays up.
  for (const key of document.querySelectorAll('#keys button')) {
    key.addEventListener('pointerdown', (e) => {
      if (document.activeElement === input) e.preventDefault();
    });
  }
  $('key-tab').addEventListener('click', complete);
  $('key-previous').addEventListener('click', () => recall(-1));
  for (const key of document.querySelectorAll('#keys button[data-send]')) {
    key.addEventListener('click', () => send(key.dataset.send));
  }

  $('zoom-in').addEventListener('click', () => chart.zoomAt(1.5));
  $('zoom-out').addEventListener('click', () => chart.zoomAt(1 / 1.5));
  $('zoom-fit').addEventListener('click', () => chart.fit());
  $('zoom-ship').addEventListener('click', () => moment && chart.centreOn(moment.home));

  // The tabs of a narrow screen: the chart, the ship and the help share the lower half.
  const tabs = [...document.querySelectorAll('#tabs [role="tab"]')];
  function selectTab(tab, focus) {
    for (const t of tabs) {
      const on = t === tab;
      t.setAttribute('aria-selected', on ? 'true' : 'false');
      t.tabIndex = on ? 0 : -1;
    }
    document.body.dataset.tab = tab.dataset.tab;
    if (tab.dataset.tab === 'help') help.open = true;
    if (focus) tab.focus();
  }
  tabs.forEach((tab, n) => {
    tab.addEventListener('click', () => selectTab(tab, false));
    tab.addEventListener('keydown', (e) => {
      const by = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
      if (by === 0) return;
      e.preventDefault();
      selectTab(tabs[(n + by + tabs.length) % tabs.length], true);
    });
  });
  selectTab(tabs[0], false);

  newGame.addEventListener('click', () => (api ? begin() : load()));

  // ---- Loading. ----

  function load() {
    ended.hidden = true;
    window.createQuorvantix().then((module) => {
      api = window.createQuorvantix.connect(module);
      qv.send = send;
      qv.sendAll = sendAll;
      qv.state = () => api.state();
      qv.plan = (i) => planTo(i);
      qv.stack = api.stack;
      begin();
      qv.ready = true;
      if (!qv.shownAt) qv.shownAt = performance.now();
      document.body.dataset.ready = '1';
    }).catch((error) => {
      transcript.textContent = `The game could not be loaded: ${error}`;
    });
  }

  if (location.protocol === 'file:') {
    transcript.textContent = 'This page has to come from a web server, not from a file: run ' +
        '"make serve-web" in the game\'s folder and open http://127.0.0.1:8000/ instead.';
    document.body.dataset.ready = 'file';
  } else {
    load();
  }
})();

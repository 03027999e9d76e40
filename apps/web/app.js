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

  // The lines played again in a new game, without their output: the game they leave, or
  // whether they end it. The engine alone: the page is left as it is.
  function replay(lines) {
    const welcome = api.begin();
    let output = welcome;
    let reply = welcome;
    for (const line of lines) {
      if (api.ended()) return { ended: true };
      reply = playKept(line);
      output += reply;
    }
    return { ended: api.ended(), welcome, output, reply };
  }

  // A game on the page: a new one, or the game that `lines` (kept as below) leave, played
  // again (`played` says what they are): the transcript shows the welcome, a word of what was
  // played, and the prompt of the state they leave, as the terminal game's --resume does.
  function begin(played = null) {
    const game = played ? played.replayed : replay([]);
    let out = game.output;
    if (played && played.count > 0) {
      const welcome = game.welcome.slice(0, game.welcome.lastIndexOf('\n') + 1);
      const prompt = game.reply.slice(game.reply.lastIndexOf('\n') + 1);
      const lines = played.count === 1 ? `The line ${played.what} played again, its answer` :
        `The ${played.count} lines ${played.what} played again, their answers`;
      out = `${welcome}[${lines} not shown: the game goes on from here.]\n\n${prompt}`;
    }
    qv.output = game.output;
    history = [];
    at = 0;
    draft = '';
    sent = played ? played.count : 0;
    if (sent > 0) help.open = false;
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
    // The line that ends the game is not kept: the kept game goes on from before it.
    if (!api.ended()) keep.add(line);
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

  // Two plans from the ship and dock as they stand. First the exact one, the best run from
  // here: every later market known from the game's generators, its lines typed in order end on
  // the cash it names, and it is kept to its end while it is followed. Below it the forecast's,
  // what a plan is worth while the markets ahead are known only by their odds: its lines go as
  // far as the sale at the first stop, where it is made anew. Each is the lines to type, the next of them marked; a line of the plan
  // played moves it on (through the waypoints of a leg too), and a line that is not the plan's
  // and changes the ship, the system or the generators leaves it.
  const side = $('side');
  const planPanel = $('plan-panel');
  const planStatus = $('plan-status');
  const planDone = $('plan-done');
  const planResult = $('plan-result');
  const exactResult = $('plan-exact');
  const WORKING_AFTER = 300; // ms: a plan slower than this says that it is working
  let planner = null; // the worker, started with the first plan
  let planAsked = 0; // the number of the last request made
  let asked = null; // the newest request: { id, from, at, message, waiting, note, working }
  let forecastPlan = null; // { lines, next, plan }: the lines to type, as far as it sees
  let exactPlan = null; // { lines, next, plan }: every line to the run's end
  let sentSincePlan = []; // the lines played since the plans asked for were asked for

  function startPlanner() {
    try {
      planner = new Worker('planner.js');
    } catch (error) {
      planner = null;
      setStatus(`The planner cannot run here: ${error.message || error}`);
      return false;
    }
    planner.onmessage = planAnswered;
    planner.onerror = (e) => {
      setStatus(`The planner stopped: ${e.message || 'an error'}`);
      planPanel.removeAttribute('aria-busy');
      planner = null;
      asked = null;
    };
    return true;
  }

  // Asks for the plans not shown, or (`renew`) for both afresh, from the game as it stands. The
  // request goes to the worker at once: an older one still there is left as soon as it can be
  // (planner.js).
  function askPlan(renew = false) {
    if (!api || !state || state.ended) return;
    if (renew) {
      forecastPlan = null;
      exactPlan = null;
      hideDone();
    }
    // While the best run is followed the forecast waits for its end: it would be made anew
    // at every line.
    const forecast = !forecastPlan && !following();
    const exact = !exactPlan;
    if (!forecast && !exact) return;
    if (!planner && !startPlanner()) return;
    const before = asked;
    if (before) clearTimeout(before.timer);
    sentSincePlan = [];
    const request = {
      id: ++planAsked,
      from: galaxy.systems[state.system][5],
      at: performance.now(),
      waiting: new Set([...(forecast ? ['forecast'] : []), ...(exact ? ['exact'] : [])]),
      note: '',
      working: false,
      message: {
        input: api.planStart(), // the game's bytes as the engine lays them out
        stops: Number($('plan-stops').value),
        loop: $('plan-loop').checked,
        sneak: $('plan-sneak').checked,
        forecast,
        exact,
      },
    };
    request.message.id = request.id;
    asked = request;
    if (!planPanel.hasAttribute('aria-busy')) planPanel.setAttribute('aria-busy', 'true');
    if (forecast) showForecast(null);
    if (exact) showExact(null);
    // "Planning from LAVE…" is never left up once the ship is elsewhere: the new request says
    // where it plans from at once when the one it replaces was already saying so.
    if (before && before.working) {
      showWorking(request);
    } else {
      setStatus('');
      request.timer = setTimeout(() => showWorking(request), WORKING_AFTER);
    }
    planner.postMessage(request.message, [request.message.input]);
  }

  function following() {
    return exactPlan !== null && exactPlan.next > 0;
  }

  function setStatus(text, className = '') {
    if (planStatus.textContent !== text) planStatus.textContent = text;
    if (planStatus.className !== className) planStatus.className = className;
  }

  function showWorking(request) {
    if (request !== asked) return;
    request.working = true;
    setStatus(`Planning from ${request.from}…`, 'working');
    if (request.waiting.has('exact')) showExact(null);
    if (request.waiting.has('forecast')) showForecast(null);
  }

  // The lines of the plan played while it was being made count as played.
  function caughtUp(lines) {
    let next = 0;
    for (const line of sentSincePlan) if (line === lines[next]) next++;
    return next;
  }

  // The worker answers each plan as it is made, the forecast first, then says it is done.
  function planAnswered(event) {
    const { id, part, plan, error } = event.data;
    if (part === 'end') {
      if (asked && asked.id === id && error) {
        clearTimeout(asked.timer);
        setStatus(`The planner stopped: ${error}`);
        asked = null;
        planPanel.removeAttribute('aria-busy');
      }
      return;
    }
    // An answer that a newer request overtook is dropped for the newer one.
    if (!asked || id !== asked.id) return;
    asked.waiting.delete(part);
    if (plan.refused) {
      asked.note = `No plan: ${plan.reason}.`; // the planner's reason
    } else if (!plan.found) {
      asked.note = 'No run from here: nothing in reach, or too little cash for the fuel.';
    } else if (part === 'forecast') {
      const { lines } = plan;
      forecastPlan = { lines, next: caughtUp(lines), plan };
    } else {
      exactPlan = { lines: plan.lines, next: caughtUp(plan.lines), plan };
    }
    if (part === 'forecast') showForecast(forecastPlan);
    else showExact(exactPlan);
    if (asked.waiting.size === 0) planShown(asked);
  }

  // The time shown runs from the request to the frame that shows its plans.
  function planShown(request) {
    clearTimeout(request.timer);
    asked = null;
    planPanel.removeAttribute('aria-busy');
    qv.plansShown = (qv.plansShown || 0) + 1;
    setStatus(request.note);
    if (request.note) return;
    afterFrame(() => {
      if (asked) return; // a newer request says what it does
      const seconds = (performance.now() - request.at) / 1000;
      setStatus(`Planned from ${request.from} in ${seconds.toFixed(1)} s.`);
    });
  }

  // After the browser has drawn the next frame.
  function afterFrame(then) {
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = then;
      channel.port2.postMessage(0);
    });
  }

  function add(tag, text, parent, className) {
    const node = document.createElement(tag);
    if (text) node.textContent = text;
    if (className) node.className = className;
    parent.append(node);
    return node;
  }

  function credits(n) {
    return n.toFixed(1);
  }

  // The systems a plan passes, in order, stops in bold. A run of hops back and forth between
  // two systems, A B A … A, is one "A ⇄ B ×k" (k times there and back), so that the detours
  // show without filling the line; no stop is hidden inside one.
  function showWay(plan, parent) {
    const seq = [{ name: plan.stops[0].name, stop: true }];
    for (const s of plan.stops.slice(1)) {
      s.leg.hops.forEach((hop, n) =>
        seq.push({ name: hop.to.name, stop: n === s.leg.hops.length - 1 }));
    }
    const way = add('p', '', parent, 'plan-way');
    const name = (text, stop) => add(stop ? 'strong' : 'span', text, way);
    for (let i = 0; i < seq.length;) {
      let k = 0;
      const a = seq[i];
      const b = seq[i + 1];
      while (b && b.name !== a.name && i + 2 * k + 2 < seq.length &&
          seq[i + 2 * k + 1].name === b.name && seq[i + 2 * k + 2].name === a.name &&
          !seq[i + 2 * k + 1].stop && (k === 0 || !seq[i + 2 * k].stop)) {
        k++;
      }
      if (i > 0) way.append(' → ');
      if (k >= 2) {
        name(a.name, a.stop || seq[i + 2 * k].stop);
        way.append(' ⇄ ');
        name(b.name, false);
        way.append(` ×${k}`);
        i += 2 * k + 1;
      } else {
        name(a.name, a.stop);
        i++;
      }
    }
  }

  // A plan's heading, which stays at the top of the column while its lines scroll by, with the
  // ship's cash and the line reached.
  function planHead(parent, title) {
    const head = add('div', '', parent, 'plan-head');
    add('h3', title, head);
    add('p', '', head, 'plan-now');
    return head;
  }

  function showNow(parent, shown) {
    const now = parent.querySelector('.plan-now');
    if (!now) return;
    now.textContent = `${tenths(state.cash)} credits now · line ` +
        `${Math.min(shown.next + 1, shown.lines.length)} of ${shown.lines.length}`;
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

  function working(parent, title, what) {
    planHead(parent, title);
    add('p', what, parent, 'working');
  }

  const EXACT_TITLE = 'Best run from here';
  const FORECAST_TITLE = 'Worth without knowing the markets ahead';

  // What a plan's section shows: its plan, a word that it is being worked out or that it
  // waits, or nothing; a word is drawn again only when it changes, since a long game asks
  // anew at nearly every line.
  function showSection(parent, what, draw) {
    if (what !== 'plan' && parent.dataset.shows === what) return;
    parent.textContent = '';
    parent.dataset.shows = what;
    delete parent.dataset.endCash;
    if (draw) draw();
  }

  function showExact(shown) {
    if (!shown) {
      const busy = asked && asked.working && asked.waiting.has('exact');
      showSection(exactResult, busy ? 'working' : '', busy &&
          (() => working(exactResult, EXACT_TITLE, 'Working out the best run…')));
      return;
    }
    const { plan } = shown;
    showSection(exactResult, 'plan');
    exactResult.dataset.endCash = credits(plan.end_cash);
    planHead(exactResult, `${EXACT_TITLE}: ${credits(plan.end_cash)} at the end`);
    showWay(plan, exactResult);
    lineList(exactResult, shown.lines, 'plan-exact-lines');
    add('p', `Every later market is known from the game's generators: these ` +
        `${shown.lines.length} lines, typed in order, end on ${credits(plan.end_cash)} credits.`,
        exactResult, 'plan-about');
    markLines(exactResult, shown);
  }

  function showForecast(shown) {
    if (!shown) {
      const busy = asked && asked.working && asked.waiting.has('forecast');
      const what = busy ? 'working' : following() ? 'wait' : '';
      showSection(planResult, what, () => {
        if (busy) working(planResult, FORECAST_TITLE, 'Working out the forecast…');
        else if (what === 'wait') {
          add('p', 'The forecast is made again once the best run is done or left.', planResult,
              'plan-wait');
        }
      });
      return;
    }
    const { plan } = shown;
    const f = plan.forecast;
    showSection(planResult, 'plan');
    planHead(planResult, `${FORECAST_TITLE}: ${credits(f.mean)} on the mean`);
    add('p', 'The best run above knows every market ahead from the game\'s generators; this ' +
        'one knows only the odds of each, so it is worth less, and is made anew where its ' +
        'lines end.', planResult, 'plan-why');
    showWay(plan, planResult);
    add('p', `Cash at the end: ${credits(f.mean)} on the mean, ${credits(f.p10)} to ` +
        `${credits(f.p90)} from the 10th to the 90th percentile` +
        (f.exact ? '.' : ` (from ${f.samples} samples).`), planResult, 'plan-range');
    // The planner prints the lines as far as the sale at the first stop whose market it does
    // not know, where it plans again: the page does so when they have been played.
    const again = plan.plan_again_at;
    add('p', shown.lines.length === 0 ? 'Nothing to type here.' : (again ?
      `These lines go as far as the sale at ${again.name}, whose market is not known yet: ` +
          'there the next plan is made.' :
      `These lines go to the run's end at ${plan.stops[plan.stops.length - 1].name}.`) +
        ' A click puts each on the prompt.', planResult, 'plan-then');
    lineList(planResult, shown.lines, 'plan-lines');
    markLines(planResult, shown);
  }

  function markLines(parent, shown) {
    parent.querySelectorAll('ol button').forEach((b, n) => {
      b.className = n < shown.next ? 'done' : '';
      if (n === shown.next) b.setAttribute('aria-current', 'step');
      else b.removeAttribute('aria-current');
    });
    parent.dataset.next = String(shown.next);
    showNow(parent, shown);
  }

  // The current line of a followed plan in view, below the heading that stays above it.
  function keepInView(parent) {
    const button = parent.querySelector('ol button[aria-current]');
    if (!button || side.clientHeight === 0) return;
    const b = button.getBoundingClientRect();
    const s = side.getBoundingClientRect();
    const head = parent.querySelector('.plan-head').getBoundingClientRect();
    const top = Math.max(s.top, head.bottom) + 4;
    const bottom = s.bottom - 4;
    // Scrolled on by rows, the line just played left in sight above the current one, so that
    // the lines ahead show.
    if (b.top < top || b.bottom > bottom) side.scrollTop += b.top - top - b.height;
  }

  // A run followed to its last line: the panel says so, with the ship's panel (at the top of
  // the column) in view, and the next plan comes below without moving anything.
  function showDone(shown) {
    const from = credits(shown.plan.ship.credits);
    const named = credits(shown.plan.end_cash);
    const now = tenths(state.cash);
    planDone.textContent = '';
    add('strong', `Run done: ${from} → ${now}`, planDone);
    planDone.append(now === named ? ', as named.' : `, not the ${named} named.`);
    planDone.hidden = false;
    planDone.dataset.cash = now;
    side.scrollTop = 0;
  }

  function hideDone() {
    planDone.hidden = true;
    planDone.textContent = '';
    delete planDone.dataset.cash;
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
    if (!planDone.hidden) hideDone();
    sentSincePlan.push(lastLine);
    const changed = changedGame(before);
    let moved = null;
    const follow = (shown, parent) => {
      if (!shown) return shown;
      if (shown.lines[shown.next] === lastLine) {
        shown.next++;
        markLines(parent, shown);
        moved = moved || parent;
        return shown.next < shown.lines.length ? shown : null;
      }
      return changed ? null : shown;
    };
    // The forecast's lines end where it plans again; the exact plan's at the run's end, where
    // the cash it named is on the prompt.
    const exactBefore = exactPlan;
    exactPlan = follow(exactPlan, exactResult);
    forecastPlan = follow(forecastPlan, planResult);
    if (!forecastPlan) showForecast(null);
    if (!exactPlan && exactBefore) {
      if (exactBefore.next === exactBefore.lines.length) showDone(exactBefore);
      else showExact(null);
    } else if (moved) {
      keepInView(moved);
    }
    if (exactPlan) showNow(exactResult, exactPlan);
    if (forecastPlan) showNow(planResult, forecastPlan);
    // A request under way goes on while the lines change nothing of the game.
    if ((!forecastPlan || !exactPlan) && (changed || !asked)) askPlanSoon();
  }

  // Lines played at once (a paste) ask once, after the last of them.
  let askSoon = false;
  function askPlanSoon() {
    if (askSoon) return;
    askSoon = true;
    queueMicrotask(() => {
      askSoon = false;
      askPlan();
    });
  }

  $('plan-form').addEventListener('submit', (e) => {
    e.preventDefault();
    askPlan(true);
  });
  // Another shape of run is planned as soon as it is chosen.
  for (const id of ['plan-stops', 'plan-loop', 'plan-sneak']) {
    $(id).addEventListener('change', () => askPlan(true));
  }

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
    // The tabs share the screen with the transcript in other shares: its end stays in view,
    // and so does the line a followed plan is at.
    toBottom();
    if (exactPlan) keepInView(exactResult);
    else if (forecastPlan) keepInView(planResult);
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

  // Once the game has ended there is nothing left to lose: a new game at once.
  newGame.addEventListener('click', () => (api ? startAfresh() : load()));

  // ---- The game kept in the browser: its lines are the save. ----

  // The lines this game has played are all it is: kept in the browser's storage as they are
  // played, and played again when the page is loaded, so that a reload goes on with the game.
  // A line is kept as its bytes (one character a byte), whole up to one byte past what the
  // engine reads of a line (the layout's line_bytes), since no byte past those can change
  // what it does: a 10 MB paste is kept as the bytes that the engine reads, and its length
  // still over them. Lines end with a line feed and go in blocks of BLOCK_LINES, so that a
  // line stores one small block and not the whole game (the lines of one task, a paste, once
  // the task's work is done), and the record of the game only when a block is added or the
  // game is written whole; the blocks laid end to end are the
  // lines file, the format of the terminal game's --record, which the page offers as a
  // download and takes to continue from. The tab that played last owns the kept game: every
  // other tab is told (the storage event), and a line played there makes its game the kept
  // one again.
  const KEY = 'quorvantix.game'; // { game, owner, blocks, lines }: the blocks at KEY.game.N,
  // of `lines` lines each but the last
  const BLOCK_LINES = 64; // a line stores at most some 1.3 KB
  const encoder = new TextEncoder();
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  const tab = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
  let games = 0; // the kept games this tab has begun, for their names
  const gameNote = $('game-note');
  const keptNote = $('game-kept');

  const keep = {
    blocks: [''], // this game's lines as bytes, each ended by a line feed
    count: 0,
    game: '', // the name of the game in storage that holds these lines, if one does
    stored: false, // whether the storage holds these lines as they are
    owner: false, // whether this tab wrote the storage's record last: lines go on its end
    failed: '', // why they could not be stored
    written: 0, // the blocks before this one are in the storage, and will not change
    recorded: 0, // the blocks that the record in the storage names
    due: false, // lines wait to be stored at the end of this task

    // The bytes of a line as it is kept.
    form(line) {
      const most = api.layout.line_bytes + 1;
      const bytes = encoder.encode(line.length > most ? line.slice(0, most) : line);
      return String.fromCharCode(...bytes.subarray(0, most));
    },

    lines() {
      const all = this.blocks.join('');
      return all === '' ? [] : all.slice(0, -1).split('\n');
    },

    add(line) {
      if (this.count > 0 && this.count % BLOCK_LINES === 0) this.blocks.push('');
      this.blocks[this.blocks.length - 1] += `${this.form(line)}\n`;
      this.count++;
      if (!this.due) {
        this.due = true;
        queueMicrotask(() => this.store());
      }
    },

    // Another game from now on: `lines` as kept, already played.
    reset(lines = [], game = '') {
      this.blocks = [];
      for (let n = 0; n === 0 || n < lines.length; n += BLOCK_LINES) {
        this.blocks.push(lines.slice(n, n + BLOCK_LINES).map((l) => `${l}\n`).join(''));
      }
      this.count = lines.length;
      this.game = game;
      this.stored = game !== '';
      this.owner = false;
      this.written = this.blocks.length - 1;
      this.recorded = this.blocks.length;
    },

    // Into the storage: only the blocks that changed while this tab wrote the storage's
    // record last (as far as the storage events have told), else the whole game under a new
    // name, which tells the other tabs, every other game's blocks removed once it is in place.
    store() {
      this.due = false;
      try {
        const whole = !this.owner || this.game === '';
        const game = whole ? `${tab}.${++games}` : this.game;
        const from = whole ? 0 : this.written;
        try {
          for (let n = from; n < this.blocks.length; n++) {
            localStorage.setItem(`${KEY}.${game}.${n}`, this.blocks[n]);
          }
          if (whole || this.recorded !== this.blocks.length) {
            localStorage.setItem(KEY, JSON.stringify({ game, owner: tab,
              blocks: this.blocks.length, lines: BLOCK_LINES }));
          }
        } catch (error) {
          if (whole) forget(game, this.blocks.length);
          throw error;
        }
        if (whole) forgetAllBut(game);
        this.game = game;
        this.stored = true;
        if (!this.owner && gameNote.dataset.why === 'another tab') say('');
        this.owner = true;
        this.failed = '';
        this.written = this.blocks.length - 1;
        this.recorded = this.blocks.length;
      } catch (error) {
        this.stored = false;
        this.owner = false;
        this.failed = error && error.name === 'QuotaExceededError' ?
          'the browser\'s storage for this page is full' :
          `the browser keeps nothing for this page (${(error && error.message) || error})`;
      }
      showKept();
    },
  };

  function readKept() {
    const text = localStorage.getItem(KEY);
    if (text === null) return null;
    const kept = JSON.parse(text);
    if (typeof kept !== 'object' || kept === null || typeof kept.game !== 'string' ||
        !Number.isInteger(kept.lines) || kept.lines < 1 || !Number.isInteger(kept.blocks)) {
      throw new Error('its record is not one this page writes');
    }
    return kept;
  }

  function forget(game, blocks) {
    for (let n = 0; n < blocks; n++) localStorage.removeItem(`${KEY}.${game}.${n}`);
  }

  // Every block of a game other than `game`: the old game, and any left by a write that
  // failed half way or a record that could not be read.
  function forgetAllBut(game) {
    const keys = [];
    for (let n = 0; n < localStorage.length; n++) keys.push(localStorage.key(n));
    for (const key of keys) {
      if (key.startsWith(`${KEY}.`) && !key.startsWith(`${KEY}.${game}.`)) {
        localStorage.removeItem(key);
      }
    }
  }

  // The kept game's lines, or why there are none to play.
  function keptLines() {
    const kept = readKept();
    if (kept === null) return { lines: [], game: '' };
    const blocks = [];
    for (let n = 0; n < kept.blocks; n++) {
      const block = localStorage.getItem(`${KEY}.${kept.game}.${n}`);
      if (block === null) throw new Error(`block ${n + 1} of ${kept.blocks} is missing`);
      blocks.push(block);
    }
    // Each block but the last is full; each ends with a line feed, or is empty.
    const lines = [];
    blocks.forEach((block, n) => {
      const some = block === '' ? [] : block.slice(0, -1).split('\n');
      if ((block !== '' && !block.endsWith('\n')) ||
          (n < blocks.length - 1 && some.length !== kept.lines)) {
        throw new Error(`block ${n + 1} of ${blocks.length} is not whole`);
      }
      lines.push(...some);
    });
    return { lines, game: kept.game };
  }

  // A kept line played: its bytes, as they were typed.
  function playKept(line) {
    const bytes = Uint8Array.from(line, (c) => c.charCodeAt(0));
    api.playBytes(bytes, 0, bytes.length, true);
    return decoder.decode(api.replyBytes());
  }

  function showKept() {
    keptNote.textContent = keep.failed ? `Not kept: ${keep.failed}; download its lines to ` +
        'keep it.' : keep.stored ? `Kept in this browser: ${keep.count} ` +
        `${keep.count === 1 ? 'line' : 'lines'}.` : 'Not kept: another tab\'s game is.';
    $('game-download').disabled = keep.count === 0;
  }

  // A word above the transcript of what became of the game kept; `why` names it.
  function say(text, action = null, why = '') {
    gameNote.textContent = text;
    gameNote.dataset.why = why;
    if (action) {
      const button = add('button', action.text, gameNote);
      button.type = 'button';
      button.addEventListener('click', action.run);
    }
    gameNote.hidden = text === '';
  }

  // Loading: the kept game goes on, or a new game begins where there is none.
  function continueKept() {
    let kept = { lines: [], game: '' };
    try {
      kept = keptLines();
    } catch (error) {
      say(`The game kept in this browser could not be read (${error.message || error}): a ` +
          'new game instead.');
    }
    const replayed = replay(kept.lines);
    if (replayed.ended) {
      say('The game kept in this browser ends (its lines quit): a new game instead.');
      kept = { lines: [], game: '' };
    }
    // The storage holds this game (nothing kept is an empty game); its first line played
    // writes it whole, for the other tabs to hear of.
    keep.reset(kept.lines, kept.game);
    keep.stored = true;
    begin(kept.lines.length ? { replayed, count: kept.lines.length,
      what: 'kept in this browser' } : null);
    showKept();
  }

  // A new game, kept at once in place of the old one.
  function startAfresh() {
    say('');
    keep.reset();
    keep.store();
    begin();
  }

  // Asks, in a dialog of the page's own; gives whether the answer was yes.
  const askDialog = $('ask');
  function ask(text, yes, no) {
    $('ask-text').textContent = text;
    $('ask-yes').textContent = yes;
    $('ask-no').textContent = no;
    askDialog.returnValue = '';
    askDialog.showModal();
    $('ask-no').focus();
    return new Promise((resolve) => {
      askDialog.addEventListener('close', () => {
        focusLine();
        resolve(askDialog.returnValue === 'yes');
      }, { once: true });
    });
  }
  $('ask-yes').addEventListener('click', () => askDialog.close('yes'));
  $('ask-no').addEventListener('click', () => askDialog.close('no'));

  const lost = () => (keep.count === 1 ? 'This game\'s line is thrown away: download it ' +
      'first to keep it.' : `This game's ${keep.count} lines are thrown away: download them ` +
      'first to keep them.');

  $('game-new').addEventListener('click', async () => {
    if (!api) return load();
    if (keep.count > 0 && !(await ask(`Start a new game? ${lost()}`, 'Start afresh',
        'Keep playing'))) return;
    startAfresh();
  });

  $('game-download').addEventListener('click', () => {
    const bytes = keep.blocks.map((b) => Uint8Array.from(b, (c) => c.charCodeAt(0)));
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(bytes, { type: 'text/plain' }));
    link.download = 'quorvantix-lines.txt';
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  });

  // A lines file, read as it comes (a line of any length is kept as above): its lines, and
  // whether its last line ends with a line feed.
  async function linesOfFile(file) {
    const most = api.layout.line_bytes + 1;
    const lines = [];
    let line = [];
    let last = 10; // nothing read ends a line, as the atlas's --after takes it
    const reader = file.stream().getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      for (let i = 0; i < value.length;) {
        const feed = value.indexOf(10, i);
        const end = feed < 0 ? value.length : feed;
        if (line.length < most) {
          line.push(...value.subarray(i, Math.min(end, i + most - line.length)));
        }
        if (feed < 0) break;
        lines.push(String.fromCharCode(...line));
        line = [];
        i = feed + 1;
      }
      if (value.length > 0) last = value[value.length - 1];
    }
    return { lines, fed: last === 10 };
  }

  // Continuing from a lines file: refused, with nothing changed, when it ends the game or its
  // last line lacks a line feed (as the atlas's --after refuses it); asked first when this game
  // has lines to lose.
  async function continueFrom(file) {
    const name = `'${file.name}'`;
    let read;
    try {
      read = await linesOfFile(file);
    } catch (error) {
      say(`${name} could not be read: ${(error && error.message) || error}. This game goes on.`);
      return;
    }
    if (!read.fed) {
      say(`The last line of ${name} has no line feed: the next line typed would join it. ` +
          'This game goes on.');
      return;
    }
    const replayed = replay(read.lines);
    const ends = replayed.ended;
    if (ends || keep.count > 0) {
      // The engine back at this game: its kept lines, and the line that ended it if one did.
      replay(keep.lines());
      if (state.ended) api.play(lastLine);
    }
    if (ends) {
      say(`${name} ends the game (it quits): there is no game in it to go on from. This game ` +
          'goes on.');
      return;
    }
    const lines = read.lines.length === 1 ? 'its line' : `its ${read.lines.length} lines`;
    if (keep.count > 0 && !(await ask(`Continue from ${name}, ${lines}? ${lost()}`,
        'Continue from the file', 'Keep this game'))) return;
    say('');
    keep.reset(read.lines);
    keep.store();
    begin({ replayed: replay(read.lines), count: read.lines.length, what: `of ${name}` });
  }

  const gameFile = $('game-file');
  $('game-open').addEventListener('click', () => gameFile.click());
  gameFile.addEventListener('change', () => {
    const file = gameFile.files[0];
    gameFile.value = '';
    if (file && api) continueFrom(file);
  });

  // Another tab played last: its game is the kept one now.
  window.addEventListener('storage', (e) => {
    if (e.key !== KEY || e.storageArea !== localStorage || !api) return;
    let kept = null;
    try {
      kept = readKept();
    } catch (_) {
      // not a record of this page's: left to the next line played here to replace
    }
    if (kept && kept.owner === tab) return;
    keep.stored = false;
    keep.owner = false;
    showKept();
    say('Another tab played last: this browser keeps its game now, which a reload here ' +
        'would go on with. A line played here keeps this one instead.',
    { text: 'Go on with that game here', run: () => { say(''); continueKept(); } },
    'another tab');
  });

  // The controls of the game sit in the header on a wide screen, and in the help's tab on a
  // phone, whose header is hidden.
  const narrow = matchMedia('(max-width: 700px)');
  function placeGameBar() {
    const bar = $('game-bar');
    if (narrow.matches) $('help-panel').prepend(bar);
    else document.querySelector('header').append(bar);
  }
  narrow.addEventListener('change', placeGameBar);
  placeGameBar();

  // ---- Loading. ----

  function load() {
    ended.hidden = true;
    window.createQuorvantix().then((module) => {
      api = window.createQuorvantix.connect(module);
      qv.send = send;
      qv.sendAll = sendAll;
      qv.state = () => api.state();
      qv.plan = (i) => planTo(i);
      qv.way = (plan) => { // the route line of a plan as text, its stops *starred*
        const box = document.createElement('div');
        showWay(plan, box);
        return [...box.firstChild.childNodes].map((n) =>
          (n.nodeName === 'STRONG' ? `*${n.textContent}*` : n.textContent)).join('');
      };
      qv.stack = api.stack;
      continueKept();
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

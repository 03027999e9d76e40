// The dock's planner: the plans asked of its worker (planner.js), their answers, their timing.
//
// Two plans from the ship and dock as they stand. First the exact one, the best run from
// here: every later market known from the game's generators, its lines typed in order end on
// the cash it names, and it is kept to its end while it is followed. Below it the forecast's,
// what a plan is worth while the markets ahead are known only by their odds: its lines go as
// far as the sale at the first stop, where it is made anew. Each is the lines to type, the
// next of them marked; plan_follow.js moves them on as their lines are played, and
// plan_view.js draws them.
'use strict';
(function (page) {
  const WORKING_AFTER = 300; // ms: a plan slower than this says that it is working
  const $ = page.$;
  const planPanel = $('plan-panel');
  const planStatus = $('plan-status');
  let planner = null; // the worker, started with the first plan
  let planAsked = 0; // the number of the last request made
  let askingSoon = false;

  const plans = (page.plans = {
    asked: null, // the newest request: { id, from, at, message, waiting, note, working }
    forecast: null, // { lines, next, plan }: the lines to type, as far as it sees
    exact: null, // { lines, next, plan }: every line to the run's end
    sentSince: [], // the lines played since the plans asked for were asked for
    forecastEnded: false, // the forecast's lines were played to where it plans again
    ask,
    askSoon,
    following,
    busy,
    wire,
  });

  function startPlanner() {
    try {
      planner = new Worker('planner.js');
    } catch (error) {
      planner = null;
      setStatus(`The planner cannot run here: ${error.message || error}`);
      return false;
    }
    planner.onmessage = answered;
    planner.onerror = (e) => {
      setStatus(`The planner stopped: ${e.message || 'an error'}`);
      planPanel.removeAttribute('aria-busy');
      planner = null;
      plans.asked = null;
    };
    return true;
  }

  // Asks for the plans not shown, or (`renew`) for both afresh, from the game as it stands. The
  // request goes to the worker at once: an older one still there is left as soon as it can be
  // (planner.js).
  function ask(renew = false) {
    const { api, state } = page;
    if (!api || !state || state.ended) return;
    if (renew) {
      plans.forecast = null;
      plans.forecastEnded = false;
      plans.exact = null;
      page.planView.hideDone();
    }
    // While the best run is followed the forecast waits for its end: it would be made anew
    // at every line. A forecast played to where it plans again is made there all the same,
    // as it says (its lines may be the best run's too).
    const forecast = !plans.forecast && (!following() || plans.forecastEnded);
    if (forecast) plans.forecastEnded = false;
    const exact = !plans.exact;
    if (!forecast && !exact) return;
    if (!planner && !startPlanner()) return;
    const before = plans.asked;
    if (before) clearTimeout(before.timer);
    plans.sentSince = [];
    const request = newRequest(forecast, exact);
    plans.asked = request;
    if (!planPanel.hasAttribute('aria-busy')) planPanel.setAttribute('aria-busy', 'true');
    if (forecast) page.planView.showForecast(null);
    if (exact) page.planView.showExact(null);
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

  // A request for the plans wanted, from the game as it stands and the shape chosen.
  function newRequest(forecast, exact) {
    const request = {
      id: ++planAsked,
      from: page.galaxy.systems[page.state.system][5],
      at: performance.now(),
      waiting: new Set([...(forecast ? ['forecast'] : []), ...(exact ? ['exact'] : [])]),
      note: '',
      working: false,
      message: {
        input: page.api.planStart(), // the game's bytes as the engine lays them out
        stops: Number($('plan-stops').value),
        loop: $('plan-loop').checked,
        sneak: $('plan-sneak').checked,
        forecast,
        exact,
      },
    };
    request.message.id = request.id;
    return request;
  }

  // Whether the best run is being followed: a line of it has been played.
  function following() {
    return plans.exact !== null && plans.exact.next > 0;
  }

  // Whether the plan `part` ('exact' or 'forecast') is being worked out and says so.
  function busy(part) {
    const { asked } = plans;
    return Boolean(asked && asked.working && asked.waiting.has(part));
  }

  function setStatus(text, className = '') {
    if (planStatus.textContent !== text) planStatus.textContent = text;
    if (planStatus.className !== className) planStatus.className = className;
  }

  function showWorking(request) {
    if (request !== plans.asked) return;
    request.working = true;
    setStatus(`Planning from ${request.from}…`, 'working');
    if (request.waiting.has('exact')) page.planView.showExact(null);
    if (request.waiting.has('forecast')) page.planView.showForecast(null);
  }

  // The lines of the plan played while it was being made count as played.
  function caughtUp(lines) {
    let next = 0;
    for (const line of plans.sentSince) if (line === lines[next]) next++;
    return next;
  }

  // The worker answers each plan as it is made, the forecast first, then says it is done.
  function answered(event) {
    const { id, part, plan, error } = event.data;
    const { asked } = plans;
    if (part === 'end') {
      if (asked && asked.id === id && error) {
        clearTimeout(asked.timer);
        setStatus(`The planner stopped: ${error}`);
        plans.asked = null;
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
      plans.forecast = { lines, next: caughtUp(lines), plan };
    } else {
      plans.exact = { lines: plan.lines, next: caughtUp(plan.lines), plan };
    }
    if (part === 'forecast') page.planView.showForecast(plans.forecast);
    else page.planView.showExact(plans.exact);
    if (asked.waiting.size === 0) shown(asked);
  }

  // The time shown runs from the request to the frame that shows its plans.
  function shown(request) {
    clearTimeout(request.timer);
    plans.asked = null;
    planPanel.removeAttribute('aria-busy');
    page.hooks.plansShown = (page.hooks.plansShown || 0) + 1;
    setStatus(request.note);
    if (request.note) return;
    afterFrame(() => {
      if (plans.asked) return; // a newer request says what it does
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

  // Lines played at once (a paste) ask once, after the last of them.
  function askSoon() {
    if (askingSoon) return;
    askingSoon = true;
    queueMicrotask(() => {
      askingSoon = false;
      ask();
    });
  }

  function wire() {
    $('plan-form').addEventListener('submit', (e) => {
      e.preventDefault();
      ask(true);
    });
    // Another shape of run is planned as soon as it is chosen.
    for (const id of ['plan-stops', 'plan-loop', 'plan-sneak']) {
      $(id).addEventListener('change', () => ask(true));
    }
  }
})(window.quorvantixPage);

// The planner's panel as drawn: the best run and the forecast, each its heading, route, lines.
// What is drawn is the planner's (its JSON, as plans.js has it) and the ship's cash; the
// panel's word that a run is done, and the current line kept in view, are here too.
'use strict';
(function (page) {
  const { $, add, tenths } = page;
  const side = $('side');
  const planDone = $('plan-done');
  const planResult = $('plan-result');
  const exactResult = $('plan-exact');

  const EXACT_TITLE = 'Best run from here';
  const FORECAST_TITLE = 'Worth without knowing the markets ahead';

  // The planner's credits, to a tenth.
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
    now.textContent = `${tenths(page.state.cash)} credits now · line ` +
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
        page.line.set(line);
        page.line.focus();
      });
    }
  }

  function working(parent, title, what) {
    planHead(parent, title);
    add('p', what, parent, 'working');
  }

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
      const busy = page.plans.busy('exact');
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
      const busy = page.plans.busy('forecast');
      const what = busy ? 'working' : page.plans.following() ? 'wait' : '';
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
    add('p', forecastThen(shown), planResult, 'plan-then');
    lineList(planResult, shown.lines, 'plan-lines');
    markLines(planResult, shown);
  }

  // The planner prints the forecast's lines as far as the sale at the first stop whose market
  // it does not know, where it plans again: the page does so when they have been played.
  function forecastThen(shown) {
    if (shown.lines.length === 0) return 'Nothing to type here.';
    const { plan } = shown;
    const again = plan.plan_again_at;
    const where = again ? `These lines go as far as the sale at ${again.name}, whose market ` +
        'is not known yet: there the next plan is made.' :
      `These lines go to the run's end at ${plan.stops[plan.stops.length - 1].name}.`;
    return `${where} A click puts each on the prompt.`;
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
    const now = tenths(page.state.cash);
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

  page.planView = {
    exactSection: exactResult,
    forecastSection: planResult,
    showWay,
    showNow,
    showExact,
    showForecast,
    markLines,
    keepInView,
    showDone,
    doneShown: () => !planDone.hidden,
    hideDone,
  };
})(window.quorvantixPage);

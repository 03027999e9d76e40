// From a chosen system to the line that reaches it, or the steps of a way, followed as played.
// A system is chosen on the chart or among the ship panel's systems in reach; the engine
// says how it is reached (qv_route), and where no one line gets there the note under the
// transcript lists the steps that do, and why.
'use strict';
(function (page) {
  const { tenths } = page;
  const routeNote = page.$('route');
  let route = null; // steps to a system that no line reaches at once

  // The line for a click on system `to`, from the engine: a jump where the fuel reaches, a
  // sneak beyond, or the report of the ship's own system; where no line gets there, the steps
  // that do, and why.
  function planTo(to) {
    const { state, galaxy, moment } = page;
    const here = state.system;
    const name = galaxy.systems[to][5];
    const way = page.api.route(here, to);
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
    if (!page.api || page.api.ended()) return;
    const plan = planTo(i);
    route = plan.steps || plan.why ? plan : null;
    page.line.set(plan.line);
    show();
    // On a phone the keyboard would cover the chart: the line is there for Enter or a tap.
    if (how !== 'touch') page.line.focus();
  }

  function show() {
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
      routeNote.append(stepList(route));
    }
    routeNote.hidden = false;
  }

  // The steps as buttons, each putting its line on the prompt, the next one marked.
  function stepList(shown) {
    const steps = document.createElement('ol');
    shown.steps.forEach((step, n) => {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = step.line;
      if (n < shown.next) button.className = 'done';
      if (n === shown.next) button.setAttribute('aria-current', 'step');
      button.addEventListener('click', () => {
        page.line.set(step.line);
        page.line.focus();
      });
      item.append(button);
      steps.append(item);
    });
    return steps;
  }

  // After a step of the route lands where it should, the next step goes on the line; any
  // other flight ends the route.
  function follow() {
    if (!route) return;
    const { state } = page;
    if (!route.steps || state.galaxy !== route.galaxy) {
      route = null;
    } else if (state.system === route.steps[route.next].to) {
      route.next++;
      if (route.next === route.steps.length) route = null;
      else page.line.set(route.steps[route.next].line);
    } else if (state.system !== (route.next === 0 ? route.from : route.steps[route.next - 1].to)) {
      route = null;
    }
    show();
  }

  // No route: a new game, or one that has ended.
  function clear() {
    route = null;
    show();
  }

  page.route = { planTo, choose, follow, clear };
})(window.quorvantixPage);

// Following a plan: after each line the plans move on with their lines, or are left.
// A line of a plan played moves it on (through the waypoints of a leg too), and a line that is
// not the plan's and changes the ship, the system or the generators leaves it; a plan left or
// played to its end is asked for anew.
'use strict';
(function (page) {
  // Whether the last line changed the ship, the system or the generators.
  function changedGame(before) {
    const { state } = page;
    if (state.system !== before.system || state.galaxy !== before.galaxy ||
        state.cash !== before.cash || state.fuel !== before.fuel ||
        state.holdspace !== before.holdspace || state.native !== before.native) {
      return true;
    }
    return state.cargo.some((n, i) => n !== before.cargo[i]);
  }

  // After each line (`before`, the engine's state before it; none for a new game).
  function afterLine(before) {
    const { plans, planView: view } = page;
    if (!before) {
      plans.ask(true);
      return;
    }
    if (view.doneShown()) view.hideDone();
    plans.sentSince.push(page.lastLine);
    const changed = changedGame(before);
    let moved = null;
    const follow = (shown, parent) => {
      if (!shown) return shown;
      if (shown.lines[shown.next] === page.lastLine) {
        shown.next++;
        view.markLines(parent, shown);
        moved = moved || parent;
        return shown.next < shown.lines.length ? shown : null;
      }
      return changed ? null : shown;
    };
    // The forecast's lines end where it plans again; the exact plan's at the run's end, where
    // the cash it named is on the prompt.
    const exactBefore = plans.exact;
    plans.exact = follow(plans.exact, view.exactSection);
    const forecastBefore = plans.forecast;
    plans.forecast = follow(plans.forecast, view.forecastSection);
    if (forecastBefore && forecastBefore.next === forecastBefore.lines.length) {
      plans.forecastEnded = true;
    }
    if (!plans.forecast) view.showForecast(null);
    if (!plans.exact && exactBefore) {
      if (exactBefore.next === exactBefore.lines.length) view.showDone(exactBefore);
      else view.showExact(null);
    } else if (moved) {
      view.keepInView(moved);
    }
    if (plans.exact) view.showNow(view.exactSection, plans.exact);
    if (plans.forecast) view.showNow(view.forecastSection, plans.forecast);
    // A request under way goes on while the lines change nothing of the game.
    if ((!plans.forecast || !plans.exact) && (changed || !plans.asked)) plans.askSoon();
  }

  // The line a followed plan is at in view (the best run's, else the forecast's).
  function keepInView() {
    const { plans, planView: view } = page;
    if (plans.exact) view.keepInView(view.exactSection);
    else if (plans.forecast) view.keepInView(view.forecastSection);
  }

  page.planFollow = { afterLine, keepInView };
})(window.quorvantixPage);

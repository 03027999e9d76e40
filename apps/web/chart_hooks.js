// The star chart on the page: drawn from the engine, a system's tip, its hooks and buttons.
// chart.js draws and moves the chart; what it shows of a system and what a choice does come
// from here, every fact of them the engine's.
'use strict';
(function (page) {
  const { $, tenths } = page;

  // The engine's chart of this moment, with the galaxy's data when the galaxy is new.
  function draw() {
    const view = page.api.chart();
    if (!page.galaxy || page.galaxy.galaxy !== view.galaxy) {
      page.galaxy = page.api.galaxy();
      page.chart.star.setGalaxy(page.galaxy);
    }
    page.moment = view;
    page.chart.star.setMoment(view);
    page.hooks.pageChartDraws++;
    page.ship.showReach();
  }

  // The tip of system `i`: its name, economy, government and tech level, and how far it is
  // and how it is reached, which is the engine's answer, the same as a click's route.
  function describe(i) {
    const { galaxy, moment } = page;
    const [, , economy, government, tech, name] = galaxy.systems[i];
    const lines = [name, `${galaxy.economies[economy]}, ${galaxy.governments[government]}`,
      `Tech level ${tech}`];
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

  function wire() {
    const star = new window.StarChart($('chart'), $('chart-tip'), $('choice'), $('chart-tools'), {
      choose: page.route.choose,
      describe,
      choiceText: (i) => `${page.galaxy.systems[i][5]} ${tenths(page.moment.distance[i])} LY`,
      leave: page.line.focus,
    });
    page.chart.star = star;
    page.hooks.chart = star;
    $('zoom-in').addEventListener('click', () => star.zoomAt(1.5));
    $('zoom-out').addEventListener('click', () => star.zoomAt(1 / 1.5));
    $('zoom-fit').addEventListener('click', () => star.fit());
    $('zoom-ship').addEventListener('click', () => page.moment && star.centreOn(page.moment.home));
  }

  page.chart = {
    star: null, // the StarChart of chart.js, once wired
    draw,
    wire,
  };
})(window.quorvantixPage);

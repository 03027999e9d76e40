// The page's start: each part wires its controls, the engine loads, and the kept game goes on.
'use strict';
(function (page) {
  const { hooks } = page;

  // The engine, the tests' calls into the page, and the game kept in this browser.
  function load() {
    page.$('ended').hidden = true;
    window.createQuorvantix().then((module) => {
      const api = (page.api = window.createQuorvantix.connect(module));
      hooks.send = page.game.send;
      hooks.sendAll = page.game.sendAll;
      hooks.state = () => page.api.state();
      hooks.plan = (i) => page.route.planTo(i);
      hooks.way = (plan) => { // the route line of a plan as text, its stops *starred*
        const box = document.createElement('div');
        page.planView.showWay(plan, box);
        return [...box.firstChild.childNodes].map((n) =>
          (n.nodeName === 'STRONG' ? `*${n.textContent}*` : n.textContent)).join('');
      };
      hooks.stack = api.stack;
      page.kept.resume();
      hooks.ready = true;
      if (!hooks.shownAt) hooks.shownAt = performance.now();
      document.body.dataset.ready = '1';
    }).catch((error) => {
      page.transcript.showOnly(`The game could not be loaded: ${error}`);
    });
  }

  page.start = { load };
  for (const part of [page.plans, page.chart, page.line, page.transcript, page.layout,
    page.gameBar, page.kept]) {
    part.wire();
  }
  if (location.protocol === 'file:') {
    page.transcript.showOnly('This page has to come from a web server, not from a file: run ' +
        '"make serve-web" in the game\'s folder and open http://127.0.0.1:8000/ instead.');
    document.body.dataset.ready = 'file';
  } else {
    load();
  }
})(window.quorvantixPage);

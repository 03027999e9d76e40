// The narrow screen's layout: the tabs that share the lower half, and where the game bar sits.
'use strict';
(function (page) {
  const tabs = [...document.querySelectorAll('#tabs [role="tab"]')];
  const narrow = matchMedia('(max-width: 700px)');

  // The tabs of a narrow screen: the chart, the ship and the help share the lower half.
  function selectTab(tab, focus) {
    for (const t of tabs) {
      const on = t === tab;
      t.setAttribute('aria-selected', on ? 'true' : 'false');
      t.tabIndex = on ? 0 : -1;
    }
    document.body.dataset.tab = tab.dataset.tab;
    // The tabs share the screen with the transcript in other shares: its end stays in view,
    // and so does the line a followed plan is at.
    page.transcript.toBottom();
    page.planFollow.keepInView();
    if (tab.dataset.tab === 'help') page.$('help').open = true;
    if (focus) tab.focus();
  }

  // The controls of the game sit in the header on a wide screen, and in the help's tab on a
  // phone, whose header is hidden.
  function placeGameBar() {
    const bar = page.$('game-bar');
    if (narrow.matches) page.$('help-panel').prepend(bar);
    else document.querySelector('header').append(bar);
  }

  function wire() {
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
    narrow.addEventListener('change', placeGameBar);
    placeGameBar();
  }

  page.layout = { wire };
})(window.quorvantixPage);

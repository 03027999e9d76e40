// The ship panel: where the ship is, its cash, fuel, hold and cargo, and the systems in reach.
'use strict';
(function (page) {
  const { $, tenths } = page;
  let shown = ''; // what the panel shows, to change only what changed

  function show() {
    const { state, galaxy } = page;
    const key = JSON.stringify([state.galaxy, state.system, state.cash, state.fuel,
      state.holdspace, state.cargo]);
    if (key === shown) return;
    shown = key;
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

  // A new game: the panel is drawn whole after its first line.
  function forget() {
    shown = '';
  }

  // The systems one jump reaches, nearest first, each a button that puts the jump on the line.
  function showReach() {
    const { moment, galaxy } = page;
    const reach = $('ship-reach');
    reach.textContent = '';
    const near = page.chart.star.inReach.slice().sort((a, b) =>
      moment.distance[a] - moment.distance[b] || a - b);
    $('ship-reach-count').textContent = near.length === 0 ? 'no system in reach' :
        near.length === 1 ? '1 system in reach' : `${near.length} systems in reach`;
    for (const i of near) {
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = `${galaxy.systems[i][5]} ${tenths(moment.distance[i])}`;
      button.addEventListener('click', () => page.route.choose(i, 'panel'));
      item.append(button);
      reach.append(item);
    }
  }

  page.ship = { show, forget, showReach };
})(window.quorvantixPage);

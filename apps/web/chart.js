// The star chart of the browser edition: the galaxy drawn in the page from the engine's
// data, zoomed and panned by wheel, pinch, drag, buttons and keys, its names laid out afresh
// at every zoom so that none covers another, and clicks and taps that choose a system.
'use strict';
(function () {
  const SVG = 'http://www.w3.org/2000/svg';
  const LABEL_FONT = '600 12px system-ui, sans-serif'; // names are 12 px on screen, always
  const LABEL_HEIGHT = 15; // the box a 12 px name takes, with its ascent and descent
  const LABEL_PAD = 2; // between names, and between a name and a dot
  const CLAIM = 12; // a pointer this near a dot's edge claims it
  const DRAG = 5; // pixels a pointer moves before a press is a drag rather than a tap
  const MAX_SCALE = 40; // pixels a chart unit at the closest zoom
  const FIT_PAD = 16;
  const CELL = 48; // the grid that finds the boxes near a box
  // Systems are drawn at (x, y / 2), as the game counts distances: 256 by 128 units.
  const WIDE = 256;
  const HIGH = 128;

  function make(name, attrs, parent) {
    const node = document.createElementNS(SVG, name);
    for (const key in attrs) node.setAttribute(key, attrs[key]);
    if (parent) parent.append(node);
    return node;
  }

  // Sets an attribute only when its value changes: most of a redraw leaves most of the chart
  // where it was.
  function set(node, name, value) {
    if (typeof value === 'number') value = Math.round(value * 10) / 10; // a tenth will do
    const key = `qv-${name}`;
    if (node[key] === value) return;
    node[key] = value;
    node.setAttribute(name, value);
  }

  function overlaps(a, b) {
    return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
  }

  // Boxes on the screen, found by the cells of a grid they cover.
  class Grid {
    constructor(width, height) {
      this.columns = Math.max(1, Math.ceil(width / CELL));
      this.rows = Math.max(1, Math.ceil(height / CELL));
      this.cells = new Map();
    }

    each(box, visit) {
      const c0 = Math.max(0, Math.floor(box.l / CELL));
      const c1 = Math.min(this.columns - 1, Math.floor(box.r / CELL));
      const r0 = Math.max(0, Math.floor(box.t / CELL));
      const r1 = Math.min(this.rows - 1, Math.floor(box.b / CELL));
      for (let r = r0; r <= r1; r++) {
        for (let c = c0; c <= c1; c++) if (visit(r * this.columns + c) === false) return false;
      }
      return true;
    }

    add(box) {
      this.each(box, (cell) => {
        let list = this.cells.get(cell);
        if (!list) this.cells.set(cell, (list = []));
        list.push(box);
      });
    }

    // True when `box` overlaps no box here but those of `own` (a group of systems).
    free(box, own) {
      return this.each(box, (cell) => {
        const list = this.cells.get(cell);
        if (!list) return true;
        for (const other of list) {
          if (other.group !== own && overlaps(box, other)) return false;
        }
        return true;
      });
    }
  }

  class StarChart {
    // `host` is the focusable element the chart fills; `hooks.choose(index, how)` is told
    // of a system chosen, `hooks.describe(index)` gives the lines of a system's tip.
    constructor(host, tip, choice, cover, hooks) {
      this.host = host;
      this.cover = cover; // what lies over the chart, where no name should go
      this.tip = tip;
      this.choice = choice;
      this.hooks = hooks;
      this.width = 0;
      this.height = 0;
      this.view = { k: 1, ox: 0, oy: 0 };
      // 'follow': near the ship, at a zoom that fills the chart, following the ship;
      // 'fit': the whole galaxy; 'free': where the player zoomed or panned to.
      this.mode = 'follow';
      this.galaxy = null;
      this.moment = null; // the engine's chart: home, range, distances, reach
      this.focused = -1; // the system shown by the keyboard or the pointer
      this.pending = 0;
      this.layouts = 0;
      this.pointers = new Map();
      this.gesture = null;
      this.placed = []; // the names shown: {index, box}
      this.measure = document.createElement('canvas').getContext('2d');
      this.measure.font = LABEL_FONT;

      this.svg = make('svg', { class: 'map', 'aria-hidden': 'true' });
      make('rect', { class: 'space', x: 0, y: 0, width: '100%', height: '100%' }, this.svg);
      this.range = make('circle', { class: 'range' }, this.svg);
      this.reachLayer = make('g', { class: 'reach' }, this.svg);
      this.leaderLayer = make('g', { class: 'leaders' }, this.svg);
      this.dotLayer = make('g', { class: 'dots' }, this.svg);
      this.homeRing = make('circle', { class: 'home' }, this.svg);
      this.focusRing = make('circle', { class: 'focus', display: 'none' }, this.svg);
      this.labelLayer = make('g', { class: 'labels' }, this.svg);
      host.prepend(this.svg);

      new ResizeObserver(() => this.resize()).observe(host);
      this.listen();
    }

    // A new galaxy from the engine: its systems, and the groups that share a position. The
    // elements of a system stay from galaxy to galaxy; only what they show changes.
    setGalaxy(galaxy) {
      this.galaxy = galaxy;
      if (!this.dots) {
        this.dots = [];
        this.labels = [];
        this.leaders = [];
        galaxy.systems.forEach((_, i) => {
          this.dots.push(make('circle', { 'data-index': i }, this.dotLayer));
          this.labels.push(make('text', { class: 'name', 'data-index': i, display: 'none' },
              this.labelLayer));
          this.leaders.push(make('line', { display: 'none' }, this.leaderLayer));
        });
      }
      this.widths = [];
      const byPlace = new Map();
      galaxy.systems.forEach(([x, y, economy, , , name], i) => {
        set(this.dots[i], 'class', `system e${economy}`);
        this.dots[i].dataset.name = name;
        this.labels[i].textContent = name;
        this.widths.push(Math.ceil(this.measure.measureText(name).width) + 2);
        const key = x * 256 + y;
        if (!byPlace.has(key)) byPlace.set(key, []);
        byPlace.get(key).push(i);
      });
      this.groupOf = new Array(galaxy.systems.length);
      this.groups = [...byPlace.values()];
      this.groups.forEach((members, g) => members.forEach((i) => (this.groupOf[i] = g)));
      this.focused = -1;
      this.hideTip();
      this.closeChoice();
    }

    // A new game: the next chart starts near the ship again.
    reset() {
      this.moment = null;
      this.focused = -1;
      this.hideTip();
      this.closeChoice();
    }

    // The engine's chart of this moment: the ship's system, its range, every distance and how
    // each system is reached; a reach line goes to each that one jump reaches.
    setMoment(moment) {
      const first = this.moment === null;
      this.moment = moment;
      const inReach = [];
      moment.reach.forEach((reach, i) => {
        if (reach === 'jump') inReach.push(i);
      });
      this.inReach = inReach;
      this.reachLayer.textContent = '';
      this.reachLines = inReach.map((i) => make('line', { 'data-to': i }, this.reachLayer));
      // Names near the ship first: they are the ones a player looks for.
      const near = this.groups.map((members) =>
        members.reduce((d, i) => Math.min(d, moment.distance[i]), Infinity));
      this.order = this.groups.map((members, g) => g);
      this.order.sort((a, b) => near[a] - near[b] || a - b);
      if (first) this.follow(false);
      else if (this.mode === 'follow' && !this.isInView(moment.home, 0.2)) this.follow(false);
      else if (this.mode === 'free' && !this.isInView(moment.home, 0)) {
        this.centreOn(moment.home, false);
      }
      this.schedule();
    }

    resize() {
      const box = this.host.getBoundingClientRect();
      const width = Math.round(box.width);
      const height = Math.round(box.height);
      // A hidden chart (another tab on a phone) keeps its view for when it is shown again.
      if (width === 0 || height === 0) return;
      if (width === this.width && height === this.height) return;
      this.width = width;
      this.height = height;
      this.svg.setAttribute('width', width);
      this.svg.setAttribute('height', height);
      this.svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
      this.coverBox = null;
      if (this.mode === 'fit') this.fit(false);
      else if (this.mode === 'follow' && this.moment) this.follow(false);
      this.schedule();
    }

    fitScale() {
      return Math.max(0.1, Math.min((this.width - 2 * FIT_PAD) / WIDE,
          (this.height - 2 * FIT_PAD) / HIGH));
    }

    // The whole galaxy in view.
    fit(draw = true) {
      const k = this.fitScale();
      this.view = { k, ox: (this.width - WIDE * k) / 2, oy: (this.height - HIGH * k) / 2 };
      this.mode = 'fit';
      if (draw) this.schedule();
    }

    // The ship in the middle, at a zoom where the galaxy fills the chart (at most two and a
    // half times the whole galaxy's), so that the names near it can be read.
    follow(draw = true) {
      const fill = Math.max(this.width / WIDE, this.height / HIGH);
      this.view.k = Math.min(fill, 2.5 * this.fitScale());
      this.centreOn(this.moment.home, false);
      this.mode = 'follow';
      if (draw) this.schedule();
    }

    screenX(i) {
      return this.galaxy.systems[i][0] * this.view.k + this.view.ox;
    }

    screenY(i) {
      return (this.galaxy.systems[i][1] / 2) * this.view.k + this.view.oy;
    }

    isInView(i, margin) {
      const mx = this.width * margin;
      const my = this.height * margin;
      const x = this.screenX(i);
      const y = this.screenY(i);
      return x >= mx && x <= this.width - mx && y >= my && y <= this.height - my;
    }

    // Keeps some of the galaxy under the middle of the view.
    clamp() {
      const v = this.view;
      const k0 = this.fitScale();
      v.k = Math.min(MAX_SCALE, Math.max(k0 * 0.8, v.k));
      const cx = this.width / 2;
      const cy = this.height / 2;
      v.ox = Math.min(cx, Math.max(cx - WIDE * v.k, v.ox));
      v.oy = Math.min(cy, Math.max(cy - HIGH * v.k, v.oy));
    }

    // Zooms by `factor` keeping the point (px, py) of the screen where it is.
    zoomAt(factor, px = this.width / 2, py = this.height / 2) {
      const v = this.view;
      const ux = (px - v.ox) / v.k;
      const uy = (py - v.oy) / v.k;
      v.k *= factor;
      this.clamp();
      v.ox = px - ux * v.k;
      v.oy = py - uy * v.k;
      this.clamp();
      this.mode = 'free';
      this.schedule();
    }

    panBy(dx, dy) {
      this.view.ox += dx;
      this.view.oy += dy;
      this.clamp();
      this.mode = 'free';
      this.schedule();
    }

    centreOn(i, draw = true) {
      const v = this.view;
      v.ox = this.width / 2 - this.galaxy.systems[i][0] * v.k;
      v.oy = this.height / 2 - (this.galaxy.systems[i][1] / 2) * v.k;
      this.clamp();
      this.mode = 'free';
      if (draw) this.schedule();
    }

    schedule() {
      if (this.pending) return;
      this.pending = requestAnimationFrame(() => {
        this.pending = 0;
        this.layout();
      });
    }

    // Lays the chart out now rather than at the next frame.
    layoutNow() {
      if (this.pending) cancelAnimationFrame(this.pending);
      this.pending = 0;
      this.layout();
    }

    radius(i) {
      // From 2 px at tech level 1 to about 5 px at 15, growing a little as the chart zooms.
      const grow = Math.min(2, Math.sqrt(this.view.k / 2.2));
      return Math.max(2, (1.6 + 0.22 * this.galaxy.systems[i][4]) * Math.max(1, grow));
    }

    layout() {
      if (!this.galaxy || !this.moment || this.width === 0) return;
      this.layouts++;
      const { k } = this.view;
      const n = this.galaxy.systems.length;
      const xs = new Float64Array(n);
      const ys = new Float64Array(n);
      const rs = new Float64Array(n);
      const dotGrid = new Grid(this.width, this.height);
      for (let i = 0; i < n; i++) {
        xs[i] = this.screenX(i);
        ys[i] = this.screenY(i);
        rs[i] = this.radius(i);
        const dot = this.dots[i];
        set(dot, 'cx', xs[i]);
        set(dot, 'cy', ys[i]);
        set(dot, 'r', rs[i]);
        if (xs[i] > -CELL && xs[i] < this.width + CELL && ys[i] > -CELL &&
            ys[i] < this.height + CELL) {
          const r = rs[i] + LABEL_PAD;
          dotGrid.add({ l: xs[i] - r, t: ys[i] - r, r: xs[i] + r, b: ys[i] + r,
            group: this.groupOf[i] });
        }
      }
      const home = this.moment.home;
      set(this.range, 'cx', xs[home]);
      set(this.range, 'cy', ys[home]);
      // A distance of d tenths of a light year is d / 4 chart units.
      set(this.range, 'r', (this.moment.range / 4) * k);
      set(this.homeRing, 'cx', xs[home]);
      set(this.homeRing, 'cy', ys[home]);
      set(this.homeRing, 'r', rs[home] + 4);
      this.inReach.forEach((i, j) => {
        const line = this.reachLines[j];
        set(line, 'x1', xs[home]);
        set(line, 'y1', ys[home]);
        set(line, 'x2', xs[i]);
        set(line, 'y2', ys[i]);
      });
      this.placeLabels(dotGrid, xs, ys, rs);
      this.showFocus();
    }

    // Names in order of nearness to the ship, each where it covers no name placed before it
    // and no dot, inside the view; one that finds no such place is left out at this zoom,
    // but for the ship's system and those in reach, which may cover a dot rather than go.
    // A group that shares a position is placed as one stack of names with leader lines.
    placeLabels(dotGrid, xs, ys, rs) {
      const grid = new Grid(this.width, this.height);
      // The chart's buttons sit over it: no name goes under them. Where they are is read
      // once a size, not at every layout, which would lay out the whole page.
      if (this.cover && !this.coverBox) {
        const own = this.host.getBoundingClientRect();
        const box = this.cover.getBoundingClientRect();
        this.coverBox = { l: box.left - own.left - LABEL_PAD, t: box.top - own.top - LABEL_PAD,
          r: box.right - own.left + LABEL_PAD, b: box.bottom - own.top + LABEL_PAD, group: -1 };
      }
      if (this.coverBox) grid.add(this.coverBox);
      const wanted = new Set([this.moment.home, ...this.inReach].map((i) => this.groupOf[i]));
      const shown = new Uint8Array(this.galaxy.systems.length);
      const leaderShown = new Uint8Array(this.galaxy.systems.length);
      this.placed = [];
      const inside = (box) => box.l >= 0 && box.t >= 0 && box.r <= this.width &&
          box.b <= this.height;
      for (const g of this.order) {
        const members = this.groups[g];
        const i0 = members[0];
        const x = xs[i0];
        const y = ys[i0];
        if (x < 0 || x > this.width || y < 0 || y > this.height) continue;
        const r = rs[i0];
        const width = Math.max(...members.map((i) => this.widths[i]));
        const height = members.length * LABEL_HEIGHT;
        const single = members.length === 1;
        const gap = single ? r + LABEL_PAD + 1 : r + 14;
        const slant = gap * 0.75;
        const spots = [
          [x + gap, y - height / 2],
          [x - gap - width, y - height / 2],
          [x - width / 2, y - gap - height],
          [x - width / 2, y + gap],
          [x + slant, y - slant - height],
          [x + slant, y + slant],
          [x - slant - width, y - slant - height],
          [x - slant - width, y + slant],
        ];
        let at = null;
        for (let pass = wanted.has(g) ? 2 : 1, p = 0; p < pass && !at; p++) {
          for (const [l, t] of spots) {
            const box = { l, t, r: l + width, b: t + height, group: g };
            if (inside(box) && grid.free(box, g) && (p === 1 || dotGrid.free(box, g))) {
              at = box;
              break;
            }
          }
        }
        if (!at) continue;
        grid.add({ l: at.l - LABEL_PAD, t: at.t - LABEL_PAD, r: at.r + LABEL_PAD,
          b: at.b + LABEL_PAD, group: g });
        members.forEach((i, m) => {
          const top = at.t + m * LABEL_HEIGHT;
          const label = this.labels[i];
          set(label, 'x', at.l + 1);
          set(label, 'y', top + LABEL_HEIGHT / 2);
          shown[i] = 1;
          const box = { l: at.l, t: top, r: at.l + this.widths[i], b: top + LABEL_HEIGHT };
          this.placed.push({ index: i, box });
          if (!single) {
            // From the shared dot to the nearest point of this name's box.
            const line = this.leaders[i];
            set(line, 'x1', x);
            set(line, 'y1', y);
            set(line, 'x2', Math.min(Math.max(x, box.l), box.r));
            set(line, 'y2', Math.min(Math.max(y, box.t), box.b));
            leaderShown[i] = 1;
          }
        });
      }
      for (let i = 0; i < shown.length; i++) {
        set(this.labels[i], 'display', shown[i] ? 'inline' : 'none');
        set(this.leaders[i], 'display', leaderShown[i] ? 'inline' : 'none');
      }
    }

    // The systems that a press at (px, py) of the screen claims: the one whose name is
    // there (and any dot under it); else those whose dot it is on; else every dot within
    // CLAIM pixels of its edge, nearest first.
    claims(px, py) {
      if (!this.galaxy) return [];
      let named = -1;
      for (const { index, box } of this.placed) {
        if (px >= box.l && px <= box.r && py >= box.t && py <= box.b) named = index;
      }
      const near = [];
      const on = [];
      const n = this.galaxy.systems.length;
      for (let i = 0; i < n; i++) {
        const d = Math.hypot(this.screenX(i) - px, this.screenY(i) - py);
        const r = this.radius(i);
        if (d <= r + 1) on.push({ i, d });
        if (d <= r + CLAIM) near.push({ i, d });
      }
      const pick = named >= 0 ? on.filter((c) => c.i !== named) : on.length > 0 ? on : near;
      pick.sort((a, b) => a.d - b.d || a.i - b.i);
      const claimed = pick.map((c) => c.i);
      return named >= 0 ? [named, ...claimed] : claimed;
    }

    // A press that did not drag: one claim chooses, several offer the choice.
    tap(px, py, how) {
      const claimed = this.claims(px, py);
      if (claimed.length === 1) {
        this.closeChoice();
        this.hooks.choose(claimed[0], how);
      } else if (claimed.length > 1) {
        this.offerChoice(claimed, px, py, how);
      } else {
        this.closeChoice();
      }
    }

    offerChoice(list, px, py, how) {
      const box = this.choice;
      box.textContent = '';
      const title = document.createElement('p');
      title.textContent = 'Which system?';
      box.append(title);
      for (const i of list) {
        const button = document.createElement('button');
        button.type = 'button';
        button.dataset.index = i;
        button.textContent = this.hooks.choiceText(i);
        button.addEventListener('click', () => {
          this.closeChoice();
          this.hooks.choose(i, how);
        });
        box.append(button);
      }
      box.hidden = false;
      const w = box.offsetWidth;
      const h = box.offsetHeight;
      box.style.left = `${Math.max(4, Math.min(this.width - w - 4, px + 8))}px`;
      box.style.top = `${Math.max(4, Math.min(this.height - h - 4, py + 8))}px`;
      if (how === 'key') box.querySelector('button').focus();
    }

    closeChoice() {
      if (this.choice.hidden) return;
      const hadFocus = this.choice.contains(document.activeElement);
      this.choice.hidden = true;
      this.choice.textContent = '';
      if (hadFocus) this.host.focus();
    }

    // The tip of system i, beside its dot.
    showTip(i) {
      const lines = this.hooks.describe(i);
      this.tip.textContent = '';
      lines.forEach((text, n) => {
        const line = document.createElement(n === 0 ? 'strong' : 'span');
        line.textContent = text;
        this.tip.append(line);
      });
      this.tip.hidden = false;
      const w = this.tip.offsetWidth;
      const h = this.tip.offsetHeight;
      const x = this.screenX(i);
      const y = this.screenY(i);
      const left = x + 14 + w > this.width ? x - 14 - w : x + 14;
      const top = Math.max(4, Math.min(this.height - h - 4, y - h / 2));
      this.tip.style.left = `${Math.max(4, left)}px`;
      this.tip.style.top = `${top}px`;
    }

    hideTip() {
      this.tip.hidden = true;
    }

    showFocus() {
      if (this.focused < 0) {
        this.focusRing.setAttribute('display', 'none');
        return;
      }
      const i = this.focused;
      this.focusRing.setAttribute('display', 'inline');
      this.focusRing.setAttribute('cx', this.screenX(i).toFixed(1));
      this.focusRing.setAttribute('cy', this.screenY(i).toFixed(1));
      this.focusRing.setAttribute('r', (this.radius(i) + 6).toFixed(1));
      this.showTip(i);
    }

    setFocus(i) {
      this.focused = i;
      if (i >= 0 && !this.isInView(i, 0.05)) this.centreOn(i, false);
      this.schedule();
      // The tip at once, where the view puts the system: a screen reader hears it now.
      if (i < 0) this.hideTip();
      else this.showTip(i);
    }

    // The next system by distance from the ship, for the keyboard.
    step(by) {
      const order = [...this.moment.distance.keys()].sort((a, b) =>
        this.moment.distance[a] - this.moment.distance[b] || a - b);
      const at = order.indexOf(this.focused);
      const next = at < 0 ? (by > 0 ? 0 : order.length - 1) :
          (at + by + order.length) % order.length;
      this.setFocus(order[next]);
    }

    local(event) {
      const box = this.svg.getBoundingClientRect();
      return [event.clientX - box.left, event.clientY - box.top];
    }

    listen() {
      const svg = this.svg;
      svg.addEventListener('wheel', (e) => this.wheel(e), { passive: false });
      svg.addEventListener('pointerdown', (e) => this.pointerDown(e));
      svg.addEventListener('pointermove', (e) => this.pointerMove(e));
      svg.addEventListener('pointerup', (e) => this.pointerUp(e, false));
      svg.addEventListener('pointercancel', (e) => this.pointerUp(e, true));
      svg.addEventListener('pointerleave', (e) => {
        if (e.pointerType === 'mouse' && this.focused < 0) this.hideTip();
      });
      this.host.addEventListener('keydown', (e) => this.keyDown(e));
      this.choice.addEventListener('keydown', (e) => {
        if (e.key === 'Escape') {
          e.preventDefault();
          this.closeChoice();
        }
      });
      this.host.addEventListener('blur', () => {
        if (this.focused >= 0) this.setFocus(-1);
      });
    }

    wheel(e) {
      e.preventDefault();
      const [x, y] = this.local(e);
      const unit = e.deltaMode === 1 ? 0.05 : e.deltaMode === 2 ? 1 : 0.002;
      this.zoomAt(Math.exp(-e.deltaY * unit), x, y);
    }

    // One finger (or the mouse) presses, to tap or to pan; a second one pinches.
    pointerDown(e) {
      if (e.button !== 0 && e.pointerType === 'mouse') return;
      this.svg.setPointerCapture(e.pointerId);
      const [x, y] = this.local(e);
      this.pointers.set(e.pointerId, { x, y, x0: x, y0: y });
      if (this.pointers.size === 1) {
        this.gesture = { kind: 'press', moved: false };
      } else if (this.pointers.size === 2) {
        const [a, b] = [...this.pointers.values()];
        this.gesture = {
          kind: 'pinch',
          distance: Math.hypot(a.x - b.x, a.y - b.y) || 1,
          mx: (a.x + b.x) / 2,
          my: (a.y + b.y) / 2,
        };
      }
    }

    pointerMove(e) {
      const [x, y] = this.local(e);
      const p = this.pointers.get(e.pointerId);
      if (!p) {
        if (e.pointerType === 'mouse') this.hover(x, y);
        return;
      }
      const g = this.gesture;
      if (g && g.kind === 'press') {
        if (!g.moved && Math.hypot(x - p.x0, y - p.y0) >= DRAG) g.moved = true;
        if (g.moved) this.panBy(x - p.x, y - p.y);
      } else if (g && g.kind === 'pinch') {
        p.x = x;
        p.y = y;
        const [a, b] = [...this.pointers.values()];
        const distance = Math.hypot(a.x - b.x, a.y - b.y) || 1;
        const mx = (a.x + b.x) / 2;
        const my = (a.y + b.y) / 2;
        this.panBy(mx - g.mx, my - g.my);
        this.zoomAt(distance / g.distance, mx, my);
        g.distance = distance;
        g.mx = mx;
        g.my = my;
        return;
      }
      p.x = x;
      p.y = y;
    }

    pointerUp(e, cancelled) {
      const p = this.pointers.get(e.pointerId);
      if (!p) return;
      this.pointers.delete(e.pointerId);
      const g = this.gesture;
      if (g && g.kind === 'press' && !g.moved && !cancelled) {
        const [x, y] = this.local(e);
        // A tap takes the focus off the command line, which lowers a phone's keyboard.
        if (e.pointerType !== 'mouse') this.host.focus({ preventScroll: true });
        this.tap(x, y, e.pointerType === 'mouse' ? 'mouse' : 'touch');
      }
      // After a pinch the finger left on the glass pans, and never taps.
      if (this.pointers.size === 0) this.gesture = null;
      else if (g && g.kind === 'pinch') this.gesture = { kind: 'press', moved: true };
    }

    keyDown(e) {
      if (e.target !== this.host || e.altKey || e.ctrlKey || e.metaKey) return;
      const pan = 60;
      const choose = () => {
        if (this.focused >= 0) this.hooks.choose(this.focused, 'key');
      };
      const keys = {
        '+': () => this.zoomAt(1.5),
        '=': () => this.zoomAt(1.5),
        '-': () => this.zoomAt(1 / 1.5),
        '_': () => this.zoomAt(1 / 1.5),
        '0': () => this.fit(),
        c: () => this.centreOn(this.moment.home),
        ArrowLeft: () => this.panBy(pan, 0),
        ArrowRight: () => this.panBy(-pan, 0),
        ArrowUp: () => this.panBy(0, pan),
        ArrowDown: () => this.panBy(0, -pan),
        n: () => this.step(1),
        p: () => this.step(-1),
        Enter: choose,
        ' ': choose,
        Escape: () => {
          if (!this.choice.hidden) this.closeChoice();
          else if (this.focused >= 0) this.setFocus(-1);
          else this.hooks.leave();
        },
      };
      const act = keys[e.key === 'C' ? 'c' : e.key];
      if (!act) return;
      e.preventDefault();
      act();
    }

    hover(x, y) {
      const claimed = this.claims(x, y);
      if (claimed.length > 0) {
        if (this.hovered !== claimed[0]) this.showTip(claimed[0]);
        this.hovered = claimed[0];
        this.svg.classList.add('pointing');
      } else {
        this.hovered = -1;
        this.svg.classList.remove('pointing');
        if (this.focused < 0) this.hideTip();
        else this.showTip(this.focused);
      }
    }

    // For the test: the names shown and their boxes, and the view.
    shownNames() {
      return this.placed.map(({ index }) => index);
    }
  }

  window.StarChart = StarChart;
})();

// The game kept in the browser's storage as its lines, played again on a reload; two tabs.
//
// The lines this game has played are all it is: kept in the browser's storage as they are
// played, and played again when the page is loaded, so that a reload goes on with the game.
// A line is kept as its bytes (one character a byte), whole up to one byte past what the
// engine reads of a line (the layout's line_bytes), since no byte past those can change
// what it does: a 10 MB paste is kept as the bytes that the engine reads, and its length
// still over them. Lines end with a line feed and go in blocks of BLOCK_LINES, so that a
// line stores one small block and not the whole game (the lines of one task, a paste, once
// the task's work is done), and the record of the game only when a block is added or the
// game is written whole; the blocks laid end to end are the lines file, the format of the
// terminal game's --record, which the page offers as a download and takes to continue from
// (game_bar.js). The tab that played last owns the kept game: every other tab is told (the
// storage event), and a line played there makes its game the kept one again.
'use strict';
(function (page) {
  const KEY = 'quorvantix.game'; // { game, owner, blocks, lines }: the blocks at KEY.game.N,
  // of `lines` lines each but the last
  const BLOCK_LINES = 64; // a line stores at most some 1.3 KB
  const encoder = new TextEncoder();
  const tab = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
  let games = 0; // the kept games this tab has begun, for their names
  const keptNote = page.$('game-kept');

  const keep = (page.kept = {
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
      const most = page.api.layout.line_bytes + 1;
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
        if (!this.owner && page.gameBar.says('another tab')) page.gameBar.say('');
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

    show: showKept,
    resume: continueKept,
    wire,
  });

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

  function showKept() {
    keptNote.textContent = keep.failed ? `Not kept: ${keep.failed}; download its lines to ` +
        'keep it.' : keep.stored ? `Kept in this browser: ${keep.count} ` +
        `${keep.count === 1 ? 'line' : 'lines'}.` : 'Not kept: another tab\'s game is.';
    page.$('game-download').disabled = keep.count === 0;
  }

  // Loading: the kept game goes on, or a new game begins where there is none.
  function continueKept() {
    const { say } = page.gameBar;
    let kept = { lines: [], game: '' };
    try {
      kept = keptLines();
    } catch (error) {
      say(`The game kept in this browser could not be read (${error.message || error}): a ` +
          'new game instead.');
    }
    const replayed = page.game.replay(kept.lines);
    if (replayed.ended) {
      say('The game kept in this browser ends (its lines quit): a new game instead.');
      kept = { lines: [], game: '' };
    }
    // The storage holds this game (nothing kept is an empty game); its first line played
    // writes it whole, for the other tabs to hear of.
    keep.reset(kept.lines, kept.game);
    keep.stored = true;
    page.game.begin(kept.lines.length ? { replayed, count: kept.lines.length,
      what: 'kept in this browser' } : null);
    showKept();
  }

  // Another tab played last: its game is the kept one now.
  function anotherTab(e) {
    if (e.key !== KEY || e.storageArea !== localStorage || !page.api) return;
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
    page.gameBar.say('Another tab played last: this browser keeps its game now, which a ' +
        'reload here would go on with. A line played here keeps this one instead.',
    { text: 'Go on with that game here', run: () => { page.gameBar.say(''); continueKept(); } },
    'another tab');
  }

  function wire() {
    window.addEventListener('storage', anotherTab);
  }
})(window.quorvantixPage);

// The controls of this game: New game, Download lines, Continue from a file, and their words.
// A control that would throw a game's lines away asks first, in a dialog of the page's own;
// the note above the transcript says what became of the game kept (kept.js).
'use strict';
(function (page) {
  const { $, add } = page;
  const gameNote = $('game-note');
  const askDialog = $('ask');
  const gameFile = $('game-file');

  // A word above the transcript of what became of the game kept; `why` names it.
  function say(text, action = null, why = '') {
    gameNote.textContent = text;
    gameNote.dataset.why = why;
    if (action) {
      const button = add('button', action.text, gameNote);
      button.type = 'button';
      button.addEventListener('click', action.run);
    }
    gameNote.hidden = text === '';
  }

  // Whether the word above the transcript is the one that `why` names.
  function says(why) {
    return gameNote.dataset.why === why;
  }

  // Asks, in a dialog of the page's own; gives whether the answer was yes.
  function ask(text, yes, no) {
    $('ask-text').textContent = text;
    $('ask-yes').textContent = yes;
    $('ask-no').textContent = no;
    askDialog.returnValue = '';
    askDialog.showModal();
    $('ask-no').focus();
    return new Promise((resolve) => {
      askDialog.addEventListener('close', () => {
        page.line.focus();
        resolve(askDialog.returnValue === 'yes');
      }, { once: true });
    });
  }

  const lost = () => (page.kept.count === 1 ? 'This game\'s line is thrown away: download it ' +
      'first to keep it.' : `This game's ${page.kept.count} lines are thrown away: download ` +
      'them first to keep them.');

  // A new game, kept at once in place of the old one.
  function startAfresh() {
    say('');
    page.kept.reset();
    page.kept.store();
    page.game.begin();
  }

  async function newGame() {
    if (!page.api) return page.start.load();
    if (page.kept.count > 0 && !(await ask(`Start a new game? ${lost()}`, 'Start afresh',
        'Keep playing'))) return;
    startAfresh();
  }

  function download() {
    const bytes = page.kept.blocks.map((b) => Uint8Array.from(b, (c) => c.charCodeAt(0)));
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob(bytes, { type: 'text/plain' }));
    link.download = 'quorvantix-lines.txt';
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 60000);
  }

  // A lines file, read as it comes (a line of any length is kept as kept.js keeps it): its
  // lines, and whether its last line ends with a line feed.
  async function linesOfFile(file) {
    const most = page.api.layout.line_bytes + 1;
    const lines = [];
    let line = [];
    let last = 10; // nothing read ends a line, as the atlas's --after takes it
    const reader = file.stream().getReader();
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      for (let i = 0; i < value.length;) {
        const feed = value.indexOf(10, i);
        const end = feed < 0 ? value.length : feed;
        if (line.length < most) {
          line.push(...value.subarray(i, Math.min(end, i + most - line.length)));
        }
        if (feed < 0) break;
        lines.push(String.fromCharCode(...line));
        line = [];
        i = feed + 1;
      }
      if (value.length > 0) last = value[value.length - 1];
    }
    return { lines, fed: last === 10 };
  }

  // Continuing from a lines file: refused, with nothing changed, when it ends the game or its
  // last line lacks a line feed (as the atlas's --after refuses it); asked first when this game
  // has lines to lose.
  async function continueFrom(file) {
    const name = `'${file.name}'`;
    let read;
    try {
      read = await linesOfFile(file);
    } catch (error) {
      say(`${name} could not be read: ${(error && error.message) || error}. This game goes on.`);
      return;
    }
    if (!read.fed) {
      say(`The last line of ${name} has no line feed: the next line typed would join it. ` +
          'This game goes on.');
      return;
    }
    const { kept, game } = page;
    const replayed = game.replay(read.lines);
    const ends = replayed.ended;
    if (ends || kept.count > 0) {
      // The engine back at this game: its kept lines, and the line that ended it if one did.
      game.replay(kept.lines());
      if (page.state.ended) page.api.play(page.lastLine);
    }
    if (ends) {
      say(`${name} ends the game (it quits): there is no game in it to go on from. This game ` +
          'goes on.');
      return;
    }
    const lines = read.lines.length === 1 ? 'its line' : `its ${read.lines.length} lines`;
    if (kept.count > 0 && !(await ask(`Continue from ${name}, ${lines}? ${lost()}`,
        'Continue from the file', 'Keep this game'))) return;
    say('');
    kept.reset(read.lines);
    kept.store();
    game.begin({ replayed: game.replay(read.lines), count: read.lines.length, what: `of ${name}` });
  }

  function wire() {
    $('ask-yes').addEventListener('click', () => askDialog.close('yes'));
    $('ask-no').addEventListener('click', () => askDialog.close('no'));
    $('game-new').addEventListener('click', newGame);
    $('game-download').addEventListener('click', download);
    $('game-open').addEventListener('click', () => gameFile.click());
    gameFile.addEventListener('change', () => {
      const file = gameFile.files[0];
      gameFile.value = '';
      if (file && page.api) continueFrom(file);
    });
    // Once the game has ended there is nothing left to lose: a new game at once.
    $('new-game').addEventListener('click', () => (page.api ? startAfresh() : page.start.load()));
  }

  page.gameBar = { say, says, wire };
})(window.quorvantixPage);

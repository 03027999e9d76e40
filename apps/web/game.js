// One game on the page: a line played through the engine, a game begun or played again.
// After each line the engine's ship and dock go to the panels: the chart, the ship, the route
// being flown and the plans being followed.
'use strict';
(function (page) {
  const decoder = new TextDecoder('utf-8', { ignoreBOM: true });
  const help = page.$('help');
  const ended = page.$('ended');
  const newGame = page.$('new-game');
  let sent = 0; // lines sent in this game

  // A kept line played: its bytes, as they were typed.
  function playKept(line) {
    const bytes = Uint8Array.from(line, (c) => c.charCodeAt(0));
    page.api.playBytes(bytes, 0, bytes.length, true);
    return decoder.decode(page.api.replyBytes());
  }

  // The lines played again in a new game, without their output: the game they leave, or
  // whether they end it. The engine alone: the page is left as it is.
  function replay(lines) {
    const welcome = page.api.begin();
    let output = welcome;
    let reply = welcome;
    for (const line of lines) {
      if (page.api.ended()) return { ended: true };
      reply = playKept(line);
      output += reply;
    }
    return { ended: page.api.ended(), welcome, output, reply };
  }

  // What the transcript shows of a game played again: the welcome, a word of what was
  // played, and the prompt of the state they leave, as the terminal game's --resume does.
  function resumed(game, played) {
    const welcome = game.welcome.slice(0, game.welcome.lastIndexOf('\n') + 1);
    const prompt = game.reply.slice(game.reply.lastIndexOf('\n') + 1);
    const lines = played.count === 1 ? `The line ${played.what} played again, its answer` :
      `The ${played.count} lines ${played.what} played again, their answers`;
    return `${welcome}[${lines} not shown: the game goes on from here.]\n\n${prompt}`;
  }

  // A game on the page: a new one, or the game that kept lines leave, played again
  // (`played` says what they are: { replayed, count, what }).
  function begin(played = null) {
    const game = played ? played.replayed : replay([]);
    const out = played && played.count > 0 ? resumed(game, played) : game.output;
    const { input } = page.line;
    page.hooks.output = game.output;
    page.line.forget();
    sent = played ? played.count : 0;
    if (sent > 0) help.open = false;
    page.route.clear();
    page.transcript.restart(out);
    input.value = '';
    input.disabled = false;
    ended.hidden = true;
    page.line.hideList();
    page.galaxy = null;
    page.ship.forget();
    page.state = null;
    page.chart.star.reset();
    afterLine(true);
    page.transcript.toBottom();
    page.line.focus();
  }

  function send(line) {
    const { api } = page;
    if (!api || api.ended()) return '';
    line = String(line);
    const { input } = page.line;
    const hadFocus = document.activeElement === input;
    page.line.hideList();
    page.chart.star.closeChoice();
    page.line.take(line);
    page.transcript.echo(line);
    let out;
    try {
      out = api.play(line);
    } catch (error) {
      return fault(error);
    }
    page.hooks.output += out;
    page.lastLine = line;
    // The line that ends the game is not kept: the kept game goes on from before it.
    if (!api.ended()) page.kept.add(line);
    page.transcript.showReply(out);
    if (++sent === 1) help.open = false; // the help folds away once the game is under way
    afterLine();
    if (page.state.ended) {
      input.disabled = true;
      input.remove();
      ended.hidden = false;
      page.route.clear();
      newGame.focus();
    } else if (hadFocus) {
      page.line.focus();
    }
    page.transcript.toBottom();
    return out;
  }

  // Several lines at once, as a paste brings them: each is played in turn, as at a terminal.
  function sendAll(lines) {
    for (const line of lines) {
      if (page.api.ended()) break;
      send(line);
    }
  }

  // An engine that stopped (it should not) is replaced by a new one with a new game.
  function fault(error) {
    page.api = null;
    page.transcript.append(`\n[The game's engine stopped: ${error && error.message ?
      error.message : error}. New game starts another.]\n`);
    page.line.input.remove();
    ended.hidden = false;
    newGame.focus();
    return '';
  }

  // What the engine says of the ship and the chart after a line.
  function afterLine(redraw = false) {
    const before = page.state;
    page.state = page.api.state();
    if (redraw || page.state.chartChanged) page.chart.draw();
    page.ship.show();
    page.route.follow();
    page.planFollow.afterLine(before);
  }

  page.game = { replay, begin, send, sendAll };
})(window.quorvantixPage);

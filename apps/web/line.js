// The command line: the line typed at the prompt, Up and Down, Tab, a paste, the phone's keys.
// The line sits at the end of the transcript, after the prompt; Enter sends it to the game.
'use strict';
(function (page) {
  const HISTORY_MOST = 200; // a longer line is not kept for Up

  const list = page.$('candidates');
  const input = document.createElement('input');
  input.id = 'line';
  input.type = 'text';
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.enterKeyHint = 'send';
  input.setAttribute('autocapitalize', 'off');
  input.setAttribute('autocorrect', 'off');
  input.setAttribute('aria-label', 'Command');

  let history = [];
  let at = 0; // where Up and Down stand in the history
  let draft = '';

  function focus() {
    if (input.isConnected && !input.disabled) input.focus({ preventScroll: true });
  }

  function set(value) {
    input.value = value;
    hideList();
    input.setSelectionRange(value.length, value.length);
  }

  function hideList() {
    list.hidden = true;
    list.textContent = '';
  }

  // A line sent: kept for Up (unless empty, too long, or the one before again), the line
  // left empty.
  function take(line) {
    if (line !== '' && line.length <= HISTORY_MOST && history[history.length - 1] !== line) {
      history.push(line);
    }
    at = history.length;
    draft = '';
    input.value = '';
  }

  // A new game: none of the old game's lines for Up.
  function forget() {
    history = [];
    at = 0;
    draft = '';
  }

  // Tab: the engine's candidates for the word before the cursor, the one candidate put in
  // its place, or as much as they share with the list of them shown.
  function complete() {
    if (!page.api) return;
    const value = input.value;
    const cursor = input.selectionStart ?? value.length;
    const before = value.slice(0, cursor);
    const after = value.slice(input.selectionEnd ?? cursor);
    const { words, endsLine } = page.api.complete(before);
    const last = before.slice(before.lastIndexOf(' ') + 1);
    const head = before.slice(0, before.length - last.length);
    hideList();
    if (words.length === 0) return;
    let done;
    if (words.length === 1) {
      done = head + words[0] + (endsLine ? '' : ' ');
    } else {
      let common = words[0];
      for (const w of words) {
        let i = 0;
        while (i < common.length && i < w.length && common[i] === w[i]) i++;
        common = common.slice(0, i);
      }
      done = common.length > last.length ? head + common : before;
      list.textContent = words.join('  ');
      list.hidden = false;
    }
    input.value = done + after;
    input.setSelectionRange(done.length, done.length);
  }

  function recall(step) {
    if (history.length === 0) return;
    if (at === history.length) draft = input.value;
    at = Math.max(0, Math.min(history.length, at + step));
    set(at === history.length ? draft : history[at]);
  }

  function onKey(e) {
    if (e.isComposing) return;
    if (e.key === 'Enter') {
      e.preventDefault();
      page.game.send(input.value);
    } else if (e.key === 'Tab' && !e.shiftKey && input.value !== '') {
      // Tab completes what is typed; on an empty line it moves on, as a page's Tab does.
      e.preventDefault();
      complete();
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      recall(-1);
    } else if (e.key === 'ArrowDown') {
      e.preventDefault();
      recall(1);
    }
  }

  // A paste of several lines plays each whole line at once, as a terminal would, and leaves
  // the text after the last line feed on the line.
  function onPaste(e) {
    const text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    e.preventDefault();
    const value = input.value;
    const start = input.selectionStart ?? value.length;
    const end = input.selectionEnd ?? start;
    const whole = value.slice(0, start) + text;
    const lines = whole.split('\n');
    const rest = lines.pop();
    if (lines.length > 0) page.game.sendAll(lines);
    if (!input.isConnected) return;
    input.value = rest + value.slice(end);
    input.setSelectionRange(rest.length, rest.length);
  }

  function wire() {
    input.addEventListener('keydown', onKey);
    input.addEventListener('input', hideList);
    input.addEventListener('paste', onPaste);
    // The keys bar: a tap keeps the focus where it is, so that a phone's keyboard stays up.
    for (const key of document.querySelectorAll('#keys button')) {
      key.addEventListener('pointerdown', (e) => {
        if (document.activeElement === input) e.preventDefault();
      });
    }
    page.$('key-tab').addEventListener('click', complete);
    page.$('key-previous').addEventListener('click', () => recall(-1));
    for (const key of document.querySelectorAll('#keys button[data-send]')) {
      key.addEventListener('click', () => page.game.send(key.dataset.send));
    }
  }

  page.line = { input, focus, set, hideList, take, forget, wire };
})(window.quorvantixPage);

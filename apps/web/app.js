// The browser edition: the game's engine behind a terminal-like transcript and a star chart.
'use strict';
(function () {
  const qv = (window.quorvantix = { ready: false, output: '', send: () => '' });
  const transcript = document.getElementById('transcript');
  const chart = document.getElementById('chart');
  const list = document.getElementById('candidates');
  const ended = document.getElementById('ended');
  const newGame = document.getElementById('new-game');
  const input = document.createElement('input');
  input.id = 'line';
  input.type = 'text';
  input.autocomplete = 'off';
  input.spellcheck = false;
  input.setAttribute('autocapitalize', 'off');
  input.setAttribute('aria-label', 'Command');
  let text = null; // the transcript's text, before the input
  let history = [];
  let at = 0; // where Up and Down stand in the history
  let draft = '';
  let api = null;

  function show(s) {
    text.appendData(s);
    toBottom();
  }

  function toBottom() {
    transcript.scrollTop = transcript.scrollHeight;
  }

  function hideList() {
    list.hidden = true;
    list.textContent = '';
  }

  function refreshChart() {
    chart.innerHTML = api.chart().replace(/^<\?xml[^>]*\?>\s*/, '');
  }

  function focusLine() {
    input.focus({ preventScroll: true });
  }

  function begin() {
    const out = api.begin();
    qv.output = out;
    history = [];
    at = 0;
    draft = '';
    transcript.textContent = '';
    text = document.createTextNode('');
    transcript.append(text, input);
    input.value = '';
    input.disabled = false;
    ended.hidden = true;
    hideList();
    show(out);
    refreshChart();
    focusLine();
  }

  function send(line) {
    if (!api || api.ended()) return '';
    line = String(line);
    hideList();
    if (line !== '' && history[history.length - 1] !== line) history.push(line);
    at = history.length;
    draft = '';
    input.value = '';
    show(line + '\n');
    const out = api.play(line);
    qv.output += out;
    show(out);
    refreshChart();
    if (api.ended()) {
      input.disabled = true;
      input.remove();
      ended.hidden = false;
      toBottom();
      newGame.focus();
    } else {
      focusLine();
    }
    return out;
  }

  function complete() {
    const value = input.value;
    const words = api.complete(value).split('\n').filter(Boolean);
    const last = value.slice(value.lastIndexOf(' ') + 1);
    const head = value.slice(0, value.length - last.length);
    hideList();
    if (words.length === 0) return;
    if (words.length === 1) {
      input.value = head + words[0] + (api.endsLine() ? '' : ' ');
      return;
    }
    let common = words[0];
    for (const w of words) {
      let i = 0;
      while (i < common.length && i < w.length && common[i] === w[i]) i++;
      common = common.slice(0, i);
    }
    if (common.length > last.length) input.value = head + common;
    list.textContent = words.join('  ');
    list.hidden = false;
    toBottom();
  }

  function recall(step) {
    if (history.length === 0) return;
    if (at === history.length) draft = input.value;
    at = Math.max(0, Math.min(history.length, at + step));
    input.value = at === history.length ? draft : history[at];
    const end = input.value.length;
    input.setSelectionRange(end, end);
  }

  input.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    if (e.key === 'Enter') {
      e.preventDefault();
      send(input.value);
    } else if (e.key === 'Tab') {
      e.preventDefault();
      if (!e.shiftKey) complete();
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      recall(-1);
    } else if (e.key === 'ArrowDown') {
      e.preventDefault();
      recall(1);
    }
  });
  input.addEventListener('input', hideList);

  transcript.addEventListener('click', () => {
    if (!input.disabled && String(window.getSelection()) === '') focusLine();
  });

  chart.addEventListener('click', (e) => {
    const dot = e.target.closest && e.target.closest('circle.system');
    if (!dot || !api || api.ended()) return;
    const n = dot.dataset.index;
    const home = chart.querySelector('circle.home');
    const isHome = home && home.getAttribute('cx') === dot.getAttribute('cx') &&
      home.getAttribute('cy') === dot.getAttribute('cy');
    const inReach = chart.querySelector('.reach[data-to="' + n + '"]');
    // Where the ship is, a jump goes nowhere: the system's report is what a click can ask.
    const verb = isHome ? 'info' : inReach ? 'jump' : 'sneak';
    input.value = verb + ' ' + dot.dataset.name.toLowerCase();
    hideList();
    focusLine();
  });

  newGame.addEventListener('click', begin);

  createQuorvantix().then((module) => {
    // Lines go to the engine as the bytes a terminal sends (UTF-8), and its bytes come back
    // decoded, with U+FFFD for any that are not UTF-8.
    const encoder = new TextEncoder();
    const decoder = new TextDecoder('utf-8');
    const lineBuffer = module._qv_line_buffer();
    const LINE_BYTES = 20; // all of a line that the game's line rule reads
    const reply = () => {
      const at = module._qv_output();
      return decoder.decode(module.HEAPU8.subarray(at, at + module._qv_output_size()));
    };
    api = {
      begin: () => {
        module._qv_begin();
        return reply();
      },
      play: (line) => {
        const bytes = encoder.encode(line);
        module.HEAPU8.set(bytes.subarray(0, LINE_BYTES), lineBuffer);
        module._qv_play(bytes.length, 1);
        return reply();
      },
      ended: module.cwrap('qv_ended', 'number', []),
      chart: module.cwrap('qv_chart', 'string', []),
      complete: module.cwrap('qv_complete', 'string', ['string']),
      endsLine: module.cwrap('qv_completion_ends_line', 'number', []),
    };
    qv.send = send;
    begin();
    qv.ready = true;
    qv.shownAt = performance.now();
    document.body.dataset.ready = '1';
  }).catch((err) => {
    transcript.textContent = 'The game could not be loaded: ' + err;
  });
})();

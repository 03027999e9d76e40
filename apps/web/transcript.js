// The transcript: the game's output and the lines typed, in blocks of bounded size.
// It only ever grows, but for a new game, which begins it anew.
'use strict';
(function (page) {
  const CHUNK_TEXT = 3000; // characters in one block of the transcript before the next
  const VOLUME_CHUNKS = 32; // blocks in one volume of the transcript before the next
  const ECHO_MOST = 200; // characters of a typed line that the transcript repeats

  const transcript = page.$('transcript');
  let chunk = null; // the block of the transcript that lines are added to
  let chunkText = 0;
  let volume = null; // the volume that holds it

  // Blocks of text in volumes of blocks: a line changes only the last block, and the browser
  // skips the volumes out of sight (see style.css), so that what a line costs does not grow
  // with the game. Two levels keep the volumes few in any game a player plays.
  function newChunk() {
    if (!volume || volume.childElementCount >= VOLUME_CHUNKS) {
      volume = document.createElement('div');
      volume.className = 'volume';
      transcript.append(volume);
    }
    chunk = document.createElement('pre');
    chunk.className = 'chunk';
    volume.append(chunk);
    chunkText = 0;
  }

  // Text goes on the end of the block's one text node, before the input when the input is
  // there: a node per piece would leave a long game with tens of thousands of them, which
  // the browser walks after every layout.
  function append(text) {
    if (text === '') return;
    const { input } = page.line;
    const before = input.parentNode === chunk ? input : null;
    const last = before ? before.previousSibling : chunk.lastChild;
    if (last && last.nodeType === Node.TEXT_NODE) last.appendData(text);
    else chunk.insertBefore(document.createTextNode(text), before);
    chunkText += text.length;
  }

  // A reply ends with the prompt: a full block starts the next one there, so that the
  // prompt and the line typed after it stay together.
  function showReply(out) {
    const cut = out.lastIndexOf('\n') + 1;
    append(out.slice(0, cut));
    if (chunkText > CHUNK_TEXT) {
      const { input } = page.line;
      const hadFocus = document.activeElement === input;
      newChunk();
      if (input.isConnected) chunk.append(input);
      if (hadFocus) page.line.focus();
    }
    append(out.slice(cut));
  }

  // A typed line as the transcript repeats it: a long one cut short.
  function echo(line) {
    append(line.length <= ECHO_MOST ? `${line}\n` :
      `${line.slice(0, ECHO_MOST)}… (${line.length} characters in all)\n`);
  }

  // A new game's transcript: `out`, and the command line after it.
  function restart(out) {
    transcript.textContent = '';
    volume = null;
    newChunk();
    append(out);
    chunk.append(page.line.input);
  }

  // In place of a game: why there is none.
  function showOnly(text) {
    transcript.textContent = text;
  }

  function toBottom() {
    transcript.scrollTop = transcript.scrollHeight;
  }

  // A click on the transcript goes to the command line, unless it selected text to copy.
  function wire() {
    transcript.addEventListener('click', () => {
      if (String(window.getSelection()) === '') page.line.focus();
    });
  }

  page.transcript = { append, showReply, echo, restart, showOnly, toBottom, wire };
})(window.quorvantixPage);

// The program's console, made of the page's own elements: the transcript is
// text in the page, and the line being typed is a native text input that
// stands right after the prompt, so that editing, selection, the clipboard,
// input methods, soft keyboards and screen readers work as in any text field.
// It hands lines over as a terminal in canonical mode does: a read takes at
// most one line, lines typed ahead wait for the program, and Ctrl+D on an
// empty line ends the input, and Ctrl+C with nothing selected interrupts
// the run. The program reads the UTF-8 of what is typed.
'use strict';

// What went wrong, said in Russian beside the program's own report, which
// is in English. The one failure that the dialogue meets, "Invalid numeric
// input.", the report's second line, is told by the line being read: its
// first word, the bytes above 32 that follow the blanks, is what the
// program took for a number, and it takes at most 32 bytes of one.
// Where the line shows no more (a line with nothing on it, or a number that
// fits, with the word that failed read before), only that is said.
function explainFailure(report, line) {
  const notAnInteger = 'Ошибка ввода: введено не целое число.';
  if (!/^Invalid numeric input\.$/m.test(report)) return 'Программа завершилась из-за ошибки; её сообщение выше, на английском.';
  const word = /^[\x00-\x20]*([^\x00-\x20]*)/.exec(line)[1];
  const number = /^[+-]?(?:(?:\$|0x|0X|x|X)(?<hex>[0-9A-Fa-f]+)|(?<decimal>[0-9]+))$/.exec(word);
  if (word === '') return notAnInteger;
  if (number === null) return `Ошибка ввода: строка «${quoted(line)}» — не целое число.`;
  if (word.length > 32) return `Ошибка ввода: число «${quoted(word)}» длиннее 32 знаков, а программа читает числа не длиннее 32 знаков.`;
  const { hex, decimal } = number.groups;
  if (hex !== undefined && hex.replace(/^0+/, '').length > 8) {
    return `Ошибка ввода: число «${word}» вне диапазона 32-битных целых чисел: в шестнадцатеричной записи не больше 8 значащих цифр.`;
  }
  const digits = decimal?.replace(/^0+/, '') ?? '';
  if (digits.length > 10 || Number(digits) > (word.startsWith('-') ? 2147483648 : 2147483647)) {
    return `Ошибка ввода: число «${word}» вне диапазона 32-битных целых чисел, от -2147483648 до 2147483647.`;
  }
  return notAnInteger;
}

// The first 40 characters of a line, and an ellipsis where there are more.
function quoted(line) {
  const characters = [...line];
  return characters.length > 40 ? `${characters.slice(0, 40).join('')}…` : line;
}

if (typeof document === 'object') (() => {
  const screen = document.getElementById('screen');
  const loading = document.getElementById('loading');
  const transcript = document.getElementById('transcript');
  const field = document.getElementById('line');
  const typedAhead = document.getElementById('typed-ahead');
  const typedAheadRest = document.getElementById('typed-ahead-rest');
  const endMessage = document.getElementById('end-message');
  const endActions = document.getElementById('end-actions');
  const againButton = document.getElementById('again');
  const copyButton = document.getElementById('copy');
  const copyStatus = document.getElementById('copy-status');
  const updateMessage = document.getElementById('update-message');
  const updateButton = document.getElementById('update-load');
  const encoder = new TextEncoder();
  const LINE_END = /\r\n|\r|\n/;
  const TYPED_AHEAD_SHOWN = 13;  // as many lines as the program reads at most
  const LINE_ENDS = /\r\n|\r|\n/g;

  // The line of `text` that starts at `at`, which a line end ends, and
  // where the next line starts.
  function lineAt(text, at) {
    LINE_ENDS.lastIndex = at;
    const end = LINE_ENDS.exec(text);
    return { text: text.slice(at, end.index), next: end.index + end[0].length };
  }

  // The line ends in `text`, a CR LF counted once.
  function countLineEnds(text) {
    const count = (end) => {
      let n = 0;
      for (let i = text.indexOf(end); i >= 0; i = text.indexOf(end, i + end.length)) ++n;
      return n;
    };
    return text.includes('\r') ? count('\n') + count('\r') - count('\r\n') : count('\n');
  }

  // The lines handed over that no read has taken yet, in order. The text of
  // many lines that a paste gives is kept whole, and cut into lines only as
  // they are read or listed: a paste of any size costs about as much as
  // counting its line ends, and holds the page for no longer. An entry is
  // {text, withLineEnd} for one line, {block, at, left} for `left` lines of
  // `block` from `at` on, each ended by its line end, or null for the end
  // of input.
  class PendingLines {
    constructor() {
      this.entries = [];
      this.count = 0;  // the lines, the end of input counted as one
    }

    add(entry, lines) {
      this.entries.push(entry);
      this.count += lines;
    }

    // The first `limit` lines, left where they are: each {text,
    // withLineEnd}, or null for the end of input.
    peek(limit) {
      const lines = [];
      for (const entry of this.entries) {
        if (lines.length === limit) break;
        if (entry === null || entry.block === undefined) {
          lines.push(entry);
          continue;
        }
        let { at } = entry;
        for (let n = 0; n < entry.left && lines.length < limit; ++n) {
          const line = lineAt(entry.block, at);
          lines.push({ text: line.text, withLineEnd: true });
          at = line.next;
        }
      }
      return lines;
    }

    // Takes the first line, as peek() gives it.
    take() {
      const entry = this.entries[0];
      --this.count;
      if (entry === null || entry.block === undefined) {
        this.entries.shift();
        return entry;
      }
      const line = lineAt(entry.block, entry.at);
      entry.at = line.next;
      if (--entry.left === 0) this.entries.shift();
      return { text: line.text, withLineEnd: true };
    }
  }

  // The console of one run. The module calls read(capacity), which resolves
  // to the next bytes of input (none at its end), write(stream, bytes) and
  // exit(code).
  class Run {
    constructor() {
      this.pending = new PendingLines();  // handed over, and not read yet
      this.rest = null;     // the bytes of the line being read that no read has taken yet
      this.ended = false;   // the input is at its end
      this.waiting = null;  // the read that waits: {capacity, resolve}
      this.prompted = false;     // the program has waited for a line
      this.lastLine = '';        // the line read last, without its end
      this.lastEnded = true;     // it had its end: the next line is a line of its own
      this.interrupted = false;  // by Ctrl+C: the module's read is never answered
      this.errorText = '';       // what standard error has shown
      this.streams = new Map();  // for each output stream: {decoder, carriageReturn}
      this.errorBlock = null;    // the element that standard error is writing into
    }

    read(capacity) {
      if (this.interrupted) return new Promise(() => {});
      return new Promise((resolve) => {
        this.waiting = { capacity, resolve };
        if (!this.answer()) this.awaitLine();
      });
    }

    write(stream, bytes) {
      if (this.interrupted) return;
      let state = this.streams.get(stream);
      if (state === undefined) {
        state = { decoder: new TextDecoder(), carriageReturn: false };
        this.streams.set(stream, state);
      }
      let text = state.decoder.decode(bytes, { stream: true });
      if (text === '') return;  // a character whose bytes have not all come
      // Line ends become "\n", also where a CR LF is split between two
      // writes of the stream, whatever the other stream wrote in between.
      if (state.carriageReturn && text.startsWith('\n')) text = text.slice(1);
      state.carriageReturn = text.endsWith('\r');
      this.show(text.replace(/\r\n?/g, '\n'), stream === 2 ? 'error' : null);
    }

    exit(code) {
      if (this.interrupted) return;
      if (current === this) current = null;
      // What the program has not read is dropped, as a terminal drops it.
      this.pending = new PendingLines();
      showEnd(code, this.errorText === '' ? '' : explainFailure(this.errorText, this.lastLine));
    }

    // The user hands over lines, each with its line end or, by Ctrl+D, one
    // without. A line is encoded only when it is read.
    handOver(texts, withLineEnd = true) {
      for (const text of texts) this.pending.add({ text, withLineEnd }, 1);
      this.offer();
    }

    // Hands over the lines of `block`, each ended by its line end.
    handOverBlock(block) {
      const lines = countLineEnds(block);
      if (lines > 0) this.pending.add({ block, at: 0, left: lines }, lines);
      this.offer();
    }

    endInput() {
      this.pending.add(null, 1);
      this.offer();
    }

    // Ctrl+C, as on a terminal: the line being typed is shown with "^C" and
    // dropped with the lines typed ahead, and the run ends as a shell
    // reports a program ended by the interrupt signal, with 128 + 2. The
    // module is left waiting in a read that no one answers.
    interrupt(text) {
      this.show(`${text}^C\n`, 'typed');
      this.interrupted = true;
      current = null;
      loading.hidden = true;
      this.pending = new PendingLines();
      showEnd(130, '', 'Программа прервана сочетанием Ctrl+C');
    }

    // A read that waits takes the first line handed over, and answer() lists
    // the lines still ahead; with no read waiting, the lines join them.
    offer() {
      if (!this.answer()) this.showTypedAhead();
    }

    // Gives the waiting read its bytes, if there are any to give.
    answer() {
      if (this.waiting === null) return false;
      if (this.rest === null && this.pending.count > 0) {
        const line = this.pending.take();
        if (line === null) {
          this.ended = true;
        } else {
          this.show(line.withLineEnd ? `${line.text}\n` : line.text, 'typed');
          // A line handed over without its end goes on in the next one.
          this.lastLine = this.lastEnded ? line.text : this.lastLine + line.text;
          this.lastEnded = line.withLineEnd;
          this.rest = encoder.encode(line.withLineEnd ? `${line.text}\r\n` : line.text);
        }
        this.showTypedAhead();
      }
      if (this.rest === null && !this.ended) return false;
      const { capacity, resolve } = this.waiting;
      this.waiting = null;
      let bytes = new Uint8Array(0);
      if (this.rest !== null) {
        bytes = this.rest.subarray(0, capacity);
        this.rest = this.rest.length > capacity ? this.rest.subarray(capacity) : null;
      }
      resolve(bytes);
      return true;
    }

    // The program waits for a line, after its prompt. At the first prompt
    // the field takes the focus, unless the user has put it elsewhere. The
    // field keeps its one name: the prompt is said by the transcript, a
    // live region, and would be said again as the field's name.
    awaitLine() {
      loading.hidden = true;
      if (!this.prompted) focusUnclaimed();
      this.prompted = true;
      keepInView(field);
    }

    // Adds text with "\n" line ends to the transcript: the program's output,
    // or with `kind` 'error' its standard error, which is in English, or
    // 'typed' a line as it is read.
    show(text, kind) {
      if (text === '') return;
      if (kind === 'error') {
        if (this.errorBlock === null) {
          const block = document.createElement('span');
          block.className = 'error';
          this.errorBlock = document.createElement('span');
          this.errorBlock.lang = 'en';
          block.append(this.errorBlock);
          transcript.append(block);
        }
        this.errorBlock.append(text);
        this.errorText += text;
      } else {
        this.errorBlock = null;
        if (kind === 'typed') {
          const typed = document.createElement('span');
          typed.className = 'typed';
          typed.textContent = text;
          transcript.append(typed);
        } else {
          transcript.append(text);
        }
      }
      keepInView(field);
    }

    // Lists the first of the lines that wait to be read, and says how many
    // more there are: drawing them costs the same for any number.
    showTypedAhead() {
      const { count } = this.pending;
      const shown = this.pending.peek(TYPED_AHEAD_SHOWN);
      typedAhead.replaceChildren(...shown.map((line) => {
        const item = document.createElement('li');
        item.textContent = line === null ? 'Конец ввода' : line.text;
        return item;
      }));
      typedAhead.hidden = count === 0;
      typedAheadRest.textContent = count > shown.length ? `и ещё ${lineCount(count - shown.length)}` : '';
      typedAheadRest.hidden = count <= shown.length;
    }
  }

  // "1 строка", "3 строки", "5 строк", with the digits grouped as in Russian.
  function lineCount(n) {
    const ones = n % 10;
    const tens = n % 100;
    let word = 'строк';
    if (ones === 1 && tens !== 11) word = 'строка';
    else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) word = 'строки';
    return `${n.toLocaleString('ru-RU')} ${word}`;
  }

  let current = null;  // the run in progress

  // Once a frame at most, as the page is drawn: each scroll lays the page out.
  let toKeepInView = null;
  function keepInView(element) {
    if (toKeepInView === null) {
      requestAnimationFrame(() => {
        toKeepInView.scrollIntoView({ block: 'nearest' });
        toKeepInView = null;
      });
    }
    toKeepInView = element;
  }

  // The field takes the focus where nothing holds it, at once: a key typed
  // as soon as the field is there goes into it, however late a busy phone
  // draws the next frame, where a key with the focus nowhere would be lost.
  // The page's own autofocus cannot do it: the field is hidden until this
  // script has run, and a slow page may show itself before that.
  function focusUnclaimed() {
    if (document.activeElement === null || document.activeElement === document.body) field.focus();
  }

  // Text inserted with line ends, from a paste, a drop or a soft keyboard,
  // hands over one line for each line end; the rest stays in the field.
  function insertLines(text) {
    const value = field.value;
    const start = field.selectionStart ?? value.length;
    const end = field.selectionEnd ?? start;
    const after = value.slice(end);
    const all = value.slice(0, start) + text + after;
    const linesEnd = Math.max(all.lastIndexOf('\n'), all.lastIndexOf('\r')) + 1;
    current.handOverBlock(all.slice(0, linesEnd));
    const tail = all.slice(linesEnd);
    field.value = tail;
    const caret = tail.length - after.length;
    field.setSelectionRange(caret, caret);
  }

  field.addEventListener('beforeinput', (event) => {
    if (current === null) {
      event.preventDefault();
      return;
    }
    const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
    if (!LINE_END.test(text)) return;
    event.preventDefault();
    insertLines(text);
  });

  // A paste of lines is taken as it comes, before the browser makes the
  // text its field would insert: WebKit takes seconds over that for a paste
  // of a megabyte, before the input event that follows.
  field.addEventListener('paste', (event) => {
    const text = event.clipboardData?.getData('text/plain') ?? '';
    if (current === null || !LINE_END.test(text)) return;
    event.preventDefault();
    insertLines(text);
  });

  // An Enter held down repeats as a terminal's does, but only a press that
  // began in the field counts: the one that pressed «Запустить снова» goes
  // on repeating into the field of the new run. The key may come up
  // anywhere: the focus leaves the field at the end of a run.
  let enterPressedHere = false;
  document.addEventListener('keyup', (event) => {
    if (event.key === 'Enter') enterPressedHere = false;
  });

  field.addEventListener('keydown', (event) => {
    // An input method's Enter commits its composition and hands nothing over.
    if (current === null || event.isComposing || event.keyCode === 229) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      if (event.repeat && !enterPressedHere) return;
      enterPressedHere = true;
      const text = field.value;
      field.value = '';
      current.handOver([text]);
    } else if (event.code === 'KeyD' && event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey) {
      event.preventDefault();
      const text = field.value;
      field.value = '';
      if (text === '') {
        current.endInput();
      } else {
        current.handOver([text], false);
      }
    }
  });

  // Ctrl+C with nothing selected interrupts the run, as on a terminal,
  // wherever the focus is; with a selection it copies, as everywhere.
  document.addEventListener('keydown', (event) => {
    if (current === null || event.isComposing || event.code !== 'KeyC' || !event.ctrlKey) return;
    if (event.altKey || event.metaKey || event.shiftKey) return;
    // A selection in a text field is not the document's.
    const active = document.activeElement;
    const inField = typeof active?.selectionStart === 'number' && active.selectionStart !== active.selectionEnd;
    if (inField || !getSelection().isCollapsed) return;
    event.preventDefault();
    const text = field.value;
    field.value = '';
    current.interrupt(text);
  });

  // `cause`, on a failure, says in Russian what went wrong; it stands below
  // the outcome, outside the transcript, which stays what the program wrote.
  function showEnd(code, cause, outcome = code === 0 ? 'Программа завершилась успешно' : 'Программа завершилась с ошибкой') {
    field.hidden = true;
    typedAhead.hidden = true;
    typedAheadRest.hidden = true;
    endMessage.textContent = `${outcome}. Код завершения: ${code}.`;
    if (cause !== '') {
      const line = document.createElement('span');
      line.className = 'cause';
      line.textContent = cause;
      endMessage.append(document.createElement('br'), line);
    }
    endActions.hidden = false;
    // The focus leaves the field for the message, which a screen reader
    // then reads, and which no key acts on: an Enter held or pressed twice
    // after the last line changes nothing, and Tab goes on to the buttons.
    endMessage.focus();
    keepInView(endActions);
  }

  // The module arrives inside the page, after this script, as one character
  // per byte: the character is the byte itself or U+0100 above it, so the
  // byte is its low eight bits. It is compiled once, in the background, and
  // instantiated afresh for every run, each step in a task of its own: on a
  // slow phone the module's compilation alone, in the task at hand, would
  // hold the page for longer than a frame. An instance is made at once
  // where the browser allows it; an older Chromium refuses that on the main
  // thread for a module over 4 KB, with a RangeError, and there it is made
  // in the background too.
  let compiled = null;  // the promise of the compiled module
  let synchronous = true;
  function readModule() {
    const text = document.getElementById('vektor-module').textContent;
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 0xff;
    return bytes;
  }

  function failedToLoad(error) {
    loading.hidden = false;
    loading.textContent = `Не удалось загрузить программу: ${error.message ?? error}`;
  }

  // A run's instance, made at once; null where the browser refuses that.
  function instantiateAtOnce(module, imports) {
    try {
      return new WebAssembly.Instance(module, imports);
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      synchronous = false;
      return null;
    }
  }

  function instantiate(module, imports, receive) {
    const instance = synchronous ? instantiateAtOnce(module, imports) : null;
    if (instance !== null) {
      receive(instance);
    } else {
      WebAssembly.instantiate(module, imports).then(receive, failedToLoad);
    }
  }

  // Starts the run once the module is compiled.
  function start(run) {
    compiled.then((module) => Vektor({
      terminal: run,
      instantiateWasm(imports, receive) {
        try {
          instantiate(module, imports, receive);
        } catch (error) {
          failedToLoad(error);
        }
        return {};
      },
    })).catch(failedToLoad);
  }

  function newRun() {
    transcript.replaceChildren();
    endMessage.textContent = '';
    endActions.hidden = true;
    copyStatus.textContent = '';
    field.value = '';
    field.hidden = false;
    current = new Run();
    focusUnclaimed();
    return current;
  }

  // After a run interrupted while the module was loading, the next one
  // starts once the module is there.
  againButton.addEventListener('click', () => {
    const run = newRun();
    if (compiled !== null) start(run);
    field.focus();
  });

  copyButton.addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(transcript.textContent);
      copyStatus.textContent = 'Текст скопирован.';
    } catch {
      // Without the clipboard interface (an origin that is not secure), the
      // transcript is selected and copied as a selection is.
      getSelection().selectAllChildren(transcript);
      copyStatus.textContent = document.execCommand('copy')
        ? 'Текст скопирован.'
        : 'Текст выделен: скопируйте его сочетанием Ctrl+C.';
    }
  });

  // Lines typed while the module loads wait in the first run's console.
  newRun();
  document.addEventListener('DOMContentLoaded', () => {
    compiled = WebAssembly.compile(readModule());
    if (current !== null) start(current);
  });

  // The page keeps itself for the next visit, also with no network.
  if ('serviceWorker' in navigator) {
    addEventListener('load', () => navigator.serviceWorker.register('service-worker.js').then(offerUpdates, () => {}));
  }

  // A new version of the site waits until its worker holds every file of
  // it; then this page says so and offers a button that loads it. The page
  // stays what it is until then, and a run in progress is not cut short.
  function offerUpdates(registration) {
    const workers = navigator.serviceWorker;
    // A worker that takes over a page it did not control brings no new
    // version: the first visit's, which has just kept the site.
    let controlled = workers.controller !== null;
    let loadAsked = false;
    const offer = () => {
      updateMessage.textContent = 'Готова новая версия программы.';
      updateButton.hidden = false;
    };
    const offerWaiting = () => {
      if (registration.waiting !== null && workers.controller !== null) offer();
    };
    offerWaiting();
    registration.addEventListener('updatefound', () => {
      const worker = registration.installing;
      worker?.addEventListener('statechange', () => {
        if (worker.state === 'installed') offerWaiting();
      });
    });
    workers.addEventListener('controllerchange', () => {
      if (loadAsked) {
        location.reload();
      } else if (controlled) {
        offer();  // another page of the site has loaded the new version
      }
      controlled = true;
    });
    updateButton.addEventListener('click', () => {
      loadAsked = true;
      if (registration.waiting !== null) {
        registration.waiting.postMessage('activate');
      } else {
        location.reload();
      }
    });
  }

  // A soft keyboard that opens or closes resizes the visible part of the page.
  visualViewport?.addEventListener('resize', () => {
    if (document.activeElement === field) keepInView(field);
  });

  screen.addEventListener('click', (event) => {
    if (event.target === screen && current !== null) field.focus();
  });
})();

// The program's console, made of the page's own elements: the transcript is
// text in the page, and the line being typed is a native text input that
// stands right after the prompt, so that editing, selection, the clipboard,
// input methods, soft keyboards and screen readers work as in any text field.
// It hands lines over as a terminal in canonical mode does: a read takes at
// most one line, lines typed ahead wait for the program, and Ctrl+D on an
// empty line ends the input. The program reads the UTF-8 of what is typed.
'use strict';
(() => {
  const screen = document.getElementById('screen');
  const loading = document.getElementById('loading');
  const transcript = document.getElementById('transcript');
  const field = document.getElementById('line');
  const typedAhead = document.getElementById('typed-ahead');
  const endMessage = document.getElementById('end-message');
  const endActions = document.getElementById('end-actions');
  const againButton = document.getElementById('again');
  const copyButton = document.getElementById('copy');
  const copyStatus = document.getElementById('copy-status');
  const encoder = new TextEncoder();
  const LINE_END = /\r\n|\r|\n/;
  const UNNAMED_LINE = 'Строка ввода';

  // The console of one run. The module calls read(capacity), which resolves
  // to the next bytes of input (none at its end), write(stream, bytes) and
  // exit(code).
  class Run {
    constructor() {
      this.lines = [];      // handed over, not yet read: {text, bytes}, or null for the end of input
      this.rest = null;     // the bytes of the line being read that no read has taken yet
      this.ended = false;   // the input is at its end
      this.waiting = null;  // the read that waits: {capacity, resolve}
      this.streams = new Map();  // for each output stream: {decoder, carriageReturn}
      this.errorBlock = null;    // the element that standard error is writing into
    }

    read(capacity) {
      return new Promise((resolve) => {
        this.waiting = { capacity, resolve };
        if (!this.answer()) this.awaitLine();
      });
    }

    write(stream, bytes) {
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
      if (current === this) current = null;
      showEnd(code);
    }

    // The user hands over a line, with its line end or, by Ctrl+D, without.
    handOver(text, withLineEnd) {
      this.lines.push({ text: withLineEnd ? `${text}\n` : text, bytes: encoder.encode(withLineEnd ? `${text}\r\n` : text) });
      this.offer();
    }

    endInput() {
      this.lines.push(null);
      this.offer();
    }

    // A read that waits takes the line just handed over, and answer() lists
    // the lines still ahead; with no read waiting, the line joins them.
    offer() {
      if (!this.answer()) this.showTypedAhead();
    }

    // Gives the waiting read its bytes, if there are any to give.
    answer() {
      if (this.waiting === null) return false;
      if (this.rest === null) {
        if (this.lines.length > 0) {
          const line = this.lines.shift();
          if (line === null) {
            this.ended = true;
          } else {
            this.show(line.text, 'typed');
            this.rest = line.bytes;
          }
          this.showTypedAhead();
        }
        if (this.rest === null && !this.ended) return false;
      }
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

    // The program waits for a line, after its prompt.
    awaitLine() {
      loading.hidden = true;
      const text = transcript.textContent;
      const prompt = text.slice(text.lastIndexOf('\n') + 1).trim();
      field.setAttribute('aria-label', prompt === '' ? UNNAMED_LINE : prompt);
      keepInView(field);
    }

    // Adds text with "\n" line ends to the transcript: the program's output,
    // or with `kind` 'error' its standard error, or 'typed' a line as it is
    // read.
    show(text, kind) {
      if (text === '') return;
      if (kind === 'error') {
        if (this.errorBlock === null) {
          this.errorBlock = document.createElement('span');
          this.errorBlock.className = 'error';
          transcript.append(this.errorBlock);
        }
        this.errorBlock.append(text);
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

    showTypedAhead() {
      typedAhead.replaceChildren(...this.lines.map((line) => {
        const item = document.createElement('li');
        item.textContent = line === null ? 'Конец ввода' : line.text.replace(/\n$/, '');
        return item;
      }));
      typedAhead.hidden = this.lines.length === 0;
    }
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

  // Text inserted with line ends, from a paste, a drop or a soft keyboard,
  // hands over one line for each line end; the rest stays in the field.
  function insertLines(text) {
    const value = field.value;
    const start = field.selectionStart ?? value.length;
    const end = field.selectionEnd ?? start;
    const after = value.slice(end);
    const lines = (value.slice(0, start) + text + after).split(LINE_END);
    const tail = lines.pop();
    for (const line of lines) current.handOver(line, true);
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

  field.addEventListener('keydown', (event) => {
    // An input method's Enter commits its composition and hands nothing over.
    if (current === null || event.isComposing || event.keyCode === 229) return;
    if (event.key === 'Enter') {
      event.preventDefault();
      const text = field.value;
      field.value = '';
      current.handOver(text, true);
    } else if (event.code === 'KeyD' && event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey) {
      event.preventDefault();
      const text = field.value;
      field.value = '';
      if (text === '') {
        current.endInput();
      } else {
        current.handOver(text, false);
      }
    }
  });

  function showEnd(code) {
    field.hidden = true;
    typedAhead.hidden = true;
    const outcome = code === 0 ? 'Программа завершилась успешно' : 'Программа завершилась с ошибкой';
    endMessage.textContent = `${outcome}. Код завершения: ${code}.`;
    endActions.hidden = false;
    // The focus leaves the field for the message, which no key acts on: an
    // Enter held or pressed twice after the last line changes nothing, and
    // Tab goes on to the buttons.
    endMessage.focus();
    keepInView(endActions);
  }

  // The module arrives inside the page, after this script, as one character
  // per byte: the character is the byte itself or U+0100 above it, so the
  // byte is its low eight bits. It is compiled once and instantiated afresh
  // for every run, both in the task at hand: the module is small, and the
  // first prompt then waits for no other task, as it would behind each step
  // of the browser's compilation in the background. An older Chromium
  // refuses either step on the main thread for a module over 4 KB, with a
  // RangeError: there both are done in the background instead.
  let moduleBytes = null;
  let compiled = null;
  let synchronous = true;
  function readModule() {
    const text = document.getElementById('vektor-module').textContent;
    moduleBytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) moduleBytes[i] = text.charCodeAt(i) & 0xff;
  }

  function failedToLoad(error) {
    loading.hidden = false;
    loading.textContent = `Не удалось загрузить программу: ${error.message ?? error}`;
  }

  // A run's instance, made at once; null where the browser refuses that.
  function instantiateAtOnce(imports) {
    try {
      compiled ??= new WebAssembly.Module(moduleBytes);
      return new WebAssembly.Instance(compiled, imports);
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      synchronous = false;
      return null;
    }
  }

  function instantiate(imports, receive) {
    const instance = synchronous ? instantiateAtOnce(imports) : null;
    if (instance !== null) {
      receive(instance);
    } else if (compiled !== null) {
      WebAssembly.instantiate(compiled, imports).then(receive, failedToLoad);
    } else {
      WebAssembly.instantiate(moduleBytes, imports).then((result) => {
        compiled = result.module;
        receive(result.instance);
      }, failedToLoad);
    }
  }

  function start(run) {
    Vektor({
      terminal: run,
      instantiateWasm(imports, receive) {
        try {
          instantiate(imports, receive);
        } catch (error) {
          failedToLoad(error);
        }
        return {};
      },
    });
  }

  function newRun() {
    transcript.replaceChildren();
    endMessage.textContent = '';
    endActions.hidden = true;
    copyStatus.textContent = '';
    field.value = '';
    field.hidden = false;
    field.setAttribute('aria-label', UNNAMED_LINE);
    current = new Run();
    return current;
  }

  againButton.addEventListener('click', () => {
    start(newRun());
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
  const first = newRun();
  document.addEventListener('DOMContentLoaded', () => {
    readModule();
    start(first);
  });

  // The page keeps itself for the next visit, also with no network.
  if ('serviceWorker' in navigator) {
    addEventListener('load', () => navigator.serviceWorker.register('service-worker.js').catch(() => {}));
  }

  // A soft keyboard that opens or closes resizes the visible part of the page.
  visualViewport?.addEventListener('resize', () => {
    if (document.activeElement === field) keepInView(field);
  });

  screen.addEventListener('click', (event) => {
    if (event.target === screen && current !== null) field.focus();
  });
})();

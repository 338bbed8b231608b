// The page around dampplot: a terminal for the text console, a 640x480 canvas shown in its place
// while graphics mode is on, the input the program has not taken yet, what a screen reader is
// told of each phase, and the end of a run: its picture, its outcome and what can be done next,
// its samples to read, walk and hear. Each run is a fresh instance of the program.
import { readSamples, fillTable } from './sample_table.js';
import { PlotExplorer } from './plot_explorer.js';
import { AudioGraph } from './audio_graph.js';

(() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const WIDTH = 640;
  const HEIGHT = 480;
  // The terminal keeps 80 columns down to this font size; below, it has fewer columns.
  const SMALLEST_FONT = 12;
  const LARGEST_FONT = 18;
  const LINE_HEIGHT = 1.2; // of a terminal row, over its font size (about, for the fit)
  // What the page holds for the program at most: keys typed or pasted ahead beyond this are
  // dropped, as a full keyboard buffer drops them (a line holds 126 characters, the dialogue
  // six lines). The break key always gets through.
  const TYPED_AHEAD_LIMIT = 64 * 1024;
  const PRESSED_AHEAD_LIMIT = 256;
  // A value from a link is cut to what one line of the dialogue holds.
  const LINK_VALUE_BYTES = 126;
  const INTERRUPT_KEY = 3; // Ctrl+C as the terminal sends it
  // The link's names for the values the dialogue's six prompts ask, in order.
  const VALUE_NAMES = ['start', 'end', 'A', 'a', 'b', 'c'];
  // What each run-time error means, to someone who typed the values: the end's heading, and
  // more on it.
  const ERROR_MEANINGS = {
    106: ['A value typed is not a number', 'The decimal mark is a point (0.5, not 0,5).'],
    200: ['Division by zero', 'The interval has no length, or the three curves have one value ' +
      'everywhere (A is 0, say), so the plot has no height.'],
    205: ['Overflow', 'A value grew beyond the range of the numbers (exp of more than about 88).'],
    207: ['A value too large for the screen', 'A value is too large to be placed on the screen.'],
  };
  const INTERNAL_FAULT = ['The program failed inside', 'Out of memory, or a fault of its own.'];
  const GRAPH_ERROR = ['The graphics screen could not be shown',
    'This browser gives the page no canvas to draw on.'];
  // The picture shown at twice its size on a narrow screen, to be moved with a finger.
  const ZOOMED_SCALE = 2;
  // The curves of the plot, as its description names them.
  const CURVE_WORDS = 'the function in green, its derivative in red and its running integral ' +
    'in yellow';

  const terminalElement = document.getElementById('terminal');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const endPanel = document.getElementById('end');
  const outcome = document.getElementById('outcome');
  const outcomeMeaning = document.getElementById('outcome-meaning');
  const reasonLine = document.getElementById('reason');
  const statusOutput = document.getElementById('status');
  const messageElement = document.getElementById('message');
  const readoutLine = document.getElementById('readout');
  const cursorLayer = document.getElementById('cursor');
  const exploreButton = document.getElementById('explore');
  const listenButton = document.getElementById('listen');
  const zoomButton = document.getElementById('zoom');
  const showSamplesButton = document.getElementById('show-samples');
  const saveTableButton = document.getElementById('save-table');
  const samplesRegion = document.getElementById('samples');
  const samplesTable = samplesRegion.querySelector('table');
  const saveButton = document.getElementById('save');
  const saveAnimationButton = document.getElementById('save-animation');
  const againButton = document.getElementById('again');
  const againSameButton = document.getElementById('again-same');
  const copyLinkButton = document.getElementById('copy-link');
  const copiedOutput = document.getElementById('copied');
  const announcement = document.getElementById('announcement');
  const keyboardButton = document.getElementById('keyboard');

  // The default (DOM) renderer, so the terminal's text is in the page; the screen-reader mode
  // mirrors its rows and what is written into an accessible tree and a live region.
  const terminal = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    convertEol: true, // a line end returns the cursor, as a terminal's output processing does
    scrollback: 0,
    cursorBlink: false,
    fontFamily: 'monospace',
    screenReaderMode: true,
  });
  terminal.open(terminalElement);
  // A phone offers its number keys for the dialogue; the guide's button gives the full keyboard.
  terminal.textarea.setAttribute('inputmode', 'decimal');
  terminal.textarea.setAttribute('enterkeyhint', 'enter');
  terminalElement.addEventListener('click', () => terminal.focus());
  keyboardButton.addEventListener('click', () => {
    const full = keyboardButton.getAttribute('aria-pressed') !== 'true';
    keyboardButton.setAttribute('aria-pressed', String(full));
    terminal.textarea.setAttribute('inputmode', full ? 'text' : 'decimal');
    terminal.focus();
  });

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // The program, compiled once; each run instantiates it anew, so each starts all zero.
  const program = fetch('dampplot.wasm')
    .then((response) => {
      if (!response.ok) throw new Error(`dampplot.wasm: ${response.status}`);
      return response.arrayBuffer();
    })
    .then((bytes) => WebAssembly.compile(bytes));

  // The width of a monospace character at a font size of 1 px.
  const characterWidth = (() => {
    const measure = document.createElement('canvas').getContext('2d');
    measure.font = '100px monospace';
    return measure.measureText('M'.repeat(10)).width / 1000;
  })();

  // Beside the screen, where there is room for both, the guide takes a column of its own.
  const GUIDE_COLUMN = 320 + 16; // its width and the gap
  function pageWidth() {
    const style = getComputedStyle(document.body);
    return document.documentElement.clientWidth - parseFloat(style.paddingLeft) -
      parseFloat(style.paddingRight);
  }
  function guideBeside() {
    return pageWidth() >= COLUMNS * characterWidth * SMALLEST_FONT + GUIDE_COLUMN;
  }

  // The room for the screen: the page's width, less the guide's column beside it.
  function room() {
    const across = pageWidth() - (guideBeside() ? GUIDE_COLUMN : 0);
    return { width: Math.max(1, across), height: Math.max(1, window.innerHeight - 16) };
  }

  // 80x25 at the largest font that fits, up to a comfortable size; on a narrow screen, at the
  // smallest readable font, as many columns as fit. The program's lines wrap there.
  function fitTerminal() {
    const space = room();
    const across = Math.floor(space.width / (COLUMNS * characterWidth));
    const down = Math.floor(space.height / (ROWS * LINE_HEIGHT));
    let fontSize = Math.min(LARGEST_FONT, across, Math.max(SMALLEST_FONT, down));
    let columns = COLUMNS;
    if (fontSize < SMALLEST_FONT) {
      fontSize = SMALLEST_FONT;
      columns = Math.max(10, Math.floor(space.width / (fontSize * characterWidth)));
    }
    if (terminal.options.fontSize !== fontSize) terminal.options.fontSize = fontSize;
    // The terminal's own cell may be a little wider than measured: drop columns until it fits.
    for (;;) {
      if (terminal.cols !== columns) terminal.resize(columns, ROWS);
      const screen = terminalElement.querySelector('.xterm-screen');
      if (!screen || screen.getBoundingClientRect().width <= space.width || columns <= 10) break;
      columns -= 1;
    }
    terminalElement.dataset.columns = String(terminal.cols);
  }

  // The canvas at the largest whole scale that fits; below 640x480 of room, the largest
  // fraction, or zoomed at its own scale, to be moved sideways.
  function fitCanvas() {
    const space = room();
    const fits = Math.min(space.width / WIDTH, space.height / HEIGHT);
    const zoomed = fits < 1 && zoomButton.getAttribute('aria-pressed') === 'true';
    const scale = zoomed ? ZOOMED_SCALE : (fits >= 1 ? Math.floor(fits) : fits);
    canvas.style.width = `${WIDTH * scale}px`;
    canvas.style.height = `${HEIGHT * scale}px`;
    if (scale < 1) canvas.dataset.fraction = ''; else delete canvas.dataset.fraction;
    if (zoomed) document.body.dataset.zoomed = ''; else delete document.body.dataset.zoomed;
    // Zooming is for a screen too narrow for the picture.
    if (fits < 1) document.body.dataset.narrow = ''; else delete document.body.dataset.narrow;
  }

  // The screen's column is as wide as the wider of the two screens, whichever is shown and
  // whatever the line under the canvas says, so the guide beside it stays put through a run.
  function fit() {
    document.body.dataset.layout = guideBeside() ? 'beside' : 'below';
    fitTerminal();
    fitCanvas();
    const screen = terminalElement.querySelector('.xterm-screen');
    const widest = Math.max(parseFloat(canvas.style.width),
                            screen ? screen.getBoundingClientRect().width : 0);
    document.body.style.setProperty('--screen-column', `${Math.ceil(widest)}px`);
  }
  window.addEventListener('resize', fit);
  fit();

  // Sets a timer; returns the function that cancels it.
  function setTimer(callback, milliseconds) {
    const timer = setTimeout(callback, Math.max(0, Math.ceil(milliseconds)));
    return () => clearTimeout(timer);
  }

  // The canvas takes the terminal's place. The terminal stays beneath it, unseen, so that it
  // goes on showing what is written to it (a terminal out of view is not drawn).
  function coverTerminal(covered) {
    if (covered) terminalElement.dataset.covered = '';
    else delete terminalElement.dataset.covered;
  }

  function graphicsShown() {
    return !canvas.hidden;
  }

  function say(text) {
    announcement.textContent = text;
  }

  // The function with the run's values, as the plot is told: six texts, start to c.
  function describeFunction(values) {
    const [start, end, A, a, b, c] = values;
    return `f(x)=A*exp(-a*x+b)*sin(c*x) with A=${A}, a=${a}, b=${b}, c=${c}, ` +
      `x from ${start} to ${end}`;
  }

  // Keys held down on the page, by their code: a control takes the focus only once the key
  // that ended a run is up, so that its repeats cannot press it.
  const heldKeys = new Set();
  let afterKeysUp = null;
  function whenKeysUp(callback) {
    if (heldKeys.size === 0) callback();
    else afterKeysUp = callback;
  }
  document.addEventListener('keydown', (event) => {
    // A phone's on-screen keyboard names no key (and may send no keyup).
    if (event.code) heldKeys.add(event.code);
    // A held key's repeats do not press the page's controls.
    if (event.repeat && event.target instanceof Element &&
        event.target.closest('button, summary, a')) {
      event.preventDefault();
    }
  }, true);
  document.addEventListener('keyup', (event) => {
    heldKeys.delete(event.code);
    if (heldKeys.size === 0 && afterKeysUp) {
      const callback = afterKeysUp;
      afterKeysUp = null;
      callback();
    }
  }, true);
  window.addEventListener('blur', () => {
    heldKeys.clear();
    if (afterKeysUp) {
      const callback = afterKeysUp;
      afterKeysUp = null;
      callback();
    }
  });

  // What one run has been given and not yet taken, and the wait it may be in.
  class Run {
    // `typedAhead`: bytes typed before the run asks for them; `linkValues`: six texts or
    // nulls, each typed when the program shows its prompt.
    constructor(typedAhead, linkValues) {
      this.typed = [...typedAhead]; // bytes typed into the terminal
      this.pressed = [];    // keydown events on the canvas
      this.wake = null;     // ends the program's current wait for input
      this.tapIsKey = false; // in the splash or the last key's wait
      this.over = false;
      this.shownWhileGraphics = ''; // text written to the terminal while it was hidden
      this.output = '';     // the tail of what was written, for the run-time error's line
      this.linesRead = [];  // the dialogue's lines, as edited
      this.linkValues = linkValues;
      this.pictured = false; // the canvas has shown something in this run
      this.values = null;    // the plot's six values, as the program tells them
      this.messages = [];    // the program's lines for standard error
      this.pointer = null;   // where the pointer moved on the canvas, until the program looks
      this.samples = null;   // the samples, once computed (sample_table.js)
      this.plotShown = false; // the plot screen has been begun
      this.curvesDrawn = false; // the curves have been drawn to their end
      this.show = null; // the show made of them, once asked for
    }

    arrived() {
      if (this.wake) {
        const wake = this.wake;
        this.wake = null;
        wake();
      }
    }

    type(bytes) {
      for (const byte of bytes) {
        if (byte === INTERRUPT_KEY || this.typed.length < TYPED_AHEAD_LIMIT) this.typed.push(byte);
      }
      this.arrived();
    }

    press(event) {
      if (this.pressed.length < PRESSED_AHEAD_LIMIT) this.pressed.push(event);
      this.arrived();
    }

    // A link's value is typed once the dialogue shows its prompt, `index` 0 to 5.
    promptShown(index) {
      const value = this.linkValues ? this.linkValues[index] : null;
      if (value !== null && value !== undefined) this.type(encoder.encode(`${value}\r`));
    }

    // The calls the program makes (web/page_bridge.cpp).
    bridge() {
      return {
        write: (bytes) => {
          terminal.write(bytes);
          const text = decoder.decode(bytes);
          this.output = (this.output + text).slice(-512);
          if (graphicsShown()) this.shownWhileGraphics += text;
        },
        terminalInputLength: () => this.typed.length,
        takeTerminalInput: (length) => Uint8Array.from(this.typed.splice(0, length)),
        takeCanvasKey: () => this.pressed.shift(),
        waitForInput: (milliseconds) => new Promise((resolve) => {
          if (this.typed.length > 0 || this.pressed.length > 0) {
            resolve();
            return;
          }
          let cancelTimer = null;
          this.wake = () => {
            if (cancelTimer !== null) cancelTimer();
            resolve();
          };
          if (milliseconds >= 0) {
            cancelTimer = setTimer(() => {
              this.wake = null;
              resolve();
            }, milliseconds);
          }
        }),
        sleep: (milliseconds) => new Promise((resolve) => {
          setTimer(resolve, milliseconds);
        }),
        showCanvas: () => {
          if (!context) return false;
          context.fillStyle = '#000';
          context.fillRect(0, 0, WIDTH, HEIGHT);
          coverTerminal(true);
          canvas.hidden = false;
          this.pictured = true;
          document.body.dataset.mode = 'graphics';
          canvas.focus();
          return true;
        },
        showTerminal: () => {
          canvas.hidden = true;
          coverTerminal(false);
          document.body.dataset.mode = 'text';
          terminal.focus();
        },
        paint: (rgba, x, y, width, height) => {
          context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height),
                               x, y);
        },
        lineRead: (bytes) => {
          this.linesRead.push(decoder.decode(bytes));
        },
        phaseBegins: (name, keyAwaited) => {
          document.body.dataset.phase = name;
          this.tapIsKey = keyAwaited;
        },
        promptShown: (index) => this.promptShown(index),
        splashShown: (prompt) => this.splashShown(prompt),
        plotBegins: (valueText) => this.plotBegins(valueText.split('\n')),
        plotDrawn: (valueText) => this.plotDrawn(valueText.split('\n')),
        samplesComputed: (given) => {
          this.samples = readSamples(given);
          this.values = this.samples.values;
        },
        ended: (status, graphError) => this.ended(status, graphError),
        showMade: (png) => { this.show = png; },
        message: (line) => this.messages.push(line),
        takePointer: () => {
          const moved = this.pointer;
          this.pointer = null;
          return moved;
        },
        showReadout: (text) => {
          if (readoutLine.textContent !== text) readoutLine.textContent = text;
        },
      };
    }

    // What a screen reader is told of the graphics screen: the splash, with the prompt it shows.
    splashShown(prompt) {
      canvas.setAttribute('aria-label', 'Splash screen: the program\'s caption in large ' +
        `black letters on white, and below it, in red, "${prompt}".`);
      say('Splash screen. Press any key, or tap the picture, to go on to the plot.');
    }

    // `values`: the six values, start to c.
    plotBegins(values) {
      this.plotShown = true;
      this.values = values.slice(0, 6);
      const plotted = describeFunction(this.values);
      canvas.setAttribute('aria-label', `Plot of ${plotted}, being drawn.`);
      say(`Drawing the plot of ${plotted}.`);
    }

    // `values`: the six values, then the value range's least and greatest.
    plotDrawn(values) {
      this.curvesDrawn = true;
      const plotted = describeFunction(values.slice(0, 6));
      const range = `values from ${values[6]} to ${values[7]}`;
      canvas.setAttribute('aria-label', `Plot of ${plotted}: ${CURVE_WORDS}, ${range}.`);
      say(`Plot drawn: ${plotted}, ${range}. Press any key, or tap the picture, to end.`);
    }

    // `graphError`: what the program showed when it could open no graphics screen, or ''.
    ended(status, graphError) {
      this.over = true;
      this.wake = null;
      this.tapIsKey = false;
      // The picture stays; a blank terminal (the normal end) gives way to it.
      const keepPicture = this.pictured && (graphicsShown() || status === 0);
      canvas.hidden = !keepPicture;
      coverTerminal(keepPicture);
      messageElement.textContent = this.shownWhileGraphics.trim();
      messageElement.hidden = messageElement.textContent === '';
      const [heading, more] = this.outcome(status, graphError);
      outcome.textContent = heading;
      outcomeMeaning.textContent = more;
      // The program's own lines on why it ended ("dampplot: ..."), as standard error has them.
      reasonLine.textContent = this.messages.join('\n');
      reasonLine.hidden = this.messages.length === 0;
      readoutLine.textContent = '';
      statusOutput.textContent = String(status);
      const end = {
        pictureKept: keepPicture,
        samples: this.samples !== null,
        // The plot's picture, with the curves' places, walked by keys, pointer and touch.
        explorable: keepPicture && this.plotShown && this.samples !== null &&
          this.samples.place !== null,
        valuesTyped: this.linesRead.length > 0,
        curvesDrawn: this.curvesDrawn,
      };
      for (const [control, offered] of END_CONTROLS) control.hidden = !offered(end);
      explorer.reset(end.explorable ? this.samples : null);
      if (end.explorable) {
        document.body.dataset.explorable = '';
        canvas.setAttribute('role', 'application');
        canvas.setAttribute('aria-label', `${canvas.getAttribute('aria-label')} Explore it by ` +
          'keys: Left and Right move one sample, Page Up and Page Down ten, Home and End go to ' +
          'the first and the last, Up and Down change the curve, Esc leaves.');
      }
      copiedOutput.textContent = '';
      endPanel.hidden = false;
      document.body.dataset.mode = 'ended';
      document.body.dataset.status = String(status);
      say(`The run has ended: ${heading}. ${more}`);
      whenKeysUp(() => {
        if (run === this) againButton.focus();
      });
    }

    // The end's heading and more on it: "Finished", "Stopped (Ctrl+C)" or what the error means.
    outcome(status, graphError) {
      const error = this.output.match(/Runtime error (\d{3}) at [A-Za-z]+\./);
      if (graphError) return GRAPH_ERROR;
      if (status === 0) return ['Finished', ''];
      if (status === 255) return ['Stopped (Ctrl+C)', ''];
      if (error && Number(error[1]) === status && ERROR_MEANINGS[status]) {
        return ERROR_MEANINGS[status];
      }
      if (status === 70) return INTERNAL_FAULT;
      return [`Ended with status ${status}`, ''];
    }

    // The six values typed, for a link: each line that held something, in order.
    typedValues() {
      return this.linesRead.map((line) => line.trim()).filter((line) => line !== '').slice(0, 6);
    }
  }

  let run = null;

  const explorer = new PlotExplorer(cursorLayer, readoutLine);
  const audio = new AudioGraph();

  // The end panel's controls that depend on the run, each with what it needs of the run's end:
  // { pictureKept, samples, explorable, valuesTyped, curvesDrawn }.
  const END_CONTROLS = [
    [exploreButton, (end) => end.explorable],
    [listenButton, (end) => end.samples],
    [zoomButton, (end) => end.pictureKept],
    [saveButton, (end) => end.pictureKept],
    [showSamplesButton, (end) => end.samples],
    [saveTableButton, (end) => end.samples],
    [saveAnimationButton, (end) => end.curvesDrawn],
    [againSameButton, (end) => end.valuesTyped],
    [copyLinkButton, (end) => end.valuesTyped],
  ];

  // The program could not be fetched or started (an old browser, a missing file).
  function couldNotStart(error) {
    terminal.write(`dampplot could not start: ${error.message}\n`);
    document.body.dataset.mode = 'failed';
  }

  // Ctrl+C (Cmd+C) with text selected copies it; the run goes on.
  function copySelection() {
    const text = terminal.getSelection();
    if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {});
  }
  // Tab leaves the terminal for the page's controls, as on any page: the line editor has no use
  // for it (it ignores the key), so the dialogue is the same without it.
  terminal.attachCustomKeyEventHandler((event) => {
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return false;
    const copy = event.type === 'keydown' && (event.ctrlKey || event.metaKey) && !event.altKey &&
      event.key.toLowerCase() === 'c' && terminal.hasSelection();
    if (copy) copySelection();
    return !copy;
  });

  terminal.onData((data) => {
    if (!run || run.over) return;
    run.type(encoder.encode(data));
  });

  function isBreakKey(event) {
    return event.ctrlKey && (event.code === 'Pause' || event.key === 'Pause' ||
                             event.key === 'Cancel');
  }

  document.addEventListener('keydown', (event) => {
    if (!run || run.over) return;
    if (!graphicsShown()) {
      // The terminal gives no code for Ctrl+Pause: it is the break, as Ctrl+C is.
      if (isBreakKey(event)) {
        event.preventDefault();
        run.type([INTERRUPT_KEY]);
      }
      return;
    }
    event.preventDefault();
    run.press({
      key: event.key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      altKey: event.altKey,
      shiftKey: event.shiftKey,
      repeat: event.repeat,
    });
  });

  // The pointer's place in the canvas's own pixels, for the values under it: while the program
  // runs it reads them out in the line under the canvas; on the kept plot the explorer does.
  function pointerMoved(x, y) {
    if (run && run.over && explorer.samples) {
      if (x < 0) explorer.pointerLeft(); else explorer.pointAt(x, y);
      return;
    }
    if (!run || run.over || !graphicsShown()) return;
    run.pointer = { x, y };
    run.arrived();
  }
  function pointerEvent(event) {
    const box = canvas.getBoundingClientRect();
    pointerMoved(Math.floor((event.clientX - box.left) * WIDTH / box.width),
                 Math.floor((event.clientY - box.top) * HEIGHT / box.height));
  }
  canvas.addEventListener('pointermove', pointerEvent);
  // A touch moves no pointer before it lands.
  canvas.addEventListener('pointerdown', pointerEvent);
  canvas.addEventListener('pointerleave', () => pointerMoved(-1, -1));

  // The kept plot with the focus is explored by keys (plot_explorer.js); Esc gives the focus
  // back to the control that gave it.
  canvas.addEventListener('focus', () => {
    if (run && run.over && explorer.samples) explorer.begin();
  });
  canvas.addEventListener('blur', () => {
    if (explorer.active) explorer.end();
  });
  canvas.addEventListener('keydown', (event) => {
    if (!explorer.active) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      exploreButton.focus();
    } else if (explorer.key(event)) {
      event.preventDefault();
    }
  });

  // A tap or a click on the picture is Space where the program waits for a key: the splash and
  // the finished plot.
  canvas.addEventListener('click', () => {
    if (!run || run.over || !run.tapIsKey || !graphicsShown()) return;
    run.press({ key: ' ', code: 'Space', ctrlKey: false, altKey: false, shiftKey: false,
                repeat: false });
  });

  // The values a link gives: ?start=&end=&A=&a=&b=&c=, each a text typed as it is, without
  // control characters (C0, DEL and C1) and cut to one line's length; null where the link has
  // none.
  function linkValues() {
    const query = new URLSearchParams(window.location.search);
    const values = VALUE_NAMES.map((name) => {
      const given = query.get(name);
      if (given === null) return null;
      let text = '';
      for (const character of given) {
        const code = character.codePointAt(0);
        if (code < 0x20 || (code >= 0x7f && code <= 0x9f)) continue; // C0, DEL and C1
        if (encoder.encode(text + character).length > LINK_VALUE_BYTES) break;
        text += character;
      }
      return text;
    });
    return values.some((value) => value !== null) ? values : null;
  }

  function linkFor(values) {
    const query = new URLSearchParams();
    values.forEach((value, i) => query.set(VALUE_NAMES[i], value));
    return `${window.location.origin}${window.location.pathname}?${query}`;
  }

  function start(typedAhead = [], values = null) {
    run = new Run(typedAhead, values);
    audio.stop();
    explorer.reset(null);
    showSamples(false);
    zoomButton.setAttribute('aria-pressed', 'false');
    fitCanvas();
    canvas.setAttribute('role', 'img');
    delete document.body.dataset.explorable;
    endPanel.hidden = true;
    canvas.hidden = true;
    coverTerminal(false);
    canvas.setAttribute('aria-label', 'dampplot graphics screen');
    terminal.reset();
    // The terminal draws only while it is in view; the end's controls may have scrolled it out.
    terminalElement.scrollIntoView({ block: 'nearest' });
    terminal.focus();
    delete document.body.dataset.status;
    delete document.body.dataset.phase;
    document.body.dataset.mode = 'text';
    say('The dialogue: type each value and press Enter.');
    const started = run;
    createDampplot({
      page: run.bridge(),
      instantiateWasm: (imports, receive) => {
        program
          .then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receive(instance))
          .catch(couldNotStart);
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      // A fault the program could not catch: the run ends as one of its own faults does.
      onAbort: () => {
        if (run && !run.over) run.ended(70, '');
      },
    }).then((module) => { started.program = module; });
  }

  // The deflate the show is compressed with, loaded the first time a show is asked for.
  let deflateLoaded = null;
  function loadDeflate() {
    if (!deflateLoaded) {
      deflateLoaded = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'pako_deflate.min.js';
        script.onload = resolve;
        script.onerror = () => {
          deflateLoaded = null;
          reject(new Error('its compressor could not be loaded'));
        };
        document.head.append(script);
      });
    }
    return deflateLoaded;
  }

  // Downloads `blob` as dampplot-VALUES.EXTENSION (or with another `separator` before the
  // extension), VALUES the run's six.
  function saveFile(blob, extension, separator = '.') {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    const values = run && run.values ? `-${run.values.join('_')}` : '';
    link.download = `dampplot${values}${separator}${extension}`;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  saveButton.addEventListener('click', () => {
    canvas.toBlob((blob) => {
      if (blob) saveFile(blob, 'png');
    }, 'image/png');
  });
  saveTableButton.addEventListener('click', () => {
    saveFile(new Blob([run.samples.text], { type: 'text/tab-separated-values' }), 'tsv');
  });

  function showSamples(shown) {
    if (shown) {
      const { rows, values } = run.samples;
      fillTable(samplesTable, run.samples,
                `The ${rows.length} samples of ${describeFunction(values)}`);
    }
    samplesRegion.hidden = !shown;
    showSamplesButton.setAttribute('aria-expanded', String(shown));
    showSamplesButton.textContent = shown ? 'Hide the samples' : 'Show the samples';
  }
  showSamplesButton.addEventListener('click', () => showSamples(samplesRegion.hidden));

  exploreButton.addEventListener('click', () => canvas.focus());

  listenButton.addEventListener('click', () => {
    if (audio.playing) {
      audio.stop();
      return;
    }
    const { samples } = run;
    const curve = explorer.samples ? explorer.curve : 1;
    const values = samples.rows.map((row) => Number(row[curve]));
    listenButton.setAttribute('aria-pressed', 'true');
    audio.play(values, samples.least, samples.greatest, () => {
      listenButton.setAttribute('aria-pressed', 'false');
    });
    say(`Playing ${samples.header[curve]}: higher for greater values, from left to right.`);
  });

  zoomButton.addEventListener('click', () => {
    const zoomed = zoomButton.getAttribute('aria-pressed') !== 'true';
    zoomButton.setAttribute('aria-pressed', String(zoomed));
    fitCanvas();
  });
  againButton.addEventListener('click', () => start());
  againSameButton.addEventListener('click', () => {
    const lines = run.linesRead.map((line) => `${line}\r`).join('');
    start(encoder.encode(lines));
  });
  // The show of the run that ended, made by the program as dampplot-png --animation makes it.
  saveAnimationButton.addEventListener('click', () => {
    const asked = run;
    loadDeflate().then(() => {
      if (!asked.show && !(asked.program && asked.program._dampplot_make_show() === 1)) {
        throw new Error('it could not be made');
      }
      saveFile(new Blob([asked.show], { type: 'image/png' }), 'show.png', '-');
      copiedOutput.textContent = '';
    }).catch((error) => {
      copiedOutput.textContent = `No animation: ${error.message}.`;
    });
  });
  copyLinkButton.addEventListener('click', () => {
    const link = linkFor(run.typedValues());
    const shown = () => { copiedOutput.textContent = `Link copied: ${link}`; };
    const failed = () => { copiedOutput.textContent = `Copy this link: ${link}`; };
    if (navigator.clipboard) navigator.clipboard.writeText(link).then(shown, failed);
    else failed();
  });

  // Offline after one visit: the service worker keeps this build's files. It is registered
  // once the program is here, so a new build's worker cannot replace files under a page that
  // is still loading the old ones.
  if ('serviceWorker' in navigator) {
    Promise.all([program, new Promise((loaded) => window.addEventListener('load', loaded))])
      .then(() => navigator.serviceWorker.register('service-worker.js'))
      .catch(() => {});
  }

  start([], linkValues());
})();

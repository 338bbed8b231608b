// The page around dampplot: an 80x25 terminal for the text console, a 640x480 canvas shown in
// its place while graphics mode is on, the input the program has not taken yet, and the end of
// a run with its exit status. Each run is a fresh instance of the program.
'use strict';

(() => {
  const COLUMNS = 80;
  const ROWS = 25;
  const WIDTH = 640;
  const HEIGHT = 480;

  const terminalElement = document.getElementById('terminal');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const endPanel = document.getElementById('end');
  const statusOutput = document.getElementById('status');
  const messageElement = document.getElementById('message');
  const againButton = document.getElementById('again');

  // The default (DOM) renderer: the terminal's text is in the page.
  const terminal = new Terminal({
    cols: COLUMNS,
    rows: ROWS,
    convertEol: true, // a line end returns the cursor, as a terminal's output processing does
    scrollback: 0,
    cursorBlink: false,
    fontFamily: 'monospace',
  });
  terminal.open(terminalElement);

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();

  // The program, compiled once; each run instantiates it anew, so each starts all zero.
  const program = fetch('dampplot.wasm')
    .then((response) => {
      if (!response.ok) throw new Error(`dampplot.wasm: ${response.status}`);
      return response.arrayBuffer();
    })
    .then((bytes) => WebAssembly.compile(bytes));

  // The canvas is enlarged by the largest whole factor that fits the window.
  function fitCanvas() {
    const factor = Math.max(1, Math.floor(Math.min(window.innerWidth / WIDTH,
                                                   (window.innerHeight - 48) / HEIGHT)));
    canvas.style.width = `${WIDTH * factor}px`;
    canvas.style.height = `${HEIGHT * factor}px`;
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  // Sets a timer; returns the function that cancels it.
  function setTimer(callback, milliseconds) {
    const timer = setTimeout(callback, Math.max(0, Math.ceil(milliseconds)));
    return () => clearTimeout(timer);
  }

  function graphicsShown() {
    return !canvas.hidden;
  }

  // What one run has been given and not yet taken, and the wait it may be in.
  class Run {
    constructor() {
      this.typed = [];      // bytes typed into the terminal
      this.pressed = [];    // keydown events on the canvas
      this.wake = null;     // ends the program's current wait for input
      this.over = false;
      this.shownWhileGraphics = ''; // text written to the terminal while it was hidden
    }

    arrived() {
      if (this.wake) {
        const wake = this.wake;
        this.wake = null;
        wake();
      }
    }

    // The calls the program makes (web/page_bridge.cpp).
    bridge() {
      return {
        write: (bytes) => {
          terminal.write(bytes);
          if (graphicsShown()) this.shownWhileGraphics += decoder.decode(bytes);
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
          terminalElement.hidden = true;
          canvas.hidden = false;
          document.body.dataset.mode = 'graphics';
          canvas.focus();
          return true;
        },
        showTerminal: () => {
          canvas.hidden = true;
          terminalElement.hidden = false;
          document.body.dataset.mode = 'text';
          terminal.focus();
        },
        paint: (rgba, x, y, width, height) => {
          context.putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height),
                               x, y);
        },
        ended: (status) => {
          this.over = true;
          messageElement.textContent = this.shownWhileGraphics.trim();
          messageElement.hidden = messageElement.textContent === '';
          statusOutput.textContent = String(status);
          endPanel.hidden = false;
          document.body.dataset.mode = 'ended';
          document.body.dataset.status = String(status);
          againButton.focus();
        },
      };
    }
  }

  let run = null;

  // The program could not be fetched or started (an old browser, a missing file).
  function couldNotStart(error) {
    terminal.write(`dampplot could not start: ${error.message}\n`);
    document.body.dataset.mode = 'failed';
  }

  terminal.onData((data) => {
    if (!run || run.over) return;
    for (const byte of encoder.encode(data)) run.typed.push(byte);
    run.arrived();
  });

  document.addEventListener('keydown', (event) => {
    if (!run || run.over || !graphicsShown()) return;
    event.preventDefault();
    run.pressed.push({
      key: event.key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      altKey: event.altKey,
      shiftKey: event.shiftKey,
      repeat: event.repeat,
    });
    run.arrived();
  });

  function start() {
    run = new Run();
    endPanel.hidden = true;
    canvas.hidden = true;
    terminalElement.hidden = false;
    terminal.reset();
    terminal.focus();
    delete document.body.dataset.status;
    document.body.dataset.mode = 'text';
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
    });
  }

  againButton.addEventListener('click', start);
  start();
})();

// What the tests in every engine and the page benchmark read inside the page, written once and
// loaded into the page as a script (puppeteer's evaluate, WebDriver's execute_script): the
// terminal's rows, the phase, the canvas against a picture, the canvas's paints and their
// times, the timers and frames that fire in it, what of the page lies outside the viewport's
// width, and the page's errors. Everything is on window.dampplotProbes; loading it twice
// changes nothing.
'use strict';

(() => {
  if (window.dampplotProbes) return;

  const WIDTH = 640;
  const HEIGHT = 480;
  // The splash's prompt, red, below the sweep: drawn last.
  const SPLASH_PROMPT = { x: 270, y: 400, width: 104, height: 8, rgb: [0xAA, 0x00, 0x00] };
  // The plot screen's labels lie below the plot area, which the curves never leave.
  const BELOW_PLOT_AREA = 424;

  // Every paint of the canvas from here on: its page time and its rows.
  const paints = [];
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function paint(image, x, y, ...dirty) {
    putImageData.call(this, image, x, y, ...dirty);
    paints.push({ at: performance.now(), y0: y, y1: y + image.height - 1 });
  };

  // The page's uncaught errors from here on, for engines whose driver does not report them.
  const errors = [];
  window.addEventListener('error', (event) => errors.push(String(event.message)));
  window.addEventListener('unhandledrejection', (event) => errors.push(String(event.reason)));

  // The page's timers and frames that fire from here on (each firing of an interval too): each
  // is a wake-up of its own.
  let wakeups = 0;
  for (const name of ['setTimeout', 'setInterval', 'requestAnimationFrame']) {
    const ask = window[name];
    window[name] = function counted(callback, ...rest) {
      if (typeof callback !== 'function') return ask.call(this, callback, ...rest);
      return ask.call(this, function fired(...args) {
        ++wakeups;
        return callback.apply(this, args);
      }, ...rest);
    };
  }

  function canvas() {
    return document.getElementById('screen');
  }

  function canvasPixels() {
    return canvas().getContext('2d').getImageData(0, 0, WIDTH, HEIGHT).data;
  }

  // The last picture decoded, kept: the tests compare the canvas with the same one many times.
  let decoded = { base64: null, pixels: null };

  async function pngPixels(base64) {
    if (decoded.base64 === base64) return decoded.pixels;
    const image = new Image();
    image.src = `data:image/png;base64,${base64}`;
    await image.decode();
    const scratch = document.createElement('canvas');
    scratch.width = WIDTH;
    scratch.height = HEIGHT;
    const context = scratch.getContext('2d');
    context.drawImage(image, 0, 0);
    decoded = { base64, pixels: context.getImageData(0, 0, WIDTH, HEIGHT).data };
    return decoded.pixels;
  }

  // Whether `element` is drawn where a visitor could see it: rendered, not transparent, not
  // hidden, larger than a pixel, and not inside a box that shows nothing (a screen reader's
  // one-pixel text, a folded part).
  function shown(element) {
    const rect = element.getBoundingClientRect();
    if (rect.width * rect.height <= 1) return false;
    for (let e = element; e && e !== document.body; e = e.parentElement) {
      const style = getComputedStyle(e);
      if (style.visibility !== 'visible' || Number(style.opacity) === 0) return false;
      if (style.clipPath !== 'none' && style.clipPath !== '') return false;
      if (style.clip && style.clip !== 'auto' && /absolute|fixed/.test(style.position)) return false;
      if (e !== element && style.overflow !== 'visible') {
        const box = e.getBoundingClientRect();
        if (box.width * box.height <= 1) return false;
      }
    }
    return true;
  }

  function describe(element) {
    const rect = element.getBoundingClientRect();
    const name = element.tagName.toLowerCase() + (element.id ? `#${element.id}` : '') +
      [...element.classList].map((c) => `.${c}`).join('');
    return `${name} at x ${rect.left.toFixed(1)}..${rect.right.toFixed(1)}`;
  }

  window.dampplotProbes = {
    // The terminal's rows, trailing blanks removed, as a user reads them: xterm draws its rows
    // only while the terminal is in view, and the end's controls may scroll it out before its
    // last rows are drawn, so it is scrolled back into view first.
    rows() {
      const terminal = document.querySelector('.xterm');
      const box = terminal ? terminal.getBoundingClientRect() : null;
      if (box && (box.bottom <= 0 || box.top >= window.innerHeight)) {
        terminal.scrollIntoView({ block: 'nearest' });
      }
      return [...document.querySelectorAll('.xterm-rows > div')]
        .map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd());
    },

    // The index of the row that reads `text` (after the rows from `from`), or -1.
    rowReading(text, from = 0) {
      return this.rows().indexOf(text, from);
    },

    // The page's phase: loading, text, graphics, ended or failed; and the exit status once ended.
    phase() {
      const { mode, status } = document.body.dataset;
      return { mode, status: status === undefined ? null : Number(status) };
    },

    splashPromptShown() {
      const p = SPLASH_PROMPT;
      const pixels = canvas().getContext('2d').getImageData(p.x, p.y, p.width, p.height).data;
      for (let i = 0; i < pixels.length; i += 4) {
        if (pixels[i] === p.rgb[0] && pixels[i + 1] === p.rgb[1] && pixels[i + 2] === p.rgb[2]) {
          return true;
        }
      }
      return false;
    },

    // How the canvas differs from a 640x480 PNG (base64): the count of differing pixels and
    // the first of them.
    async canvasDiff(pngBase64) {
      const want = await pngPixels(pngBase64);
      const have = canvasPixels();
      let count = 0;
      let first = null;
      for (let i = 0; i < want.length; i += 4) {
        if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) {
          if (first === null) {
            first = { x: (i / 4) % WIDTH, y: Math.floor(i / 4 / WIDTH),
                      have: [...have.slice(i, i + 3)], want: [...want.slice(i, i + 3)] };
          }
          ++count;
        }
      }
      return { count, first };
    },

    errors() {
      return errors.slice();
    },

    wakeups() {
      return wakeups;
    },

    paints() {
      return paints.slice();
    },

    forgetPaints() {
      paints.length = 0;
    },

    // Since the paints were last forgotten (at the key that left the splash): the three curves'
    // duration in ms, from the last paint below the plot area (the labels that finish the plot
    // screen) to the last paint; null until the program waits for the key after the curves (a
    // pause in the paints is no sign of their end on a busy machine).
    curves() {
      if (document.body.dataset.phase !== 'ReadKey') return null;
      const labels = paints.filter((p) => p.y1 >= BELOW_PLOT_AREA);
      if (labels.length === 0) return null;
      const start = labels[labels.length - 1].at;
      const strokes = paints.filter((p) => p.at > start);
      if (strokes.length === 0) return null;
      const end = paints[paints.length - 1].at;
      return { ms: end - start, strokePaints: strokes.length, quietMs: performance.now() - end };
    },

    // What of the page a visitor could see lies outside the viewport's width (left of 0 or right
    // of it), and how far the page scrolls sideways.
    outsideWidth() {
      const width = document.documentElement.clientWidth;
      const outside = [...document.body.querySelectorAll('*')].filter((element) => {
        if (!shown(element)) return false;
        const rect = element.getBoundingClientRect();
        return rect.left < -0.5 || rect.right > width + 0.5;
      });
      return {
        width,
        scrollWidth: document.documentElement.scrollWidth,
        outside: outside.slice(0, 8).map(describe),
      };
    },
  };
})();

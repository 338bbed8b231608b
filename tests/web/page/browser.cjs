// The page in Debian's Chromium (or Firefox), headless, driven by puppeteer-core: a static
// server for the site folder, the browser, and what a user does on the page (typing into the
// terminal, keys on the canvas, taps) with what the tests read back (the terminal's rows, the
// canvas's pixels, the end, the layout, what a screen reader is given).
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const { TEXTS, requireTexts } = require('./product_texts.cjs');

// What the tests read inside the page, loaded into it before it is read (loading it again
// changes nothing).
const PROBES = fs.readFileSync(path.join(__dirname, 'page_probes.js'), 'utf8');

const CHROMIUM = process.env.DAMPPLOT_CHROMIUM || '/usr/bin/chromium';
const FIREFOX = process.env.DAMPPLOT_FIREFOX || '/usr/bin/firefox-esr';
// A closed network: nothing the browser would fetch for itself.
const CHROMIUM_FLAGS = [
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--force-color-profile=srgb',
];

const WIDTH = 640;
const HEIGHT = 480;
// The three curves take about 8.4 s, and far longer on a busy machine.
const CURVES_TIMEOUT = 40000;
// A picture the program has drawn reaches the canvas within a frame or two.
const PICTURE_TIMEOUT = 5000;

// The screen rows (from 1) of the dialogue's prompts; each answer is typed on the row below.
const PROMPT_ROWS = [6, 8, 13, 15, 17, 19];
const PROMPTS = TEXTS ? TEXTS.value_prompts : [];

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.ico': 'image/vnd.microsoft.icon',
  '.webmanifest': 'application/manifest+json',
};

// A phone, as Chromium's mobile emulation has it: the screen in CSS pixels, touch, a mobile
// browser's user agent.
const PHONE = {
  viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) ' +
    'Chrome/120.0 Mobile Safari/537.36',
};

// The browser's zoom, as a layout sees it: a screen of `width` x `height` device pixels at
// `zoom` (2 for 200 %) is a viewport of width/zoom x height/zoom CSS pixels, each `zoom` device
// pixels across.
function zoomed(width, height, zoom) {
  return { width: Math.round(width / zoom), height: Math.round(height / zoom),
           deviceScaleFactor: zoom };
}

// The real path of what `name` (a decoded URL path) names in the folder `root` (a real path),
// if that is a regular file inside it; else null: a link that leads out of the folder, a
// folder, a device or a pipe, a missing file. "/" is the folder's index.html.
function siteFile(root, name, folderIndex = false) {
  const index = name === '/' || (folderIndex && name.endsWith('/'));
  const relative = index ? path.join(path.normalize(name), 'index.html') : path.normalize(name);
  try {
    const real = fs.realpathSync(path.join(root, relative));
    return real.startsWith(root + path.sep) && fs.statSync(real).isFile() ? real : null;
  } catch (error) {
    return null; // missing, a dangling link, a NUL in the name
  }
}

// Serves `site` on 127.0.0.1 at a free port; resolves to { url, close }. A request the server
// cannot make sense of (a malformed escape) is answered 400, not left to end the process. With
// `folderIndex`, a subfolder's path serves its index.html, as for copies of the site side by side.
function serve(site, { folderIndex = false } = {}) {
  const root = fs.realpathSync(site);
  const server = http.createServer((request, response) => {
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch (error) {
      response.writeHead(400);
      response.end();
      return;
    }
    const file = siteFile(root, name, folderIndex);
    let descriptor = null;
    try {
      if (file !== null) descriptor = fs.openSync(file, 'r');
    } catch (error) {
      descriptor = null; // gone or unreadable since it was looked at
    }
    if (descriptor === null) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(null, { fd: descriptor }).on('error', () => response.destroy())
      .pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

const LAUNCH = {
  chromium: () => ({
    executablePath: CHROMIUM,
    // The sandbox cannot start as root.
    args: [...CHROMIUM_FLAGS, ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  }),
  // Driven over WebDriver BiDi; puppeteer's profile for it already turns off updates, reports
  // and the other connections the browser would open for itself.
  firefox: (prefs) => ({ browser: 'firefox', executablePath: FIREFOX, extraPrefsFirefox: prefs }),
};

async function launch(puppeteer, engine, firefoxPrefs) {
  if (!LAUNCH[engine]) throw new Error(`no browser engine ${engine}`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `dampplot-${engine}-`));
  const browser = await puppeteer.launch({ headless: true, userDataDir: profile,
                                           ...LAUNCH[engine](firefoxPrefs) });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Serves `site`, starts the browser (Chromium, or `engine`: 'firefox', with `firefoxPrefs` beside
// the driver's own), and runs `body(browser, url)`; everything ends with it.
async function withBrowser(modules, site, body, { engine = 'chromium', firefoxPrefs = {} } = {}) {
  const puppeteer = require(path.join(path.resolve(modules), 'puppeteer-core'));
  const server = await serve(path.resolve(site));
  try {
    const running = await launch(puppeteer, engine, firefoxPrefs);
    try {
      return await body(running.browser, server.url);
    } finally {
      await running.close();
    }
  } finally {
    await server.close();
  }
}

function sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

// One page with the program running in it.
class PageRun {
  constructor(page) {
    this.page = page;
  }

  // `screen`: a viewport for page.setViewport, or { viewport, userAgent } to emulate a device;
  // `beforeLoad`: a function run in the page before its own scripts.
  static async open(browser, url, screen = { width: 1000, height: 700 }, beforeLoad = null) {
    const page = await browser.newPage();
    if (screen.viewport) await page.emulate(screen);
    else await page.setViewport(screen);
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(url);
    // In front, so that the browser does not hold back its drawing (a tab behind another gets
    // no animation frames, and the terminal draws its rows in them).
    await page.bringToFront();
    const run = new PageRun(page);
    run.errors = errors;
    return run;
  }

  // The terminal's 25 rows as a user reads them, trailing blanks removed (page_probes.js).
  async rows() {
    await this.page.evaluate(PROBES);
    return this.page.evaluate(() => window.dampplotProbes.rows());
  }

  async waitFor(what, predicate, timeout, ...args) {
    try {
      await this.page.waitForFunction(predicate, { timeout, polling: 20 }, ...args);
    } catch (error) {
      const rows = await this.rows().catch(() => []);
      throw new Error(`timed out after ${timeout} ms waiting for ${what}; mode ` +
        `${await this.mode()}; terminal:\n${rows.join('\n')}\npage errors: ${this.errors}`);
    }
  }

  async waitRow(row, text, timeout = 10000) {
    await this.page.evaluate(PROBES);
    return this.waitFor(`row ${row} to read ${JSON.stringify(text)}`,
      (r, t) => window.dampplotProbes.rows()[r - 1] === t, timeout, row, text);
  }

  async waitBlankTerminal(timeout = 10000) {
    await this.page.evaluate(PROBES);
    return this.waitFor('the terminal to be blank',
      () => window.dampplotProbes.rows().every((row) => row.trim() === ''), timeout);
  }

  // Waits for prompt `index` (0..5), types `text` on the row below, checks the echo and ends
  // the line with Enter.
  // On a terminal narrower than the dialogue's lines, `promptRowShift` is the rows they wrap
  // onto above the prompts.
  async answer(index, text) {
    const row = PROMPT_ROWS[index] + (this.promptRowShift || 0);
    await this.waitRow(row, PROMPTS[index]);
    await this.page.keyboard.type(text);
    await this.waitRow(row + 1, text);
    await this.page.keyboard.press('Enter');
  }

  async answerAll(values) {
    for (let i = 0; i < values.length; ++i) await this.answer(i, values[i]);
  }

  mode() {
    return this.page.evaluate(() => document.body.dataset.mode).catch(() => '?');
  }

  canvasShown() {
    return this.page.evaluate(() => !document.getElementById('screen').hidden);
  }

  waitMode(mode, timeout = 10000) {
    return this.waitFor(`the page's mode ${mode}`, (m) => document.body.dataset.mode === m,
      timeout, mode);
  }

  // The phase of the run the page was last told of (the program's phase names).
  waitPhase(phase, timeout = 10000) {
    return this.waitFor(`the phase ${phase}`, (p) => document.body.dataset.phase === p, timeout,
      phase);
  }

  // The exit status the page shows once the run has ended.
  async exitStatus(timeout = 10000) {
    await this.waitMode('ended', timeout);
    return this.page.evaluate(() => ({
      status: Number(document.getElementById('status').textContent),
      message: document.getElementById('message').textContent,
    }));
  }

  // Keys pressed with Ctrl held, by their puppeteer names ("KeyC", "Pause").
  async ctrl(key) {
    await this.page.keyboard.down('Control');
    await this.page.keyboard.press(key);
    await this.page.keyboard.up('Control');
  }

  // How the canvas differs from a PNG picture: the count of differing pixels and the first.
  canvasDiff(pngFile) {
    return this.pictureDiff(pngFile, null);
  }

  // Waits until the canvas shows the picture; fails with the last difference.
  // The finished plot: the program waits for the key once the curves are drawn (the canvas is
  // compared only then: a comparison is work for the page), and the canvas shows `pngFile`.
  async waitPlot(pngFile) {
    await this.waitPhase('ReadKey', CURVES_TIMEOUT);
    await this.waitCanvas(pngFile, 'the plot', PICTURE_TIMEOUT);
  }

  async waitCanvas(pngFile, what, timeout) {
    const deadline = Date.now() + timeout;
    let diff;
    for (;;) {
      diff = await this.canvasDiff(pngFile);
      if (diff.count === 0) return;
      if (Date.now() > deadline) break;
      await sleep(100);
    }
    throw new Error(`the canvas never showed ${what} within ${timeout} ms: ${diff.count} ` +
      `pixels differ, the first ${JSON.stringify(diff.first)}`);
  }

  // How two PNG files (or the canvas, for null) differ, compared inside the page: the count of
  // differing pixels and the first.
  pictureDiff(pngFile, otherPng = null) {
    const read = (file) => (file === null ? null : fs.readFileSync(file).toString('base64'));
    return this.page.evaluate(async (want64, have64, width, height) => {
      const pixels = async (png) => {
        if (png === null) {
          return document.getElementById('screen').getContext('2d')
            .getImageData(0, 0, width, height).data;
        }
        const image = new Image();
        image.src = `data:image/png;base64,${png}`;
        await image.decode();
        if (image.naturalWidth !== width || image.naturalHeight !== height) {
          throw new Error(`a picture of ${image.naturalWidth}x${image.naturalHeight}`);
        }
        const scratch = new OffscreenCanvas(width, height).getContext('2d');
        scratch.drawImage(image, 0, 0);
        return scratch.getImageData(0, 0, width, height).data;
      };
      const want = await pixels(want64);
      const have = await pixels(have64);
      let count = 0;
      let first = null;
      for (let i = 0; i < want.length; i += 4) {
        if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) {
          if (first === null) {
            first = { x: (i / 4) % width, y: Math.floor(i / 4 / width),
                      have: [...have.slice(i, i + 3)], want: [...want.slice(i, i + 3)] };
          }
          ++count;
        }
      }
      return { count, first };
    }, read(pngFile), read(otherPng), WIDTH, HEIGHT);
  }

  // A tap (touch) or a click in the middle of the canvas as it is shown.
  async tapCanvas() {
    const box = await (await this.page.$('#screen')).boundingBox();
    const x = box.x + box.width / 2;
    const y = box.y + box.height / 2;
    if (this.page.viewport().hasTouch) await this.page.touchscreen.tap(x, y);
    else await this.page.mouse.click(x, y);
  }

  // The elements shown that reach beyond the viewport's width, and whether the page scrolls
  // sideways. What is not shown is left out: the terminal under the canvas, and what is put off
  // screen on purpose (the terminal's hidden input and measuring element, the live regions a
  // screen reader reads). What lies inside an element that scrolls sideways by itself (the
  // zoomed picture, a wide table) is reached by scrolling that element, which is held to the
  // viewport like the rest.
  overflow() {
    return this.page.evaluate(() => {
      const width = document.documentElement.clientWidth;
      const outside = [];
      const scrolledInside = (element) => {
        for (let up = element.parentElement; up && up !== document.body; up = up.parentElement) {
          if (['auto', 'scroll'].includes(getComputedStyle(up).overflowX)) return true;
        }
        return false;
      };
      for (const element of document.body.querySelectorAll('*')) {
        if (element.closest('.xterm-helpers, .live-region, .visually-hidden')) continue;
        if (scrolledInside(element)) continue;
        const box = element.getBoundingClientRect();
        if (box.width === 0 || box.height === 0) continue;
        if (getComputedStyle(element).visibility === 'hidden') continue; // not shown
        if (box.left < -0.5 || box.right > width + 0.5) {
          outside.push(`${element.tagName.toLowerCase()}#${element.id}.${element.className} ` +
            `${box.left.toFixed(1)}..${box.right.toFixed(1)}`);
        }
      }
      return { outside, scrollsSideways: document.documentElement.scrollWidth > width,
               width };
    });
  }

  accessibilityViolations(modules) {
    return accessibilityViolations(this.page, modules);
  }

  // The texts of the accessibility tree, as a screen reader is given them, in order.
  async accessibleTexts() {
    const tree = await this.page.accessibility.snapshot({ interestingOnly: false });
    const texts = [];
    const walk = (node) => {
      if (!node) return;
      for (const field of ['name', 'value', 'description']) {
        if (typeof node[field] === 'string' && node[field].trim() !== '') {
          texts.push(`${node.role}: ${node[field].trim()}`);
        }
      }
      for (const child of node.children || []) walk(child);
    };
    walk(tree);
    return texts;
  }

  // The splash is complete once its red prompt is drawn, which comes after the sweep.
  waitSplashPrompt(timeout = 10000) {
    return this.waitFor('the splash prompt', () => {
      const pixels = document.getElementById('screen').getContext('2d')
        .getImageData(270, 400, 104, 8).data;
      for (let i = 0; i < pixels.length; i += 4) {
        if (pixels[i] === 0xAA && pixels[i + 1] === 0 && pixels[i + 2] === 0) return true;
      }
      return false;
    }, timeout);
  }
}

// axe-core's serious and critical findings on `page` under WCAG 2 A and AA, as "rule: target"
// lines; axe-core from the page's npm packages (`modules`).
async function accessibilityViolations(page, modules) {
  if (!(await page.evaluate(() => typeof window.axe !== 'undefined'))) {
    await page.addScriptTag({ path: path.join(path.resolve(modules), 'axe-core', 'axe.min.js') });
  }
  const result = await page.evaluate(() => window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa'] },
  }).then((r) => r.violations.map((v) => ({ id: v.id, impact: v.impact,
                                           targets: v.nodes.map((n) => n.target.join(' ')) }))));
  return result.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.targets.join(', ')}`);
}

// The command line of a script of cases: `--cases` prints the names of `cases`, one a line
// (CTest's list of them); else `--NAME VALUE` options, each of `required` among them, then the
// name of the case, which `runOne(check, opts)` runs (opts: the options by name, and `case`). The
// status is 1 if the case fails.
function runCaseFromCommandLine(cases, required, runOne) {
  const main = async () => {
    const args = process.argv.slice(2);
    if (args[0] === '--cases') {
      console.log(Object.keys(cases).join('\n'));
      return;
    }
    requireTexts();
    const named = {};
    while (args.length > 1 && args[0].startsWith('--')) named[args.shift().slice(2)] = args.shift();
    for (const name of required) {
      if (!named[name]) throw new Error(`--${name} is required`);
    }
    const opts = { ...named, case: args[0] };
    const check = cases[opts.case];
    if (!check) throw new Error(`no case ${opts.case}; cases: ${Object.keys(cases).join(' ')}`);
    const started = Date.now();
    await runOne(check, opts);
    console.log(`${opts.case}: passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  };
  main().catch((error) => {
    console.error(error);
    process.exitCode = 1;
  });
}

module.exports = { serve, withBrowser, sleep, PageRun, PROMPT_ROWS, PROMPTS, TEXTS, WIDTH, HEIGHT,
  CURVES_TIMEOUT, PHONE, zoomed, accessibilityViolations, runCaseFromCommandLine };

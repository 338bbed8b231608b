// The page in Debian's Chromium, headless, driven by puppeteer-core: a static server for the
// site folder, the browser, and what a user does on the page (typing into the terminal, keys on
// the canvas) with what the tests read back (the terminal's rows, the canvas's pixels, the end).
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const CHROMIUM = process.env.DAMPPLOT_CHROMIUM || '/usr/bin/chromium';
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

// The screen rows (from 1) of the dialogue's prompts; each answer is typed on the row below.
const PROMPT_ROWS = [6, 8, 13, 15, 17, 19];
const PROMPTS = [
  'Podaj poczatkowa wartosc przedzialu a:',
  'Podaj koncowa wartosc przedzialu b:',
  'Podaj A:',
  'Podaj a:',
  'Podaj b:',
  'Podaj c:',
];

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// The real path of what `name` (a decoded URL path) names in the folder `root` (a real path),
// if that is a regular file inside it; else null: a link that leads out of the folder, a
// folder, a device or a pipe, a missing file. "/" is the folder's index.html.
function siteFile(root, name) {
  const relative = name === '/' ? 'index.html' : path.normalize(name);
  try {
    const real = fs.realpathSync(path.join(root, relative));
    return real.startsWith(root + path.sep) && fs.statSync(real).isFile() ? real : null;
  } catch (error) {
    return null; // missing, a dangling link, a NUL in the name
  }
}

// Serves `site` on 127.0.0.1 at a free port; resolves to { url, close }. A request the server
// cannot make sense of (a malformed escape) is answered 400, not left to end the process.
function serve(site) {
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
    const file = siteFile(root, name);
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

async function launch(puppeteer) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'dampplot-chromium-'));
  const args = [...CHROMIUM_FLAGS];
  // The sandbox cannot start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args,
  });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Serves `site`, starts the browser, and runs `body(browser, url)`; everything ends with it.
async function withBrowser(modules, site, body) {
  const puppeteer = require(path.join(path.resolve(modules), 'puppeteer-core'));
  const server = await serve(path.resolve(site));
  try {
    const chromium = await launch(puppeteer);
    try {
      return await body(chromium.browser, server.url);
    } finally {
      await chromium.close();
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

  static async open(browser, url) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 700 });
    const errors = [];
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(url);
    const run = new PageRun(page);
    run.errors = errors;
    return run;
  }

  // The terminal's 25 rows as the page shows them, trailing blanks removed.
  rows() {
    return this.page.evaluate(() => [...document.querySelectorAll('.xterm-rows > div')]
      .map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()));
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

  waitRow(row, text, timeout = 10000) {
    return this.waitFor(`row ${row} to read ${JSON.stringify(text)}`, (r, t) => {
      const rows = [...document.querySelectorAll('.xterm-rows > div')];
      return rows.length >= r && rows[r - 1].textContent.replace(/\u00a0/g, ' ').trimEnd() === t;
    }, timeout, row, text);
  }

  // Waits for prompt `index` (0..5), types `text` on the row below, checks the echo and ends
  // the line with Enter.
  async answer(index, text) {
    const row = PROMPT_ROWS[index];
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
    const data = fs.readFileSync(pngFile).toString('base64');
    return this.page.evaluate(async (png, width, height) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png}`;
      await image.decode();
      const scratch = new OffscreenCanvas(width, height).getContext('2d');
      scratch.drawImage(image, 0, 0);
      const want = scratch.getImageData(0, 0, width, height).data;
      const have = document.getElementById('screen').getContext('2d')
        .getImageData(0, 0, width, height).data;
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
    }, data, WIDTH, HEIGHT);
  }

  // Waits until the canvas shows the picture; fails with the last difference.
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

module.exports = { serve, withBrowser, sleep, PageRun, PROMPT_ROWS, PROMPTS, WIDTH, HEIGHT };

// The page in Firefox ESR, headless, driven by puppeteer-core over WebDriver BiDi: the typical
// run on a desktop window and on a phone's 390x844 touch screen, played as a user would (the six
// values typed, a key for the splash and one for the end) and read back with the probes the
// WebKit cases use too (page_probes.js). The dialogue reads as on the desktop, the splash and the
// finished plot equal dampplot-png's pictures, and on the phone nothing lies outside the
// viewport's width at any phase. At the end, axe-core is run with the samples' table shown and
// while the plot is explored.
//
//   node firefox_cases.cjs --site DIR --modules DIR --png-tool PATH --desktop PATH --python PATH
//                          --work DIR CASE
//   node firefox_cases.cjs --cases     (the cases' names, one a line: CTest's list of them)
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');

const { withBrowser, sleep, PROMPTS, TEXTS, CURVES_TIMEOUT, accessibilityViolations,
  runCaseFromCommandLine } = require('./browser.cjs');
const { reference, desktopRows, sampleTable } = require('./references.cjs');

const PROBES = fs.readFileSync(path.join(__dirname, 'page_probes.js'), 'utf8');
const TYPICAL = ['0', '10', '2', '0.5', '0', '3'];
const DESKTOP = { width: 1000, height: 700 };
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const STEP_TIMEOUT = 10000;
const POLL_MS = 50;
const CANVAS_POLL_MS = 100;

// The page with the probes loaded, and what a visitor does on it.
class ProbedPage {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(error.message));
  }

  static async open(browser, url, viewport) {
    const probed = new ProbedPage(await browser.newPage());
    await probed.page.setViewport(viewport);
    await probed.page.goto(url);
    await probed.page.evaluate(PROBES);
    return probed;
  }

  probe(name, ...args) {
    return this.page.evaluate((n, a) => window.dampplotProbes[n](...a), name, args);
  }

  // Polls `test` (an async function of nothing) until it gives something other than a false
  // value; fails with `what` and the terminal's rows.
  async until(what, test, timeout = STEP_TIMEOUT, every = POLL_MS) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const value = await test();
      if (value) return value;
      if (Date.now() > deadline) break;
      await sleep(every);
    }
    const rows = await this.probe('rows').catch(() => []);
    throw new Error(`timed out after ${timeout} ms waiting for ${what}; phase ` +
      `${JSON.stringify(await this.probe('phase').catch(() => null))}; terminal:\n` +
      `${rows.join('\n')}\npage errors: ${this.errors}`);
  }

  // Waits for prompt `index` (0..5), types `text`, checks its echo on the row below and, unless
  // told not to, ends the line with Enter.
  async answer(index, text, { enter = true } = {}) {
    const row = await this.until(`the prompt ${JSON.stringify(PROMPTS[index])}`, async () => {
      const found = await this.probe('rowReading', PROMPTS[index]);
      return found >= 0 && found + 1;
    });
    await this.page.keyboard.type(text);
    await this.until(`the echo ${JSON.stringify(text)}`,
      async () => (await this.probe('rows'))[row] === text);
    if (enter) await this.page.keyboard.press('Enter');
  }

  untilMode(mode, timeout = STEP_TIMEOUT) {
    return this.until(`the page's mode ${mode}`,
      async () => (await this.probe('phase')).mode === mode, timeout);
  }

  async untilCanvas(pngFile, what, timeout) {
    const png = fs.readFileSync(pngFile).toString('base64');
    let diff = null;
    try {
      await this.until(what, async () => {
        diff = await this.probe('canvasDiff', png);
        return diff.count === 0;
      }, timeout, CANVAS_POLL_MS);
    } catch (error) {
      throw new Error(`the canvas never showed ${what}: ${diff && diff.count} pixels differ, ` +
        `the first ${JSON.stringify(diff && diff.first)}\n${error.message}`);
    }
  }

  // A key where the program waits for one (the splash, the end). Firefox's BiDi keyboard in the
  // pinned puppeteer knows the space bar as ' ', not 'Space'.
  key() {
    return this.page.keyboard.press(' ');
  }

  async nothingOutsideWidth(phase) {
    const found = await this.probe('outsideWidth');
    assert.ok(found.outside.length === 0 && found.scrollWidth <= found.width,
      `at ${phase}, the page is wider than its ${found.width} px viewport: scrolls to ` +
      `${found.scrollWidth} px; outside: ${found.outside.join('; ') || 'none'}`);
  }
}

// The typical run from the first prompt to the end; `atPhase(name)` is called at the dialogue,
// the splash, the finished plot and the end. Returns the curves' duration in ms.
async function typicalRun(run, opts, atPhase) {
  await run.answer(0, TYPICAL[0], { enter: false });
  await atPhase('the first answer typed');
  await run.page.keyboard.press('Enter');
  for (let i = 1; i < TYPICAL.length - 1; ++i) await run.answer(i, TYPICAL[i]);
  await run.answer(TYPICAL.length - 1, TYPICAL[TYPICAL.length - 1], { enter: false });
  await atPhase('the dialogue typed');
  const dialogue = await run.probe('rows');
  await run.page.keyboard.press('Enter');

  await run.untilMode('graphics');
  await run.until('the splash prompt', () => run.probe('splashPromptShown'));
  await run.untilCanvas(reference(opts, TYPICAL, 'splash'), 'the splash', 2000);
  await atPhase('the splash');
  await run.probe('forgetPaints');
  await run.key();
  // The canvas is read once the curves are done (the program waits for the key, and nothing
  // has been painted for a second): reading it while they are drawn would slow them.
  const curves = await run.until('the last stroke', async () => {
    const c = await run.probe('curves');
    return c && c.quietMs > 1000 && c;
  }, CURVES_TIMEOUT);
  await run.untilCanvas(reference(opts, TYPICAL, 'plot'), 'the plot', 2000);
  await atPhase('the finished plot');
  await run.key();
  await run.untilMode('ended');
  assert.equal((await run.probe('phase')).status, 0);
  await atPhase('the end');
  return { dialogue, curves };
}

const CASES = {
  // On a desktop window: the dialogue's rows as the desktop program leaves them.
  async typical_run(run, opts) {
    const expected = desktopRows(opts, TYPICAL);
    const { dialogue, curves } = await typicalRun(run, opts, async () => {});
    // The desktop wrote "Graph Error" below the dialogue; everything above is the dialogue.
    assert.equal(expected[20], TEXTS.graph_error);
    assert.deepEqual(dialogue.slice(0, 20), expected.slice(0, 20));
    return curves;
  },

  // On a phone: everything within the screen's width, from the dialogue to the end.
  async phone_layout(run, opts) {
    await run.until('the first prompt', async () => (await run.probe('rowReading', PROMPTS[0])) >= 0);
    await run.nothingOutsideWidth('the first prompt');
    const { curves } = await typicalRun(run, opts, (phase) => run.nothingOutsideWidth(phase));
    return curves;
  },

  // At the end: axe-core finds nothing serious with the samples' table shown, nor while the
  // plot is explored, whose keys read out the samples as dampplot-png's table has them.
  async end_accessibility(run, opts) {
    const { curves } = await typicalRun(run, opts, async () => {});
    const axe = async (where) => assert.deepEqual(
      await accessibilityViolations(run.page, opts.modules), [], `axe ${where}`);
    await run.page.click('#show-samples');
    await run.until('the table', () => run.page.evaluate(() =>
      document.querySelectorAll('#samples tbody tr').length === 200));
    await axe('with the table shown');
    await run.page.click('#explore');
    await run.page.keyboard.press('ArrowRight');
    await run.page.keyboard.press('ArrowDown');
    const [x, , f2] = sampleTable(opts, TYPICAL)[1];
    const expected = `f2, sample 2 of 200: x = ${x}, f2 = ${f2}`;
    await run.until(`the readout ${expected}`, () => run.page.evaluate((text) =>
      document.getElementById('readout').textContent === text, expected));
    await axe('while exploring');
    return curves;
  },
};

const VIEWPORTS = { typical_run: DESKTOP, phone_layout: PHONE, end_accessibility: DESKTOP };

runCaseFromCommandLine(CASES, ['site', 'modules', 'png-tool', 'desktop', 'python', 'work'],
  (check, opts) => withBrowser(opts.modules, opts.site, async (browser, url) => {
    const run = await ProbedPage.open(browser, url, VIEWPORTS[opts.case]);
    const curves = await check(run, opts);
    assert.deepEqual(run.errors, [], 'errors on the page');
    console.log(`${opts.case}: the curves took ${(curves.ms / 1000).toFixed(3)} s ` +
      `(${curves.strokePaints} paints)`);
  }, { engine: 'firefox' }));

// The browser page, end to end: each case opens the page in headless Chromium, plays one run
// as a user would and checks what the page shows against the desktop program and against
// dampplot-png's pictures of the same run.
//
//   node page_cases.cjs --site DIR --modules DIR --png-tool PATH --desktop PATH --python PATH
//                       --work DIR CASE
'use strict';

const assert = require('assert/strict');
const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const { withBrowser, sleep, PageRun, PROMPT_ROWS, PROMPTS, WIDTH, HEIGHT } = require('./browser.cjs');

const TYPICAL = ['0', '10', '2', '0.5', '0', '3'];
const CURVES_TIMEOUT = 20000; // the three curves take about 8.4 s
// Palette colours of the curves as the canvas shows them: light green, red, yellow.
const CURVE_COLOURS = [[0x55, 0xFF, 0x55], [0xAA, 0x00, 0x00], [0xFF, 0xFF, 0x55]];

function options() {
  const args = process.argv.slice(2);
  const named = {};
  while (args.length > 1 && args[0].startsWith('--')) named[args.shift().slice(2)] = args.shift();
  for (const name of ['site', 'modules', 'png-tool', 'desktop', 'python', 'work']) {
    if (!named[name]) throw new Error(`--${name} is required`);
  }
  return { ...named, case: args[0] };
}

// dampplot-png's picture of the run with these values: the finished plot or the splash.
function reference(opts, values, what) {
  fs.mkdirSync(opts.work, { recursive: true });
  const file = path.join(opts.work, `reference-${values.join('_')}-${what}.png`);
  const [start, end, A, a, b, c] = values;
  execFileSync(opts['png-tool'], ['--start', start, '--end', end, '-A', A, '-a', a, '-b', b,
    '-c', c, '-o', file, ...(what === 'splash' ? ['--splash'] : [])], { timeout: 30000 });
  return file;
}

// The desktop program's terminal after the same dialogue (it ends there with "Graph Error",
// having no display).
function desktopRows(opts, values) {
  const script = path.join(__dirname, 'desktop_transcript.py');
  const out = execFileSync(opts.python, [script, opts.desktop, ...values], { timeout: 30000 });
  return JSON.parse(out).rows;
}

// The run after a dialogue with `values`: the splash and the finished plot equal dampplot-png's
// pictures, and the last key ends the run with status 0, back on a blank terminal.
async function showsPictures(run, opts, values) {
  await run.waitMode('graphics');
  await run.waitSplashPrompt();
  await run.waitCanvas(reference(opts, values, 'splash'), 'the splash', 2000);
  await run.page.keyboard.press('Space');
  await run.waitCanvas(reference(opts, values, 'plot'), 'the plot', CURVES_TIMEOUT);
  await run.page.keyboard.press('Space');
  const end = await run.exitStatus();
  assert.equal(end.status, 0);
  assert.equal(await run.canvasShown(), false, 'the terminal is back');
  await run.waitFor('the terminal to be blank', () => [...document.querySelectorAll('.xterm-rows > div')]
    .every((row) => row.textContent.trim() === ''), 5000);
}

// The set of curve pixels in the plot area, as a mask, and its size.
function curvePixels(run) {
  return run.page.evaluate((colours, width, height) => {
    const pixels = document.getElementById('screen').getContext('2d')
      .getImageData(0, 0, width, height).data;
    const mask = [];
    for (let y = 20; y <= 420; ++y) {
      for (let x = 140; x <= 600; ++x) {
        const i = (y * width + x) * 4;
        if (colours.some(([r, g, b]) => pixels[i] === r && pixels[i + 1] === g &&
                                         pixels[i + 2] === b)) {
          mask.push(y * width + x);
        }
      }
    }
    return mask;
  }, CURVE_COLOURS, WIDTH, HEIGHT);
}

// Types `text` at the first prompt, then Ctrl+C; returns the row it was typed on.
async function breakWhileTyping(run, text) {
  const row = PROMPT_ROWS[0] + 1;
  await run.waitRow(row - 1, 'Podaj poczatkowa wartosc przedzialu a:');
  await run.page.keyboard.type(text);
  await run.waitRow(row, text);
  await run.ctrl('KeyC');
  return row;
}

const CASES = {
  // The typical run typed into the terminal: the dialogue reads as on the desktop, and the
  // screens are the pictures of the same run.
  async typical_run(run, opts) {
    const expected = desktopRows(opts, TYPICAL);
    await run.answerAll(TYPICAL);
    await run.waitMode('graphics');
    // The desktop wrote "Graph Error" below the dialogue; everything above is the dialogue.
    assert.equal(expected[20], 'Graph Error');
    const rows = await run.page.evaluate(() => [...document.querySelectorAll('.xterm-rows > div')]
      .map((row) => row.textContent.replace(/\u00a0/g, ' ').trimEnd()));
    assert.deepEqual(rows.slice(0, 20), expected.slice(0, 20));
    assert.deepEqual(rows.slice(20), ['', '', '', '', '']);
    await showsPictures(run, opts, TYPICAL);
  },

  // The line editor's keys as the page's terminal sends them: Backspace, Esc and Ctrl+F edit the
  // answers, and the run takes the edited values.
  async editing_keys(run, opts) {
    const keys = run.page.keyboard;
    const typeAt = async (index, steps) => {
      await run.waitRow(PROMPT_ROWS[index], PROMPTS[index]);
      for (const [step, shown] of steps) {
        if (step === 'Ctrl+F') await run.ctrl('KeyF');
        else if (step.length > 1) await keys.press(step);
        else await keys.type(step);
        await run.waitRow(PROMPT_ROWS[index] + 1, shown);
      }
      await keys.press('Enter');
    };
    await typeAt(0, [['0', '0']]);
    await typeAt(1, [['1', '1'], ['9', '19'], ['Backspace', '1'], ['0', '10']]);
    await typeAt(2, [['5', '5'], ['Escape', ''], ['2', '2']]);
    await typeAt(3, [['0', '0'], ['.', '0.'], ['5', '0.5'], ['Escape', ''], ['Ctrl+F', '0.5']]);
    await typeAt(4, [['0', '0']]);
    await typeAt(5, [['3', '3']]);
    await showsPictures(run, opts, TYPICAL);
  },

  // An interval wholly below zero: the vertical axis right of the frame.
  async negative_interval(run, opts) {
    const values = ['-10', '-0.5', '2', '0.5', '0', '3'];
    await run.answerAll(values);
    await showsPictures(run, opts, values);
  },

  // An interval entered backwards.
  async reversed_interval(run, opts) {
    const values = ['10', '0', '2', '0.5', '0', '3'];
    await run.answerAll(values);
    await showsPictures(run, opts, values);
  },

  async not_a_number(run) {
    await run.answer(0, '1.5x');
    const end = await run.exitStatus();
    assert.equal(end.status, 106);
    // The terminal shows what was written at its next frame, perhaps after the status.
    await run.waitRow(PROMPT_ROWS[0] + 2, 'Runtime error 106 at ReadParameters.');
    assert.equal(await run.canvasShown(), false);
  },

  // A run-time error in the plot ends in graphics mode; the page shows its message.
  async zero_amplitude(run) {
    await run.answerAll(['0', '10', '0', '0.5', '0', '3']);
    await run.waitMode('graphics');
    await run.waitSplashPrompt();
    await run.page.keyboard.press('Space');
    const end = await run.exitStatus();
    assert.equal(end.status, 200);
    assert.equal(end.message, 'Runtime error 200 at DrawPlotScreen.');
    assert.equal(await run.canvasShown(), true, 'the run ends in graphics mode');
  },

  async ctrl_c_while_typing(run) {
    const row = await breakWhileTyping(run, '12');
    const end = await run.exitStatus();
    assert.equal(end.status, 255);
    await run.waitRow(row, '12^C');
  },

  // Ctrl+Pause on the canvas is the break: "^C" is written to the (hidden) terminal.
  async ctrl_pause_at_splash(run) {
    await run.answerAll(TYPICAL);
    await run.waitSplashPrompt();
    await run.ctrl('Pause');
    const end = await run.exitStatus();
    assert.equal(end.status, 255);
    assert.equal(end.message, '^C');
  },

  // F1 gives two codes: the splash takes the 0, and its scan code ends the final wait as soon
  // as the curves are drawn, with no other key.
  async two_code_key_at_splash(run) {
    await run.answerAll(TYPICAL);
    await run.waitSplashPrompt();
    await run.page.keyboard.press('F1');
    const end = await run.exitStatus(CURVES_TIMEOUT);
    assert.equal(end.status, 0);
  },

  // The curves appear stroke by stroke: samples taken while they are drawn hold a growing set
  // of curve pixels, each sample containing the one before.
  async stroke_by_stroke(run, opts) {
    await run.answerAll(TYPICAL);
    await run.waitSplashPrompt();
    await run.page.keyboard.press('Space');
    const samples = [];
    for (let i = 0; i < 12; ++i) {
      samples.push(await curvePixels(run));
      await sleep(600);
    }
    await run.waitCanvas(reference(opts, TYPICAL, 'plot'), 'the plot', CURVES_TIMEOUT);
    samples.push(await curvePixels(run));
    const sizes = samples.map((mask) => mask.length);
    for (let i = 1; i < samples.length; ++i) {
      const now = new Set(samples[i]);
      const lost = samples[i - 1].filter((pixel) => !now.has(pixel));
      assert.equal(lost.length, 0, `sample ${i} lost curve pixels; sizes ${sizes}`);
    }
    const growing = sizes.filter((size, i) => i > 0 && size > sizes[i - 1]).length;
    const final = sizes[sizes.length - 1];
    const partial = sizes.filter((size) => size > 0 && size < final).length;
    assert.ok(growing >= 8, `the curve pixels grew in only ${growing} samples: ${sizes}`);
    assert.ok(partial >= 8, `only ${partial} samples show a part of the curves: ${sizes}`);
  },

  // A host that lacks the program's .wasm: the terminal says so instead of staying blank.
  async program_not_found(run, opts, browser, url) {
    const page = await browser.newPage();
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      if (request.url().endsWith('/dampplot.wasm')) {
        request.respond({ status: 404, body: '' });
      } else {
        request.continue();
      }
    });
    await page.goto(url);
    const broken = new PageRun(page);
    await broken.waitMode('failed');
    await broken.waitRow(1, 'dampplot could not start: dampplot.wasm: 404');
  },

  // "Run again" starts a fresh run: nothing of the last one is left, not even the line the
  // editor would bring back with Ctrl+F.
  async run_again(run) {
    const row = await breakWhileTyping(run, '12');
    assert.equal((await run.exitStatus()).status, 255);
    await run.page.click('#again');
    await run.waitRow(row - 1, 'Podaj poczatkowa wartosc przedzialu a:');
    assert.equal(await run.page.evaluate(() => document.getElementById('end').hidden), true);
    await run.ctrl('KeyF');
    await run.page.keyboard.type('x');
    await run.waitRow(row, 'x');
    await run.page.keyboard.press('Enter');
    const end = await run.exitStatus();
    assert.equal(end.status, 106);
    await run.waitRow(row + 1, 'Runtime error 106 at ReadParameters.');
    const rows = await run.rows();
    assert.ok(!rows.some((text) => text.includes('^C')), `the last run's screen is left:\n${rows}`);
  },
};

async function main() {
  const opts = options();
  const check = CASES[opts.case];
  if (!check) throw new Error(`no case ${opts.case}; cases: ${Object.keys(CASES).join(' ')}`);
  const started = Date.now();
  await withBrowser(opts.modules, opts.site, async (browser, url) => {
    const run = await PageRun.open(browser, url);
    await check(run, opts, browser, url);
    assert.deepEqual(run.errors, [], 'errors on the page');
  });
  console.log(`${opts.case}: passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});

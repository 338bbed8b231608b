// The end of a run on the page, in headless Chromium: the samples as a table and as the saved
// text, both dampplot-png --table's; the kept plot explored by keys, pointer and touch, read back
// from the accessibility tree, with its cursor on a layer of its own; the curve heard, as what
// the page sets on the oscillator; the picture zoomed and moved on a phone; axe-core on all of it.
//
//   node end_panel_cases.cjs --site DIR --modules DIR --png-tool PATH --desktop PATH
//                            --python PATH --icon PATH --work DIR CASE
//   node end_panel_cases.cjs --cases      (the cases' names, one a line: CTest's list of them)
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');

const { withBrowser, sleep, PageRun, WIDTH, HEIGHT, PHONE, CURVES_TIMEOUT,
  runCaseFromCommandLine } = require('./browser.cjs');
const { reference, tableText, sampleTable, tableNotes } = require('./references.cjs');

const TYPICAL = ['0', '10', '2', '0.5', '0', '3'];
const LINK_NAMES = ['start', 'end', 'A', 'a', 'b', 'c'];
// The cursor's colours on its layer, and the curves' on the picture (green, red, yellow).
const LINE_RGB = [0x55, 0xFF, 0xFF];
const MARK_RGB = [0xFF, 0x55, 0xFF];
const CURVE_RGB = [[0x55, 0xFF, 0x55], [0xAA, 0x00, 0x00], [0xFF, 0xFF, 0x55]];

function linkTo(url, values) {
  return `${url}?${values.map((value, i) => `${LINK_NAMES[i]}=${encodeURIComponent(value)}`)
    .join('&')}`;
}

// A key where the run waits for one, or a tap on a touch screen.
async function go(run) {
  if (run.page.viewport().hasTouch) await run.tapCanvas();
  else await run.page.keyboard.press('Space');
}

// How the runs of these cases end: a key at the splash and one at the finished plot; a key at the
// splash and a run-time error in the plot; the break at the splash.
const ENDINGS = {
  finished: async (run) => {
    await run.waitPhase('ShowSplash');
    await run.waitSplashPrompt();
    await go(run);
    await run.waitPhase('ReadKey', CURVES_TIMEOUT);
    await go(run);
  },
  error_in_plot: async (run) => {
    await run.waitPhase('ShowSplash');
    await run.waitSplashPrompt();
    await go(run);
  },
  stopped_at_splash: async (run) => {
    await run.waitPhase('ShowSplash');
    await run.waitSplashPrompt();
    await run.ctrl('Pause');
  },
};

// A page whose link types `values`, played to its end; resolves to it once the end is shown.
async function runToEnd(browser, url, values, ending, { screen, beforeLoad } = {}) {
  const run = await PageRun.open(browser, linkTo(url, values), screen, beforeLoad);
  await ENDINGS[ending](run);
  run.end = await run.exitStatus();
  return run;
}

// Which of the end panel's controls are shown, by id.
function controlsShown(run) {
  return run.page.evaluate(() => Object.fromEntries([...document.querySelectorAll('#end button')]
    .map((button) => [button.id, !button.hidden && button.offsetParent !== null])));
}

// The texts of an element's accessibility subtree, as a screen reader is given them.
async function accessibleText(run, selector) {
  const root = await run.page.$(selector);
  const tree = await run.page.accessibility.snapshot({ root, interestingOnly: false });
  const texts = [];
  const walk = (node) => {
    if (node.role === 'StaticText' && node.name) texts.push(node.name);
    for (const child of node.children || []) walk(child);
  };
  if (tree) walk(tree);
  return { role: tree && tree.role, name: tree && tree.name, text: texts.join('') };
}

// What the explorer's readout must say for `sample` (from 1) of curve `curve` (1 to 3).
function readoutFor(table, header, sample, curve) {
  const row = table[sample - 1];
  return `${header[curve]}, sample ${sample} of ${table.length}: ${header[0]} = ${row[0]}, ` +
    `${header[curve]} = ${row[curve]}`;
}

// The column and row where the curves draw a sample of the run with `values`: the plot's
// 460 x 400 pixels from (140, 20), the interval and the value range across them.
function vertexOf(values, notes, row, curve, sample) {
  const [start, end] = values.map(Number);
  const x = sample === 1 ? 140 : 140 + Math.trunc((Number(row[0]) - start) / (end - start) * 460);
  const least = Number(notes.YMin);
  const greatest = Number(notes.YMax);
  const y = 20 + Math.trunc((Number(row[curve]) - greatest) / (least - greatest) * 400);
  return { x, y };
}

// What the cursor's layer shows: the columns of its line, and the middle of its mark with
// whether a curve's pixel of the picture lies there (within a pixel: a later curve may cover
// the vertex); and whether the layer lies exactly over the picture.
function cursorShown(run) {
  return run.page.evaluate((line, mark, curves, width, height) => {
    const layer = document.getElementById('cursor');
    const picture = document.getElementById('screen');
    const same = (pixels, i, rgb) => pixels[i] === rgb[0] && pixels[i + 1] === rgb[1] &&
      pixels[i + 2] === rgb[2] && pixels[i + 3] === 255;
    const drawn = layer.getContext('2d').getImageData(0, 0, width, height).data;
    const columns = new Set();
    let left = width;
    let right = -1;
    let top = height;
    let bottom = -1;
    for (let i = 0; i < drawn.length; i += 4) {
      const x = (i / 4) % width;
      const y = Math.floor(i / 4 / width);
      if (same(drawn, i, line)) columns.add(x);
      if (same(drawn, i, mark)) {
        left = Math.min(left, x);
        right = Math.max(right, x);
        top = Math.min(top, y);
        bottom = Math.max(bottom, y);
      }
    }
    const a = layer.getBoundingClientRect();
    const b = picture.getBoundingClientRect();
    const over = Math.abs(a.left - b.left) < 0.5 && Math.abs(a.top - b.top) < 0.5 &&
      Math.abs(a.width - b.width) < 0.5 && Math.abs(a.height - b.height) < 0.5;
    if (right < 0) return { hidden: layer.hidden, columns: [...columns], mark: null, over };
    const middle = { x: (left + right) / 2, y: (top + bottom) / 2 };
    const pixels = picture.getContext('2d').getImageData(middle.x - 1, middle.y - 1, 3, 3).data;
    let onCurve = false;
    for (let i = 0; i < pixels.length; i += 4) {
      if (curves.some((rgb) => same(pixels, i, rgb))) onCurve = true;
    }
    return { hidden: layer.hidden, columns: [...columns], mark: middle, onCurve, over };
  }, LINE_RGB, MARK_RGB, CURVE_RGB, WIDTH, HEIGHT);
}

// The box of what `selector` names, once scrolled into the viewport (a control below it may
// have the focus), its top at the viewport's top if it is taller.
function inView(run, selector) {
  return run.page.evaluate((s) => {
    const element = document.querySelector(s);
    const tall = element.getBoundingClientRect().height > window.innerHeight;
    element.scrollIntoView({ block: tall ? 'start' : 'nearest', inline: 'nearest' });
    const r = element.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height };
  }, selector);
}

// Downloads land in `folder`; resolves to the file `name` once it is written.
async function allowDownloads(run, folder) {
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  const session = await run.page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: folder });
}

async function downloaded(folder, name) {
  const file = path.join(folder, name);
  for (let waited = 0; !fs.existsSync(file); waited += 100) {
    if (waited > 10000) throw new Error(`no ${name} in ${fs.readdirSync(folder)}`);
    await sleep(100);
  }
  await sleep(200); // the download renames its file once it is written
  return fs.readFileSync(file);
}

// Records what the page asks of Web Audio, run in the page before its scripts: the contexts
// made and closed, each value set on an oscillator's frequency and a panner's pan with its time,
// and the start of every buffer played (the ticks).
function recordAudio() {
  const record = { contexts: 0, closed: 0, params: [], ticks: [] };
  window.audioRecord = record;
  const Original = window.AudioContext;
  window.AudioContext = class extends Original {
    constructor(...args) {
      super(...args);
      record.contexts += 1;
    }
  };
  const close = Original.prototype.close;
  Original.prototype.close = function closed(...args) {
    record.closed += 1;
    return close.apply(this, args);
  };
  const tagged = (method, param, name) => {
    const make = BaseAudioContext.prototype[method];
    BaseAudioContext.prototype[method] = function made(...args) {
      const node = make.apply(this, args);
      node[param].recordedAs = name;
      return node;
    };
  };
  tagged('createOscillator', 'frequency', 'frequency');
  tagged('createStereoPanner', 'pan', 'pan');
  const setValueAtTime = AudioParam.prototype.setValueAtTime;
  AudioParam.prototype.setValueAtTime = function set(value, time) {
    if (this.recordedAs) record.params.push({ param: this.recordedAs, value, time });
    return setValueAtTime.call(this, value, time);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function started(when, ...rest) {
    record.ticks.push(when);
    return start.call(this, when, ...rest);
  };
}

const CASES = {
  // The table and the saved text are dampplot-png --table's for a finished run, one with a
  // run-time error in the plot and one stopped at the splash; a run that computed nothing
  // offers neither.
  async samples_table(opts, browser, url) {
    const runs = [
      { values: TYPICAL, ending: 'finished', status: 0 },
      { values: ['0', '10', '0', '0.5', '0', '3'], ending: 'error_in_plot', status: 200 },
      { values: ['10', '0', '2', '0.5', '0', '3'], ending: 'stopped_at_splash', status: 255 },
    ];
    const downloads = path.join(opts.work, 'downloads');
    for (const { values, ending, status } of runs) {
      const what = `${ending} (${values.join(' ')})`;
      const ended = await runToEnd(browser, url, values, ending);
      assert.equal(ended.end.status, status, what);
      const shown = await controlsShown(ended);
      assert.equal(shown['show-samples'] && shown['save-table'], true,
        `${what}: ${JSON.stringify(shown)}`);
      await ended.page.click('#show-samples');
      const table = await ended.page.evaluate(() => {
        const element = document.querySelector('#samples table');
        const cells = (row) => [...row.cells];
        return {
          shown: !document.getElementById('samples').hidden,
          expanded: document.getElementById('show-samples').getAttribute('aria-expanded'),
          caption: element.caption.textContent,
          header: cells(element.tHead.rows[0]).map((cell) => cell.textContent),
          headerScopes: cells(element.tHead.rows[0]).map((cell) => `${cell.tagName} ${cell.scope}`),
          rows: [...element.tBodies[0].rows]
            .map((row) => cells(row).map((cell) => cell.textContent)),
          rowHeaders: [...element.tBodies[0].rows].every((row) =>
            row.cells[0].tagName === 'TH' && row.cells[0].scope === 'row'),
        };
      });
      assert.equal(table.shown, true, what);
      assert.equal(table.expanded, 'true', what);
      const [start, end, A, a, b, c] = values;
      assert.ok(table.caption.includes(`A=${A}, a=${a}, b=${b}, c=${c}, x from ${start} to ${end}`),
        `${what}: the caption ${table.caption}`);
      assert.deepEqual(table.header, tableNotes(opts, values).header, what);
      assert.deepEqual(table.headerScopes, ['TH col', 'TH col', 'TH col', 'TH col'], what);
      assert.deepEqual(table.rows, sampleTable(opts, values), what);
      assert.equal(table.rowHeaders, true, `${what}: x heads each row`);
      await allowDownloads(ended, downloads);
      await ended.page.click('#save-table');
      const saved = await downloaded(downloads, `dampplot-${values.join('_')}.tsv`);
      assert.equal(saved.toString('latin1'), tableText(opts, values), `${what}: the saved table`);
      await ended.page.click('#show-samples');
      assert.equal(await ended.page.evaluate(() => document.getElementById('samples').hidden), true,
        `${what}: hidden again`);
      assert.deepEqual(ended.errors, [], `${what}: errors on the page`);
      await ended.page.close();
    }
    const junk = await PageRun.open(browser, `${url}?start=1.5x`);
    assert.equal((await junk.exitStatus()).status, 106);
    const shown = await controlsShown(junk);
    for (const id of ['show-samples', 'save-table', 'explore', 'listen']) {
      assert.equal(shown[id], false, `${id} after a run that computed nothing`);
    }
  },

  // Explore the plot: the focus on the picture, each key's move read from the accessibility
  // tree as the table has the sample, the cursor at the sample's vertex on its own layer, the
  // picture untouched; Esc leaves; the pointer reads the sample under it.
  async explore_keys(opts, browser, url) {
    const ended = await runToEnd(browser, url, TYPICAL, 'finished');
    assert.equal(ended.end.status, 0);
    const table = sampleTable(opts, TYPICAL);
    const { header, notes } = tableNotes(opts, TYPICAL);
    const plot = reference(opts, TYPICAL, 'plot');
    const shown = await controlsShown(ended);
    assert.equal(shown.explore, true, JSON.stringify(shown));
    assert.deepEqual(await cursorShown(ended).then((c) => c.hidden), true, 'no cursor yet');
    await ended.page.click('#explore');
    const focused = await ended.page.evaluate(() => ({ id: document.activeElement.id,
      role: document.activeElement.getAttribute('role') }));
    assert.deepEqual(focused, { id: 'screen', role: 'application' });
    const picture = await accessibleText(ended, '#screen');
    assert.match(picture.name,
      /^Plot of f\(x\)=.* Explore it by keys: Left and Right move one sample/);
    const live = await ended.page.evaluate(() => document.getElementById('readout')
      .getAttribute('aria-live'));
    assert.equal(live, 'polite');
    // Each key, and the sample (from 1) and curve it leads to.
    const moves = [
      [null, 1, 1], ['ArrowRight', 2, 1], ['ArrowRight', 3, 1], ['ArrowLeft', 2, 1],
      ['PageUp', 12, 1], ['PageDown', 2, 1], ['PageDown', 1, 1], ['ArrowLeft', 1, 1],
      ['End', 200, 1], ['ArrowRight', 200, 1], ['PageUp', 200, 1], ['ArrowDown', 200, 2],
      ['ArrowDown', 200, 3], ['ArrowDown', 200, 3], ['Home', 1, 3], ['PageUp', 11, 3],
      ['ArrowUp', 11, 2], ['ArrowUp', 11, 1], ['ArrowUp', 11, 1],
    ];
    for (const [key, sample, curve] of moves) {
      if (key) await ended.page.keyboard.press(key);
      const expected = readoutFor(table, header, sample, curve);
      let said = '';
      for (const started = Date.now(); said !== expected && Date.now() - started < 3000;) {
        said = (await accessibleText(ended, '#readout')).text;
        if (said !== expected) await sleep(50);
      }
      assert.equal(said, expected, `after ${key}`);
      const cursor = await cursorShown(ended);
      const vertex = vertexOf(TYPICAL, notes, table[sample - 1], curve, sample);
      assert.equal(cursor.hidden, false, `after ${key}: the cursor`);
      assert.equal(cursor.over, true, 'the layer lies over the picture');
      assert.equal(cursor.columns.length, 1, `after ${key}: one column of line ${cursor.columns}`);
      const near = (a, b) => Math.abs(a - b) <= 1;
      assert.ok(near(cursor.columns[0], vertex.x) && near(cursor.mark.x, vertex.x) &&
        near(cursor.mark.y, vertex.y), `after ${key}: the cursor at ${JSON.stringify(cursor)}, ` +
        `the vertex at ${JSON.stringify(vertex)}`);
      assert.equal(cursor.onCurve, true, `after ${key}: the mark is not on a curve`);
    }
    assert.equal((await ended.canvasDiff(plot)).count, 0, 'the picture is untouched');
    // The pointer over the picture reads the sample under it; the keys go on from there.
    const pointAt = async (x, y) => {
      const box = await inView(ended, '#screen');
      await ended.page.mouse.move(box.x + (x + 0.5) * box.width / WIDTH,
                                  box.y + (y + 0.5) * box.height / HEIGHT);
    };
    const readout = () => ended.page.evaluate(() => document.getElementById('readout').textContent);
    await pointAt(368, 300); // sample 100's column
    assert.equal(await readout(), readoutFor(table, header, 100, 1));
    await ended.page.keyboard.press('ArrowRight');
    assert.equal(await readout(), readoutFor(table, header, 101, 1));
    await ended.page.keyboard.press('Escape');
    assert.equal(await ended.page.evaluate(() => document.activeElement.id), 'explore');
    assert.equal((await cursorShown(ended)).hidden, true, 'Esc hides the cursor');
    assert.equal(await readout(), '');
    await pointAt(484, 100); // sample 150's
    assert.equal(await readout(), readoutFor(table, header, 150, 1));
    assert.deepEqual((await cursorShown(ended)).columns.length, 1);
    await pointAt(60, 300); // left of the plot area
    assert.equal(await readout(), '');
    assert.equal((await cursorShown(ended)).hidden, true);
    assert.equal((await ended.canvasDiff(plot)).count, 0, 'the picture is untouched');
    assert.deepEqual(ended.errors, [], 'errors on the page');
  },

  // Listen: nothing sounds before it is asked; then the curve being explored (f2 here) as one
  // oscillator whose frequencies follow the samples on a geometric scale from 200 Hz at the
  // range's bottom to 1000 Hz at its top, 200 of them over about 5 s, panned from left to right,
  // with a tick at each zero crossing; Listen again stops it, and left alone it stops by itself.
  async listen(opts, browser, url) {
    const ended = await runToEnd(browser, url, TYPICAL, 'finished', { beforeLoad: recordAudio });
    const record = () => ended.page.evaluate(() => window.audioRecord);
    assert.equal((await record()).contexts, 0, 'audio before Listen');
    await ended.page.click('#explore');
    await ended.page.keyboard.press('ArrowDown');
    await ended.page.keyboard.press('Escape');
    await ended.page.click('#listen');
    const pressed = () => ended.page.evaluate(() =>
      document.getElementById('listen').getAttribute('aria-pressed'));
    assert.equal(await pressed(), 'true');
    const heard = await record();
    assert.equal(heard.contexts, 1);
    const curve = 2;
    const values = sampleTable(opts, TYPICAL).map((row) => Number(row[curve]));
    const { notes } = tableNotes(opts, TYPICAL);
    const least = Number(notes.YMin);
    const greatest = Number(notes.YMax);
    const frequencies = heard.params.filter((p) => p.param === 'frequency');
    assert.equal(frequencies.length, values.length);
    frequencies.forEach(({ value }, i) => {
      const expected = 200 * 5 ** ((values[i] - least) / (greatest - least));
      assert.ok(Math.abs(value - expected) < 1e-9 * expected,
        `sample ${i + 1}: ${value} Hz for ${values[i]}, not ${expected}`);
    });
    const times = frequencies.map((p) => p.time);
    const step = (times[times.length - 1] - times[0]) / (times.length - 1);
    assert.ok(step * times.length > 4.5 && step * times.length < 5.5, `a sample each ${step} s`);
    times.forEach((time, i) => assert.ok(Math.abs(time - times[0] - i * step) < 1e-9, `time ${i}`));
    const pans = heard.params.filter((p) => p.param === 'pan');
    assert.equal(pans.length, values.length);
    assert.equal(pans[0].value, -1);
    assert.equal(pans[pans.length - 1].value, 1);
    pans.forEach((pan, i) => {
      assert.equal(pan.time, times[i]);
      if (i > 0) assert.ok(pan.value > pans[i - 1].value, `pan ${i}`);
    });
    // A crossing: a sample whose sign is not that of the last non-zero sample before it.
    const crossings = [];
    let sign = 0;
    values.forEach((value, i) => {
      if (Math.sign(value) === 0) return;
      if (sign !== 0 && Math.sign(value) !== sign) crossings.push(i);
      sign = Math.sign(value);
    });
    assert.ok(crossings.length > 5, `the derivative crosses zero ${crossings.length} times`);
    assert.deepEqual(heard.ticks.map((tick) => Math.round((tick - times[0]) / step)), crossings);
    await ended.page.click('#listen');
    assert.equal(await pressed(), 'false', 'Listen again stops it');
    assert.equal((await record()).closed, 1);
    // Left alone, it ends by itself in about 5 s.
    await ended.page.click('#listen');
    assert.equal(await pressed(), 'true');
    await ended.waitFor('the tone to end by itself', () =>
      document.getElementById('listen').getAttribute('aria-pressed') === 'false', 10000);
    assert.equal((await record()).closed, 2);
    assert.deepEqual(ended.errors, [], 'errors on the page');
  },

  // On a phone the kept picture can be shown at twice its size and moved with a finger, and
  // back; a touch reads the sample under it; nothing else scrolls sideways, the table neither.
  async phone_zoom(opts, browser, url) {
    const ended = await runToEnd(browser, url, TYPICAL, 'finished', { screen: PHONE });
    const shown = await controlsShown(ended);
    assert.equal(shown.zoom, true, JSON.stringify(shown));
    const width = () => ended.page.evaluate(() => ({
      picture: document.getElementById('screen').getBoundingClientRect().width,
      pressed: document.getElementById('zoom').getAttribute('aria-pressed'),
    }));
    const fitted = await width();
    assert.ok(fitted.picture < WIDTH, `the picture fits in ${fitted.picture} px`);
    const tap = async (selector) => {
      const box = await inView(ended, selector);
      await ended.page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    };
    const fitsAcross = async (where) => {
      const overflow = await ended.overflow();
      assert.deepEqual(overflow.outside, [], `${where}: beyond the ${overflow.width} px viewport`);
      assert.equal(overflow.scrollsSideways, false, `${where}: the page scrolls sideways`);
    };
    await tap('#zoom');
    assert.deepEqual(await width(), { picture: 2 * WIDTH, pressed: 'true' });
    await fitsAcross('zoomed');
    const scroller = () => ended.page.evaluate(() => {
      const picture = document.getElementById('picture');
      return { left: picture.scrollLeft, pans: picture.scrollWidth > picture.clientWidth };
    });
    assert.equal((await scroller()).pans, true);
    const area = await inView(ended, '#picture');
    const y = area.y + 200 * (area.height / HEIGHT); // the picture's row 200, in the plot area
    await ended.page.touchscreen.touchStart(area.x + area.width - 40, y);
    for (let step = 1; step <= 10; ++step) {
      await ended.page.touchscreen.touchMove(area.x + area.width - 40 - step * 25, y);
    }
    await ended.page.touchscreen.touchEnd();
    await ended.waitFor('the picture to move under the finger', () =>
      document.getElementById('picture').scrollLeft > 0, 3000);
    // A tap while the picture still glides stops it instead.
    for (let last = -1, now = (await scroller()).left; now !== last;) {
      last = now;
      await sleep(300);
      now = (await scroller()).left;
    }
    await ended.page.touchscreen.tap(area.x + area.width / 2, y);
    await ended.waitFor('a touch to read out a sample', () =>
      /^f1, sample \d+ of 200: x = /.test(document.getElementById('readout').textContent), 3000);
    await tap('#zoom');
    assert.deepEqual(await width(), fitted);
    await fitsAcross('back');
    await tap('#show-samples');
    await fitsAcross('the table shown');
    assert.deepEqual(ended.errors, [], 'errors on the page');
  },

  // axe-core finds nothing serious at the end with the table shown, nor while exploring, and a
  // screen reader is told the end's words first.
  async end_accessibility(opts, browser, url) {
    const ended = await runToEnd(browser, url, TYPICAL, 'finished');
    const axe = async (where) => assert.deepEqual(
      await ended.accessibilityViolations(opts.modules), [], `axe ${where}`);
    await axe('at the end');
    const texts = await ended.accessibleTexts();
    const heading = texts.findIndex((text) => text === 'heading: Finished');
    const status = texts.findIndex((text) => /exit status/.test(text));
    assert.ok(heading >= 0 && heading < status, `the end's words first:\n${texts.join('\n')}`);
    await ended.page.click('#show-samples');
    await axe('with the table shown');
    await ended.page.click('#explore');
    await ended.page.keyboard.press('ArrowRight');
    await ended.page.keyboard.press('ArrowDown');
    await axe('while exploring');
    assert.deepEqual(ended.errors, [], 'errors on the page');
  },
};

runCaseFromCommandLine(CASES, ['site', 'modules', 'png-tool', 'desktop', 'python', 'icon', 'work'],
  (check, opts) => withBrowser(opts.modules, opts.site, async (browser, url) => {
    await check(opts, browser, url);
  }));

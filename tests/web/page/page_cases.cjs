// The browser page, end to end: each case opens the page in headless Chromium, plays one run
// as a user would and checks what the page shows against the desktop program and against
// dampplot-png's pictures of the same run.
//
//   node page_cases.cjs --site DIR --modules DIR --png-tool PATH --desktop PATH --python PATH
//                       --work DIR CASE
//   node page_cases.cjs --cases      (the cases' names, one a line: CTest's list of them)
'use strict';

const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');

const { serve, withBrowser, sleep, PageRun, PROMPT_ROWS, PROMPTS, TEXTS, WIDTH, HEIGHT, PHONE,
  CURVES_TIMEOUT, zoomed, runCaseFromCommandLine } = require('./browser.cjs');
const { reference, desktopRows, sampleTable } = require('./references.cjs');

const TYPICAL = ['0', '10', '2', '0.5', '0', '3'];
// Palette colours of the curves as the canvas shows them: light green, red, yellow.
const CURVE_COLOURS = [[0x55, 0xFF, 0x55], [0xAA, 0x00, 0x00], [0xFF, 0xFF, 0x55]];

// The run after a dialogue with `values`: the splash and the finished plot equal dampplot-png's
// pictures, and the last key (or tap) ends the run with status 0. The picture stays on the page;
// the terminal behind it is blank, as the program left it. `atPhase(name)` looks at the page in
// the splash, while the curves are drawn, once they are and at the end.
async function showsPictures(run, opts, values, { tap = false, atPhase = async () => {} } = {}) {
  // A key, or a tap once the page takes taps as keys (the splash, the finished plot).
  const key = async (phase) => {
    await run.waitPhase(phase);
    if (tap) await run.tapCanvas();
    else await run.page.keyboard.press('Space');
  };
  await run.waitMode('graphics');
  await run.waitSplashPrompt();
  await run.waitCanvas(reference(opts, values, 'splash'), 'the splash', 2000);
  await atPhase('splash');
  await key('ShowSplash');
  await run.waitPhase('DrawCurves');
  await atPhase('drawing');
  const plot = reference(opts, values, 'plot');
  await run.waitPlot(plot);
  await atPhase('plot');
  await key('ReadKey');
  const end = await run.exitStatus();
  assert.equal(end.status, 0);
  await endSays(run, 'Finished', 0);
  assert.equal(await run.canvasShown(), true, 'the picture is kept');
  assert.equal((await run.canvasDiff(plot)).count, 0, 'the kept picture is the plot');
  await run.waitBlankTerminal(5000);
  await atPhase('end');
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

// Types `text` at the first prompt, then Ctrl with `key` (C, or Pause); returns the row it was
// typed on.
async function breakWhileTyping(run, text, key = 'KeyC') {
  const row = PROMPT_ROWS[0] + 1;
  await run.waitRow(row - 1, PROMPTS[0]);
  await run.page.keyboard.type(text);
  await run.waitRow(row, text);
  await run.ctrl(key);
  return row;
}

// Once graphics mode is on, the terminal beneath shows the dialogue's 20 rows as the desktop
// program's `expected` rows have them. The terminal shows what was written at its next frame,
// perhaps after the canvas came.
async function dialogueShown(run, expected) {
  await run.waitMode('graphics');
  let rows = [];
  for (const started = Date.now(); Date.now() - started < 2000; await sleep(50)) {
    rows = (await run.rows()).slice(0, 20);
    if (rows.join('\n') === expected.slice(0, 20).join('\n')) break;
  }
  assert.deepEqual(rows, expected.slice(0, 20));
}

// The program's lines as a terminal `columns` wide shows them, one row per part.
function wrapped(lines, columns) {
  const rows = [];
  for (const line of lines) {
    if (line === '') rows.push('');
    for (let at = 0; at < line.length; at += columns) rows.push(line.slice(at, at + columns).trimEnd());
  }
  return rows;
}

// The page's layout holds: nothing beyond the viewport's width, no sideways scrolling.
async function fitsAcross(run, where) {
  const overflow = await run.overflow();
  assert.deepEqual(overflow.outside, [], `${where}: beyond the ${overflow.width} px viewport`);
  assert.equal(overflow.scrollsSideways, false, `${where}: the page scrolls sideways`);
}

// The box of an element, in CSS pixels of the viewport.
function box(run, selector) {
  return run.page.evaluate((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
             height: r.height, viewportWidth: document.documentElement.clientWidth,
             viewportHeight: window.innerHeight };
  }, selector);
}

// The canvas lies wholly in the viewport, at the largest whole scale that fits, or below
// 640x480 of room at a fraction.
async function canvasFits(run, where) {
  const shown = await box(run, '#screen');
  assert.ok(shown.left >= 0 && shown.top >= 0 && shown.right <= shown.viewportWidth + 0.5 &&
            shown.bottom <= shown.viewportHeight + 0.5, `${where}: the canvas is cut: ` +
            JSON.stringify(shown));
  const scale = shown.width / WIDTH;
  assert.ok(Math.abs(shown.height / HEIGHT - scale) < 0.01, `${where}: the canvas is stretched`);
  if (scale >= 1) {
    assert.equal(scale, Math.round(scale), `${where}: a scale of ${scale}`);
    assert.ok((scale + 1) * WIDTH > shown.viewportWidth || (scale + 1) * HEIGHT > shown.viewportHeight,
      `${where}: a scale of ${scale} where ${scale + 1} fits`);
  }
  return scale;
}

// How many columns the page gave its terminal.
async function terminalColumns(run) {
  return Number(await run.page.evaluate(() => document.getElementById('terminal').dataset.columns));
}

// The page's end panel: the outcome in words, the status, the message; its first line as shown
// and the exit status's detail, after the words.
function endPanel(run) {
  return run.page.evaluate(() => {
    const end = document.getElementById('end');
    const detail = end.querySelector('.detail');
    const status = document.getElementById('status');
    return {
      outcome: document.getElementById('outcome').textContent,
      meaning: document.getElementById('outcome-meaning').textContent,
      status: Number(status.textContent),
      hidden: end.hidden,
      animation: !document.getElementById('save-animation').hidden,
      reason: document.getElementById('reason').textContent,
      first: end.innerText.split('\n')[0],
      detail: detail.contains(status) ? detail.textContent : null,
      statusLast: Boolean(document.getElementById('outcome')
        .compareDocumentPosition(status) & Node.DOCUMENT_POSITION_FOLLOWING),
    };
  });
}

// The end panel says `words` first, the exit status as a detail after them.
async function endSays(run, words, status) {
  const panel = await endPanel(run);
  assert.equal(panel.first, words, 'the end\'s first line');
  assert.equal(panel.outcome, words);
  assert.equal(panel.detail, `dampplot ended with exit status ${status}.`);
  assert.equal(panel.statusLast, true, 'the status comes after the words');
  return panel;
}

// Samples whose columns lie clear of a pixel's edges, so that the column worked out here is the
// one the program draws them in: sample 2 at x 142, 100 at 368, 150 at 484.
const READOUT_SAMPLES = [2, 100, 150];

// Lets the page read and write the clipboard.
async function allowClipboard(browser, url) {
  await browser.defaultBrowserContext().overridePermissions(new URL(url).origin,
    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
}

function clipboardText(run) {
  return run.page.evaluate(() => navigator.clipboard.readText());
}

// Lets the page download into a folder of the case's own; gives a function that waits for the
// file `name` there and gives its path.
async function downloadsTo(run, opts) {
  const downloads = path.join(opts.work, 'downloads');
  fs.rmSync(downloads, { recursive: true, force: true });
  fs.mkdirSync(downloads, { recursive: true });
  const session = await run.page.createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  return async (name) => {
    const file = path.join(downloads, name);
    for (let waited = 0; !fs.existsSync(file); waited += 100) {
      if (waited > 20000) throw new Error(`no ${name} in ${fs.readdirSync(downloads)}`);
      await sleep(100);
    }
    await sleep(200); // the download renames its file once it is written
    return file;
  };
}

const CASES = {

  // A phone: the dialogue wraps to the screen's width with the program's bytes unchanged,
  // nothing lies beyond the viewport at any phase, and taps lead through the splash and the end.
  async phone_typical_run(run, opts, browser, url) {
    const phone = await PageRun.open(browser, url, PHONE);
    const expected = desktopRows(opts, TYPICAL).slice(0, 20);
    await phone.waitRow(1, expected[0].slice(0, await terminalColumns(phone)).trimEnd());
    // A tap on the terminal raises the keyboard, its number keys first; the guide's button
    // asks for the full one.
    await phone.page.evaluate(() => document.activeElement.blur());
    const terminal = await box(phone, '#terminal');
    await phone.page.touchscreen.tap(terminal.left + 20, terminal.top + 20);
    const input = () => phone.page.evaluate(() => ({
      focused: document.activeElement.classList.contains('xterm-helper-textarea'),
      mode: document.querySelector('.xterm-helper-textarea').getAttribute('inputmode'),
    }));
    assert.deepEqual(await input(), { focused: true, mode: 'decimal' });
    const button = await box(phone, '#keyboard');
    await phone.page.touchscreen.tap(button.left + 5, button.top + 5);
    assert.deepEqual(await input(), { focused: true, mode: 'text' });
    const columns = await terminalColumns(phone);
    assert.ok(columns < 80 && columns >= 40, `${columns} columns on a 390 px screen`);
    const font = await phone.page.evaluate(() =>
      parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize));
    assert.ok(font >= 12, `a font of ${font} px`);
    await fitsAcross(phone, 'the dialogue');
    // The prompts stand lower by the rows the long lines above them wrap onto.
    phone.promptRowShift = wrapped(expected.slice(0, 5), columns).length - 5;
    await phone.answerAll(TYPICAL);
    await phone.waitMode('graphics');
    const rows = await phone.rows();
    const shown = wrapped(expected, columns);
    assert.deepEqual(rows.slice(0, shown.length), shown);
    const check = async (phase) => {
      await fitsAcross(phone, phase);
      await canvasFits(phone, phase);
    };
    await showsPictures(phone, opts, TYPICAL, { tap: true, atPhase: check });
    assert.deepEqual(phone.errors, [], 'errors on the page');
  },

  // The browser's zoom on a 1280x800 screen: the terminal keeps 80 columns at a readable size
  // while they fit, it and the canvas start inside the viewport, and nothing scrolls sideways.
  async zoom(run, opts, browser, url) {
    for (const zoom of [2, 4, 0.5]) {
      const where = `${zoom * 100} %`;
      const zoomed_run = await PageRun.open(browser, url, zoomed(1280, 800, zoom));
      await zoomed_run.waitRow(PROMPT_ROWS[0], PROMPTS[0]).catch(() => {});
      const columns = await terminalColumns(zoomed_run);
      const terminal = await box(zoomed_run, '#terminal');
      assert.ok(terminal.left >= 0 && terminal.top >= 0, `${where}: the terminal is cut`);
      const font = await zoomed_run.page.evaluate(() =>
        parseFloat(getComputedStyle(document.querySelector('.xterm-rows')).fontSize));
      assert.ok(font >= 12, `${where}: a font of ${font} px`);
      if (terminal.viewportWidth >= 640) assert.equal(columns, 80, `${where}: ${columns} columns`);
      await fitsAcross(zoomed_run, `${where}, the dialogue`);
      zoomed_run.promptRowShift = wrapped(desktopRows(opts, TYPICAL).slice(0, 5), columns).length - 5;
      await zoomed_run.answerAll(TYPICAL);
      await zoomed_run.waitMode('graphics');
      await zoomed_run.waitSplashPrompt();
      await zoomed_run.waitCanvas(reference(opts, TYPICAL, 'splash'), `${where}: the splash`, 2000);
      await fitsAcross(zoomed_run, `${where}, the splash`);
      await canvasFits(zoomed_run, `${where}, the splash`);
      assert.deepEqual(zoomed_run.errors, [], `${where}: errors on the page`);
      await zoomed_run.page.close();
    }
  },

  // axe-core finds nothing serious at any phase, and a screen reader is told the dialogue's
  // prompt, each phase in words and the canvas's content. What it is told goes to the work
  // folder (accessibility.json).
  async accessibility(run, opts) {
    const told = {};
    const look = async (phase) => {
      assert.deepEqual(await run.accessibilityViolations(opts.modules), [], `axe at ${phase}`);
      told[phase] = await run.accessibleTexts();
      return told[phase].join('\n');
    };
    await run.waitRow(PROMPT_ROWS[0], PROMPTS[0]);
    // The terminal's accessible rows follow its screen a moment later.
    let dialogue = '';
    for (const started = Date.now(); !dialogue.includes(`StaticText: ${PROMPTS[0]}`);) {
      if (Date.now() - started > 5000) assert.fail(`no prompt for a screen reader:\n${dialogue}`);
      await sleep(100);
      dialogue = await look('dialogue');
    }
    // Tab reaches the page's controls from the terminal and Shift+Tab comes back; the line
    // being typed is as it was.
    const focused = () => run.page.evaluate(() => document.activeElement.id ||
      document.activeElement.className || document.activeElement.tagName);
    await run.page.keyboard.type('0');
    await run.waitRow(PROMPT_ROWS[0] + 1, '0');
    await run.page.keyboard.press('Tab');
    assert.equal(await focused(), 'SUMMARY', 'Tab from the terminal');
    await run.page.keyboard.press('Tab');
    assert.equal(await focused(), 'keyboard', 'the guide\'s button');
    await run.page.keyboard.down('Shift');
    await run.page.keyboard.press('Tab');
    await run.page.keyboard.press('Tab');
    await run.page.keyboard.up('Shift');
    assert.match(await focused(), /xterm-helper-textarea/, 'back in the terminal');
    await run.page.keyboard.press('Backspace');
    await run.waitRow(PROMPT_ROWS[0] + 1, '');
    await run.answerAll(TYPICAL);
    await showsPictures(run, opts, TYPICAL, {
      atPhase: async (phase) => {
        const texts = await look(phase);
        const expected = {
          splash: /Splash screen\. Press any key/,
          drawing: /Drawing the plot of f\(x\)=A\*exp\(-a\*x\+b\)\*sin\(c\*x\) with A=2, a=0\.5, b=0, c=3, x from 0 to 10\./,
          plot: /Plot drawn: f\(x\)=A\*exp\(-a\*x\+b\)\*sin\(c\*x\) with A=2, a=0\.5, b=0, c=3, x from 0 to 10, values from -3\.75\d* to 6\./,
          end: /The run has ended: Finished\./,
        }[phase];
        assert.match(texts, expected, `what is told at ${phase}`);
        if (phase === 'splash') {
          assert.ok(texts.includes(`in red, "${TEXTS.splash_prompt}".`),
            `the splash's prompt:\n${texts}`);
        }
        // At the end the kept plot is explored by keys.
        const picture = phase === 'end' ? /application: Plot of f\(x\)=.* Explore it by keys:/ :
          /image: Plot of f\(x\)=/;
        if (phase !== 'splash') assert.match(texts, picture, `the canvas at ${phase}`);
      },
    });
    fs.writeFileSync(path.join(opts.work, 'accessibility.json'), JSON.stringify(told, null, 1));
  },

  // A link types its values into the dialogue: the transcript and the pictures are the typed
  // run's. Its end offers the link again and a run with the same values.
  async link_run(run, opts, browser, url) {
    await allowClipboard(browser, url);
    const query = '?start=0&end=10&A=2&a=0.5&b=0&c=3';
    const linked = await PageRun.open(browser, `${url}${query}`);
    const expected = desktopRows(opts, TYPICAL);
    const sameDialogue = () => dialogueShown(linked, expected);
    await sameDialogue();
    await showsPictures(linked, opts, TYPICAL);
    await linked.page.click('#copy-link');
    await linked.waitFor('the link to be copied', () =>
      document.getElementById('copied').textContent.startsWith('Link copied'), 5000);
    assert.equal(await clipboardText(linked), `${url}${query}`);
    await linked.page.click('#again-same');
    await sameDialogue();
    await showsPictures(linked, opts, TYPICAL);
    assert.deepEqual(linked.errors, [], 'errors on the page');
  },

  // A link without some of the values types each one it has when its prompt is shown, and
  // leaves the others to the user: the transcript is the typed run's.
  async link_some_values(run, opts, browser, url) {
    const linked = await PageRun.open(browser, `${url}?start=0&A=2&c=3`);
    await linked.answer(1, TYPICAL[1]);
    await linked.answer(3, TYPICAL[3]);
    await linked.answer(4, TYPICAL[4]);
    await dialogueShown(linked, desktopRows(opts, TYPICAL));
    assert.deepEqual(linked.errors, [], 'errors on the page');
  },

  // Junk in a link ends as typing it does: 106 below the line typed. Control characters are
  // dropped (a Ctrl+C in a link stops nothing) and a value is cut to what a line holds.
  async link_junk(run, opts, browser, url) {
    const cases = [
      { query: '?start=1.5x', typed: ['1.5x'] },
      { query: '?start=1.5%03x&end=3', typed: ['1.5x'] },
      { query: '?A=2&start=%2B&end=1', typed: ['+'] },
      // C1 controls (here CSI, which a terminal would take as a command) are dropped too.
      { query: '?start=1%C2%9B2J%C2%9BH%C2%9D0;x', typed: ['12JH0;x'] },
      // The line holds 126 characters: 80 on the answer's row, 46 on the next.
      { query: `?start=0&end=${'x'.repeat(20000)}`, typed: ['0', 'x'],
        rows: { 9: 'x'.repeat(80), 10: 'x'.repeat(46), 11: 'Runtime error 106 at ReadParameters.' } },
    ];
    for (const c of cases) {
      const linked = await PageRun.open(browser, `${url}${c.query}`);
      const end = await linked.exitStatus();
      assert.equal(end.status, 106, c.query);
      const expected = desktopRows(opts, c.typed);
      for (const [row, text] of Object.entries(c.rows || {})) expected[row - 1] = text;
      const error = expected.indexOf('Runtime error 106 at ReadParameters.');
      assert.ok(error > 0, `the desktop's rows: ${expected}`);
      await linked.waitRow(error + 1, 'Runtime error 106 at ReadParameters.');
      assert.deepEqual((await linked.rows()).slice(0, error + 1), expected.slice(0, error + 1),
        c.query);
      await endSays(linked, 'A value typed is not a number', 106);
      await linked.page.close();
    }
  },

  // Save PNG downloads the kept picture: dampplot-png's pixels for the same values.
  async save_png(run, opts) {
    const saved = await downloadsTo(run, opts);
    await run.answerAll(TYPICAL);
    await showsPictures(run, opts, TYPICAL);
    await run.page.click('#save');
    const file = await saved('dampplot-0_10_2_0.5_0_3.png');
    const diff = await run.pictureDiff(reference(opts, TYPICAL, 'plot'), file);
    assert.equal(diff.count, 0, `the saved picture differs: ${JSON.stringify(diff.first)}`);
  },

  // Save animation, after a run that drew its curves, downloads the show: the bytes
  // dampplot-png --animation writes for the same values, its compressor loaded only then.
  async save_animation(run, opts) {
    const saved = await downloadsTo(run, opts);
    const asked = [];
    run.page.on('request', (request) => asked.push(new URL(request.url()).pathname));
    await run.answerAll(TYPICAL);
    await showsPictures(run, opts, TYPICAL);
    assert.equal((await endPanel(run)).animation, true, 'Save animation is offered');
    assert.deepEqual(asked.filter((file) => file.endsWith('pako_deflate.min.js')), [],
      'the compressor is not loaded before it is asked for');
    await run.page.click('#save-animation');
    const show = fs.readFileSync(reference(opts, TYPICAL, 'show'));
    const file = fs.readFileSync(await saved('dampplot-0_10_2_0.5_0_3-show.png'));
    assert.ok(file.equals(show), `the saved show (${file.length} bytes) is not dampplot-png's ` +
      `(${show.length} bytes)`);
  },

  // After one visit the page loads and runs with no network.
  async offline_reload(run) {
    await run.waitRow(PROMPT_ROWS[0], PROMPTS[0]);
    await run.waitFor('the service worker to control the page', () =>
      navigator.serviceWorker.controller !== null, 10000);
    await run.page.setOfflineMode(true);
    await run.page.reload();
    await run.waitRow(PROMPT_ROWS[0], PROMPTS[0]);
    await run.answer(0, '0');
    await run.waitRow(PROMPT_ROWS[1], PROMPTS[1]);
    await run.page.setOfflineMode(false);
  },

  // A new build replaces the kept files whole: once its worker has taken over, the old cache is
  // gone and the page comes from the new one, with no network as with it.
  async new_build(run, opts, browser) {
    const site = path.join(opts.work, 'site');
    fs.rmSync(site, { recursive: true, force: true });
    fs.cpSync(opts.site, site, { recursive: true });
    const server = await serve(site);
    try {
      const visit = await PageRun.open(browser, server.url);
      await visit.waitRow(PROMPT_ROWS[0], PROMPTS[0]);
      await visit.waitFor('the service worker to control the page', () =>
        navigator.serviceWorker.controller !== null, 10000);
      const worker = path.join(site, 'service-worker.js');
      const old = fs.readFileSync(worker, 'utf8');
      const version = old.match(/const VERSION = '(dampplot-[0-9a-f]+)';/)[1];
      assert.deepEqual(await visit.page.evaluate(() => caches.keys()),
        [`${version} ${server.url}`]);
      // The new build: a changed style, and so a worker of another version.
      const mark = '/* the new build */';
      fs.appendFileSync(path.join(site, 'page.css'), `\n${mark}\n`);
      const renewed = `${version}-renewed`;
      fs.writeFileSync(worker, old.replace(version, renewed));
      await visit.page.reload();
      await visit.waitFor('the new cache alone', (name) => caches.keys()
        .then((names) => names.length === 1 && names[0] === name), 10000,
      `${renewed} ${server.url}`);
      await visit.page.setOfflineMode(true);
      await visit.page.reload();
      await visit.waitRow(PROMPT_ROWS[0], PROMPTS[0]);
      const style = await visit.page.evaluate(() => fetch('page.css').then((r) => r.text()));
      assert.ok(style.includes(mark), 'the page is still the old build');
      await visit.page.setOfflineMode(false);
      await visit.page.close();
    } finally {
      await server.close();
    }
  },

  // Two copies of the site on one origin, of different builds, keep their offline files apart:
  // once the second one's worker has taken over, the first still loads with no network.
  async two_copies(run, opts, browser) {
    const top = path.join(opts.work, 'copies');
    fs.rmSync(top, { recursive: true, force: true });
    for (const copy of ['one', 'two']) {
      fs.cpSync(opts.site, path.join(top, copy), { recursive: true });
    }
    const worker = path.join(top, 'two', 'service-worker.js');
    const source = fs.readFileSync(worker, 'utf8');
    const version = source.match(/const VERSION = '(dampplot-[0-9a-f]+)';/)[1];
    fs.writeFileSync(worker, source.replace(version, `${version}-two`));
    const server = await serve(top, { folderIndex: true });
    try {
      let kept = [];
      for (const copy of ['one', 'two']) {
        const visit = await PageRun.open(browser, `${server.url}${copy}/`);
        await visit.waitRow(PROMPT_ROWS[0], PROMPTS[0]);
        await visit.waitFor('the service worker to control the page', () =>
          navigator.serviceWorker.controller !== null, 10000);
        kept = (await visit.page.evaluate(() => caches.keys())).sort();
        await visit.page.close();
      }
      assert.deepEqual(kept, [`${version} ${server.url}one/`, `${version}-two ${server.url}two/`]);
      const visit = await PageRun.open(browser, 'about:blank');
      await visit.page.setOfflineMode(true);
      await visit.page.goto(`${server.url}one/`);
      await visit.waitRow(PROMPT_ROWS[0], PROMPTS[0]);
      await visit.page.setOfflineMode(false);
      await visit.page.close();
    } finally {
      await server.close();
    }
  },

  // Beside the screen, the guide keeps its place through a run: at the dialogue, the splash,
  // while the curves are drawn with the values under the pointer shown, and at the end.
  async guide_stays(run) {
    await run.page.setViewport({ width: 1280, height: 800 });
    const left = () => run.page.evaluate(() => ({
      layout: document.body.dataset.layout,
      guide: document.getElementById('guide').getBoundingClientRect().left,
    }));
    await run.waitRow(PROMPT_ROWS[0], PROMPTS[0]);
    const places = { dialogue: await left() };
    assert.equal(places.dialogue.layout, 'beside');
    await run.answerAll(TYPICAL);
    await run.waitMode('graphics');
    await run.waitSplashPrompt();
    places.splash = await left();
    await run.page.keyboard.press('Space');
    await run.waitPhase('DrawCurves');
    const box = await run.page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
    await run.page.mouse.move(box.x + box.width * 300 / WIDTH, box.y + box.height * 300 / HEIGHT);
    await run.waitFor('the values under the pointer',
      () => document.getElementById('readout').textContent !== '', 5000);
    places.drawing = await left();
    await run.waitPhase('ReadKey', CURVES_TIMEOUT);
    await run.page.keyboard.press('Space');
    await run.waitMode('ended');
    places.end = await left();
    for (const [when, place] of Object.entries(places)) {
      assert.deepEqual(place, places.dialogue, `the guide at the ${when}, against the dialogue`);
    }
  },

  // Ctrl+C (or Cmd+C) with text selected copies it and the run goes on to its end.
  async copy_with_selection(run, opts, browser, url) {
    await allowClipboard(browser, url);
    for (const [modifier, index] of [['Control', 0], ['Meta', 1]]) {
      await run.waitRow(PROMPT_ROWS[index], PROMPTS[index]);
      // Drag across the prompt's row.
      const row = await run.page.evaluate((r) => {
        const b = document.querySelectorAll('.xterm-rows > div')[r - 1].getBoundingClientRect();
        return { x: b.left, y: b.top + b.height / 2 };
      }, PROMPT_ROWS[index]);
      await run.page.mouse.move(row.x + 1, row.y);
      await run.page.mouse.down();
      await run.page.mouse.move(row.x + 400, row.y, { steps: 10 });
      await run.page.mouse.up();
      await run.page.keyboard.down(modifier);
      await run.page.keyboard.press('KeyC');
      await run.page.keyboard.up(modifier);
      await run.waitFor('the copy', (p) => navigator.clipboard.readText().then((t) => t.startsWith(p.slice(0, 10))),
        5000, PROMPTS[index]).catch(() => {});
      const copied = await clipboardText(run);
      assert.ok(PROMPTS[index].startsWith(copied.trim()) && copied.trim().length > 10,
        `${modifier}+C copied ${JSON.stringify(copied)}`);
      await run.answer(index, TYPICAL[index]);
    }
    for (let i = 2; i < TYPICAL.length; ++i) await run.answer(i, TYPICAL[i]);
    const rows = await run.rows();
    assert.ok(!rows.some((text) => text.includes('^C')), `the run was stopped:\n${rows.join('\n')}`);
    await showsPictures(run, opts, TYPICAL);
  },

  // The favicon and the installed page's icons are the program's icon, served as PNG; the icon
  // file a browser asks for unbidden holds the same picture.
  async favicon(run, opts) {
    const icons = await run.page.evaluate(async () => {
      const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
      const hrefs = [document.querySelector('link[rel=icon]').href,
        ...manifest.icons.map((icon) => new URL(icon.src, document.baseURI).href),
        new URL('/favicon.ico', document.baseURI).href];
      return Promise.all(hrefs.map(async (href) => {
        const response = await fetch(href);
        const bytes = new Uint8Array(await response.arrayBuffer());
        return { href, status: response.status, type: response.headers.get('content-type'),
                 bytes: btoa(String.fromCharCode(...bytes)) };
      }));
    });
    assert.ok(icons.length >= 4, JSON.stringify(icons.map((icon) => icon.href)));
    const ico = icons.pop();
    for (const icon of icons) {
      assert.equal(icon.status, 200, icon.href);
      assert.equal(icon.type, 'image/png', icon.href);
    }
    const packaged = fs.readFileSync(opts.icon);
    assert.equal(icons[0].bytes, packaged.toString('base64'), 'the favicon is the packaged icon');
    assert.equal(ico.status, 200, ico.href);
    const file = Buffer.from(ico.bytes, 'base64');
    // The icon file's header (reserved, an icon, one image), the image's entry, then the image.
    assert.deepEqual([file.readUInt16LE(0), file.readUInt16LE(2), file.readUInt16LE(4)], [0, 1, 1]);
    assert.equal(file.readUInt32LE(14), file.length - 22, 'the image is the rest of the file');
    assert.equal(file.readUInt32LE(18), 22, 'the image follows the entry');
    assert.ok(file.subarray(22).equals(packaged), 'favicon.ico holds the packaged icon');
  },

  // A paste of megabytes: the page holds a bounded part of it and the run ends as the desktop's
  // does, with 106 for the line that is no number, in the end panel.
  async large_paste(run) {
    const MB = 1024 * 1024;
    for (const [what, build, enter] of [
      ['4 MB of lines', (n) => '1.5x junk\r'.repeat(n / 10), false],
      ['3 MB on one line', (n) => 'x'.repeat(n), true],
    ]) {
      await run.waitRow(PROMPT_ROWS[0], PROMPTS[0]);
      await run.page.evaluate((text) => {
        const data = new DataTransfer();
        data.setData('text/plain', text);
        document.querySelector('.xterm-helper-textarea').dispatchEvent(
          new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
      }, build((what.startsWith('4') ? 4 : 3) * MB));
      if (enter) await run.page.keyboard.press('Enter');
      const end = await run.exitStatus(20000);
      assert.equal(end.status, 106, what);
      const panel = await endSays(run, 'A value typed is not a number', 106);
      assert.match(panel.meaning, /decimal mark is a point/, what);
      assert.equal(panel.hidden, false, what);
      await run.page.click('#again');
    }
  },

  // Enter held at the end: its repeats press nothing, the end stays in view, and "Run again"
  // takes the focus once the key is up.
  async held_enter(run) {
    await run.answerAll(TYPICAL);
    await run.waitSplashPrompt();
    await run.page.keyboard.press('Space');
    await run.waitPhase('ReadKey', CURVES_TIMEOUT);
    await run.page.keyboard.down('Enter');
    assert.equal((await run.exitStatus()).status, 0);
    for (let i = 0; i < 10; ++i) {
      await run.page.keyboard.down('Enter'); // a repeat: the key is still down
      await sleep(30);
    }
    assert.equal(await run.mode(), 'ended', 'a repeat started a new run');
    const focused = () => run.page.evaluate(() => document.activeElement.id);
    assert.notEqual(await focused(), 'again');
    await run.page.keyboard.up('Enter');
    await run.waitFor('"Run again" to take the focus', () => document.activeElement.id === 'again',
      2000);
    await run.page.keyboard.press('Enter');
    await run.waitMode('text');
    await run.waitRow(PROMPT_ROWS[0], PROMPTS[0]);
  },

  async ctrl_pause_while_typing(run) {
    const row = await breakWhileTyping(run, '12', 'Pause');
    const end = await run.exitStatus();
    assert.equal(end.status, 255);
    await run.waitRow(row, '12^C');
  },
  // The typical run typed into the terminal: the dialogue reads as on the desktop, and the
  // screens are the pictures of the same run.
  async typical_run(run, opts) {
    const expected = desktopRows(opts, TYPICAL);
    await run.answerAll(TYPICAL);
    await run.waitMode('graphics');
    // The desktop wrote "Graph Error" below the dialogue; everything above is the dialogue.
    assert.equal(expected[20], TEXTS.graph_error);
    const rows = await run.rows();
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
    assert.equal((await endPanel(run)).reason,
                 'dampplot: \'1.5x\' is not a number (numbers are written as 2, -0.5 or 1.5E-3)');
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
    const panel = await endSays(run, 'Division by zero', 200);
    assert.match(panel.meaning, /^The interval has no length/);
    assert.equal(panel.reason, 'dampplot: f1 and f2 are 0 at every sample (is A or c 0?)');
    assert.equal(panel.animation, false, 'no Save animation: the curves were not drawn');
  },

  // The pointer over three columns of the finished plot: the line under the canvas, a polite
  // status for screen readers, shows the values of the sample drawn there, as dampplot-png's
  // table has them; off the plot area it is empty. The picture stays dampplot-png's.
  async pointer_readout(run, opts) {
    await run.answerAll(TYPICAL);
    await run.waitMode('graphics');
    await run.waitSplashPrompt();
    await run.page.keyboard.press('Space');
    const plot = reference(opts, TYPICAL, 'plot');
    await run.waitPlot(plot);
    const line = await run.page.evaluate(() => {
      const readout = document.getElementById('readout');
      const canvasBox = document.getElementById('screen').getBoundingClientRect();
      const box = readout.getBoundingClientRect();
      return { role: readout.getAttribute('role'), live: readout.getAttribute('aria-live'),
               below: box.top >= canvasBox.bottom };
    });
    assert.deepEqual(line, { role: 'status', live: 'polite', below: true });
    const table = sampleTable(opts, TYPICAL);
    const box = await run.page.evaluate(() => {
      const r = document.getElementById('screen').getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    });
    const moveTo = (x, y) => run.page.mouse.move(box.x + (x + 0.5) * box.width / WIDTH,
                                                 box.y + (y + 0.5) * box.height / HEIGHT);
    const readout = () => run.page.evaluate(() => document.getElementById('readout').textContent);
    for (const sample of READOUT_SAMPLES) {
      const [x, f1, f2, f3] = table[sample - 1];
      const column = 140 + Math.trunc((Number(x) - Number(TYPICAL[0])) /
                                      (Number(TYPICAL[1]) - Number(TYPICAL[0])) * 460);
      await moveTo(column, 300);
      const expected = `x = ${x}, f1 = ${f1}, f2 = ${f2}, f3 = ${f3}`;
      await run.waitFor(`the values of sample ${sample} under the pointer at column ${column}`,
        (text) => document.getElementById('readout').textContent === text, 5000, expected);
      assert.equal((await run.canvasDiff(plot)).count, 0, 'the picture is untouched');
    }
    await moveTo(60, 300);
    await run.waitFor('an empty readout left of the plot area',
      () => document.getElementById('readout').textContent === '', 5000);
    await moveTo(300, 300);
    await run.waitFor('a readout again', () => document.getElementById('readout').textContent !== '',
      5000);
    await run.page.mouse.move(box.x + box.width + 50, box.y + box.height + 50);
    await run.waitFor('an empty readout off the canvas',
      () => document.getElementById('readout').textContent === '', 5000);
    assert.equal(await readout(), '');
    assert.equal((await run.canvasDiff(plot)).count, 0, 'the picture is untouched');
    await run.page.keyboard.press('Space');
    assert.equal((await run.exitStatus()).status, 0);
  },

  async ctrl_c_while_typing(run) {
    const row = await breakWhileTyping(run, '12');
    const end = await run.exitStatus();
    assert.equal(end.status, 255);
    await run.waitRow(row, '12^C');
    await endSays(run, 'Stopped (Ctrl+C)', 255);
    assert.equal(await run.canvasShown(), false, 'no picture was drawn');
  },

  // Ctrl+Pause on the canvas is the break: "^C" is written to the (hidden) terminal.
  async ctrl_pause_at_splash(run) {
    await run.answerAll(TYPICAL);
    await run.waitSplashPrompt();
    await run.ctrl('Pause');
    const end = await run.exitStatus();
    assert.equal(end.status, 255);
    assert.equal(end.message, '^C');
    await endSays(run, 'Stopped (Ctrl+C)', 255);
    assert.equal(await run.canvasShown(), true, 'the splash stays');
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
    await run.waitPlot(reference(opts, TYPICAL, 'plot'));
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

  // A browser that gives no canvas to draw on: "Graph Error" below the dialogue, status 0, and
  // the end says so.
  async no_canvas(run, opts, browser, url) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function context(...args) {
        return this.id === 'screen' ? null : getContext.apply(this, args);
      };
    });
    await page.goto(url);
    const blind = new PageRun(page);
    await blind.answerAll(TYPICAL);
    assert.equal((await blind.exitStatus()).status, 0);
    await blind.waitRow(21, TEXTS.graph_error);
    const panel = await endSays(blind, 'The graphics screen could not be shown', 0);
    assert.match(panel.meaning, /no canvas/);
    assert.equal(await blind.canvasShown(), false);
  },

  // A host that lacks the program's .wasm: the terminal says so instead of staying blank.
  async program_not_found(run, opts, browser, url) {
    const page = await browser.newPage();
    // The first page's service worker, once it has taken the context over, would serve the
    // program itself, past this page's interception.
    await page.setBypassServiceWorker(true);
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
    await run.waitRow(row - 1, PROMPTS[0]);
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

runCaseFromCommandLine(CASES, ['site', 'modules', 'png-tool', 'desktop', 'python', 'icon', 'work'],
  (check, opts) => withBrowser(opts.modules, opts.site, async (browser, url) => {
    const run = await PageRun.open(browser, url);
    await check(run, opts, browser, url);
    assert.deepEqual(run.errors, [], 'errors on the page');
  }));

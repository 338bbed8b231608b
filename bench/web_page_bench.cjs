// The browser page on localhost, measured by the browser itself, in headless Chromium and then
// headless Firefox ESR, each figure against its budget:
// - size: the program's own files in the site folder (every file but those copied from the
//   page's npm dependencies, web/package.json), each compressed by `gzip -9`, summed;
// - load: navigation start to the first prompt in the terminal (page time) on a first visit (a
//   fresh browser context each time: no cache, no service worker); the median and the slowest;
// - splash: the sweep's duration, from the paint of the cleared screen to the paint of the
//   prompt, against its pixel operations at the fill rate, and the most paints in any second;
// - curves: the three curves' duration, from the paint that finishes the plot screen (its
//   labels, the last rows below the plot area) to the paint of the last stroke, against the
//   597 pauses of 14 ms (8.358 s);
// - idle: the CPU time of all the browser's processes while the page waits for a line in the
//   dialogue and for the key after the curves, as a share of one core, above what they use with
//   the tab on a blank page; each the least of five windows of SECONDS after 5 s of settling
//   (and in Chromium the page's main thread's busy time, Performance.getMetrics TaskDuration,
//   beside it; and how often a timer or a frame of the page fired meanwhile). While a line is
//   awaited, what the browser does is blink the caret of the terminal's text field. A desktop
//   Firefox stops it when the desktop's blink timeout has passed since the last key (GTK's
//   defaults: a 1200 ms blink for 10 s); a headless one has a fixed look and feel whose caret
//   blinks without end, so it is given the desktop's (DESKTOP_CARET) and the windows show both.
// The paints are recorded by the tests' probes (tests/web/page/page_probes.js). Ends with
// status 1 if a figure is over its budget.
//
//   node web_page_bench.cjs --site DIR --modules DIR [--loads N] [--idle SECONDS]
//                           [--engines chromium,firefox]
// with DAMPPLOT_TEXTS naming the native build's texts/product_texts.json (the first prompt).
'use strict';

const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

const { withBrowser, sleep, PageRun } = require('../tests/web/page/browser.cjs');
const { requireTexts } = require('../tests/web/page/product_texts.cjs');

const PROBES = fs.readFileSync(path.join(__dirname, '..', 'tests', 'web', 'page', 'page_probes.js'),
  'utf8');
const TYPICAL = ['0', '10', '2', '0.5', '0', '3'];
const CURVE_PAUSES_MS = 3 * 199 * 14;
// The sweep: 640 passes of a 480-pixel column and the 14-cell caption at size 4 (a cell counts
// whole, 32 x 32), then the 13-cell prompt at size 1; at ten million pixel operations a second.
const SPLASH_MS = (640 * (480 + 14 * 32 * 32) + 13 * 8 * 8) / 10000;
const FIRST_PROMPT = requireTexts().value_prompts[0];
const IDLE_SETTLE_MS = 5000;
const IDLE_WINDOWS = 5;
// What a desktop Firefox takes from GTK's default settings (gtk-cursor-blink-time 1200,
// gtk-cursor-blink-timeout 10): the caret's blink, and the cycles it lasts, ceil(10 s / 2.4 s).
const DESKTOP_CARET = { 'ui.caretBlinkTime': 1200, 'ui.caretBlinkCount': 5 };

const BUDGETS = {
  ownFilesGzipBytes: 100 * 1000,
  firstPromptMedianMs: 400,
  idleCoreShare: 0.01,
  curvesOffShare: 0.01,
};

function options() {
  const args = process.argv.slice(2);
  const named = { loads: '10', idle: '6', engines: 'chromium,firefox' };
  while (args.length > 1 && args[0].startsWith('--')) named[args.shift().slice(2)] = args.shift();
  return named;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function filesUnder(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) return filesUnder(full);
    return entry.isFile() ? [full] : [];
  });
}

function digest(file) {
  return crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
}

// The site's files that are the program's own, with their sizes plain and by `gzip -9`: all but
// the byte-for-byte copies of the files of the page's npm dependencies.
function ownFiles(site, modules) {
  const { dependencies = {} } = JSON.parse(
    fs.readFileSync(path.join(modules, '..', 'package.json'), 'utf8'));
  const theirs = new Set(Object.keys(dependencies)
    .flatMap((name) => filesUnder(path.join(modules, name))).map(digest));
  return filesUnder(site).filter((file) => !theirs.has(digest(file))).map((file) => ({
    name: path.relative(site, file),
    bytes: fs.statSync(file).size,
    gzipBytes: execFileSync('gzip', ['-9', '-c', file], { maxBuffer: 1 << 30 }).length,
  }));
}

// The processes of the browser: the one started and all below it.
function processTree(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch (error) {
      // ended meanwhile
    }
  }
  const tree = new Set([root]);
  for (let grown = true; grown;) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (!tree.has(pid) && tree.has(parent)) {
        tree.add(pid);
        grown = true;
      }
    }
  }
  return [...tree];
}

const CLOCK_TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString());

// CPU seconds (user and system) used so far by each of `pids` that is still there.
function cpuSeconds(pids) {
  const used = new Map();
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      used.set(pid, (Number(fields[11]) + Number(fields[12])) / CLOCK_TICKS);
    } catch (error) {
      // ended meanwhile
    }
  }
  return used;
}

// One window of `seconds` of waiting: the share of one core that the browser's processes used,
// in Chromium the main thread's busy share (null elsewhere), and the page's timers and frames
// that fired (null on a page without the probes).
async function idleWindow(browser, page, session, seconds) {
  const wakeups = () => page.evaluate(() => (window.dampplotProbes
    ? window.dampplotProbes.wakeups() : null));
  const taskDuration = async () => {
    if (!session) return null;
    const { metrics } = await session.send('Performance.getMetrics');
    return metrics.find((metric) => metric.name === 'TaskDuration').value;
  };
  const pids = processTree(browser.process().pid);
  const startCpu = cpuSeconds(pids);
  const startBusy = await taskDuration();
  const startWakeups = await wakeups();
  const start = Date.now();
  await sleep(seconds * 1000);
  const endWakeups = await wakeups();
  const endBusy = await taskDuration();
  const endCpu = cpuSeconds(pids);
  const elapsed = (Date.now() - start) / 1000;
  let cpu = 0;
  for (const [pid, used] of endCpu) if (startCpu.has(pid)) cpu += used - startCpu.get(pid);
  return { processes: cpu / elapsed, mainThread: session ? (endBusy - startBusy) / elapsed : null,
           wakeups: startWakeups === null ? null : endWakeups - startWakeups };
}

// The least of IDLE_WINDOWS windows of waiting, by the processes' share, and the most they used
// in any: the browser's own bursts (its housekeeping, the driver's connection) come and go, the
// page's steady cost is in every window.
async function idleShares(browser, page, session, seconds) {
  // What the last step set going (a load, a closed page, the last stroke) is let settle first.
  await sleep(IDLE_SETTLE_MS);
  const windows = [];
  for (let i = 0; i < IDLE_WINDOWS; ++i) {
    windows.push(await idleWindow(browser, page, session, seconds));
  }
  const least = windows.reduce((a, b) => (b.processes < a.processes ? b : a));
  return { ...least, each: windows.map((w) => w.processes),
           most: Math.max(...windows.map((w) => w.processes)),
           wakeups: windows.reduce((sum, w) => (w.wakeups === null ? null : sum + w.wakeups), 0) };
}

// Page time (ms since navigation start) at which the first prompt shows on a first visit: a
// fresh browser context each time, so nothing is cached and no service worker is installed.
async function loadToPrompt(browser, url) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto(url);
    const handle = await page.waitForFunction((prompt) => {
      const rows = document.querySelector('.xterm-rows');
      return rows && rows.textContent.replace(/\u00a0/g, ' ').includes(prompt) && performance.now();
    }, { polling: 'raf', timeout: 20000 }, FIRST_PROMPT);
    return await handle.jsonValue();
  } finally {
    await context.close();
  }
}

function probe(page, name, ...args) {
  return page.evaluate((n, a) => window.dampplotProbes[n](...a), name, args);
}

async function untilProbe(page, what, test, timeout) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(100);
  }
}

// One engine's figures: the loads, then one typical run with its waits measured.
async function measure(engine, opts) {
  return withBrowser(opts.modules, opts.site, async (browser, url) => {
    const loads = [];
    for (let i = 0; i < Number(opts.loads); ++i) loads.push(await loadToPrompt(browser, url));

    const page = await browser.newPage();
    await page.evaluateOnNewDocument(PROBES);
    await page.goto(url);
    const run = new PageRun(page);
    const session = engine === 'chromium' ? await page.createCDPSession() : null;
    if (session) await session.send('Performance.enable');

    await run.waitRow(6, FIRST_PROMPT);
    const idleLine = await idleShares(browser, page, session, Number(opts.idle));

    await run.answerAll(TYPICAL.slice(0, 5));
    await probe(page, 'forgetPaints');
    await run.answer(5, TYPICAL[5]);
    await run.waitSplashPrompt();
    await sleep(500);
    const sweepPaints = await probe(page, 'paints');
    const sweep = sweepPaints[sweepPaints.length - 1].at - sweepPaints[0].at;
    let mostInASecond = 0;
    for (const [i, paint] of sweepPaints.entries()) {
      const within = sweepPaints.slice(i).filter((later) => later.at < paint.at + 1000).length;
      mostInASecond = Math.max(mostInASecond, within);
    }
    await probe(page, 'forgetPaints');
    // The space bar by its character: Firefox's keyboard in the pinned puppeteer has no 'Space'.
    await page.keyboard.press(' ');
    // The curves are done when the program waits for the key and nothing has been painted for
    // a second.
    const curves = await untilProbe(page, 'the last stroke', async () => {
      const c = await probe(page, 'curves');
      return c && c.quietMs > 1000 && c;
    }, 30000);

    const idleKey = await idleShares(browser, page, session, Number(opts.idle));
    await page.keyboard.press(' ');
    await untilProbe(page, 'the end', async () => (await probe(page, 'phase')).mode === 'ended',
      10000);
    // What the browser uses of itself with nothing to show, for what the page adds to it.
    await page.goto('about:blank');
    const idleBlank = await idleShares(browser, page, session, Number(opts.idle));
    return { loads, sweep, sweepPaints: sweepPaints.length, mostInASecond, curves, idleLine, idleKey,
             idleBlank };
  }, { engine, firefoxPrefs: DESKTOP_CARET });
}

// Prints a figure against its budget; gives whether it is within.
function against(what, shown, within, budget) {
  console.log(`  ${what}: ${shown} (budget ${budget}) ${within ? 'ok' : 'OVER BUDGET'}`);
  return within;
}

async function main() {
  const opts = options();
  const ms = (value) => `${value.toFixed(1)} ms`;
  const percent = (share) => `${(share * 100).toFixed(3)} %`;
  let withinAll = true;

  const files = ownFiles(opts.site, opts.modules);
  const gzipTotal = files.reduce((sum, file) => sum + file.gzipBytes, 0);
  console.log(`the program's own files: ${files.map((f) => `${f.name} ${f.bytes} B (${f.gzipBytes})`)
    .join(', ')}`);
  withinAll = against('their size by gzip -9', `${(gzipTotal / 1000).toFixed(1)} kB`,
    gzipTotal < BUDGETS.ownFilesGzipBytes, `under ${BUDGETS.ownFilesGzipBytes / 1000} kB`) &&
    withinAll;

  for (const engine of opts.engines.split(',')) {
    const m = await measure(engine, opts);
    console.log(`${engine}:`);
    const load = median(m.loads);
    withinAll = against(`load to first prompt, median of ${m.loads.length} first visits ` +
      `(slowest ${ms(Math.max(...m.loads))})`, ms(load), load < BUDGETS.firstPromptMedianMs,
    `under ${BUDGETS.firstPromptMedianMs} ms`) && withinAll;
    console.log(`  splash sweep: ${(m.sweep / 1000).toFixed(3)} s against ` +
      `${(SPLASH_MS / 1000).toFixed(3)} s (${((m.sweep / SPLASH_MS - 1) * 100).toFixed(2)} %), ` +
      `${m.sweepPaints} paints, at most ${m.mostInASecond} in a second`);
    const off = m.curves.ms / CURVE_PAUSES_MS - 1;
    withinAll = against(`three curves against ${CURVE_PAUSES_MS / 1000} s ` +
      `(${m.curves.strokePaints} paints)`, `${(m.curves.ms / 1000).toFixed(3)} s, ` +
      `${(off * 100).toFixed(2)} %`, Math.abs(off) < BUDGETS.curvesOffShare,
    `within ${BUDGETS.curvesOffShare * 100} %`) && withinAll;
    console.log(`  CPU of all the browser's processes on a blank page: ` +
      `${percent(m.idleBlank.processes)} (the most in a window ${percent(m.idleBlank.most)})`);
    for (const [what, idle] of [['a line', m.idleLine], ['the last key', m.idleKey]]) {
      const added = idle.processes - m.idleBlank.processes;
      const main = idle.mainThread === null ? '' : `, the page's main thread ${percent(idle.mainThread)}`;
      withinAll = against(`CPU while waiting for ${what}, above the blank page (all its processes ` +
        `${percent(idle.processes)}, by window ${idle.each.map(percent).join(', ')}${main}; the page ` +
        `woke ${idle.wakeups} times for a timer or a frame)`,
      percent(added), added < BUDGETS.idleCoreShare,
      `under ${percent(BUDGETS.idleCoreShare)} of a core`) && withinAll;
    }
  }
  if (!withinAll) process.exitCode = 1;
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});

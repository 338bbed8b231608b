// The browser page on localhost, in headless Chromium, measured by the browser itself:
// - load: navigation start to the first prompt in the terminal (page time), fresh page and no
//   cache each time; the median and the slowest of the loads;
// - splash: the sweep's duration, from the paint of the cleared screen to the paint of the
//   prompt, against its pixel operations at the fill rate, and the most paints in any second;
// - curves: the three curves' duration, from the paint that finishes the plot screen (its
//   labels, the last rows below the plot area) to the paint of the last stroke, against the
//   597 pauses of 14 ms (8.358 s);
// - idle: the main thread's busy time (Performance.getMetrics TaskDuration) while the page
//   waits for a line in the dialogue and for the key after the curves, as a share of a core.
//
//   node web_page_bench.cjs --site DIR --modules DIR [--loads N] [--idle SECONDS]
'use strict';

const { withBrowser, sleep, PageRun } = require('../tests/web/page/browser.cjs');

const TYPICAL = ['0', '10', '2', '0.5', '0', '3'];
const CURVE_PAUSES_MS = 3 * 199 * 14;
// The sweep: 640 passes of a 480-pixel column and the 14-cell caption at size 4 (a cell counts
// whole, 32 x 32), then the 13-cell prompt at size 1; at ten million pixel operations a second.
const SPLASH_MS = (640 * (480 + 14 * 32 * 32) + 13 * 8 * 8) / 10000;
const FIRST_PROMPT = 'Podaj poczatkowa wartosc przedzialu a:';

function options() {
  const args = process.argv.slice(2);
  const named = { loads: '10', idle: '10' };
  while (args.length > 1 && args[0].startsWith('--')) named[args.shift().slice(2)] = args.shift();
  return named;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// Page time (ms since navigation start) at which the first prompt shows.
async function loadToPrompt(browser, url) {
  const page = await browser.newPage();
  await page.setCacheEnabled(false);
  await page.goto(url);
  const handle = await page.waitForFunction((prompt) => {
    const rows = document.querySelector('.xterm-rows');
    return rows && rows.textContent.replace(/\u00a0/g, ' ').includes(prompt) && performance.now();
  }, { polling: 'raf', timeout: 20000 }, FIRST_PROMPT);
  const at = await handle.jsonValue();
  await page.close();
  return at;
}

// The main thread's busy share of one core over `seconds` of waiting.
async function busyShare(session, seconds) {
  const taskDuration = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    return metrics.find((metric) => metric.name === 'TaskDuration').value;
  };
  const startBusy = await taskDuration();
  const start = Date.now();
  await sleep(seconds * 1000);
  const busy = (await taskDuration()) - startBusy;
  return busy / ((Date.now() - start) / 1000);
}

async function main() {
  const opts = options();
  await withBrowser(opts.modules, opts.site, async (browser, url) => {
    const loads = [];
    for (let i = 0; i < Number(opts.loads); ++i) loads.push(await loadToPrompt(browser, url));

    const page = await browser.newPage();
    // Every paint of the canvas, with its time and rows.
    await page.evaluateOnNewDocument(() => {
      window.canvasPaints = [];
      const paint = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, x, y) {
        paint.call(this, image, x, y);
        window.canvasPaints.push({ at: performance.now(), y0: y, y1: y + image.height - 1 });
      };
    });
    await page.goto(url);
    const run = new PageRun(page);
    const session = await page.createCDPSession();
    await session.send('Performance.enable');

    await run.waitRow(6, FIRST_PROMPT);
    const idleLine = await busyShare(session, Number(opts.idle));

    await run.answerAll(TYPICAL.slice(0, 5));
    await page.evaluate(() => { window.canvasPaints = []; });
    await run.answer(5, TYPICAL[5]);
    await run.waitSplashPrompt();
    await sleep(500);
    const sweepPaints = await page.evaluate(() => window.canvasPaints);
    const sweep = sweepPaints[sweepPaints.length - 1].at - sweepPaints[0].at;
    let mostInASecond = 0;
    for (const [i, paint] of sweepPaints.entries()) {
      const within = sweepPaints.slice(i).filter((later) => later.at < paint.at + 1000).length;
      mostInASecond = Math.max(mostInASecond, within);
    }
    await page.evaluate(() => { window.canvasPaints = []; window.plotAsked = performance.now(); });
    await page.keyboard.press('Space');
    // The curves are done when nothing has been painted for a second, well after they began.
    await page.waitForFunction(() => {
      const paints = window.canvasPaints;
      const now = performance.now();
      return now - window.plotAsked > 8000 && now - paints[paints.length - 1].at > 1000;
    }, { polling: 100, timeout: 30000 });
    const paints = await page.evaluate(() => window.canvasPaints);
    const labels = paints.filter((p) => p.y1 >= 424);
    const start = labels[labels.length - 1].at;
    const end = paints[paints.length - 1].at;
    const curves = end - start;
    const strokePaints = paints.filter((p) => p.at > start).length;

    const idleKey = await busyShare(session, Number(opts.idle));
    await page.keyboard.press('Space');
    await run.exitStatus();

    const ms = (value) => `${value.toFixed(1)} ms`;
    console.log(`load to first prompt: median ${ms(median(loads))}, slowest ${ms(Math.max(...loads))}` +
      ` (${loads.length} loads, no cache)`);
    console.log(`splash sweep: ${(sweep / 1000).toFixed(3)} s against ${(SPLASH_MS / 1000).toFixed(3)} s` +
      ` (${((sweep / SPLASH_MS - 1) * 100).toFixed(2)} %), ${sweepPaints.length} paints,` +
      ` at most ${mostInASecond} in a second`);
    console.log(`three curves: ${(curves / 1000).toFixed(3)} s against ${CURVE_PAUSES_MS / 1000} s` +
      ` (${((curves / CURVE_PAUSES_MS - 1) * 100).toFixed(2)} %), ${strokePaints} paints`);
    console.log(`main thread busy while waiting for a line: ${(idleLine * 100).toFixed(3)} % of a core`);
    console.log(`main thread busy while waiting for the last key: ${(idleKey * 100).toFixed(3)} % of a core`);
  });
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});

// What the page is held to, from the native build: dampplot-png's pictures of a run and the
// desktop program's terminal after the same dialogue. `opts` holds the runners' options:
// png-tool, work (the folder for the pictures), python and desktop.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

// dampplot-png's picture of the run with these values: the finished plot, the splash or the
// whole show (its animation).
function reference(opts, values, what) {
  fs.mkdirSync(opts.work, { recursive: true });
  const file = path.join(opts.work, `reference-${values.join('_')}-${what}.png`);
  const [start, end, A, a, b, c] = values;
  execFileSync(opts['png-tool'], ['--start', start, '--end', end, '-A', A, '-a', a, '-b', b,
    '-c', c, '-o', file, ...({ splash: ['--splash'], show: ['--animation'] }[what] || [])],
  { timeout: 30000 });
  return file;
}

// The desktop program's terminal after the same dialogue (it ends there with "Graph Error",
// having no display).
function desktopRows(opts, values) {
  const script = path.join(__dirname, 'desktop_transcript.py');
  const out = execFileSync(opts.python, [script, opts.desktop, ...values], { timeout: 30000 });
  return JSON.parse(out).rows;
}

// dampplot-png's table of the run, as it writes it.
function tableText(opts, values) {
  const [start, end, A, a, b, c] = values;
  return execFileSync(opts['png-tool'], ['--start', start, '--end', end, '-A', A, '-a', a,
    '-b', b, '-c', c, '--table'], { timeout: 30000 }).toString();
}

// dampplot-png's table of the run: rows of x, f1, f2, f3 in the labels' 17-character form.
function sampleTable(opts, values) {
  return tableText(opts, values).split('\n').filter((line) => line && !line.startsWith('#'))
    .slice(1).map((line) => line.split('\t'));
}

// The table's header row and its '#' lines by name (start, ..., YMin, YMax).
function tableNotes(opts, values) {
  const lines = tableText(opts, values).split('\n');
  const notes = {};
  for (const line of lines.filter((l) => l.startsWith('# '))) {
    const [name, value] = line.slice(2).split('\t');
    if (value !== undefined) notes[name] = value;
  }
  return { header: lines.find((line) => line && !line.startsWith('#')).split('\t'), notes };
}

module.exports = { reference, desktopRows, tableText, sampleTable, tableNotes };

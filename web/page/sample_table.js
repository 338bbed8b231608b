// A run's samples as the program hands them over once they are computed (web/page_samples.cpp):
// dampplot-png's table as text, read into its rows here and shown as a table. The numbers stay
// the program's texts; only the audio graph reads them as numbers.

// `given`: { values, table, places, columnSamples, top, bottom } from the program. The table's
// '#' lines name the values and the range ("# YMin\t..."); then its header row and the samples.
export function readSamples(given) {
  const notes = new Map();
  const rows = [];
  let header = null;
  for (const line of given.table.split('\n')) {
    if (line === '') continue;
    if (line.startsWith('#')) {
      const [name, value] = line.slice(1).trim().split('\t');
      if (value !== undefined) notes.set(name, value);
    } else if (header === null) {
      header = line.split('\t');
    } else {
      rows.push(line.split('\t'));
    }
  }
  const places = given.places;
  const count = rows.length;
  return {
    text: given.table,
    values: given.values.split('\n').slice(0, 6),
    header, // x, f1, f2, f3
    rows,
    least: Number(notes.get('YMin')),
    greatest: Number(notes.get('YMax')),
    // Where the curves draw sample i (from 0) of curve c (1 to 3); null where they could not.
    place: places && places.length === 4 * count ?
      (i, c) => ({ x: places[i], y: places[c * count + i] }) : null,
    // The plot area's rows, top and bottom, that the cursor's line spans.
    top: given.top,
    bottom: given.bottom,
    // The sample (from 0) a pointer at (x, y) of the picture reads out, or -1.
    sampleAt: (x, y) => {
      if (y < given.top || y > given.bottom || x < 0 || x >= given.columnSamples.length) return -1;
      return given.columnSamples[x] - 1;
    },
  };
}

// The samples each table shows.
const shown = new WeakMap();

// Fills `table` (its caption, head and body) with the samples, once.
export function fillTable(table, samples, caption) {
  if (shown.get(table) === samples) return;
  table.caption.textContent = caption;
  const cell = (tag, text, scope) => {
    const element = document.createElement(tag);
    element.textContent = text;
    if (scope) element.scope = scope;
    return element;
  };
  const head = document.createElement('tr');
  head.append(...samples.header.map((name) => cell('th', name, 'col')));
  table.tHead.replaceChildren(head);
  const body = document.createDocumentFragment();
  for (const [x, ...values] of samples.rows) {
    const row = document.createElement('tr');
    row.append(cell('th', x, 'row'), ...values.map((value) => cell('td', value)));
    body.append(row);
  }
  table.tBodies[0].replaceChildren(body);
  shown.set(table, samples);
}

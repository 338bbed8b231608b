// The finished plot walked sample by sample: keys while the picture has the focus, the pointer
// or a touch over it. Each move is read out in the polite line under the picture, in the
// program's texts of the values, and a cursor (a line at the sample's column, a mark where the
// curve passes it) is drawn on a layer of its own over the picture, never into its pixels.

// What a key does: moves by some samples, goes to an end, or changes the curve.
const KEYS = {
  ArrowLeft: { by: -1 },
  ArrowRight: { by: 1 },
  PageDown: { by: -10 },
  PageUp: { by: 10 },
  Home: { to: 'first' },
  End: { to: 'last' },
  ArrowUp: { curveBy: -1 },
  ArrowDown: { curveBy: 1 },
};
const CURVES = 3;
const LINE_COLOUR = '#55ffff'; // light cyan: no colour of the plot screen
const MARK_COLOUR = '#ff55ff'; // light magenta, likewise
const MARK_RADIUS = 4;

export class PlotExplorer {
  // `layer`: the cursor's canvas, of the picture's size, laid over it; `readout`: the polite
  // line under the picture.
  constructor(layer, readout) {
    this.layer = layer;
    this.context = layer.getContext('2d');
    this.readout = readout;
    this.reset(null);
  }

  // The samples the next end explores (null: none), from the first sample of f1.
  reset(samples) {
    this.samples = samples;
    this.sample = 0;
    this.curve = 1;
    this.active = false;
    this.hideCursor();
  }

  // The curve being explored, by its name in the table ("f1").
  curveName() {
    return this.samples.header[this.curve];
  }

  // The readout of the sample and curve in view, e.g. "f1, sample 2 of 200: x =  5.0251256281E-02,
  // f1 =  2.9291390657E-01".
  readoutText() {
    const { header, rows } = this.samples;
    const row = rows[this.sample];
    return `${this.curveName()}, sample ${this.sample + 1} of ${rows.length}: ` +
      `${header[0]} = ${row[0]}, ${this.curveName()} = ${row[this.curve]}`;
  }

  // The picture has the focus: the keys walk it from where the cursor was.
  begin() {
    this.active = true;
    this.show();
  }

  end() {
    this.active = false;
    this.hideCursor();
  }

  // A key while exploring; true when it was one of the explorer's.
  key(event) {
    const action = KEYS[event.key];
    if (!action || event.altKey || event.ctrlKey || event.metaKey) return false;
    const last = this.samples.rows.length - 1;
    if (action.by) this.sample = Math.min(last, Math.max(0, this.sample + action.by));
    if (action.to) this.sample = action.to === 'first' ? 0 : last;
    if (action.curveBy) this.curve = Math.min(CURVES, Math.max(1, this.curve + action.curveBy));
    this.show();
    return true;
  }

  // The pointer or a touch at (x, y) of the picture's pixels: the sample under it, if any.
  pointAt(x, y) {
    const sample = this.samples.sampleAt(x, y);
    if (sample < 0) {
      if (!this.active) this.hideCursor();
      return;
    }
    this.sample = sample;
    this.show();
  }

  pointerLeft() {
    if (!this.active) this.hideCursor();
  }

  show() {
    const text = this.readoutText();
    if (this.readout.textContent !== text) this.readout.textContent = text;
    this.drawCursor();
  }

  drawCursor() {
    const { context, layer } = this;
    context.clearRect(0, 0, layer.width, layer.height);
    if (!this.samples.place) {
      layer.hidden = true;
      return;
    }
    const at = this.samples.place(this.sample, this.curve);
    context.fillStyle = LINE_COLOUR;
    context.fillRect(at.x, this.samples.top, 1, this.samples.bottom - this.samples.top + 1);
    context.strokeStyle = MARK_COLOUR;
    context.lineWidth = 2;
    context.strokeRect(at.x - MARK_RADIUS, at.y - MARK_RADIUS, 2 * MARK_RADIUS + 1,
                       2 * MARK_RADIUS + 1);
    layer.hidden = false;
  }

  hideCursor() {
    this.context.clearRect(0, 0, this.layer.width, this.layer.height);
    this.layer.hidden = true;
    if (this.readout.textContent !== '') this.readout.textContent = '';
  }
}

// A curve heard as an audio graph (Web Audio): one tone, its pitch set for each sample in turn,
// higher for greater values on a scale heard as even; the samples from the picture's left to its
// right, panned so where the browser has a stereo panner, with a short tick where the curve
// crosses zero. Nothing sounds until asked: the audio context is made by the call to play.

const LOWEST_HZ = 200; // the value range's bottom
const HIGHEST_HZ = 1000; // its top
const SECONDS_PER_SAMPLE = 0.025; // 200 samples in 5 s
const LEAD_SECONDS = 0.05; // from the call to the first sample
const FADE_SECONDS = 0.01; // the tone's start and end, without a click
const TONE_GAIN = 0.2;
const TICK_SECONDS = 0.012;
const TICK_HZ = 2000;
const TICK_GAIN = 0.6;

// The pitch of `value` in the range from `least` to `greatest`: equal steps of value are equal
// musical intervals (a geometric scale). A range of one value sounds its middle.
export function pitchOf(value, least, greatest) {
  const share = greatest > least ? (value - least) / (greatest - least) : 0.5;
  return LOWEST_HZ * (HIGHEST_HZ / LOWEST_HZ) ** share;
}

// The samples (from 0) where the curve crosses zero: those whose sign is not that of the last
// sample before them that was not 0.
export function zeroCrossings(values) {
  const crossings = [];
  let sign = 0;
  values.forEach((value, i) => {
    const now = Math.sign(value);
    if (now === 0) return;
    if (sign !== 0 && now !== sign) crossings.push(i);
    sign = now;
  });
  return crossings;
}

// A short decaying beep, the tick.
function tickBuffer(context) {
  const length = Math.round(context.sampleRate * TICK_SECONDS);
  const buffer = context.createBuffer(1, length, context.sampleRate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < length; ++i) {
    data[i] = TICK_GAIN * Math.sin(2 * Math.PI * TICK_HZ * i / context.sampleRate) *
      (1 - i / length);
  }
  return buffer;
}

export class AudioGraph {
  constructor() {
    this.playing = null;
  }

  // Plays `values` (numbers) in the range from `least` to `greatest`; `ended()` is called once
  // it has stopped, done or stopped by stop().
  play(values, least, greatest, ended) {
    this.stop();
    const context = new AudioContext();
    const start = context.currentTime + LEAD_SECONDS;
    const end = start + values.length * SECONDS_PER_SAMPLE;
    const tone = context.createOscillator();
    const volume = context.createGain();
    tone.connect(volume);
    const panner = typeof context.createStereoPanner === 'function' ?
      context.createStereoPanner() : null;
    const out = panner || context.destination;
    if (panner) panner.connect(context.destination);
    volume.connect(out);
    values.forEach((value, i) => {
      const at = start + i * SECONDS_PER_SAMPLE;
      tone.frequency.setValueAtTime(pitchOf(value, least, greatest), at);
      if (panner && values.length > 1) {
        panner.pan.setValueAtTime(-1 + 2 * i / (values.length - 1), at);
      }
    });
    volume.gain.setValueAtTime(0, start);
    volume.gain.linearRampToValueAtTime(TONE_GAIN, start + FADE_SECONDS);
    volume.gain.setValueAtTime(TONE_GAIN, end - FADE_SECONDS);
    volume.gain.linearRampToValueAtTime(0, end);
    const tick = tickBuffer(context);
    for (const i of zeroCrossings(values)) {
      const source = context.createBufferSource();
      source.buffer = tick;
      source.connect(out);
      source.start(start + i * SECONDS_PER_SAMPLE);
    }
    const playing = { context, ended };
    tone.onended = () => {
      if (this.playing === playing) this.stop();
    };
    tone.start(start);
    tone.stop(end);
    this.playing = playing;
  }

  stop() {
    if (!this.playing) return;
    const { context, ended } = this.playing;
    this.playing = null;
    context.close().catch(() => {});
    ended();
  }
}

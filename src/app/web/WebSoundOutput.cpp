/*
 * Copies the effects' samples out of WebAssembly memory once and plays them from page script. Open
 * packs all effects into one array and hands it over with their lengths; the script then waits for
 * a touch, click or key before it makes the audio context. Start passes an effect's index to a
 * function stored on Module, which posts it to the worklet's mixer or starts a buffer source. The
 * order of the effects given to Open therefore decides which sound each SoundEffect value plays.
 */
#include "app/web/WebSoundOutput.h"

#include <emscripten/emscripten.h>

#include <vector>

namespace {

// The mixer runs on the audio thread: it holds a copy of every effect and sums the voices it
// was told to start, clamped to full scale, as the desktop's SDL callback does.
EM_JS(int, WebAudioOpen, (const float* samples, const int* lengths, int count, int rate), {
  if (typeof window === 'undefined') return 0;
  var AudioContextType = window.AudioContext || window.webkitAudioContext;
  if (!AudioContextType) return 0;
  var effects = [];
  var at = samples >> 2;
  for (var i = 0; i < count; ++i) {
    // HEAP32 and HEAPF32 are indexed by element, so the byte addresses are shifted right by two.
    // slice copies the samples, which lets Open's vectors go when it returns.
    var n = HEAP32[(lengths >> 2) + i];
    effects.push(HEAPF32.slice(at, at + n));
    at += n;
  }
  var audio = Module['rollrunAudio'] = { state: 'waiting for a touch', started: 0, mixed: 0 };
  var context = null, mixer = null, buffers = null;
  var mixerSource =
    "class Mixer extends AudioWorkletProcessor {" +
    "  constructor() { super(); this.effects = []; this.voices = []; this.mixed = 0;" +
    "    this.port.onmessage = (e) => { var m = e.data;" +
    "      if (m.effects) this.effects = m.effects;" +
    "      if (m.play !== undefined && this.effects[m.play]) {" +
    "        if (this.voices.length >= 12) this.voices.shift();" +
    "        this.voices.push({ s: this.effects[m.play], at: 0 }); } }; }" +
    "  process(inputs, outputs) {" +
    "    var out = outputs[0][0];" +
    "    if (!out || this.voices.length === 0) return true;" +
    "    for (var v of this.voices) { var n = Math.min(out.length, v.s.length - v.at);" +
    "      for (var i = 0; i < n; ++i) out[i] += v.s[v.at + i]; v.at += n; }" +
    "    for (var i = 0; i < out.length; ++i) { var x = out[i];" +
    "      out[i] = x > 1 ? 1 : x < -1 ? -1 : x; if (Math.abs(x) > 1e-4) this.mixed++; }" +
    "    this.voices = this.voices.filter((v) => v.at < v.s.length);" +
    "    if (this.voices.length === 0) this.port.postMessage({ mixed: this.mixed });" +
    "    return true; } }" +
    "registerProcessor('rollrun-mixer', Mixer);";
  function track() { audio.state = context.state; }
  // Linear interpolation is plenty for effects this short.
  function resampled(s, factor) {
    // A factor of 2 turns 3 samples into 6: output 3 reads position 1.5, half of s[1] and half of
    // s[2]. Output 5 reads position 2.5, past the last sample, and blends s[2] with zero.
    var out = new Float32Array(Math.floor(s.length * factor));
    for (var i = 0; i < out.length; ++i) {
      var at = i / factor, j = Math.floor(at), f = at - j;
      out[i] = s[j] * (1 - f) + (j + 1 < s.length ? s[j + 1] : 0) * f;
    }
    return out;
  }
  function startContext() {
    try {
      context = new AudioContextType({ sampleRate: rate, latencyHint: 'interactive' });
    } catch (e) {
      try {
        context = new AudioContextType();  // a browser that offers no choice of rate
      } catch (e2) {
        audio.state = 'unavailable: ' + e2;
        return false;
      }
    }
    context.onstatechange = track;
    track();
    if (context.audioWorklet && typeof AudioWorkletNode !== 'undefined') {
      // The worklet adds samples one for one at the context's rate, so effects left at another
      // rate would play at the wrong pitch and speed.
      if (context.sampleRate !== rate) {
        var factor = context.sampleRate / rate;
        effects = effects.map(function (s) { return resampled(s, factor); });
      }
      var url = URL.createObjectURL(new Blob([mixerSource], { type: 'text/javascript' }));
      context.audioWorklet.addModule(url).then(function () {
        mixer = new AudioWorkletNode(context, 'rollrun-mixer', { numberOfInputs: 0, outputChannelCount: [1] });
        mixer.port.onmessage = function (e) { audio.mixed = e.data.mixed; };
        // The effects go ahead of any play message, since the mixer ignores an index it holds no
        // effect for.
        mixer.port.postMessage({ effects: effects });
        mixer.connect(context.destination);
      }).catch(function (e) {
        audio.state = 'no mixer: ' + e;
      }).finally(function () { URL.revokeObjectURL(url); });
    } else {
      buffers = effects.map(function (s) {
        // createBuffer refuses a length of zero, so an empty effect gets one silent sample. The
        // buffer keeps the effects' own rate, and the context converts it on playback.
        var b = context.createBuffer(1, Math.max(1, s.length), rate);
        b.getChannelData(0).set(s);
        return b;
      });
    }
    return true;
  }
  // Touches end, clicks and keys are what browsers accept as the player's wish to hear the page.
  function unlock() {
    if (!context && !startContext()) return;
    if (context.state !== 'running' && context.state !== 'closed') context.resume().catch(function () {});
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (type) {
    window.addEventListener(type, unlock, { capture: true, passive: true });
  });
  Module['rollrunPlaySound'] = function (effect) {
    if (!context || context.state !== 'running') return;
    audio.started++;
    if (mixer) {
      mixer.port.postMessage({ play: effect });
    } else if (buffers) {
      // A buffer source can be started only once, so each play makes a new one over the shared
      // buffer.
      var source = context.createBufferSource();
      source.buffer = buffers[effect];
      source.connect(context.destination);
      source.start();
    }
  };
  return 1;
});

EM_JS(void, WebAudioStart, (int effect), {
  if (Module['rollrunPlaySound']) Module['rollrunPlaySound'](effect);
});

}  // namespace

WebSoundOutput::~WebSoundOutput() {
  // WebAudioStart checks for this function before calling it, so clearing it turns later starts
  // into no-ops.
  if (open_) EM_ASM({ Module['rollrunPlaySound'] = null; });
}

bool WebSoundOutput::Open(const Effects& effects) {
  std::vector<float> samples;
  std::vector<int> lengths;
  for (const std::vector<float>& e : effects) {
    samples.insert(samples.end(), e.begin(), e.end());
    lengths.push_back(static_cast<int>(e.size()));
  }
  open_ = WebAudioOpen(samples.data(), lengths.data(), static_cast<int>(lengths.size()), kSampleRate) != 0;
  return open_;
}

void WebSoundOutput::Start(SoundEffect effect) {
  if (open_) WebAudioStart(static_cast<int>(effect));
}

// The sound's way out, on the browser's audio thread: plays the blocks of samples the page renders
// (web_library.js) and asks for the next one as soon as fewer than QUEUED are on their way or waiting. Samples
// missing when they are due are an underrun: silence until the next block, counted once and told to the page.
'use strict';

var QUEUED = 2;

class ZeploOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];  // Int16Array blocks, the first being played from `at`
    this.at = 0;
    this.asked = 0;
    this.started = false;
    this.short = false;
    this.underruns = 0;
    this.port.onmessage = event => {
      this.blocks.push(event.data);
      --this.asked;
      this.started = true;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let filled = 0;
    while (filled < out.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      const count = Math.min(out.length - filled, block.length - this.at);
      for (let i = 0; i < count; ++i) out[filled + i] = block[this.at + i] / 32768;
      filled += count;
      this.at += count;
      if (this.at === block.length) {
        this.blocks.shift();
        this.at = 0;
      }
    }
    const short = filled < out.length;
    if (short) {
      out.fill(0, filled);
      // Before the first block the page has not answered yet: that is the start, not an underrun.
      if (this.started && !this.short) this.port.postMessage({underruns: ++this.underruns});
    }
    this.short = short;
    for (; this.blocks.length + this.asked < QUEUED; ++this.asked) this.port.postMessage({more: true});
    return true;
  }
}

registerProcessor('zeplo-output', ZeploOutput);

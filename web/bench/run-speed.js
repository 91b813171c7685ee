#!/usr/bin/env node
// Run speed of the browser edition under Node: loads the page's own velkor.js
// and velkor.wasm, puts the programs of the native RunNestedLoop and
// RunRamTestBoardLoop benchmarks (bench/run_bench.cpp) into a stand-in editor,
// runs each as the Run button does and stops it after a fixed time. Prints the
// best of several rounds in M instructions/s of CPU time, as Google Benchmark
// counts items_per_second, and of wall time, which also holds the pauses in
// which the run hands the event loop back (and anything else the machine does).
//
//   node web/bench/run-speed.js [site folder] [rounds] [seconds per round]
//
// The site folder defaults to build/web/web/site (scripts/web-test.sh builds it).
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const site = path.resolve(process.argv[2] || path.join(__dirname, '../../build/web/web/site'));
const rounds = Number(process.argv[3] || 5);
const seconds = Number(process.argv[4] || 2);
const CASES = [
  { name: 'nested loop', program: ['outer: DEC B', 'inner: DEC A', 'JNZ inner', 'JNZ outer',
                                   'JMP outer'] },
  { name: 'RAM test board loop', scheme: 'ram_test.sch',
    program: ['MXI M,0x2000', 'loop: SMR A', 'LMR B', 'INC A', 'JMP loop'] },
];
let program = [];

// The page's half of the core's interfaces, reduced to what a run without a
// person needs: an editor holding the rows and a caret, no drawing, no panel.
function standIns() {
  let caret = 0;
  const editor = {
    rowCount: () => program.length,
    rowText: (row) => program[row] ?? '',
    select(start) { caret = start; },
    selectionStart: () => caret,
    setSelectionVisible() {}, selectionColor: () => 0, setSelectionColor() {},
    setSelectionBold() {}, setDefaultColor() {}, modified: () => false, setModified() {},
    setReadOnly() {}, focus() {},
  };
  const ignore = () => {};
  return {
    editor,
    surface: { call: ignore, text: ignore },
    messageBox(caption, text) {
      console.error(`unexpected message: ${caption}: ${text}`);
      process.exit(1);
    },
    setCommandEnabled: ignore, setMicroHelp: ignore, clearDisplay: ignore, writeDisplay: ignore,
    shiftHeld: () => false, focusMain: ignore, setDisplayEnabled: ignore, showTexts: ignore,
  };
}

function load() {
  return new Promise((resolve) => {
    const Module = {
      wasmBinary: fs.readFileSync(path.join(site, 'velkor.wasm')),
      velkor: standIns(),
      print: console.log, printErr: console.error,
      onRuntimeInitialized() { resolve(Module); },
      // Node's message ports would starve the timer that stops each round;
      // setImmediate is its unclamped turn of the event loop.
      velkorYield: (resume) => setImmediate(resume),
    };
    // Loaded as the browser does, as a script whose globals are the page's
    // (a separate vm context would slow every global lookup of the loader).
    Object.assign(globalThis, { Module, window: globalThis, self: globalThis,
                                location: { href: 'file://' + site + '/' } });
    vm.runInThisContext(fs.readFileSync(path.join(site, 'velkor.js'), 'utf8'),
                        { filename: 'velkor.js' });
  });
}

async function measure(module, which) {
  const window_ = module.ccall('velkor_create', 'number', [], []);
  await module.ccall('velkor_activate', null, ['number'], [window_], { async: true });
  program = which.program;
  if (which.scheme) {
    module.FS.writeFile('/bench.sch', fs.readFileSync(path.join(site, 'examples', which.scheme)));
    const failed = await module.ccall('velkor_load_scheme', 'number', ['number', 'string'],
                                      [window_, '/bench.sch'], { async: true });
    if (failed) throw new Error(`${which.scheme} did not load`);
  }
  let best = 0, bestWall = 0;
  for (let round = 0; round < rounds; ++round) {
    const before = module._velkor_executed(window_);
    const start = performance.now();
    const cpuStart = process.cpuUsage();
    setTimeout(() => module._velkor_stop(window_), seconds * 1000);
    await module.ccall('velkor_run', null, ['number'], [window_], { async: true });
    const cpu = process.cpuUsage(cpuStart);
    const elapsed = (performance.now() - start) / 1000;
    const cpuSeconds = (cpu.user + cpu.system) / 1e6;
    // The count crosses 2^31 within seconds; the difference is taken modulo 2^32.
    const executed = (module._velkor_executed(window_) - before) >>> 0;
    const rate = executed / cpuSeconds / 1e6;
    const wallRate = executed / elapsed / 1e6;
    best = Math.max(best, rate);
    bestWall = Math.max(bestWall, wallRate);
    console.log(`  round ${round + 1}: ${executed} instructions in ` +
                `${cpuSeconds.toFixed(3)} s CPU, ${elapsed.toFixed(3)} s wall`);
  }
  console.log(`${which.name}, best of ${rounds}: ${best.toPrecision(3)} M instructions/s CPU, ` +
              `${bestWall.toPrecision(3)} M/s wall`);
}

async function main() {
  const module = await load();
  for (const which of CASES) await measure(module, which);
}

main().catch((error) => { console.error(error); process.exit(1); });

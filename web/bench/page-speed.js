#!/usr/bin/env node
// Run speed of the browser edition in the page itself: headless Chromium (as in
// the browser tests) opens the built page, the programs of the native
// RunNestedLoop and RunRamTestBoardLoop benchmarks are typed in and run with
// the Run button, and Stop ends each round after a fixed time. Prints the best
// of several rounds in M instructions/s of wall time (what a student sees, the
// pauses between slices included) and of the page's main-thread busy time.
//
//   CHROMIUM=/usr/bin/chromium node web/bench/page-speed.js [site folder] [rounds] [seconds]
'use strict';
const fs = require('fs');
const path = require('path');
const puppeteer = require('puppeteer-core');

const site = path.resolve(process.argv[2] || path.join(__dirname, '../../build/web/web/site'));
const rounds = Number(process.argv[3] || 3);
const seconds = Number(process.argv[4] || 3);
const ORIGIN = 'http://velkor.bench/';
const CASES = [
  { name: 'nested loop', program: 'outer: DEC B\ninner: DEC A\nJNZ inner\nJNZ outer\nJMP outer\n' },
  { name: 'RAM test board loop', scheme: 'ram_test.sch',
    program: 'MXI M,0x2000\nloop: SMR A\nLMR B\nINC A\nJMP loop\n' },
];
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm' };

// The site's files answer every request of the page; nothing goes to a network.
async function openPage(browser) {
  const page = await browser.newPage();
  await page.setRequestInterception(true);
  page.on('request', (request) => {
    const file = path.join(site, new URL(request.url()).pathname);
    if (!request.url().startsWith(ORIGIN) || !file.startsWith(site) || !fs.existsSync(file)) {
      request.respond({ status: 404, body: '' });
      return;
    }
    const contentType = TYPES[path.extname(file)] || 'application/octet-stream';
    request.respond({ status: 200, contentType, body: fs.readFileSync(file) });
  });
  page.on('pageerror', (e) => console.error(String(e)));
  await page.goto(ORIGIN + 'index.html');
  await page.waitForSelector('body[data-ready="1"]', { timeout: 20000 });
  return page;
}

const busyTime = async (page) => (await page.metrics()).TaskDuration;
const executed = (page) => page.evaluate(() => Module._velkor_executed(Module.page.window));

async function measure(browser, which) {
  const page = await openPage(browser);
  if (which.scheme) {
    await page.evaluate((name) => fetch('examples/' + name).then((r) => r.arrayBuffer())
      .then((b) => Module.page.loadScheme(new Uint8Array(b))), which.scheme);
  }
  await page.click('#RichEdit1 .cm-content');
  await page.keyboard.type(which.program);
  let best = 0, bestBusy = 0;
  for (let round = 0; round < rounds; ++round) {
    const before = await executed(page), busyBefore = await busyTime(page);
    const start = Date.now();
    await page.click('#RunButton');
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    await page.click('#StopButton');
    await page.waitForFunction(() => !Module.page.isBusy(), { timeout: 20000 });
    const wall = (Date.now() - start) / 1000, busy = (await busyTime(page)) - busyBefore;
    // The count crosses 2^31 within seconds; the difference is taken modulo 2^32.
    const count = ((await executed(page)) - before) >>> 0;
    best = Math.max(best, count / wall / 1e6);
    bestBusy = Math.max(bestBusy, count / busy / 1e6);
    console.log(`  round ${round + 1}: ${count} instructions in ${wall.toFixed(3)} s wall, ` +
                `main thread busy ${busy.toFixed(3)} s`);
  }
  console.log(`${which.name}, best of ${rounds}: ${best.toPrecision(3)} M instructions/s wall, ` +
              `${bestBusy.toPrecision(3)} M/s busy`);
  await page.close();
}

async function main() {
  const executablePath = process.env.CHROMIUM || '/usr/bin/chromium';
  const browser = await puppeteer.launch({ executablePath, headless: true,
                                           args: ['--no-sandbox', '--disable-gpu'] });
  try {
    for (const which of CASES) await measure(browser, which);
  } finally {
    await browser.close();
  }
}

main().catch((error) => { console.error(error); process.exit(1); });

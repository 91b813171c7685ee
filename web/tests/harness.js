// The browser tests' harness: the built page served from the build's site
// folder by a small static server, and Debian's headless Chromium (never a
// download) driven by puppeteer-core.
'use strict';
const { before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const site = process.env.VELKOR_SITE;
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm' };
let server, browser, base;

before(async () => {
  assert.ok(site && fs.existsSync(path.join(site, 'index.html')), 'VELKOR_SITE names the built page');
  server = http.createServer((request, response) => {
    const file = path.join(site, path.normalize(decodeURIComponent(request.url.split('?')[0])));
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404); response.end(); return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await puppeteer.launch({ executablePath: chromium, headless: true,
                                     args: ['--no-sandbox', '--disable-gpu'] });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// Opens the page in a context of its own (its own local storage) and waits
// until the core has started; console errors are collected.
// `setup` runs in the page before its own scripts.
async function openPage(setup) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1024, height: 768 }); // the whole window, keypad included
  if (setup) await page.evaluateOnNewDocument(setup);
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('requestfailed', (r) => errors.push(`failed: ${r.url()}`));
  await page.goto(base + 'index.html');
  await page.waitForSelector('body[data-ready="1"]', { timeout: 20000 });
  return { page, errors };
}

const value = (page, id) => page.$eval('#' + id, (e) => e.value);
const displayText = (page) => page.$eval('#Displej1', (e) => e.textContent);
const idle = (page) => page.waitForFunction(() => !Module.page.isBusy(), { timeout: 20000 });

// Clicks the dialog's button and returns the caption and text it showed.
async function answerDialog(page, button) {
  await page.waitForSelector('#messageBox[open]', { timeout: 20000 });
  const shown = await page.$eval('#messageBox', (d) => ({
    caption: d.querySelector('.caption').textContent, text: d.querySelector('.text').textContent,
    buttons: Array.from(d.querySelectorAll('button'), (b) => b.textContent) }));
  const buttons = await page.$$('#messageBox .buttons button');
  await buttons[shown.buttons.indexOf(button)].click();
  return shown;
}

// Opens an example from the menu (program and scheme) and waits until both are in.
async function openExample(page, name) {
  const firstRow = fs.readFileSync(path.join(site, 'examples', `${name}.asm`), 'latin1').split(/\r?\n/)[0];
  await page.select('#examples', name);
  await page.waitForFunction((row, name) => Module.page.editor.rowText(0) === row &&
                             document.getElementById('examples').dataset.loaded === name,
                             { timeout: 20000 }, firstRow, name);
  await idle(page);
}

// The canvas pixel at (x, y) as [red, green, blue].
const pixel = (page, x, y) => page.$eval('#board', (c, x, y) =>
  Array.from(c.getContext('2d').getImageData(x, y, 1, 1).data.slice(0, 3)), x, y);

module.exports = { openPage, value, displayText, idle, answerDialog, openExample, pixel };

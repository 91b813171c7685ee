// Browser tests of the run features: the Options menu, micro-steps with their
// phase texts and bus lamps, the keypad in both modes, keys to the key
// services, interrupts, the palette, and the board canvas against the desktop.
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { openPage, displayText, idle, openExample, pixel } = require('./harness.js');
const fixture = require('./board-pixels.json');

const text = (page, id) => page.$eval('#' + id, (e) => e.textContent);
const checked = (page) => page.$$eval('#OptionsMenu .items button',
  (items) => items.filter((i) => i.getAttribute('aria-checked') === 'true').map((i) => i.id));
async function option(page, name) {
  await page.click('#OptionsMenu .title');
  await page.click('#' + name);
}
async function waitForDisplay(page, pattern) {
  try {
    await page.waitForFunction(
      (p) => new RegExp(p).test(document.getElementById('Displej1').textContent),
      { timeout: 20000, polling: 100 }, pattern.source);
  } catch (e) {
    e.message += `: the display shows ${JSON.stringify(await text(page, 'Displej1'))}, not ${pattern}`;
    throw e;
  }
}
// Waits until the running program has executed `count` more instructions.
const executed = (page) => page.evaluate(() => Module._velkor_executed(Module.page.window));
async function runFor(page, count) {
  const from = await executed(page);
  await page.waitForFunction((from, count) => ((Module._velkor_executed(Module.page.window) - from) >>> 0) >= count,
                             { timeout: 20000, polling: 20 }, from, count);
}

test('the Options menu has the window\'s items and switches as its radio pairs and toggles', async () => {
  const { page, errors } = await openPage();
  assert.deepStrictEqual(
    await page.$$eval('#OptionsMenu .items > *', (items) => items.map((i) => i.textContent || '-')),
    ['Synchr.', 'Asynchr.', '-', 'INT - level', 'INT - change', '-', 'Micro Step', 'Speed Up', '-',
     'Two Click']);
  assert.deepStrictEqual(await checked(page), ['OptionsSynchr', 'OptionsINTlevel']);
  for (const name of ['OptionsAsynchr', 'OptionsINTchange', 'OptionsSpeed', 'OptionsTwoClick']) {
    await option(page, name);
  }
  assert.deepStrictEqual(await checked(page),
                         ['OptionsAsynchr', 'OptionsINTchange', 'OptionsSpeed', 'OptionsTwoClick']);
  assert.strictEqual(await text(page, 'Label_syn'), 'Asynchronous bus mode');
  await option(page, 'OptionsSpeed');
  await option(page, 'OptionsSynchr');
  assert.strictEqual(await text(page, 'Label_syn'), 'Synchronous bus mode');
  assert.deepStrictEqual(await checked(page), ['OptionsSynchr', 'OptionsINTchange', 'OptionsTwoClick']);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// Lamp centres over the bus contacts.
const addressLamp = (i) => [486 + 10 * i, 271];
const dataLamp = (k) => [696 + 10 * k, 271];
const MW_LAMP = [786, 271];
const RED = [255, 0, 0], DARK_RED = [120, 0, 0], GREEN = [0, 255, 0], DARK_GREEN = [0, 120, 0];
const YELLOW = [255, 255, 0], DARK_YELLOW = [120, 120, 0];

test('micro-steps show each bus phase in the status line and on the bus lamps', async () => {
  const { page, errors } = await openPage();
  await page.click('#RichEdit1 .cm-content');
  await page.keyboard.type('MVI A,5\nSMI 0x1234,A\nMVI B,1\n');
  await option(page, 'OptionsMicro');
  const step = async () => { await page.click('#StepButton'); await idle(page); };
  await step(); // starts the run on MVI
  await step(); // MVI runs; the bus cycle of SMI opens
  assert.strictEqual(await text(page, 'MicroHelp'), 'Setting address');
  assert.strictEqual(await page.$eval('#RunButton', (b) => b.disabled), true);

  // Micro Step cannot be switched off in the middle of a bus instruction.
  await option(page, 'OptionsMicro');
  assert.ok((await checked(page)).includes('OptionsMicro'));

  await step();
  assert.strictEqual(await text(page, 'MicroHelp'), 'Setting data');
  for (let i = 0; i < 16; ++i) {
    assert.deepStrictEqual(await pixel(page, ...addressLamp(i)), (0x1234 >> (15 - i)) & 1 ? RED : DARK_RED,
                           `address lamp ${i}`);
  }
  await step();
  assert.strictEqual(await text(page, 'MicroHelp'), 'Setting command MW = 0');
  for (let k = 0; k < 8; ++k) {
    assert.deepStrictEqual(await pixel(page, ...dataLamp(k)), (5 >> (7 - k)) & 1 ? GREEN : DARK_GREEN,
                           `data lamp ${k}`);
  }
  assert.deepStrictEqual(await pixel(page, ...MW_LAMP), YELLOW);
  await step();
  assert.strictEqual(await text(page, 'MicroHelp'), 'Command cancel');
  assert.deepStrictEqual(await pixel(page, ...MW_LAMP), DARK_YELLOW, 'MW is low');
  await step();
  assert.strictEqual(await text(page, 'MicroHelp'), 'Address and data cancel');
  assert.deepStrictEqual(await pixel(page, ...MW_LAMP), YELLOW);
  await step();
  assert.strictEqual(await text(page, 'MicroHelp'), '');
  assert.strictEqual(await page.$eval('#EditPC', (e) => e.value), '2');
  await option(page, 'OptionsMicro');
  assert.ok(!(await checked(page)).includes('OptionsMicro'));
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// Holds a keypad key until `until` resolves.
async function holdKey(page, key, until) {
  const box = await (await page.$('#Button' + key)).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  await until();
  await page.mouse.up();
}

test('keypad presses, held and in Two Click mode, reach keypad_scan', async () => {
  const { page, errors } = await openPage();
  await openExample(page, 'keypad_scan');
  await page.click('#RunButton');
  await holdKey(page, '5', () => waitForDisplay(page, /^5$/));
  await holdKey(page, 'C', () => waitForDisplay(page, /^5C$/));
  // A key is released wherever the mouse button comes up: pressing it again is a new key.
  const five = await (await page.$('#Button5')).boundingBox();
  await page.mouse.move(five.x + 5, five.y + 5);
  await page.mouse.down();
  await waitForDisplay(page, /^5C5$/);
  await page.mouse.move(five.x - 200, five.y - 200);
  await page.mouse.up();
  // The program must scan the keypad at least once with no key down to see it
  // go up: a release shorter than a scan is missed, as on a real keypad.
  await runFor(page, 2000);
  await holdKey(page, '5', () => waitForDisplay(page, /^5C55$/));

  await option(page, 'OptionsTwoClick');
  await page.click('#ButtonA');
  await waitForDisplay(page, /^5C55A$/);
  assert.ok(await page.$eval('#ButtonA', (b) => b.classList.contains('latched')));
  await page.click('#ButtonA'); // released again
  assert.ok(!(await page.$eval('#ButtonA', (b) => b.classList.contains('latched'))));
  await page.click('#Button3');
  await waitForDisplay(page, /^5C55A3$/);
  await page.click('#StopButton');
  await idle(page);
  // Reset releases every latched key.
  await page.click('#ResetButton');
  await idle(page);
  await page.waitForFunction(() => !document.querySelector('#Panel4 .latched'));
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('keys pressed on the page reach SCALL kpr and key, Shift included', async () => {
  const { page, errors } = await openPage();
  await openExample(page, 'echo');
  await page.click('#RunButton');
  await page.waitForFunction(() => document.activeElement === document.getElementById('client'));
  const press = async (code, shown) => {
    await page.keyboard.down(code);
    await waitForDisplay(page, shown);
    await page.keyboard.up(code);
  };
  await page.keyboard.down('Shift');
  await press('KeyH', /^H$/);
  await page.keyboard.up('Shift');
  await press('KeyI', /^Hi$/);
  await page.keyboard.down('Shift');
  await press('Digit1', /^Hi!$/);
  await page.keyboard.up('Shift');
  // The keypad's * is virtual key 106, which the service passes on unchanged: "j".
  await press('NumpadMultiply', /^Hi!j$/);
  // Esc ends the program.
  await page.keyboard.down('Escape');
  await page.waitForFunction(() => !document.getElementById('RunButton').disabled, { timeout: 20000 });
  await page.keyboard.up('Escape');
  await idle(page);
  assert.strictEqual(await displayText(page), 'Hi!j');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('interrupts from the keypad, on level and on change', async () => {
  const { page, errors } = await openPage();
  await openExample(page, 'interrupts');
  await page.click('#RunButton');
  // Level: the interrupt repeats while the key is held.
  await holdKey(page, '2', () => waitForDisplay(page, /^222/));
  await option(page, 'OptionsINTchange');
  await page.click('#StopButton');
  await idle(page);
  await page.click('#ResetButton');
  await idle(page);
  await page.click('#RunButton');
  // Change: one interrupt per press, however long the key is held.
  await holdKey(page, '1', async () => {
    await waitForDisplay(page, /^1$/);
    await new Promise((resolve) => setTimeout(resolve, 300));
  });
  await holdKey(page, '3', () => waitForDisplay(page, /^13$/));
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.strictEqual(await displayText(page), '13');
  await page.click('#StopButton');
  await idle(page);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// Clicks the board at (x, y) with the palette button `button` down.
async function boardClick(page, button, x, y) {
  if (button) await page.click('#' + button);
  const box = await (await page.$('#board')).boundingBox();
  await page.mouse.click(box.x + x, box.y + y);
  await idle(page);
}
const savedScheme = (page) => page.evaluate(async () => {
  await Module.ccall('velkor_save_scheme', 'number', ['number', 'string'],
                     [Module.page.window, '/palette.sch'], { async: true });
  return Module.FS.readFile('/palette.sch', { encoding: 'utf8' }).trim().split('\n').map(Number);
});
const emptyBoard = (page) => page.evaluate(() => Module.page.loadScheme(new TextEncoder().encode('0\n0\n')));

test('the palette places every chip kind and lays wires in every colour', async () => {
  const { page, errors } = await openPage();
  const chips = await page.$$eval('#Panel3 .chip', (bs) => bs.map((b) => [b.id, +b.dataset.kind]));
  assert.strictEqual(chips.length, 16);
  const pins = (kind) => (kind === 15 ? 14 : kind === 14 ? 10 : [9, 10, 11, 13].includes(kind) ? 8 : 7);
  // Three boards' worth: as many chips side by side as fit in the 63 columns.
  const rounds = [chips.slice(0, 8), chips.slice(8, 14), chips.slice(14)];
  for (const round of rounds) {
    await emptyBoard(page);
    const expected = [round.length];
    let column = 0;
    for (const [id, kind] of round) {
      await boardClick(page, id, 345 + 10 * column + 2, 395);
      expected.push(column, kind);
      column += pins(kind);
    }
    assert.deepStrictEqual(await savedScheme(page), [...expected, 0], round.map(([id]) => id).join());
  }

  await emptyBoard(page);
  const colours = await page.$$eval('#Panel3 .colour', (bs) => bs.map((b) => [b.id, +b.dataset.colour]));
  assert.deepStrictEqual(colours.map(([, c]) => c).sort((a, b) => a - b),
                         [0, 128, 255, 32768, 32896, 8421376, 8421504, 16711680, 16711935]);
  const expected = [0, colours.length];
  colours.forEach(([id, colour], k) => expected.push(2 + 6 * k, 8, 6 + 6 * k, 8, colour));
  for (const [k, [id]] of colours.entries()) {
    await boardClick(page, id, 346 + 10 * (2 + 6 * k), 349);
    await boardClick(page, null, 346 + 10 * (6 + 6 * k), 349);
    // The wire is on the canvas in its colour.
    const colour = colours[k][1];
    assert.deepStrictEqual(await pixel(page, 346 + 10 * (4 + 6 * k), 349),
                           [colour & 255, (colour >> 8) & 255, (colour >> 16) & 255], id);
  }
  assert.deepStrictEqual(await savedScheme(page), expected);

  // Choosing a chip drops a pending wire start: the next click places no wire end.
  await boardClick(page, 'ButtonRed', 346, 339);
  await page.click('#Button7400');
  await boardClick(page, 'ButtonBlack', 346 + 10 * 62, 339);
  assert.strictEqual((await savedScheme(page))[1], colours.length);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('the board canvas shows the desktop\'s pixels at its key points', async () => {
  const { page, errors } = await openPage();
  await page.evaluate((numbers) => Module.page.loadScheme(new TextEncoder().encode(numbers.join('\n') + '\n')),
                      fixture.scheme);
  await idle(page);
  for (const point of fixture.points) {
    assert.deepStrictEqual(await pixel(page, point.x, point.y), point.rgb, point.what);
  }
  assert.deepStrictEqual(errors, []);
  await page.close();
});

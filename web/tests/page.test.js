// Browser tests of the page in headless Chromium (Debian's, never a download).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { openPage, value, displayText, idle, answerDialog, openExample } = require('./harness.js');

// The distinct looks (colour, and bold) of the characters of an editor row as shown.
const rowLook = (page, row) => page.evaluate((row) => {
  const view = Module.page.editor.view;
  const { node } = view.domAtPos(view.state.doc.line(row + 1).from);
  const line = (node.nodeType === Node.TEXT_NODE ? node.parentElement : node).closest('.cm-line');
  const looks = new Set();
  const walk = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
  for (let n = walk.nextNode(); n; n = walk.nextNode()) {
    const style = getComputedStyle(n.parentElement);
    if (n.textContent.trim()) looks.add(style.color + (Number(style.fontWeight) >= 600 ? ' bold' : ''));
  }
  return [...looks];
}, row);
const editorText = (page) => page.evaluate(() => Module.page.editor.text());
async function withControl(page, key) {
  await page.keyboard.down('Control');
  await page.keyboard.press(key);
  await page.keyboard.up('Control');
}
// Puts the caret at the start of a row with the keyboard.
async function caretToRow(page, row) {
  await page.click('#RichEdit1 .cm-content');
  await withControl(page, 'Home');
  for (let i = 0; i < row; ++i) await page.keyboard.press('ArrowDown');
}
const RED = 'rgb(255, 0, 0)', BLACK = 'rgb(0, 0, 0)';


test('the page loads without console errors and draws the board', async () => {
  const { page, errors } = await openPage();
  // The board canvas is no longer blank white: the bread board has been drawn.
  const painted = await page.$eval('#board', (c) => {
    const d = c.getContext('2d').getImageData(0, 250, 982, 400).data;
    let other = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] < 700) ++other;
    return other;
  });
  assert.ok(painted > 1000, `board pixels painted: ${painted}`);
  assert.strictEqual(await page.$eval('#Label_syn', (e) => e.textContent), 'Synchronous bus mode');
  // The program editor takes the place of the window's: 335 x 632 at (0, 32).
  const editorBox = await page.evaluate(() => {
    const client = document.getElementById('client').getBoundingClientRect();
    const r = document.querySelector('#RichEdit1 .cm-editor').getBoundingClientRect();
    return [r.left - client.left, r.top - client.top, r.width, r.height];
  });
  assert.deepStrictEqual(editorBox, [0, 32, 335, 632]);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('a typed program passes Syntax and runs to its display text and registers', async () => {
  const { page, errors } = await openPage();
  await page.click('#RichEdit1 .cm-content');
  await page.keyboard.type('MVI A,7\nMVI B,5\nADD A,B\nMVI D,79\nSCALL dsp\nMVI D,75\nSCALL dsp\n');
  await page.click('#SyntaxButton');
  assert.deepStrictEqual(await answerDialog(page, 'OK'),
                         { caption: 'Program check', text: 'Program syntax OK!', buttons: ['OK'] });
  await idle(page);
  await page.click('#RunButton');
  await idle(page);
  assert.strictEqual(await displayText(page), 'OK');
  assert.strictEqual(await value(page, 'EditA'), '12');
  assert.strictEqual(await value(page, 'EditB'), '5');
  assert.strictEqual(await value(page, 'EditAh'), '0x0c');
  assert.strictEqual(await page.$eval('#RunButton', (b) => b.disabled), false);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('a syntax error is shown with the error caption', async () => {
  const { page } = await openPage();
  await page.click('#RichEdit1 .cm-content');
  await page.keyboard.type('MVI A,7\nBOGUS 1\n');
  await page.click('#SyntaxButton');
  const shown = await answerDialog(page, 'OK');
  assert.strictEqual(shown.caption, 'Syntax Error');
  await idle(page);
  await page.close();
});

test('ram_test with its scheme ends with RAM OK', async () => {
  const { page, errors } = await openPage();
  await openExample(page, 'ram_test');
  await page.click('#RunButton');
  await page.waitForFunction(() => document.getElementById('Displej1').textContent.includes('RAM'),
                             { timeout: 30000 });
  await idle(page);
  assert.match(await displayText(page), /RAM OK/);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('a corrupted scheme shows File corrupted! and keeps the board', async () => {
  const { page } = await openPage();
  await openExample(page, 'ram_test');
  const before = await page.$eval('#board', (c) => c.toDataURL());
  const loading = page.evaluate(() => Module.page.loadScheme(new Uint8Array([1, 2, 3, 255, 0, 7])));
  const shown = await answerDialog(page, 'OK');
  await loading;
  assert.strictEqual(shown.text, 'File corrupted!');
  assert.strictEqual(await page.$eval('#board', (c) => c.toDataURL()), before);
  await page.close();
});

test('an endless run leaves the page its timers and ends with Stop', async () => {
  const { page, errors } = await openPage();
  await page.click('#RichEdit1 .cm-content');
  await page.keyboard.type('loop: INC A\nJMP loop\n');
  await page.click('#RunButton');
  // A 10 ms interval of the page's own keeps firing while the core runs: the
  // run hands the event loop back between its slices without starving timers.
  const ticks = await page.evaluate(() => new Promise((resolve) => {
    let count = 0;
    const timer = setInterval(() => { ++count; }, 10);
    setTimeout(() => { clearInterval(timer); resolve(count); }, 1000);
  }));
  assert.ok(await page.evaluate(() => Module.page.isBusy()), 'the run is still going');
  assert.ok(ticks >= 20, `interval ticks during one second of running: ${ticks}`);
  await page.click('#StopButton');
  await idle(page);
  assert.strictEqual(await page.$eval('#RunButton', (b) => b.disabled), false);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('a breakpoint row is red, the run stops there, and undo leaves the colours alone', async () => {
  const { page, errors } = await openPage();
  await page.click('#RichEdit1 .cm-content');
  await page.keyboard.type('MVI A,1\nMVI A,2\nMVI A,3\nMVI A,4');
  await caretToRow(page, 2);
  await page.click('#BreakButton');
  await idle(page);
  assert.deepStrictEqual(await rowLook(page, 2), [RED]);
  assert.deepStrictEqual(await rowLook(page, 1), [BLACK]);

  // Run reads the colour back: it pauses in front of the red row.
  await page.click('#RunButton');
  await idle(page);
  assert.strictEqual(await value(page, 'EditA'), '2');
  assert.deepStrictEqual(await rowLook(page, 2), [`${RED} bold`]);
  await page.click('#RunButton');
  await idle(page);
  assert.strictEqual(await value(page, 'EditA'), '4');
  assert.deepStrictEqual(await rowLook(page, 2), [RED]);

  // The only step to undo is the typing: colours and bold were never edits.
  await page.click('#RichEdit1 .cm-content');
  await withControl(page, 'End');
  await new Promise((resolve) => setTimeout(resolve, 600)); // a typing pause ends an undo step
  await page.keyboard.type(' ; end');
  await withControl(page, 'z');
  assert.strictEqual(await editorText(page), 'MVI A,1\nMVI A,2\nMVI A,3\nMVI A,4');
  assert.deepStrictEqual(await rowLook(page, 2), [RED]);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('after a run on a board every lamp shows what a full redraw paints', async () => {
  const { page, errors } = await openPage();
  await openExample(page, 'ram_test');
  // The last brush colour painted into each ellipse's box, from the page's surface calls.
  await page.evaluate(() => {
    const surface = Module.velkor.surface, call = surface.call.bind(surface);
    let brush = null;
    window.lastPaint = new Map();
    surface.call = (op, ...args) => {
      if (op === 'brushColor') brush = args[0];
      if (op === 'ellipse') window.lastPaint.set(args.slice(0, 4).join(','), brush);
      call(op, ...args);
    };
  });
  await page.click('#RunButton');
  await page.waitForFunction(() => document.getElementById('Displej1').textContent.includes('RAM'),
                             { timeout: 30000 });
  await idle(page);
  const [afterRun, redrawn] = await page.evaluate(() => {
    const run = new Map(window.lastPaint);
    window.lastPaint.clear();
    Module._velkor_redraw(Module.page.window);
    return [Object.fromEntries(run), Object.fromEntries(window.lastPaint)];
  });
  assert.ok(Object.keys(afterRun).length > 10, 'the run painted the bus lamps');
  for (const [box, color] of Object.entries(afterRun))
    assert.strictEqual(color, redrawn[box], `lamp at ${box}`);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('stepping shows the current row bold and in view, with the editor read-only', async () => {
  const { page, errors } = await openPage();
  const filler = Array.from({ length: 60 }, (_, i) => `; filler ${i}`).join('\n');
  await page.evaluate((text) => Module.page.editor.setText(text),
                      `MVI A,1\nJMP far\n${filler}\nfar: MVI A,9\nMVI B,1\n`);
  const farRow = 62;
  await page.click('#StepButton');
  await idle(page);
  assert.deepStrictEqual(await rowLook(page, 0), [`${BLACK} bold`]);
  await page.click('#StepButton');
  await idle(page);
  await page.click('#StepButton');
  await idle(page);
  assert.deepStrictEqual(await rowLook(page, 1), [BLACK]);
  // The far row was scrolled into view.
  await page.waitForFunction((row) => {
    const view = Module.page.editor.view;
    const line = view.lineBlockAt(view.state.doc.line(row + 1).from);
    const top = view.scrollDOM.scrollTop;
    return line.top >= top && line.bottom <= top + view.scrollDOM.clientHeight;
  }, { timeout: 5000 }, farRow);
  assert.deepStrictEqual(await rowLook(page, farRow), [`${BLACK} bold`]);
  assert.strictEqual(await value(page, 'EditA'), '1');

  // Neither typing nor an example replaces the text of the program being stepped.
  const before = await editorText(page);
  await page.click('#RichEdit1 .cm-content');
  await page.keyboard.type('x');
  await page.select('#examples', 'hello');
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.strictEqual(await editorText(page), before);

  await page.click('#ResetButton');
  await idle(page);
  assert.deepStrictEqual(await rowLook(page, farRow), [BLACK]);
  await page.keyboard.type('x');
  assert.notStrictEqual(await editorText(page), before);
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// Clicks the board at a contact of the grid (column, row) with the red wire.
async function clickContact(page, column, row) {
  const [left, top] = await page.$eval('#board', (c) => {
    const r = c.getBoundingClientRect();
    return [r.left, r.top];
  });
  await page.mouse.click(left + column * 10 + 347, top + row * 10 + 270);
  await idle(page);
}
const schemeText = (page) => page.evaluate(() => Module.page.schemeText());
const reload = async (page) => {
  await page.reload();
  await page.waitForSelector('body[data-ready="1"]', { timeout: 20000 });
};

test('the program, the board and the options come back after a reload', async () => {
  const { page, errors } = await openPage();
  await page.click('#RichEdit1 .cm-content');
  await page.keyboard.type('MVI A,7\nMVI B,5');
  await clickContact(page, 10, 8);
  await clickContact(page, 14, 8);
  const board = await schemeText(page);
  assert.strictEqual(board, '0\n1\n10\n8\n14\n8\n255\n');
  // Asynchronous bus, Two Click on.
  await page.evaluate(() => Module.page.setOptions(0b10010));

  await reload(page);
  assert.strictEqual(await editorText(page), 'MVI A,7\nMVI B,5');
  assert.strictEqual(await page.evaluate(() => Module.page.editor.modified()), true);
  assert.strictEqual(await schemeText(page), board);
  assert.strictEqual(await page.evaluate(() => Module.page.options()), 0b10010);
  assert.strictEqual(await page.$eval('#Label_syn', (e) => e.textContent), 'Asynchronous bus mode');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('damaged stored work is passed over without a message', async () => {
  const { page, errors } = await openPage();
  const cases = [
    { name: 'all damaged', program: '{"text": 5', board: 'not a scheme', options: '[]',
      text: '', scheme: '0\n0\n', bits: 0b00011 },
    { name: 'a good program beside a board out of range and an option of 7',
      program: '{"text":"MVI A,1"}', board: '1\n99\n2\n', options: '{"syncBus":7}',
      text: 'MVI A,1', scheme: '0\n0\n', bits: 0b00011 },
    { name: 'a good board beside a program that is no object', program: 'null',
      board: '0\n1\n10\n8\n14\n8\n255\n', options: '{"twoClick":1}',
      text: '', scheme: '0\n1\n10\n8\n14\n8\n255\n', bits: 0b00011 },
  ];
  for (const c of cases) {
    await page.evaluate((c) => {
      localStorage.clear();
      localStorage.setItem('velkor.program', c.program);
      localStorage.setItem('velkor.board', c.board);
      localStorage.setItem('velkor.options', c.options);
    }, c);
    await reload(page);
    assert.strictEqual(await page.$('#messageBox[open]'), null, c.name);
    assert.strictEqual(await editorText(page), c.text, c.name);
    assert.strictEqual(await schemeText(page), c.scheme, c.name);
    assert.strictEqual(await page.evaluate(() => Module.page.options()), c.bits, c.name);
  }
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('without the file pickers a program opens from a file input and saves as a download', async () => {
  const { page, errors } = await openPage(() => {
    delete window.showOpenFilePicker;
    delete window.showSaveFilePicker;
  });
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'velkor-files-'));
  try {
    // UTF-8 text (also beyond Latin-1), one byte that is no UTF-8 (Latin-1 e acute), CR LF rows.
    const file = path.join(folder, 'lab.asm');
    fs.writeFileSync(file, Buffer.concat([Buffer.from('MVI A,1 ; caf\u00e9 \u20ac\r\nMVI B,2 ; '),
                                          Buffer.from([0xe9]), Buffer.from('\r\n')]));
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#openProgram')]);
    await chooser.accept([file]);
    await page.waitForFunction(() => Module.page.editor.text() !== '');
    assert.strictEqual(await editorText(page), 'MVI A,1 ; caf\u00e9 \u20ac\nMVI B,2 ; \u00e9');
    assert.strictEqual(await page.title(), 'lab.asm - Velkor');

    const downloads = path.join(folder, 'downloads');
    const cdp = await page.createCDPSession();
    await cdp.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await page.click('#saveProgram');
    const saved = path.join(downloads, 'lab.asm');
    for (let i = 0; i < 100 && !fs.existsSync(saved); ++i) await new Promise((r) => setTimeout(r, 50));
    assert.strictEqual(fs.readFileSync(saved, 'utf8'), 'MVI A,1 ; caf\u00e9 \u20ac\r\nMVI B,2 ; \u00e9\r\n');
    assert.strictEqual(await page.evaluate(() => Module.page.editor.modified()), false);
    assert.deepStrictEqual(errors, []);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
    await page.close();
  }
});

// File System Access pickers with files in memory: window.stubFiles maps a
// name to its text, window.pickerCalls lists the pickers shown.
function stubPickers() {
  const files = { 'lab.asm': 'MVI A,3\r\n' };
  window.stubFiles = files;
  window.pickerCalls = [];
  window.cancelPicker = false;
  window.openName = 'lab.asm';
  const handle = (name) => ({
    name, kind: 'file',
    async getFile() { return new File([files[name]], name); },
    async createWritable() {
      const parts = [];
      return { async write(data) { parts.push(data); },
               async close() { files[name] = await new Blob(parts).text(); },
               async abort() {} };
    },
  });
  const pick = async (kind, name) => {
    window.pickerCalls.push(`${kind} ${name}`);
    if (window.cancelPicker) throw new DOMException('The user aborted a request.', 'AbortError');
    return handle(name);
  };
  window.showOpenFilePicker = async () => [await pick('open', window.openName)];
  window.showSaveFilePicker = (options) => pick('save', options.suggestedName);
}

test('with the file pickers Save writes back to the file opened or saved before', async () => {
  const { page, errors } = await openPage(stubPickers);
  const calls = () => page.evaluate(() => window.pickerCalls);
  const stored = (name) => page.evaluate((name) => window.stubFiles[name], name);

  await page.click('#openProgram');
  await page.waitForFunction(() => Module.page.editor.text() === 'MVI A,3');
  await page.click('#RichEdit1 .cm-content');
  await withControl(page, 'End');
  await page.keyboard.type('\nMVI B,4');
  await page.click('#saveProgram');
  await page.waitForFunction(() => window.stubFiles['lab.asm'] !== 'MVI A,3\r\n');
  assert.strictEqual(await stored('lab.asm'), 'MVI A,3\r\nMVI B,4\r\n');
  assert.strictEqual(await page.evaluate(() => Module.page.editor.modified()), false);

  // A cancelled Save As changes nothing and shows nothing.
  await page.evaluate(() => { window.cancelPicker = true; });
  await page.click('#saveProgramAs');
  await page.waitForFunction(() => window.pickerCalls.length === 2);
  await page.evaluate(() => { window.cancelPicker = false; });

  // A file too long to be a program is refused; Save still goes to lab.asm.
  await page.evaluate(() => {
    window.stubFiles['huge.asm'] = new Uint8Array((16 << 20) + 1);
    window.openName = 'huge.asm';
  });
  await page.click('#openProgram');
  const refused = await answerDialog(page, 'OK');
  assert.strictEqual(refused.text, 'Cannot read file "huge.asm". It is larger than 16 MiB.');
  await page.click('#RichEdit1 .cm-content');
  await withControl(page, 'End');
  await page.keyboard.type('\nMVI C,1');
  await page.click('#saveProgram');
  await page.waitForFunction(() => window.stubFiles['lab.asm'].includes('MVI C,1'));

  // The first scheme save asks for a file, the next writes to it again.
  await clickContact(page, 10, 8);
  await clickContact(page, 14, 8);
  await page.click('#saveScheme');
  await page.waitForFunction(() => window.stubFiles['scheme.sch'] !== undefined);
  assert.strictEqual(await stored('scheme.sch'), '0\n1\n10\n8\n14\n8\n255\n');
  await clickContact(page, 30, 8);
  await clickContact(page, 34, 8);
  await page.click('#saveScheme');
  await page.waitForFunction(() => window.stubFiles['scheme.sch'].startsWith('0\n2\n'));
  assert.deepStrictEqual(await calls(),
                         ['open lab.asm', 'save lab.asm', 'open huge.asm', 'save scheme.sch']);
  assert.strictEqual(await page.$('#messageBox[open]'), null);
  assert.strictEqual(await page.title(), 'lab.asm - Velkor');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('an example replacing edited work asks to save the program and the board first', async () => {
  const { page, errors } = await openPage(stubPickers);
  await page.click('#RichEdit1 .cm-content');
  await page.keyboard.type('MVI A,5');
  await clickContact(page, 10, 8);
  await clickContact(page, 14, 8);
  const confirmation = (text) => ({ caption: 'Confirmation', text, buttons: ['Yes', 'No', 'Cancel'] });

  // Cancel keeps everything.
  await page.select('#examples', 'hello');
  assert.deepStrictEqual(await answerDialog(page, 'Cancel'), confirmation('Programm changed! Save?'));
  await page.select('#examples', 'hello');
  await answerDialog(page, 'No');
  assert.deepStrictEqual(await answerDialog(page, 'Cancel'), confirmation('Scheme changed! Save?'));
  assert.strictEqual(await editorText(page), 'MVI A,5');

  // Yes saves the program, No leaves the board unsaved, and the example comes.
  await page.select('#examples', 'hello');
  await answerDialog(page, 'Yes');
  await answerDialog(page, 'No');
  await page.waitForFunction(() => Module.page.editor.text().includes('Hello'));
  await idle(page);
  assert.strictEqual(await page.evaluate(() => window.stubFiles['Untitled.asm']), 'MVI A,5\r\n');
  // The example's scheme arrives after its program (a fetch, then the load).
  await page.waitForFunction(() => Module.page.schemeText() === '0\n0\n', { timeout: 20000 });
  assert.deepStrictEqual(errors, []);
  await page.close();
});

test('opening a scheme over an edited board asks first, and a save cancelled after Yes stops', async () => {
  const { page, errors } = await openPage(stubPickers);
  await clickContact(page, 10, 8);
  await clickContact(page, 14, 8);
  const edited = await schemeText(page);
  const confirmation = (text) => ({ caption: 'Confirmation', text, buttons: ['Yes', 'No', 'Cancel'] });

  // Cancel keeps the board and shows no picker.
  await page.click('#openScheme');
  assert.deepStrictEqual(await answerDialog(page, 'Cancel'), confirmation('Scheme changed! Save?'));
  // Yes whose save picker is cancelled keeps it too: going on would lose the
  // board the user has just asked to keep.
  await page.evaluate(() => { window.cancelPicker = true; });
  await page.click('#openScheme');
  await answerDialog(page, 'Yes');
  await page.waitForFunction(() => window.pickerCalls.length === 1);
  await idle(page);
  // The same for the program before an example.
  await page.click('#RichEdit1 .cm-content');
  await page.keyboard.type('MVI A,5');
  await page.select('#examples', 'hello');
  assert.deepStrictEqual(await answerDialog(page, 'Yes'), confirmation('Programm changed! Save?'));
  await page.waitForFunction(() => window.pickerCalls.length === 2);
  await idle(page);
  assert.deepStrictEqual(await page.evaluate(() => window.pickerCalls),
                         ['save scheme.sch', 'save Untitled.asm']);
  assert.strictEqual(await page.$('#messageBox[open]'), null);
  assert.strictEqual(await schemeText(page), edited);
  assert.strictEqual(await editorText(page), 'MVI A,5');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

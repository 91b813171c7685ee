// The page's key table: browser key events give the virtual key codes the
// desktop window sends for the same keys (the numbers of the standard list).
'use strict';
const { test } = require('node:test');
const assert = require('node:assert');
const { virtualKeyFor } = require('../page/key-codes.js');
const table = require('../page/key-codes.json');

const NUMPAD = 3;
const key = (k, location = 0) => virtualKeyFor({ key: k, location }, table);

test('letters, digits and their shifted forms', () => {
  for (let i = 0; i < 26; ++i) {
    assert.strictEqual(key(String.fromCharCode(97 + i)), 65 + i);
    assert.strictEqual(key(String.fromCharCode(65 + i)), 65 + i, 'Shift gives the same key');
  }
  for (let d = 0; d < 10; ++d) assert.strictEqual(key(String(d)), 48 + d);
  // With Shift the digit keys of a US keyboard give ")!@#$%^&*(": still the keys 0 to 9.
  [...')!@#$%^&*('].forEach((c, d) => assert.strictEqual(key(c), 48 + d, c));
});

test('named keys', () => {
  const cases = [['Enter', 13], ['Escape', 27], [' ', 32], ['Backspace', 8], ['Tab', 9],
                 ['ArrowLeft', 37], ['ArrowUp', 38], ['ArrowRight', 39], ['ArrowDown', 40],
                 ['Shift', 16], ['Control', 17], ['Alt', 18], ['AltGraph', 18],
                 ['Insert', 45], ['Delete', 46], ['Home', 36], ['End', 35], ['PageUp', 33],
                 ['PageDown', 34], ['CapsLock', 20], ['Meta', 91], ['ContextMenu', 93]];
  for (let f = 1; f <= 12; ++f) cases.push([`F${f}`, 111 + f]);
  for (const [k, code] of cases) assert.strictEqual(key(k), code, k);
});

test('punctuation by its key on a US keyboard', () => {
  const cases = [[';', 186], [':', 186], ['=', 187], ['+', 187], [',', 188], ['<', 188],
                 ['-', 189], ['_', 189], ['.', 190], ['/', 191], ['?', 191], ['`', 192],
                 ['~', 192], ['[', 219], ['{', 219], ['\\', 220], ['|', 220], [']', 221],
                 ["'", 222], ['"', 222]];
  for (const [k, code] of cases) assert.strictEqual(key(k), code, k);
});

test('the numeric keypad has codes of its own, except keys without Num Lock', () => {
  for (let d = 0; d < 10; ++d) assert.strictEqual(key(String(d), NUMPAD), 96 + d);
  assert.strictEqual(key('*', NUMPAD), 106);
  assert.strictEqual(key('-', NUMPAD), 109);
  assert.strictEqual(key('Enter', NUMPAD), 13);
  assert.strictEqual(key('Home', NUMPAD), 36);
  assert.strictEqual(key('Clear', NUMPAD), 12);
});

test('keys without a code give 0', () => {
  for (const k of ['Dead', 'Unidentified', 'F25', 'é', 'hasOwnProperty']) assert.strictEqual(key(k), 0, k);
});

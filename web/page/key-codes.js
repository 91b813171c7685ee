// Browser key events to the virtual key codes of the key services, by the
// table in key-codes.json (the numbers the desktop window sends for the same keys).
'use strict';

// KeyboardEvent.location of the keys on the numeric keypad.
const NUMPAD_LOCATION = 3;

// The virtual key code of a key event ({key, location}), 0 for keys without one.
function virtualKeyFor(event, table) {
  if (event.location === NUMPAD_LOCATION && Object.hasOwn(table.keypadKeys, event.key)) {
    return table.keypadKeys[event.key];
  }
  return Object.hasOwn(table.keys, event.key) ? table.keys[event.key] : 0;
}

if (typeof module !== 'undefined') module.exports = { virtualKeyFor };

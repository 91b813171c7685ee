// The 4 x 4 hex keypad (Panel4): C D E F on top down to 0 1 2 3, as the board's
// keyboard matrix has them. A key counts as held from its mouse-down until the
// mouse button is released, wherever the mouse is then; the core decides what
// each event means in the present mode (held keys, or Two Click latches).
'use strict';

// actions: down(key), up(), click(key).
function buildKeypad(actions) {
  const pad = document.getElementById('Panel4');
  for (let key = 0; key < 16; ++key) {
    const button = document.createElement('button');
    const digit = key.toString(16).toUpperCase();
    button.id = 'Button' + digit;
    button.textContent = digit;
    button.style.left = `${(key % 4) * 32}px`;
    button.style.top = `${(3 - Math.floor(key / 4)) * 32}px`;
    button.addEventListener('mousedown', (e) => {
      if (e.button !== 0) return;
      actions.down(key);
      document.addEventListener('mouseup', () => actions.up(), { once: true });
    });
    button.addEventListener('click', () => actions.click(key));
    pad.appendChild(button);
  }
}

// Latched keys of Two Click mode (bit k for key k) look flat.
function showKeypadLatches(bits) {
  for (let key = 0; key < 16; ++key) {
    const button = document.getElementById('Button' + key.toString(16).toUpperCase());
    button.classList.toggle('latched', (bits & (1 << key)) !== 0);
  }
}

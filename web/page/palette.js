// The board palette (Panel3): nine wire colours and sixteen chip kinds in one
// exclusive group, built from the core's palette table, and the scheme
// buttons. The button that is down decides what a click on the board does.
'use strict';

// The status bar shows the hint of the control under the mouse.
function addHint(element, hint) {
  element.title = hint;
  element.addEventListener('mouseenter', () => { document.getElementById('StatusBar').textContent = hint; });
  element.addEventListener('mouseleave', () => { document.getElementById('StatusBar').textContent = ''; });
}

const SCHEME_BUTTONS = [['ButtonKresli', 536, 0, 'Refresh', 'Refresh screen', 'refresh'],
                        ['ButtonNew', 536, 24, 'New', 'New scheme', 'open'],
                        ['ButtonOpenScheme', 584, 0, 'Open', 'Open scheme', 'open'],
                        ['ButtonSaveScheme', 584, 24, 'Save', 'Save scheme', 'save']];

// Builds the palette from the core's rows; actions: chipChosen(), refresh(),
// open(), save(). Returns tool(): {chip: -1, value: colour} or {chip: 1, value: kind}.
function buildPalette(rows, actions) {
  const panel = document.getElementById('Panel3');
  let down = null, tool = null;
  const choose = (button, chosen) => {
    if (down) { down.classList.remove('down'); down.setAttribute('aria-pressed', 'false'); }
    down = button; tool = chosen;
    button.classList.add('down');
    button.setAttribute('aria-pressed', 'true');
  };
  const place = (button, name, x, y, width, height) => {
    button.id = name;
    Object.assign(button.style, { left: `${x}px`, top: `${y}px`, width: `${width}px`, height: `${height}px` });
    panel.appendChild(button);
  };
  for (const row of rows.split('\n').filter((r) => r)) {
    const f = row.split('\t');
    const button = document.createElement('button');
    if (f[0] === 'colour') {
      const colour = +f[4];
      button.className = 'colour';
      button.dataset.colour = f[4];
      const swatch = document.createElement('span');
      swatch.style.background = `rgb(${colour & 255},${(colour >> 8) & 255},${(colour >> 16) & 255})`;
      button.appendChild(swatch);
      place(button, f[1], +f[2], +f[3], 40, 16);
      button.addEventListener('click', () => choose(button, { chip: -1, value: colour }));
      if (!down) choose(button, { chip: -1, value: colour }); // the first colour, red, at start-up
    } else {
      const kind = +f[7];
      button.className = 'chip';
      button.dataset.kind = f[7];
      button.textContent = f[5];
      addHint(button, f[6]);
      place(button, f[1], +f[2], +f[3], +f[4], 24);
      button.addEventListener('click', () => { choose(button, { chip: 1, value: kind }); actions.chipChosen(); });
    }
  }
  for (const [name, x, y, caption, hint, action] of SCHEME_BUTTONS) {
    const button = document.createElement('button');
    button.className = 'scheme';
    button.textContent = caption;
    addHint(button, hint);
    place(button, name, x, y, 48, 24);
    button.addEventListener('click', () => actions[action]());
  }
  return () => tool;
}

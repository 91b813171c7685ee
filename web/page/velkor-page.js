// The page side of the browser edition: the controls of the window and the
// JavaScript half of the core's interfaces (see web/velkor_web.cpp).
'use strict';

const COMMANDS = ['SyntaxButton', 'ResetButton', 'RunButton', 'StepButton', 'StopButton'];
const EXAMPLES = ['hello', 'echo', 'gates', 'input_port', 'output_port', 'interrupts',
                  'keypad_scan', 'multiplexers', 'async_bus', 'ram_test'];
const FONT_STAND_INS = { 'Arial': 'Liberation Sans', 'MS Sans Serif': 'Liberation Sans',
                         'Courier': 'Liberation Mono', 'Courier New': 'Liberation Mono',
                         'Times New Roman': 'Liberation Serif' };
const $ = (id) => document.getElementById(id);
const css = (n) => `rgb(${n & 255},${(n >> 8) & 255},${(n >> 16) & 255})`;

// --- Drawing surface on the board canvas --------------------------------------
// Same calls and coordinates as the desktop surface; shapes are drawn on pixel
// centres without smoothing, and not-xor marks invert pixel by pixel.
class CanvasSurface {
  constructor(canvas) {
    this.ctx = canvas.getContext('2d', { willReadFrequently: true });
    this.mask = document.createElement('canvas');
    this.mask.width = canvas.width; this.mask.height = canvas.height;
    this.maskCtx = this.mask.getContext('2d', { willReadFrequently: true });
    this.ctx.imageSmoothingEnabled = false;
    this.ctx.fillStyle = 'white'; this.ctx.fillRect(0, 0, canvas.width, canvas.height);
    this.pen = 0; this.penWidth = 1; this.notXor = false; this.brush = 0xffffff;
    this.fontFamily = 'Liberation Sans'; this.fontSize = 8; this.fontColor = 0; this.x = 0; this.y = 0;
  }
  call(op, a, b, c, d, e, f, g, h) {
    switch (op) {
    case 'penColor': this.pen = a; break;
    case 'penWidth': this.penWidth = Math.max(1, a); break;
    case 'penMode': this.notXor = a === 1; break;
    case 'brushColor': this.brush = a; break;
    case 'fontSize': this.fontSize = Math.max(1, a); break;
    case 'fontColor': this.fontColor = a; break;
    case 'moveTo': this.x = a; this.y = b; break;
    case 'rectangle':
      this.ctx.fillStyle = css(this.brush); this.ctx.fillRect(a, b, c - a, d - b);
      if (this.penWidth === 1) {
        // The outline pixel by pixel, corners included, as the window's aliased pen draws it.
        this.fillPen([[a, b, c - a, 1], [a, d - 1, c - a, 1], [a, b + 1, 1, d - b - 2],
                      [c - 1, b + 1, 1, d - b - 2]], a, b, c, d);
      } else {
        this.stroke((ctx) => ctx.rect(a + 0.5, b + 0.5, c - a - 1, d - b - 1), a, b, c, d);
      }
      break;
    case 'ellipse': {
      const path = (ctx) => ctx.ellipse((a + c - 1) / 2, (b + d - 1) / 2, (c - a - 1) / 2,
                                        (d - b - 1) / 2, 0, 0, 2 * Math.PI);
      this.ctx.beginPath(); path(this.ctx); this.ctx.fillStyle = css(this.brush); this.ctx.fill();
      this.stroke(path, a, b, c, d);
      break;
    }
    case 'arc': {
      const cx = (a + c - 1) / 2, cy = (b + d - 1) / 2;
      const start = Math.atan2(f - cy, e - cx);
      const end = Math.atan2(h - cy, g - cx);
      // Counter-clockwise as seen on the screen.
      this.stroke((ctx) => ctx.ellipse(cx, cy, (c - a - 1) / 2, (d - b - 1) / 2, 0, start, end, true),
                  a, b, c, d, true);
      break;
    }
    case 'lineTo': {
      const x0 = this.x, y0 = this.y, off = this.penWidth % 2 ? 0.5 : 0;
      const l = Math.min(x0, a), t = Math.min(y0, b), r = Math.max(x0, a) + 1, bottom = Math.max(y0, b) + 1;
      if (x0 === a || y0 === b) {
        // Straight lines as the window's aliased flat-capped pen: the end point is left
        // out, and the pen's width spreads from half a width before the line.
        const w = this.penWidth, before = Math.floor(w / 2);
        const from = (p0, p1) => (p1 >= p0 ? p0 : p1 + 1), span = (p0, p1) => Math.abs(p1 - p0);
        if (x0 !== a || y0 !== b) {
          this.fillPen([y0 === b ? [from(x0, a), y0 - before, span(x0, a), w]
                                 : [x0 - before, from(y0, b), w, span(y0, b)]],
                       l - w, t - w, r + w, bottom + w);
        }
      } else {
        this.stroke((ctx) => { ctx.moveTo(x0 + off, y0 + off); ctx.lineTo(a + off, b + off); },
                    l, t, r, bottom, true);
      }
      this.x = a; this.y = b;
      break;
    }
    }
  }
  // With `aliased`, the path goes through the mask so that it comes out without
  // smoothing, like the window's (slower: for the rare slanted lines and arcs).
  stroke(path, l, t, r, b, aliased = false) {
    this.paintPen((ctx) => {
      ctx.beginPath(); path(ctx);
      ctx.lineWidth = this.penWidth; ctx.lineCap = 'butt';
      ctx.stroke();
    }, l, t, r, b, aliased);
  }
  // Pixel rectangles [x, y, width, height] in the pen colour.
  fillPen(rects, l, t, r, b) {
    this.paintPen((ctx) => { for (const [x, y, w, h] of rects) ctx.fillRect(x, y, w, h); }, l, t, r, b);
  }
  // Runs draw(ctx) with the pen's colour set. In not-xor mode, or with viaMask, it
  // draws on a mask instead, whose pixels (at least half covered) then take the
  // pen's colour or are inverted, inside (l, t, r, b).
  paintPen(draw, l, t, r, b, viaMask = false) {
    if (!this.notXor && !viaMask) {
      this.ctx.strokeStyle = this.ctx.fillStyle = css(this.pen);
      draw(this.ctx);
      return;
    }
    // Not-xor: the shape's pixels become NOT (pen XOR pixel).
    const m = this.penWidth + 1;
    const x = Math.max(0, l - m), y = Math.max(0, t - m);
    const w = Math.min(this.mask.width, r + m) - x, hgt = Math.min(this.mask.height, b + m) - y;
    if (w <= 0 || hgt <= 0) return;
    const mc = this.maskCtx;
    mc.clearRect(x, y, w, hgt);
    mc.strokeStyle = mc.fillStyle = 'black';
    draw(mc);
    const mask = mc.getImageData(x, y, w, hgt).data;
    const image = this.ctx.getImageData(x, y, w, hgt);
    const px = image.data, pen = [this.pen & 255, (this.pen >> 8) & 255, (this.pen >> 16) & 255];
    for (let i = 0; i < px.length; i += 4) {
      if (mask[i + 3] < 128) continue;
      for (let k = 0; k < 3; ++k) px[i + k] = this.notXor ? 255 - ((pen[k] ^ px[i + k]) & 255) : pen[k];
    }
    this.ctx.putImageData(image, x, y);
  }
  text(op, x, y, text) {
    if (op === 'fontName') { this.fontFamily = FONT_STAND_INS[text] || text; return; }
    const ctx = this.ctx;
    ctx.font = `${this.fontSize}pt "${this.fontFamily}"`;
    ctx.textBaseline = 'top';
    const width = Math.ceil(ctx.measureText(text).width);
    const height = Math.ceil(this.fontSize * 96 / 72 * 1.15);
    ctx.fillStyle = css(this.brush); ctx.fillRect(x, y, width, height);
    ctx.fillStyle = css(this.fontColor); ctx.fillText(text, x, y);
  }
}

// --- Message boxes as modal dialogs --------------------------------------------
// Answers as the core numbers them: Ok 0, Yes 1, No 2, Cancel 3.
function messageBox(caption, text, icon, buttons) {
  const dialog = $('messageBox');
  dialog.querySelector('.caption').textContent = caption;
  dialog.querySelector('.text').textContent = text;
  const row = dialog.querySelector('.buttons');
  row.textContent = '';
  const choices = buttons === 1 ? [['Yes', 1], ['No', 2], ['Cancel', 3]] : [['OK', 0]];
  return new Promise((resolve) => {
    const close = (answer) => { dialog.close(); resolve(answer); };
    for (const [label, answer] of choices) {
      const button = document.createElement('button');
      button.textContent = label;
      button.addEventListener('click', () => close(answer));
      row.appendChild(button);
    }
    dialog.oncancel = (event) => { event.preventDefault(); close(buttons === 1 ? 3 : 0); };
    dialog.showModal();
    row.firstChild.focus();
  });
}

// --- The register panel ------------------------------------------------------
function buildRegisterPanel() {
  const panel = $('Panel1');
  const add = (html) => panel.insertAdjacentHTML('beforeend', html);
  const edit = (id, l, t, w) =>
    `<input id="${id}" readonly style="left:${l}px;top:${t}px;width:${w}px">`;
  const label = (id, text, l, t) => `<label id="${id}" style="left:${l}px;top:${t}px">${text}</label>`;
  ['PC', 'SP', 'MP'].forEach((n, i) => {
    const y = 10 + i * 26;
    add(label('Label' + n, n, 8, y + 3) + edit('Edit' + n, 32, y, 52) + edit('Edit' + n + 'h', 88, y, 60));
  });
  ['A', 'B', 'C', 'D'].forEach((n, i) => {
    const y = 10 + i * 26;
    add(label('Label' + n, n, 162, y + 3) + edit('Edit' + n, 178, y, 40) + edit('Edit' + n + 'h', 222, y, 44));
  });
  [['CY', 'EditFCY'], ['Z', 'EditFZ'], ['IE', 'EditFI']].forEach(([l, e], i) => {
    const y = 10 + i * 26;
    add(label('LabelF' + l, l, 278, y + 3) + edit(e, 298, y, 22));
  });
  let stack = '<fieldset id="Zasobnik"><legend>Stack</legend>';
  for (let row = 0; row < 4; ++row) {
    const y = 18 + row * 25 - 14, n = row + 1;
    stack += `<label id="stack${n}" style="left:4px;top:${y + 3}px;width:40px;text-align:right"></label>` +
             edit('EditS' + n, 48, y, 34) + label(`stack${n}p`, '', 85, y + 3);
  }
  stack += '<button id="ButtonUp" style="left:26px">&#9650;</button>' +
           '<button id="ButtonDown" style="left:52px">&#9660;</button></fieldset>';
  add(stack + '<pre id="Displej1"></pre>');
}

// --- Start-up ------------------------------------------------------------------
var Module = {
  velkor: null,
  onRuntimeInitialized() { startPage(this); },
};

function startPage(module) {
  buildRegisterPanel();
  let currentTool = () => ({ chip: -1, value: 255 });
  let keyTable = null;
  const editor = VelkorEditor.create($('RichEdit1'));
  let shift = false;
  const displayLines = [];
  let displayPending = false;
  const showDisplay = () => {
    displayPending = false;
    const d = $('Displej1');
    d.textContent = displayLines.join('\n');
    d.scrollTop = d.scrollHeight;
  };
  document.addEventListener('keydown', (e) => { shift = e.shiftKey || e.key === 'Shift'; });
  document.addEventListener('keyup', (e) => { shift = e.shiftKey && e.key !== 'Shift'; });
  module.velkor = {
    editor,
    surface: new CanvasSurface($('board')),
    messageBox,
    setCommandEnabled(button, enabled) { $(COMMANDS[button]).disabled = !enabled; },
    setMicroHelp(text) { $('MicroHelp').textContent = text; },
    clearDisplay() { displayLines.length = 0; showDisplay(); },
    // Overwrites line `row` from `column` on; row may be one past the last line. The
    // memo is repainted once per turn of the event loop, not once per character.
    writeDisplay(row, column, text) {
      const line = displayLines[row] ?? '';
      displayLines[row] = line.slice(0, column) + text + line.slice(column + text.length);
      if (!displayPending) { displayPending = true; setTimeout(showDisplay, 0); }
    },
    shiftHeld() { return shift; },
    showOptions,
    // The keypad is built after the core starts, which shows the latches at once.
    showLatches(bits) { if ($('Button0')) showKeypadLatches(bits); },
    // The page's Save commands behind the core's save prompts (set by VelkorFiles).
    saveProgram: async () => 1,
    saveScheme: async () => 1,
    describeControls(optionsMenu, palette) {
      buildOptionsMenu(optionsMenu, (item) => now('velkor_options_click', item));
      currentTool = buildPalette(palette, {
        chipChosen: () => now('velkor_chip_button_click'),
        refresh: () => now('velkor_refresh'),
        open: () => $('openScheme').click(),
        save: () => $('saveScheme').click(),
      });
    },
    focusMain() { $('client').focus(); },
    setDisplayEnabled(enabled) { $('Displej1').classList.toggle('disabled', !enabled); },
    showTexts(lines) {
      for (const line of lines.split('\n')) {
        const at = line.indexOf('=');
        if (at < 0) continue;
        const element = $(line.slice(0, at));
        if (!element) continue;
        if ('value' in element && element.tagName === 'INPUT') element.value = line.slice(at + 1);
        else element.textContent = line.slice(at + 1);
      }
    },
  };

  // Commands that may run the program or show a message box suspend the core,
  // and only one of them can be under way; Stop, keys and the keypad work meanwhile.
  const call = (name, ...args) =>
    module.ccall(name, null, args.map(() => 'number'), args, { async: true });
  let busy = null;
  const window_ = module.ccall('velkor_create', 'number', [], []);
  const command = (name, ...args) => {
    if (busy) return busy;
    busy = Promise.resolve(call(name, window_, ...args)).finally(() => { busy = null; showDisplay(); });
    return busy;
  };
  // Direct calls: ccall, made while a command is suspended, would take over its completion.
  const now = (name, ...args) => module['_' + name](window_, ...args);
  const names = { SyntaxButton: 'velkor_syntax', ResetButton: 'velkor_reset', RunButton: 'velkor_run',
                  StepButton: 'velkor_step' };
  for (const [id, fn] of Object.entries(names)) $(id).addEventListener('click', () => command(fn));
  $('StopButton').addEventListener('click', () => now('velkor_stop'));
  $('BreakButton').addEventListener('click', () => command('velkor_break', 0));
  $('ClearBreakButton').addEventListener('click', () => command('velkor_break', 1));
  $('ClearBreakAllButton').addEventListener('click', () => command('velkor_break', 2));
  $('ButtonUp').addEventListener('click', () => command('velkor_stack_scroll', 1));
  $('ButtonDown').addEventListener('click', () => command('velkor_stack_scroll', 0));
  buildKeypad({ down: (k) => now('velkor_keypad', 0, k), up: () => now('velkor_keypad', 1, 0),
                click: (k) => now('velkor_keypad', 2, k) });
  now('velkor_describe_controls');
  for (const button of $('SpeedBar').querySelectorAll('button[title]')) addHint(button, button.title);
  now('velkor_options_click', -1);
  // Keys reach the key services while the window itself (not the editor) has the focus.
  const keyCode = (e) => (keyTable && e.target === $('client') ? virtualKeyFor(e, keyTable) : 0);
  $('client').addEventListener('keydown', (e) => {
    const code = keyCode(e);
    if (code === 0) return;
    if (!e.ctrlKey && !e.metaKey && !/^F\d+$/.test(e.key)) e.preventDefault();
    now('velkor_key_down', code);
  });
  $('client').addEventListener('keyup', (e) => { if (keyCode(e) !== 0) now('velkor_key_up'); });
  $('board').addEventListener('mousedown', (e) => {
    const r = $('board').getBoundingClientRect();
    const tool = currentTool();
    command('velkor_mouse_down', e.button === 2 ? 1 : e.button === 1 ? 2 : 0,
            Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top), tool.chip, tool.value);
  });
  $('board').addEventListener('contextmenu', (e) => e.preventDefault());

  const loadScheme = async (bytes) => {
    module.FS.writeFile('/opened.sch', bytes);
    const failed = await module.ccall('velkor_load_scheme', 'number', ['number', 'string'],
                                      [window_, '/opened.sch'], { async: true });
    if (module.page.store) module.page.store.changed();
    return failed;
  };
  // The board as scheme text (the file's bytes) from the core's scheme writer.
  const schemeBytes = async () => {
    const failed = await module.ccall('velkor_save_scheme', 'number', ['number', 'string'],
                                      [window_, '/saved.sch'], { async: true });
    return failed ? null : module.FS.readFile('/saved.sch');
  };
  // The editor text of a program file's bytes, read by the core's program reader.
  const programText = (bytes, name) => {
    module.FS.writeFile('/opened.asm', bytes);
    const text = now('velkor_program_text');
    module.FS.unlink('/opened.asm');
    if (!text) throw new Error(`Cannot read file "${name}".`);
    return module.UTF8ToString(text);
  };
  let files = null;
  const menu = $('examples');
  for (const name of EXAMPLES) menu.insertAdjacentHTML('beforeend', `<option>${name}</option>`);
  menu.addEventListener('change', async () => {
    const name = menu.value;
    menu.value = '';
    if (!name || runActive() || !(await askToSaveChanges())) return;
    const get = (ext) => fetch(`examples/${name}.${ext}`).then((r) => r.arrayBuffer())
                                                        .then((b) => new Uint8Array(b));
    // Both files are fetched before either is shown, so the program never
    // stands in the editor beside the board it does not belong to; the menu's
    // data-loaded names the example once its board is in.
    delete menu.dataset.loaded;
    const [program, scheme] = await Promise.all([get('asm'), get('sch')]);
    editor.setText(programText(program, `${name}.asm`));
    await loadScheme(scheme);
    menu.dataset.loaded = name;
  });

  // The 50 ms display timer; a Run or Reset clears the latches, which the keypad then shows.
  setInterval(() => now('velkor_timer'), 50);
  // A program runs or waits between steps: file commands and examples do nothing.
  const runActive = () => busy !== null || now('velkor_run_active') !== 0;
  // Sets the option flags (bits as velkor_options gives them); the Options menu's
  // check marks and the status line follow, and the 'velkor-options' event tells others.
  const setOptions = (bits) => {
    now('velkor_set_options', bits);
    now('velkor_options_click', -1);
    document.dispatchEvent(new Event('velkor-options'));
  };
  // The board as scheme text for local storage, and back.
  const schemeText = () =>
    now('velkor_store_scheme') ? null : module.FS.readFile('/stored.sch', { encoding: 'utf8' });
  const restoreScheme = (text) => {
    module.FS.writeFile('/stored.sch', text);
    return module.ccall('velkor_restore_scheme', 'number', ['number'], [window_], { async: true });
  };
  // The core's save prompts; false when the caller must stop.
  const askToSaveChanges = async () =>
    (await module.ccall('velkor_ask_to_save_changes', 'number', ['number'], [window_],
                        { async: true })) !== 0;
  const mayLoadScheme = async () =>
    (await module.ccall('velkor_may_load_scheme', 'number', ['number'], [window_],
                        { async: true })) !== 0;
  module.page = { editor, command, loadScheme, isBusy: () => busy !== null, window: window_,
                  askToSaveChanges, mayLoadScheme, velkor: module.velkor, programText,
                  messageBox, runActive, schemeBytes, schemeText, restoreScheme, setOptions,
                  options: () => now('velkor_options'),
                  schemeChanged: () => now('velkor_scheme_changed') !== 0 };
  files = VelkorFiles.install(module.page);
  const keyTableLoaded = fetch('key-codes.json').then((r) => r.json()).then((t) => { keyTable = t; });
  Promise.all([command('velkor_activate'), keyTableLoaded])
    .then(() => VelkorStorage.keep(module.page))
    .then((store) => { module.page.store = store; document.body.dataset.ready = '1'; });
}

// The program editor of the page: a CodeMirror view with the behaviour the core
// expects of its ProgramEditor (see web/velkor_web.cpp). Bundled by esbuild into
// the site's editor.js, which defines VelkorEditor for the page script.
//
// Offsets of the core count every line break as two characters; CodeMirror
// counts one, so row r starts at core offset from + r. Colours and bold are
// the core's marks of run state (breakpoints, the current row): they live in a
// state field of their own, are never part of the undo history and never set
// the modified flag.
import { Compartment, EditorSelection, EditorState, StateEffect, StateField, Transaction }
  from '@codemirror/state';
import { Decoration, EditorView, drawSelection, keymap } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, insertNewline, redo, undo } from '@codemirror/commands';

const BLACK = 0;
const css = (n) => `rgb(${n & 255},${(n >> 8) & 255},${(n >> 16) & 255})`;

const colorMarks = new Map();
function colorMark(color) {
  if (!colorMarks.has(color)) {
    colorMarks.set(color, Decoration.mark({ attributes: { style: `color:${css(color)}` }, color }));
  }
  return colorMarks.get(color);
}
const boldMark = Decoration.mark({ class: 'cm-velkor-bold' });

// Replaces the marks of one set over [from, to) by `mark` (null: none there).
function paint(set, from, to, mark) {
  const kept = [];
  for (const it = set.iter(); it.value; it.next()) {
    if (it.from < from) kept.push(it.value.range(it.from, Math.min(it.to, from)));
    if (it.to > to) kept.push(it.value.range(Math.max(it.from, to), it.to));
  }
  if (mark && to > from) kept.push(mark.range(from, to));
  return Decoration.set(kept, true);
}

function colorAt(set, pos) {
  let color = BLACK;
  set.between(pos, pos + 1, (from, to, value) => {
    if (from <= pos && pos < to) { color = value.spec.color; return false; }
    return undefined;
  });
  return color;
}

const setColor = StateEffect.define();   // { from, to, color }
const setBold = StateEffect.define();    // { from, to, bold }
const setDefault = StateEffect.define(); // colour of typed text with no coloured neighbour

// Typed text takes the colour of the character before it on its row, at a row
// start that of the character after it, as in a rich text editor; bold
// (the highlighted row) never spreads to new text.
const marks = StateField.define({
  create: () => ({ colors: Decoration.none, bold: Decoration.none, defaultColor: BLACK }),
  update(value, tr) {
    if (!tr.docChanged && tr.effects.length === 0) return value;
    let { colors, bold, defaultColor } = value;
    if (tr.docChanged) {
      const old = tr.startState.doc;
      const inserted = [];
      tr.changes.iterChanges((fromA, toA, fromB, toB) => {
        if (toB === fromB) return;
        const line = old.lineAt(fromA);
        const neighbour = fromA === line.from ? fromA : fromA - 1;
        const color = neighbour < old.length ? colorAt(colors, neighbour) : BLACK;
        inserted.push({ fromB, toB, color: color === BLACK ? defaultColor : color });
      });
      colors = colors.map(tr.changes);
      bold = bold.map(tr.changes);
      for (const { fromB, toB, color } of inserted) {
        colors = paint(colors, fromB, toB, color === BLACK ? null : colorMark(color));
        bold = paint(bold, fromB, toB, null);
      }
    }
    for (const effect of tr.effects) {
      const e = effect.value;
      if (effect.is(setColor)) {
        colors = paint(colors, e.from, e.to, e.color === BLACK ? null : colorMark(e.color));
      }
      if (effect.is(setBold)) bold = paint(bold, e.from, e.to, e.bold ? boldMark : null);
      if (effect.is(setDefault)) defaultColor = e;
    }
    return { colors, bold, defaultColor };
  },
  provide: (field) => [EditorView.decorations.from(field, (v) => v.colors),
                       EditorView.decorations.from(field, (v) => v.bold)],
});

const theme = EditorView.theme({
  '&': { height: '100%', border: '1px solid #808080', boxSizing: 'border-box', background: 'white' },
  '.cm-scroller': { overflow: 'auto', fontFamily: '"Liberation Mono", "Courier New", monospace',
                    fontSize: '13px', lineHeight: '16px' },
  '.cm-content': { padding: '2px 0', caretColor: 'black' },
  '.cm-line': { padding: '0 6px' },
  '.cm-velkor-bold': { fontWeight: 'bold' },
  // The selection (the highlighted row) looks the same with and without the focus.
  '.cm-selectionBackground, &.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground':
    { background: '#b4c8f0' },
  '&.cm-velkor-hide-selection:not(.cm-focused) .cm-selectionBackground': { background: 'transparent' },
  '&.cm-velkor-read-only .cm-cursor': { display: 'none' },
});

/// The ProgramEditor of the core, and what the page needs besides.
class ProgramEditorView {
  constructor(parent) {
    this.readOnly = false;
    this.selectionShown = true;
    this.savedDoc = null; // the text at the last setModified(false); null: modified
    this.pending = null;  // the selection the core made, not yet shown: { from, to }
    this.onChange = null;
    this.readOnlyPart = new Compartment();
    this.hidePart = new Compartment();
    this.view = new EditorView({ parent, state: this.newState('') });
    this.savedDoc = this.view.state.doc;
  }

  newState(text) {
    return EditorState.create({
      doc: text,
      extensions: [
        history(), drawSelection(), marks, theme, EditorState.tabSize.of(8),
        // Enter and Tab insert a plain line break and a tab, nothing more.
        keymap.of([{ key: 'Enter', run: insertNewline }, { key: 'Tab', run: (v) => this.insertTab(v) },
                   ...historyKeymap, ...defaultKeymap]),
        this.readOnlyPart.of(this.readOnlyExtensions()),
        this.hidePart.of(this.hideExtensions()),
        EditorView.updateListener.of((u) => { if (u.docChanged && this.onChange) this.onChange(); }),
      ],
    });
  }
  readOnlyExtensions() {
    if (!this.readOnly) return [];
    return [EditorState.readOnly.of(true),
            EditorView.editorAttributes.of({ class: 'cm-velkor-read-only' })];
  }
  hideExtensions() {
    if (this.selectionShown) return [];
    return EditorView.editorAttributes.of({ class: 'cm-velkor-hide-selection' });
  }
  insertTab(view) {
    if (view.state.readOnly) return true;
    view.dispatch(view.state.replaceSelection('\t'), { scrollIntoView: true, userEvent: 'input' });
    return true;
  }
  // Changes made for the core: not undoable, not edits.
  apply(spec) {
    this.view.dispatch({ ...spec, annotations: Transaction.addToHistory.of(false) });
  }
  get doc() { return this.view.state.doc; }
  get marks() { return this.view.state.field(marks); }

  // --- Offsets: the core's (line break = 2) and CodeMirror's (line break = 1)
  toPosition(offset) {
    const doc = this.doc;
    let low = 1, high = doc.lines;
    while (low < high) {
      const middle = low + Math.ceil((high - low) / 2);
      const line = doc.line(middle);
      if (line.from + middle - 1 <= offset) low = middle; else high = middle - 1;
    }
    const line = doc.line(low);
    const inRow = offset - (line.from + low - 1);
    if (inRow <= line.length) return line.from + Math.max(0, inRow);
    // The two characters of a line break: the start of the next row.
    return low < doc.lines ? doc.line(low + 1).from : line.to;
  }
  toOffset(position) {
    return position + this.doc.lineAt(position).number - 1;
  }

  // --- The core's ProgramEditor
  rowCount() { return this.doc.length === 0 ? 0 : this.doc.lines; }
  rowText(row) { return row >= 0 && row < this.doc.lines ? this.doc.line(row + 1).text : ''; }
  // Syntax selects every code row in turn, and the view would bring each into
  // view: the selection is shown once the core hands control back to the page.
  select(start, length) {
    const from = this.toPosition(start);
    const to = length > 0 ? this.toPosition(start + length) : from;
    if (!this.pending) queueMicrotask(() => this.showSelection());
    this.pending = { from, to };
  }
  showSelection() {
    if (!this.pending) return;
    const { from, to } = this.pending;
    this.pending = null;
    // The start of the selection is brought into view: a long row keeps its
    // beginning (labels, the highlighted instruction) on screen.
    this.apply({ selection: EditorSelection.single(from, to),
                 effects: EditorView.scrollIntoView(from, { y: 'nearest', x: 'nearest' }) });
  }
  get selection() { return this.pending || this.view.state.selection.main; }
  selectionStart() { return this.toOffset(this.selection.from); }
  setSelectionVisible(visible) {
    if (visible === this.selectionShown) return;
    this.selectionShown = visible;
    this.apply({ effects: this.hidePart.reconfigure(this.hideExtensions()) });
  }
  // The colour of the character at the selection's start; at the end of a row
  // that of its last character.
  selectionColor() {
    const pos = this.selection.from;
    const line = this.doc.lineAt(pos);
    return colorAt(this.marks.colors, pos === line.to && line.length > 0 ? pos - 1 : pos);
  }
  setSelectionColor(color) {
    const { from, to } = this.selection;
    this.apply({ effects: setColor.of({ from, to, color }) });
  }
  setSelectionBold(bold) {
    const { from, to } = this.selection;
    this.apply({ effects: setBold.of({ from, to, bold }) });
  }
  setDefaultColor(color) { this.apply({ effects: setDefault.of(color) }); }
  modified() { return this.savedDoc === null || !this.doc.eq(this.savedDoc); }
  // Undoing back to the text of setModified(false) clears the flag again.
  setModified(modified) { this.savedDoc = modified ? null : this.doc; }
  setReadOnly(readOnly) {
    if (readOnly === this.readOnly) return;
    this.readOnly = readOnly;
    this.apply({ effects: this.readOnlyPart.reconfigure(this.readOnlyExtensions()) });
  }
  focus() { this.view.focus(); }
  // One step of the text's own history (nothing while read-only).
  undoStep(isRedo) {
    if (!this.readOnly) (isRedo ? redo : undo)(this.view);
  }

  // --- The page's side
  /// Replaces the text: all black, caret at the start, a fresh undo history,
  /// not modified.
  setText(text) {
    this.pending = null;
    this.view.setState(this.newState(text.replace(/\r\n?/g, '\n')));
    this.savedDoc = this.doc;
    if (this.onChange) this.onChange();
  }
  text() { return this.doc.toString(); }
  /// The rows as a file holds them (the empty text has none).
  lines() { return this.doc.length === 0 ? [] : this.doc.toJSON(); }
}

globalThis.VelkorEditor = { create: (parent) => new ProgramEditorView(parent) };

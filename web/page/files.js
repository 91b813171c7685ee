// Program and scheme files of the page. Where the browser has the File System
// Access API, files open and save through its pickers and Save writes back to
// the file last opened or saved; elsewhere a file input opens them and a
// download saves them.
'use strict';

const VelkorFiles = (() => {
  const MAX_PROGRAM_BYTES = 16 << 20;
  // The core refuses longer schemes as corrupted; more is never read.
  const MAX_SCHEME_BYTES = 1 << 20;

  /// The bytes of a program file: every row in UTF-8 followed by CR LF.
  function encodeProgramLines(lines) {
    return new TextEncoder().encode(lines.map((line) => line + '\r\n').join(''));
  }

  const isAbort = (error) => error && error.name === 'AbortError';

  function download(name, bytes) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes]));
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
  }

  /// One kind of file (programs or schemes) with its file input, picker
  /// types and the handle that Save writes back to.
  class FileKind {
    constructor(input, name, types, limit) {
      this.input = input; this.name = name; this.types = types; this.limit = limit;
      this.handle = null;
      this.endWait = null;
    }
    /// The chosen file as { name, bytes, handle }, null when cancelled. bytes
    /// holds at most limit + 1 bytes, so a longer file shows as too long.
    async open() {
      let file, handle = null;
      if (typeof window.showOpenFilePicker === 'function') {
        try {
          [handle] = await window.showOpenFilePicker({ types: this.types });
        } catch (error) {
          if (isAbort(error)) return null;
          throw error;
        }
        file = await handle.getFile();
      } else {
        file = await this.chooseFromInput();
        if (!file) return null;
      }
      const bytes = new Uint8Array(await file.slice(0, this.limit + 1).arrayBuffer());
      return { name: file.name, bytes, handle };
    }
    /// Save goes to this file from now on (a download where there is no handle).
    adopt(file) {
      this.name = file.name;
      this.handle = file.handle;
    }
    // The input reports a cancel where the browser knows the event; where it
    // does not, the next choice ends the earlier wait, which then gets nothing.
    chooseFromInput() {
      if (this.endWait) this.endWait(null);
      return new Promise((resolve) => {
        const input = this.input;
        const chosen = () => { const file = input.files[0] || null; input.value = ''; finish(file); };
        const cancelled = () => finish(null);
        const finish = (file) => {
          input.removeEventListener('change', chosen); input.removeEventListener('cancel', cancelled);
          this.endWait = null;
          resolve(file);
        };
        this.endWait = finish;
        input.addEventListener('change', chosen); input.addEventListener('cancel', cancelled);
        input.click();
      });
    }
    /// Saves what `bytes()` gives: to the remembered file unless `as`, else to
    /// a file the user picks, else as a download. False when the user cancels.
    /// `bytes` is asked only once the target is known.
    async save(bytes, as) {
      let handle = as ? null : this.handle;
      if (!handle && typeof window.showSaveFilePicker === 'function') {
        try {
          handle = await window.showSaveFilePicker({ suggestedName: this.name, types: this.types });
        } catch (error) {
          if (isAbort(error)) return false;
          throw error;
        }
      }
      const data = await bytes();
      if (data === null) return false;
      if (!handle) {
        download(this.name, data);
        return true;
      }
      const writable = await handle.createWritable();
      try {
        await writable.write(data);
        await writable.close();
      } catch (error) {
        await writable.abort().catch(() => {});
        throw error;
      }
      this.handle = handle;
      this.name = handle.name || this.name;
      return true;
    }
  }

  /// Wires the file buttons of the page. `page` gives the editor, the scheme
  /// commands, the message box and whether a program is active (then the
  /// file commands do nothing, as in the desktop window). Returns
  /// askToSaveChanges for the page's other commands that replace the program.
  function install(page) {
    const $ = (id) => document.getElementById(id);
    const program = new FileKind($('programFile'), 'Untitled.asm',
      [{ description: 'ASM Files', accept: { 'text/plain': ['.asm', '.txt'] } }], MAX_PROGRAM_BYTES);
    const scheme = new FileKind($('schemeFile'), 'scheme.sch',
      [{ description: 'Scheme Files', accept: { 'text/plain': ['.sch'] } }], MAX_SCHEME_BYTES);
    const caption = (name) => { document.title = `${name} - Velkor`; };
    caption('Untitled');
    const report = (error) => page.messageBox('Velkor', String(error && error.message || error), 1, 0);
    const guarded = (action) => async () => {
      if (page.runActive()) return;
      try { await action(); } catch (error) { await report(error); }
    };

    // Yes at the core's save prompts runs these: 0 saved, 1 cancelled, 2 failed
    // (the failure is shown). The prompt stops its caller unless the file was written.
    const saved = async (save) => {
      try {
        return (await save()) ? 0 : 1;
      } catch (error) {
        await report(error);
        return 2;
      }
    };
    page.velkor.saveProgram = () => saved(() => writeProgram(false));
    page.velkor.saveScheme = () => saved(() => scheme.save(() => page.schemeBytes(), false));
    const askToSaveChanges = () => page.askToSaveChanges();

    $('openProgram').addEventListener('click', guarded(async () => {
      if (!(await askToSaveChanges())) return;
      const file = await program.open();
      if (!file) return;
      if (file.bytes.length > MAX_PROGRAM_BYTES) {
        throw new Error(`Cannot read file "${file.name}". It is larger than 16 MiB.`);
      }
      page.editor.setText(page.programText(file.bytes, file.name));
      page.editor.focus();
      program.adopt(file);
      caption(file.name);
    }));
    async function writeProgram(as) {
      const written = await program.save(() => encodeProgramLines(page.editor.lines()), as);
      if (!written) return false;
      page.editor.setModified(false);
      caption(program.name);
      return true;
    }
    $('saveProgram').addEventListener('click', guarded(() => writeProgram(false)));
    $('saveProgramAs').addEventListener('click', guarded(() => writeProgram(true)));

    $('openScheme').addEventListener('click', guarded(async () => {
      if (!(await page.mayLoadScheme())) return;
      const file = await scheme.open();
      if (file && await page.loadScheme(file.bytes) === 0) scheme.adopt(file);
    }));
    const saveScheme = (as) => guarded(() => scheme.save(() => page.schemeBytes(), as));
    $('saveScheme').addEventListener('click', saveScheme(false));
    $('saveSchemeAs').addEventListener('click', saveScheme(true));
    return { askToSaveChanges };
  }

  return { install, encodeProgramLines };
})();

if (typeof module !== 'undefined') module.exports = VelkorFiles;

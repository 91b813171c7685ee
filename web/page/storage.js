// The work of the page kept in the browser's local storage, so that a reload
// loses nothing: the program text, the board (as scheme text, written and read
// by the core) and the option settings. Each is saved shortly after a change
// and when the page is left, and restored when the page starts. A stored value
// that cannot be read or is damaged is left out; the page then starts with
// that part as new.
'use strict';

const VelkorStorage = (() => {
  const PREFIX = 'velkor.';
  const DELAY_MS = 300;

  /// Keeps named items in `storage` (a Web Storage). Each item has read(),
  /// giving its current value as a string, and restore(value), which throws
  /// (or rejects) when the value is unusable.
  class WorkStore {
    constructor(storage, items) {
      this.storage = storage; this.items = items;
      this.stored = {};
      this.timer = null;
    }
    /// Something may have changed: saved after a short quiet time.
    changed() {
      clearTimeout(this.timer);
      this.timer = setTimeout(() => this.flush(), DELAY_MS);
    }
    /// Saves every item whose value differs from the one stored.
    flush() {
      clearTimeout(this.timer);
      this.timer = null;
      for (const [name, item] of Object.entries(this.items)) {
        try {
          const value = item.read();
          if (value === null || value === this.stored[name]) continue;
          this.storage.setItem(PREFIX + name, value);
          this.stored[name] = value;
        } catch (error) {
          // Storage full or switched off: the work stays in the page.
        }
      }
    }
    async restore() {
      for (const [name, item] of Object.entries(this.items)) {
        let value = null;
        try { value = this.storage.getItem(PREFIX + name); } catch (error) { /* no storage */ }
        if (value === null) continue;
        try {
          await item.restore(value);
          this.stored[name] = value;
        } catch (error) {
          // Damaged: the page starts without it, and the next save replaces it.
        }
      }
    }
  }

  const OPTION_NAMES = ['syncBus', 'intOnLevel', 'microStep', 'speedUp', 'twoClick'];

  /// The page's three items over the core (see web/velkor_web.cpp).
  function pageItems(page) {
    return {
      program: {
        read: () => JSON.stringify({ text: page.editor.text(), modified: page.editor.modified() }),
        restore(value) {
          const { text, modified } = JSON.parse(value);
          if (typeof text !== 'string') throw new Error('no program text');
          page.editor.setText(text);
          if (modified === true) page.editor.setModified(true);
        },
      },
      board: {
        read: () => page.schemeText(),
        async restore(value) {
          if (await page.restoreScheme(value) !== 0) throw new Error('not a scheme');
        },
      },
      options: {
        read() {
          const bits = page.options();
          return JSON.stringify(Object.fromEntries(OPTION_NAMES.map((n, i) => [n, (bits >> i) & 1])));
        },
        restore(value) {
          const stored = JSON.parse(value);
          let bits = 0;
          OPTION_NAMES.forEach((name, i) => {
            if (stored[name] !== 0 && stored[name] !== 1) throw new Error(`bad option ${name}`);
            bits |= stored[name] << i;
          });
          page.setOptions(bits);
        },
      },
    };
  }

  function localStore() {
    try { return window.localStorage; } catch (error) { return null; }
  }

  /// Restores the work of the page, then keeps it: the editor's changes, every
  /// click, key and choice on the page and leaving the page lead to a save.
  async function keep(page) {
    const storage = localStore();
    if (!storage) return null;
    const store = new WorkStore(storage, pageItems(page));
    await store.restore();
    store.flush();
    page.editor.onChange = () => store.changed();
    for (const type of ['mouseup', 'keyup', 'change']) {
      document.addEventListener(type, () => store.changed(), true);
    }
    window.addEventListener('pagehide', () => store.flush());
    document.addEventListener('visibilitychange', () => { if (document.hidden) store.flush(); });
    return store;
  }

  return { keep, WorkStore };
})();

if (typeof module !== 'undefined') module.exports = VelkorStorage;

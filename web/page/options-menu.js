// The Options menu of the page: its items, captions and hints come from the
// core's menu table; a click goes to the core, which answers with the check
// marks and the bus mode text (see velkor_options_click).
'use strict';

// Builds the menu from "name<TAB>caption<TAB>hint<TAB>separator" rows; onClick(index).
function buildOptionsMenu(rows, onClick) {
  const menu = document.getElementById('OptionsMenu');
  const title = menu.querySelector('.title');
  const list = menu.querySelector('.items');
  rows.split('\n').filter((row) => row).forEach((row, index) => {
    const [name, caption, hint, separator] = row.split('\t');
    if (separator === '1') list.appendChild(document.createElement('hr'));
    const item = document.createElement('button');
    item.id = name;
    item.setAttribute('role', 'menuitemcheckbox');
    item.setAttribute('aria-checked', 'false');
    item.textContent = caption;
    addHint(item, hint);
    item.addEventListener('click', () => { list.hidden = true; onClick(index); });
    list.appendChild(item);
  });
  title.addEventListener('click', () => { list.hidden = !list.hidden; });
  document.addEventListener('mousedown', (e) => { if (!menu.contains(e.target)) list.hidden = true; });
}

// Check marks (bit i for item i) and the status line's bus mode text.
function showOptions(checks, busMode) {
  document.querySelectorAll('#OptionsMenu .items button').forEach((item, index) => {
    item.setAttribute('aria-checked', String((checks & (1 << index)) !== 0));
  });
  document.getElementById('Label_syn').textContent = busMode;
}

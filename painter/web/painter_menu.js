// painter's page: the menu tree of the session's commands, opened over the
// picture as the window's pop-up menu is (painter.js opens it on a right
// click while it is attached, or from the Menu button). Loaded before
// painter.js.
'use strict';

// The menu shown in the list element over canvas; choose(value) is called
// with the value of an entry clicked. Returns the menu's controls.
function painter_menu(list, canvas, choose) {
  function close_submenus(parent) {
    for (const item of parent.querySelectorAll('li.open')) {
      item.classList.remove('open');
    }
  }

  function open_submenu(item) {
    for (const sibling of item.parentElement.children) {
      if (sibling !== item) {
        sibling.classList.remove('open');
        close_submenus(sibling);
      }
    }
    item.classList.add('open');
  }

  function add_entries(parent, entries) {
    for (const entry of entries) {
      const item = document.createElement('li');
      item.setAttribute('role', 'none');
      const label = document.createElement('span');
      label.className = 'entry';
      label.setAttribute('role', 'menuitem');
      label.textContent = entry.label;
      item.appendChild(label);
      if (entry.entries) {
        item.classList.add('submenu');
        label.setAttribute('aria-haspopup', 'menu');
        const sub = document.createElement('ul');
        sub.setAttribute('role', 'menu');
        add_entries(sub, entry.entries);
        item.appendChild(sub);
        label.addEventListener('click', () => open_submenu(item));
      } else {
        label.dataset.value = entry.value;
        label.addEventListener('click', () => choose(entry.value));
      }
      item.addEventListener('mouseenter', () => open_submenu(item));
      parent.appendChild(item);
    }
  }

  // The menu afresh from the session's tree (web_menu_json's): a scene file
  // painted adds its entry to Scenes.
  function build(tree) {
    list.replaceChildren();
    add_entries(list, tree.entries);
  }

  function is_open() {
    return !list.hidden;
  }

  // At (x, y) in picture pixels, kept inside the picture.
  function open(x, y) {
    close_submenus(list);
    list.hidden = false;
    const maxX = canvas.clientWidth - list.offsetWidth;
    const maxY = canvas.clientHeight - list.offsetHeight;
    list.style.left = Math.max(0, Math.min(x, maxX)) + 'px';
    list.style.top = Math.max(0, Math.min(y, maxY)) + 'px';
  }

  function close() {
    list.hidden = true;
    close_submenus(list);
  }

  return {build: build, is_open: is_open, open: open, close: close, contains: node => list.contains(node)};
}

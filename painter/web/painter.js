// painter's page: the events, the menu, the status line and the files
// around the painting session compiled to WebAssembly (painter_web.js, from
// web_main.cpp). Every painting decision is the session's; this script only
// translates the page's events into its calls, as the window's GLUT
// callbacks do, and shows what it reports.
'use strict';

(function () {
  // The session's ViewMode and CommandOutcome values.
  const rotateView = 0;
  const pausedView = 1;
  const viewNames = ['rotate', 'paused', 'painting'];
  const commandSave = 1;
  const commandExit = 2;

  const leftButton = 0;
  const rightButton = 2;
  const saveImageName = 'normalized.png';
  const recipeKeyword = 'painter-recipe';       // the PNG text chunk of the recipe
  const openedRecipeItem = 'painter-opened-recipe';  // sessionStorage, across the reload
  const maxRecipeEvents = 20000;
  const frameTimeSamples = 120;
  const pngSignature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  const svgNamespace = 'http://www.w3.org/2000/svg';
  const emulationNotice = 'WARNING: using emscripten GL';

  const canvas = document.getElementById('canvas');
  const overlay = document.getElementById('overlay');
  const menu = document.getElementById('menu');
  const menuButton = document.getElementById('menu-button');
  const openInput = document.getElementById('open-recipe');
  const statusLine = document.getElementById('status');
  const messageLine = document.getElementById('message');

  let P = null;               // the module
  let ended = false;
  let diagnostics = 0;        // lines the session printed on standard output
  let shownTexts = '';
  let attachedAtPress = null; // whether the menu was attached at the latest press
  let lastButton = -1;
  let lastX = 0;
  let lastY = 0;
  const frameTimes = [];      // milliseconds of the latest painting frames

  function show_message(text) {
    messageLine.textContent = text;
  }

  // ------------------------------------------------------------ strings

  function latin1_bytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) {
      bytes[i] = text.charCodeAt(i) & 0xff;
    }
    return bytes;
  }

  function latin1_text(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    }
    return text;
  }

  // Calls fn(bytes, length, name) with both copied into the module's memory;
  // returns the string it returns, or null.
  function call_with_bytes(fn, bytes, name) {
    const nameBytes = new TextEncoder().encode(name + '\0');
    const bytesPointer = P._malloc(bytes.length + 1);
    const namePointer = P._malloc(nameBytes.length);
    P.HEAPU8.set(bytes, bytesPointer);
    P.HEAPU8.set(nameBytes, namePointer);
    const result = fn(bytesPointer, bytes.length, namePointer);
    const text = result ? P.UTF8ToString(result) : null;
    P._free(bytesPointer);
    P._free(namePointer);
    return text;
  }

  // ------------------------------------------------------------ PNG files

  const crcTable = (function () {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) {
        c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      }
      table[n] = c >>> 0;
    }
    return table;
  })();

  function crc32(bytes) {
    let c = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) {
      c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    }
    return (c ^ 0xffffffff) >>> 0;
  }

  function is_png(bytes) {
    return bytes.length >= pngSignature.length && pngSignature.every((b, i) => bytes[i] === b);
  }

  // A PNG with one tEXt chunk (keyword, then text) put right after IHDR.
  function with_text_chunk(png, keyword, text) {
    const data = latin1_bytes(keyword + '\0' + text);
    const chunk = new Uint8Array(12 + data.length);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, data.length);
    chunk.set(latin1_bytes('tEXt'), 4);
    chunk.set(data, 8);
    view.setUint32(8 + data.length, crc32(chunk.subarray(4, 8 + data.length)));
    const ihdrEnd = 8 + 12 + new DataView(png.buffer, png.byteOffset).getUint32(8);
    const out = new Uint8Array(png.length + chunk.length);
    out.set(png.subarray(0, ihdrEnd), 0);
    out.set(chunk, ihdrEnd);
    out.set(png.subarray(ihdrEnd), ihdrEnd + chunk.length);
    return out;
  }

  // The text of the first tEXt chunk with this keyword before the pixel data,
  // as bytes; chunks with a wrong checksum are skipped. Null when there is
  // none; throws a message for a PNG that ends early.
  function png_text(png, keyword) {
    const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
    const key = latin1_bytes(keyword + '\0');
    let at = pngSignature.length;
    for (;;) {
      if (at + 8 > png.length) {
        throw new Error('damaged PNG: file ends early');
      }
      const length = view.getUint32(at);
      const type = latin1_text(png.subarray(at + 4, at + 8));
      const end = at + 12 + length;
      if (end > png.length) {
        throw new Error('damaged PNG: file ends early');
      }
      if (type === 'IDAT' || type === 'IEND') {
        return null;
      }
      const data = png.subarray(at + 8, at + 8 + length);
      if (type === 'tEXt' && crc32(png.subarray(at + 4, at + 8 + length)) === view.getUint32(at + 8 + length) &&
          data.length >= key.length && key.every((b, i) => data[i] === b)) {
        return data.subarray(key.length);
      }
      at = end;
    }
  }

  function download(bytes, name, type) {
    const url = URL.createObjectURL(new Blob([bytes], {type: type}));
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // ------------------------------------------------------------ the session's files

  // "Save Image": the canvas at the last pause as normalized.png, its recipe
  // in the painter-recipe text chunk, as the native programs write it.
  async function save_image() {
    const width = P._web_canvas_width();
    const height = P._web_canvas_height();
    const rowBytes = width * 3;
    const rgb = P.HEAPU8.slice(P._web_canvas(), P._web_canvas() + rowBytes * height);
    const recipe = P._web_recipe();
    const recipeText = recipe ? P.UTF8ToString(recipe) : null;
    const image = new ImageData(width, height);
    for (let y = 0; y < height; y++) {
      const from = (height - 1 - y) * rowBytes;  // the canvas is bottom row first
      for (let x = 0; x < width; x++) {
        const to = 4 * (y * width + x);
        image.data[to] = rgb[from + 3 * x];
        image.data[to + 1] = rgb[from + 3 * x + 1];
        image.data[to + 2] = rgb[from + 3 * x + 2];
        image.data[to + 3] = 255;
      }
    }
    const picture = document.createElement('canvas');
    picture.width = width;
    picture.height = height;
    picture.getContext('2d').putImageData(image, 0, 0);
    const blob = await new Promise(resolve => picture.toBlob(resolve, 'image/png'));
    let png = new Uint8Array(await blob.arrayBuffer());
    if (recipeText !== null) {
      png = with_text_chunk(png, recipeKeyword, recipeText);
    } else {
      show_message('cannot save the recipe: the session has more than ' + maxRecipeEvents + ' events');
    }
    download(png, saveImageName, 'image/png');
  }

  // "Open recipe": a recipe file, or a PNG with its recipe. A good one is
  // kept for the reload, which starts the session from it as painter
  // --recipe does.
  async function open_recipe(file) {
    let bytes = new Uint8Array(await file.arrayBuffer());
    if (is_png(bytes)) {
      try {
        bytes = png_text(bytes, recipeKeyword);
      } catch (error) {
        show_message(file.name + ': ' + error.message);
        return;
      }
      if (bytes === null) {
        show_message(file.name + ': no ' + recipeKeyword + ' text chunk');
        return;
      }
    }
    const error = call_with_bytes(P._web_check_recipe, bytes, file.name);
    if (error !== null) {
      show_message(error);
      return;
    }
    sessionStorage.setItem(openedRecipeItem, JSON.stringify({name: file.name, text: latin1_text(bytes)}));
    location.reload();
  }

  // ------------------------------------------------------------ the menu

  function close_submenus(list) {
    for (const item of list.querySelectorAll('li.open')) {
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

  function add_entries(list, entries) {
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
      list.appendChild(item);
    }
  }

  function build_menu() {
    const tree = JSON.parse(P.UTF8ToString(P._web_menu_json()));
    add_entries(menu, tree.entries);
  }

  function menu_open() {
    return !menu.hidden;
  }

  // At (x, y) in picture pixels, kept inside the picture.
  function open_menu(x, y) {
    close_submenus(menu);
    menu.hidden = false;
    const maxX = canvas.clientWidth - menu.offsetWidth;
    const maxY = canvas.clientHeight - menu.offsetHeight;
    menu.style.left = Math.max(0, Math.min(x, maxX)) + 'px';
    menu.style.top = Math.max(0, Math.min(y, maxY)) + 'px';
  }

  function close_menu() {
    menu.hidden = true;
    close_submenus(menu);
  }

  function choose(value) {
    close_menu();
    if (ended || !P._web_menu_attached()) {
      return;
    }
    const outcome = P._web_menu(value);
    if (outcome === commandSave) {
      save_image();
    } else if (outcome === commandExit) {
      end_session('[Esc] Exit');
    }
  }

  // ------------------------------------------------------------ the page's events

  function end_session(how) {
    ended = true;
    close_menu();
    show_message('painter has ended (' + how + '). Reload the page to paint again.');
    update_controls();
  }

  function picture_position(event) {
    const box = canvas.getBoundingClientRect();
    return [Math.round(event.clientX - box.left), Math.round(event.clientY - box.top)];
  }

  function on_key_down(event) {
    if (event.code === 'Space' || event.key === ' ') {
      event.preventDefault();
      if (!ended) {
        close_menu();
        P._web_toggle_pause();
      }
    } else if (event.key === 'Escape') {
      event.preventDefault();
      if (menu_open()) {
        close_menu();
      } else if (!ended) {
        end_session('Esc');
      }
    }
  }

  // A focused button would take the space bar's key-up as a click.
  function on_key_up(event) {
    if (event.code === 'Space' || event.key === ' ') {
      event.preventDefault();
    }
  }

  function on_canvas_press(event) {
    if (ended) {
      return;
    }
    attachedAtPress = P._web_menu_attached() === 1;
    if (event.button === rightButton && P._web_view_mode() === rotateView) {
      P._web_leave_rotate();
    }
    [lastX, lastY] = picture_position(event);
    lastButton = event.button;
  }

  function on_mouse_move(event) {
    if (ended || lastButton !== leftButton || (event.buttons & 1) === 0) {
      return;
    }
    const [x, y] = picture_position(event);
    P._web_turn(x - lastX, y - lastY);
    lastX = x;
    lastY = y;
  }

  function on_mouse_release() {
    lastButton = -1;
  }

  // The menu opens where the window's would: on a right press while it is
  // attached, not on the press that leaves the rotate view.
  function on_context_menu(event) {
    event.preventDefault();
    const attached = attachedAtPress !== null ? attachedAtPress : P._web_menu_attached() === 1;
    attachedAtPress = null;
    if (!ended && attached) {
      const [x, y] = picture_position(event);
      open_menu(x, y);
    }
  }

  function on_page_press(event) {
    if (menu_open() && !menu.contains(event.target) && event.target !== menuButton) {
      close_menu();
    }
  }

  function on_menu_button() {
    if (menu_open()) {
      close_menu();
    } else if (!ended && P._web_menu_attached()) {
      open_menu(0, 0);
    }
  }

  function on_open_chosen() {
    const file = openInput.files[0];
    openInput.value = '';
    if (file && !ended) {
      open_recipe(file);
    }
  }

  // ------------------------------------------------------------ the frame loop

  function show_texts() {
    const texts = [];
    for (let i = 0; i < P._web_text_count(); i++) {
      texts.push({x: P._web_text_x(i), y: P._web_text_y(i), text: P.UTF8ToString(P._web_text(i))});
    }
    const key = JSON.stringify(texts);
    if (key === shownTexts) {
      return;
    }
    shownTexts = key;
    overlay.replaceChildren();
    for (const t of texts) {
      const node = document.createElementNS(svgNamespace, 'text');
      node.setAttribute('x', t.x);
      node.setAttribute('y', t.y);
      node.textContent = t.text;
      overlay.appendChild(node);
    }
  }

  function trimmed(pointer) {
    return P.UTF8ToString(pointer).replace(/ +$/, '');
  }

  function update_controls() {
    const view = ended ? 'ended' : viewNames[P._web_view_mode()];
    const text = trimmed(P._web_scene_label()) + ' \u00b7 ' + trimmed(P._web_style_label()) +
        ' \u00b7 ' + view + ' \u00b7 frame ' + P._web_frames() + ' \u00b7 diagnostics: ' + diagnostics;
    if (statusLine.textContent !== text) {
      statusLine.textContent = text;
    }
    menuButton.disabled = ended || !P._web_menu_attached();
  }

  function tick() {
    if (ended) {
      return;
    }
    const painting = P._web_view_mode() !== rotateView && P._web_view_mode() !== pausedView;
    const start = performance.now();
    if (P._web_frame()) {
      show_texts();
    }
    if (painting) {
      frameTimes.push(performance.now() - start);
      if (frameTimes.length > frameTimeSamples) {
        frameTimes.shift();
      }
    }
    update_controls();
    requestAnimationFrame(tick);
  }

  // ------------------------------------------------------------ start-up

  function start_session() {
    const opened = sessionStorage.getItem(openedRecipeItem);
    if (opened !== null) {
      sessionStorage.removeItem(openedRecipeItem);
      const recipe = JSON.parse(opened);
      const error = call_with_bytes(P._web_start_recipe, latin1_bytes(recipe.text), recipe.name);
      if (error === null) {
        return true;
      }
      show_message(error);
    }
    const brushes = parseInt(new URLSearchParams(location.search).get('brushes') || '0', 10);
    return P._web_start(Number.isFinite(brushes) ? brushes : 0) === 1;
  }

  function start(module) {
    P = module;
    if (!start_session()) {
      return;
    }
    build_menu();
    document.addEventListener('keydown', on_key_down);
    document.addEventListener('keyup', on_key_up);
    document.addEventListener('mousedown', on_page_press);
    canvas.addEventListener('mousedown', on_canvas_press);
    canvas.addEventListener('contextmenu', on_context_menu);
    window.addEventListener('mousemove', on_mouse_move);
    window.addEventListener('mouseup', on_mouse_release);
    menuButton.addEventListener('click', on_menu_button);
    openInput.addEventListener('change', on_open_chosen);
    window.painter = {
      ready: true,
      frames: () => P._web_frames(),
      view: () => (ended ? 'ended' : viewNames[P._web_view_mode()]),
      diagnostics: () => diagnostics,
      frameMillis: () => frameTimes.reduce((a, b) => a + b, 0) / Math.max(1, frameTimes.length),
    };
    requestAnimationFrame(tick);
  }

  // Standard error: the session's lines go to the message line; the
  // emulation's notices about itself only to the console.
  function on_error_line(text) {
    if (text.startsWith(emulationNotice)) {
      console.info(text);
    } else {
      show_message(text);
      console.warn(text);
    }
  }

  createPainter({
    canvas: canvas,
    print: () => { diagnostics++; },
    printErr: on_error_line,
  }).then(start, error => show_message('painter cannot start: ' + error));
})();

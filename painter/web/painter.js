// painter's page: the events, the menu, the status line and the files
// around the painting session compiled to WebAssembly (painter_web.js, from
// web_main.cpp). Every painting decision is the session's; this script only
// translates the page's events into its calls, as the window's GLUT
// callbacks do, and shows what it reports. Only the Record button's video
// is the page's own: the browser films the canvas.
'use strict';

(function () {
  // The session's ViewMode and CommandOutcome values.
  const rotateView = 0;
  const pausedView = 1;
  const paintingView = 2;
  const viewNames = ['rotate', 'paused', 'painting'];
  const commandSave = 1;
  const commandExit = 2;

  const leftButton = 0;
  const rightButton = 2;
  const saveImageName = 'normalized.png';
  const openedRecipeItem = 'painter-opened-recipe';  // sessionStorage, across the reload
  const maxRecipeEvents = 20000;
  const frameTimeSamples = 120;
  const maxFileHeadBytes = 8 << 20;       // bytes of a file Open recipe reads
  const endsEarly = ': damaged PNG: file ends early';  // the reason for a PNG cut short
  const svgNamespace = 'http://www.w3.org/2000/svg';
  const surfaceOnlySetting = 'surface-only';
  const wheelPixelsPerNotch = 100;        // a mouse wheel's notch, in pixels
  const wheelMinPixels = 40;              // less waits for more (a touchpad's small steps)
  const wheelPixelsPerLine = 100 / 3;     // a notch is three lines where the wheel counts lines
  const recordTypes = ['video/webm;codecs=vp9', 'video/webm;codecs=vp8', 'video/webm'];
  const recordSliceMs = 1000;             // the recorder hands over its data this often
  const editorSceneName = 'scene';        // the typed scene's name in messages and the recipe
  const examplesDir = '/examples';        // the example scene files, in the module's file system
  const sceneFileExtension = '.scene';

  const canvas = document.getElementById('canvas');
  const overlay = document.getElementById('overlay');
  const menu = document.getElementById('menu');
  const menuButton = document.getElementById('menu-button');
  const saveButton = document.getElementById('save-button');
  const exitDialog = document.getElementById('exit-dialog');
  const backgroundDialog = document.getElementById('background-dialog');
  const backgroundInput = document.getElementById('background');
  const surfaceOnlyBox = document.getElementById('surface-only');
  const recordButton = document.getElementById('record-button');
  const recordLabel = document.getElementById('record-label');
  const settingsTable = document.getElementById('settings');
  const zoomOutput = document.getElementById('zoom');
  const openInput = document.getElementById('open-recipe');
  const statusLine = document.getElementById('status');
  const messageLine = document.getElementById('message');
  const sceneTextArea = document.getElementById('scene-text');
  const scenePaintButton = document.getElementById('scene-paint');
  const sceneErrorLine = document.getElementById('scene-error');
  const sceneExamples = document.getElementById('scene-examples');

  let P = null;               // the module
  let ended = false;
  let diagnostics = 0;        // lines the painting printed on standard output
  let shownTexts = '';
  let attachedAtPress = null; // whether the menu was attached at the latest press
  let lastButton = -1;
  let lastX = 0;
  let lastY = 0;
  const frameTimes = [];      // milliseconds of the latest painting frames
  const settingFields = [];   // the settings panel's inputs, by setting index
  let surfaceOnlyIndex = -1;
  let settingRefusal = null;  // the refusal the message line shows, if any
  let pendingBackground = null;  // the colour chosen, while the dialog asks
  let wheelPixels = 0;        // the wheel's turn not yet a notch
  let recorder = null;        // the MediaRecorder while recording
  let recordingSaved = Promise.resolve();  // resolves when the latest video has downloaded
  let shownScene = null;      // which scene the text shows: its number and label

  function show_message(text) {
    messageLine.textContent = text;
  }

  // Calls fn(pointer) with text copied into the module's memory as a C
  // string (a null pointer for null) and returns what it returns; when the
  // module has no memory for the text, the message line says so and
  // refused is returned.
  function call_with_text(text, fn, refused) {
    return with_text(P, text, pointer => fn(pointer), () => {
      show_message('not enough memory for "' + escaped(text) + '"');
      return refused;
    });
  }

  // A string the module returns, or null for a null pointer.
  function text_of(pointer) {
    return pointer ? P.UTF8ToString(pointer) : null;
  }

  // ------------------------------------------------------------ the session's files

  // Calls fn(bytes, length, name) with both copied into the module's memory;
  // returns the string it returns, or null. When the module has no memory
  // for them, returns "NAME: not enough memory to read it", as the session
  // says of a file it has no memory for.
  function call_with_bytes(fn, bytes, name) {
    const no_memory = () => name + ': not enough memory to read it';
    return with_bytes(P, bytes, (pointer, length) =>
      with_text(P, name, namePointer => text_of(fn(pointer, length, namePointer)), no_memory), no_memory);
  }

  // The first bytes of a file for Open recipe: all that painter --recipe
  // looks at in a file it takes (a recipe's text is at most 1 MiB, a PNG's
  // text chunks come before its pixels), unless a PNG has more than
  // maxFileHeadBytes before its pixels. Gives {bytes, cut}, cut when the
  // file goes on.
  async function recipe_file_head(file) {
    const bytes = new Uint8Array(await file.slice(0, maxFileHeadBytes).arrayBuffer());
    return {bytes: bytes, cut: file.size > bytes.length};
  }

  // "Save Image": the canvas at the last pause as normalized.png, its recipe
  // in the painter-recipe text chunk, made by the session as painter-render
  // makes its files.
  function save_image() {
    const png = P._web_save_png();
    if (!png) {
      show_message(P.UTF8ToString(P._web_message()));
      return;
    }
    const bytes = P.HEAPU8.slice(png, png + P._web_png_size());
    if (!P._web_png_has_recipe()) {
      show_message('cannot save the recipe: the session has more than ' + maxRecipeEvents + ' events');
    }
    download(bytes, saveImageName, 'image/png');
  }

  // "Open recipe": a recipe file, or a PNG with its recipe, read by the
  // session as painter --recipe reads one. A good one is kept for the
  // reload, which starts the session from it as painter --recipe does.
  async function open_recipe(file) {
    let error = null;
    try {
      const head = await recipe_file_head(file);
      error = call_with_bytes(P._web_check_recipe, head.bytes, file.name);
      if (head.cut && error === file.name + endsEarly) {
        error = file.name + ': more than ' + (maxFileHeadBytes >> 20) + ' MiB of PNG chunks before the pixels';
      }
    } catch (failure) {
      error = file.name + ': cannot be read (' + failure.message + ')';
    }
    const text = error === null ? P._web_opened_recipe() : 0;
    if (error === null && !text) {
      error = file.name + ': the recipe does not fit the page';
    }
    if (error !== null) {
      show_message(error);
      return;
    }
    sessionStorage.setItem(openedRecipeItem, JSON.stringify({name: file.name, text: P.UTF8ToString(text)}));
    await stop_recording();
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

  // The menu afresh: a scene file painted adds its entry to Scenes.
  function build_menu() {
    const tree = JSON.parse(P.UTF8ToString(P._web_menu_json()));
    menu.replaceChildren();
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
      exitDialog.returnValue = '';
      exitDialog.showModal();
    }
  }

  // The exit dialog's answer: "end" ends the session; "keep", Esc or
  // anything else leaves it as it was.
  function on_exit_answer() {
    if (exitDialog.returnValue === 'end' && !ended) {
      end_session('[Esc] Exit');
    }
  }

  // ------------------------------------------------------------ the settings

  function setting_value(index) {
    return P.UTF8ToString(P._web_setting_value(index));
  }

  // One row a setting: its name and meaning, a field with its value.
  function build_settings() {
    for (let i = 0; i < P._web_setting_count(); i++) {
      const name = P.UTF8ToString(P._web_setting_name(i));
      const row = settingsTable.insertRow();
      const head = document.createElement('th');
      const label = document.createElement('label');
      label.htmlFor = 'setting-' + name;
      label.textContent = name;
      const meaning = document.createElement('small');
      meaning.textContent = P.UTF8ToString(P._web_setting_meaning(i));
      head.append(label, meaning);
      row.appendChild(head);
      const field = document.createElement('input');
      field.type = 'text';
      field.id = 'setting-' + name;
      field.name = name;
      field.inputMode = 'decimal';
      field.spellcheck = false;
      field.autocomplete = 'off';
      field.title = P.UTF8ToString(P._web_setting_range(i));
      field.value = setting_value(i);
      field.addEventListener('keydown', event => on_setting_key(event, i));
      field.addEventListener('blur', () => apply_setting(i, field.value.trim()));
      row.insertCell().appendChild(field);
      settingFields.push(field);
      if (name === surfaceOnlySetting) {
        surfaceOnlyIndex = i;
      }
    }
  }

  // Sets setting index to the value text gives, unless it has it already.
  // A refusal goes to the message line and the field shows the value as it
  // was; a later success takes the refusal away.
  function apply_setting(index, text) {
    const field = settingFields[index];
    if (ended || text === setting_value(index)) {
      field.value = setting_value(index);
      return;
    }
    const refusal = text_of(call_with_text(text, pointer => P._web_set_setting(index, pointer), 0));
    if (refusal !== null) {
      show_message(refusal);
      settingRefusal = refusal;
    } else if (settingRefusal !== null && messageLine.textContent === settingRefusal) {
      show_message('');
      settingRefusal = null;
    }
    field.value = setting_value(index);
    update_controls();
  }

  // Enter applies the field; Esc puts its value back. Either leaves it.
  function on_setting_key(event, index) {
    const field = settingFields[index];
    if (event.key === 'Enter') {
      event.preventDefault();
      apply_setting(index, field.value.trim());
      field.blur();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      field.value = setting_value(index);
      field.blur();
    }
  }

  function on_surface_only_changed() {
    apply_setting(surfaceOnlyIndex, surfaceOnlyBox.checked ? '1' : '0');
  }

  // The fields show the session's values (a menu command changes them too),
  // all but the one being typed in.
  function show_settings() {
    for (let i = 0; i < settingFields.length; i++) {
      const field = settingFields[i];
      if (document.activeElement !== field) {
        const value = setting_value(i);
        if (field.value !== value) {
          field.value = value;
        }
      }
    }
    surfaceOnlyBox.checked = setting_value(surfaceOnlyIndex) === '1';
    const zoom = P.UTF8ToString(P._web_zoom());
    if (zoomOutput.textContent !== zoom) {
      zoomOutput.textContent = zoom;
    }
    if (pendingBackground === null) {
      backgroundInput.value = P.UTF8ToString(P._web_background());
    }
  }

  // ------------------------------------------------------------ the background

  function set_background(colour) {
    const refusal = text_of(call_with_text(colour, P._web_set_background, 0));
    if (refusal !== null) {
      show_message(refusal);
    }
    update_controls();
  }

  // A colour chosen: it cleans the canvas, so a canvas with a painting on
  // it asks first.
  function on_background_chosen() {
    const colour = backgroundInput.value;
    if (ended || colour === P.UTF8ToString(P._web_background())) {
      return;
    }
    if (P._web_canvas_blank()) {
      set_background(colour);
      return;
    }
    pendingBackground = colour;
    backgroundDialog.returnValue = '';
    backgroundDialog.showModal();
  }

  // "clean" cleans onto the colour; "keep", Esc or anything else keeps the
  // painting and its background.
  function on_background_answer() {
    const colour = pendingBackground;
    pendingBackground = null;
    if (backgroundDialog.returnValue === 'clean' && !ended) {
      set_background(colour);
    }
    update_controls();
  }

  // ------------------------------------------------------------ the wheel

  // In the rotate view the wheel over the canvas zooms the view, a notch at
  // a time, and the page does not scroll; elsewhere it is the page's.
  function on_wheel(event) {
    if (ended || P._web_view_mode() !== rotateView) {
      wheelPixels = 0;
      return;
    }
    event.preventDefault();
    const unit = event.deltaMode === WheelEvent.DOM_DELTA_PIXEL ? 1
               : event.deltaMode === WheelEvent.DOM_DELTA_LINE ? wheelPixelsPerLine : wheelPixelsPerNotch;
    wheelPixels += event.deltaY * unit;
    if (Math.abs(wheelPixels) < wheelMinPixels) {
      return;
    }
    const notches = Math.max(1, Math.round(Math.abs(wheelPixels) / wheelPixelsPerNotch));
    P._web_wheel_zoom(wheelPixels < 0 ? notches : -notches);
    wheelPixels = 0;
    update_controls();
  }

  // ------------------------------------------------------------ the scene's text

  function scene_key() {
    return P._web_scene_id() + ' ' + P.UTF8ToString(P._web_scene_label());
  }

  // The text shows the scene painted when the scene changes (at start, by
  // the menu, by a scene painted): a built-in scene as painter-render
  // --print-scene writes it, a scene file as it was given.
  function show_scene_text() {
    const key = scene_key();
    if (key === shownScene) {
      return;
    }
    shownScene = key;
    sceneTextArea.value = P.UTF8ToString(P._web_scene_text());
    sceneErrorLine.textContent = '';
    sceneExamples.value = '';
  }

  // Paints the scene file text, named name: a new painting of it, with the
  // settings and style of the one before. A text the scene reader refuses
  // leaves the painting as it is and shows the reader's message.
  function paint_scene(text, name) {
    if (ended || P._web_view_mode() === rotateView) {
      return false;
    }
    let error = null;
    try {
      error = call_with_bytes(P._web_paint_scene, new TextEncoder().encode(text), name);
    } catch (failure) {
      error = failure.message;
    }
    sceneErrorLine.textContent = error === null ? '' : error;
    if (error !== null) {
      return false;
    }
    diagnostics = 0;
    close_menu();
    build_menu();
    shownScene = scene_key();
    update_controls();
    return true;
  }

  function on_scene_paint() {
    sceneExamples.value = '';
    paint_scene(sceneTextArea.value, editorSceneName);
  }

  // Ctrl+Enter paints the text; Esc leaves it for the page's keys.
  function on_scene_key(event) {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      on_scene_paint();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      sceneTextArea.blur();
    }
  }

  // The example scene files built into the page, by name.
  function build_examples() {
    const names = P.FS.readdir(examplesDir).filter(name => name.endsWith(sceneFileExtension)).sort();
    for (const name of names) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name;
      sceneExamples.appendChild(option);
    }
  }

  // An example chosen: its text in the editor, painted under its file name.
  function on_example_chosen() {
    const name = sceneExamples.value;
    if (name === '') {
      return;
    }
    const text = P.FS.readFile(examplesDir + '/' + name, {encoding: 'utf8'});
    sceneTextArea.value = text;
    if (!paint_scene(text, name)) {
      sceneExamples.value = '';
    }
  }

  // ------------------------------------------------------------ recording

  function record_type() {
    if (typeof MediaRecorder === 'undefined' || !canvas.captureStream) {
      return null;
    }
    return recordTypes.find(type => MediaRecorder.isTypeSupported(type)) || null;
  }

  // painting-YYYYMMDD-HHMMSS.webm, the local time the recording stopped.
  function recording_name(time) {
    const two = n => String(n).padStart(2, '0');
    return 'painting-' + time.getFullYear() + two(time.getMonth() + 1) + two(time.getDate()) + '-' +
           two(time.getHours()) + two(time.getMinutes()) + two(time.getSeconds()) + '.webm';
  }

  // Films the canvas from now on, every frame it paints; from a pause,
  // painting starts too.
  function start_recording() {
    const type = record_type();
    if (type === null) {
      show_message('Record: this browser cannot record the canvas as WebM video');
      return;
    }
    const stream = canvas.captureStream();
    const parts = [];
    const filming = new MediaRecorder(stream, {mimeType: type});
    filming.addEventListener('dataavailable', event => {
      if (event.data.size > 0) {
        parts.push(event.data);
      }
    });
    filming.addEventListener('error', event => {
      show_message('Record: the recording failed (' + (event.error ? event.error.message : 'no reason given') + ')');
    });
    filming.addEventListener('stop', () => {
      for (const track of stream.getTracks()) {
        track.stop();
      }
      download(new Blob(parts, {type: 'video/webm'}), recording_name(new Date()), 'video/webm');
    });
    recordingSaved = new Promise(resolve => filming.addEventListener('stop', resolve));
    filming.start(recordSliceMs);
    recorder = filming;
    if (P._web_view_mode() === pausedView) {
      close_menu();
      P._web_toggle_pause();
    }
    update_controls();
  }

  // Ends the recording; the video downloads once the recorder has handed
  // over its last data, when the promise returned resolves.
  function stop_recording() {
    if (recorder !== null) {
      const filming = recorder;
      recorder = null;
      filming.stop();
      update_controls();
    }
    return recordingSaved;
  }

  function on_record_button() {
    if (recorder !== null) {
      stop_recording();
    } else if (!ended && P._web_view_mode() !== rotateView) {
      start_recording();
    }
  }

  // ------------------------------------------------------------ the page's events

  // The session stops for good; its canvas at the last pause and its recipe
  // stay, for the Save Image button.
  function end_session(how) {
    ended = true;
    close_menu();
    stop_recording();
    show_message('painter has ended (' + how + '). Save Image keeps its last picture; reload the page to paint again.');
    saveButton.hidden = false;
    update_controls();
  }

  function picture_position(event) {
    const box = canvas.getBoundingClientRect();
    return [Math.round(event.clientX - box.left), Math.round(event.clientY - box.top)];
  }

  function dialog_open() {
    return exitDialog.open || backgroundDialog.open;
  }

  // A field the keys type into.
  function typing_in(target) {
    return (target instanceof HTMLInputElement && target.type === 'text') ||
           target instanceof HTMLTextAreaElement;
  }

  // Space starts and pauses; Esc only closes the menu. A dialog, while open,
  // has the keys to itself (its own Esc cancels it), and a settings field
  // or the scene's text takes what is typed into it.
  function on_key_down(event) {
    if (dialog_open() || typing_in(event.target)) {
      return;
    }
    if (event.code === 'Space' || event.key === ' ') {
      event.preventDefault();
      if (!ended) {
        close_menu();
        P._web_toggle_pause();
      }
    } else if (event.key === 'Escape' && menu_open()) {
      event.preventDefault();
      close_menu();
    }
  }

  // A focused button would take the space bar's key-up as a click.
  function on_key_up(event) {
    if (!dialog_open() && !typing_in(event.target) && (event.code === 'Space' || event.key === ' ')) {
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
    if (file) {  // after the end too: it starts a new session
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
    // No setting, background or recording in the rotate view, as no menu.
    const fixed = ended || P._web_view_mode() === rotateView;
    for (const field of settingFields) {
      field.disabled = fixed;
    }
    surfaceOnlyBox.disabled = fixed;
    backgroundInput.disabled = fixed;
    recordButton.disabled = recorder === null && fixed;
    recordButton.classList.toggle('recording', recorder !== null);
    recordLabel.textContent = recorder !== null ? 'Stop recording' : 'Record';
    scenePaintButton.disabled = fixed;
    sceneExamples.disabled = fixed;
    show_settings();
    show_scene_text();
  }

  function tick() {
    if (ended) {
      return;
    }
    const painting = P._web_view_mode() === paintingView;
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
    if (recorder !== null && P._web_view_mode() !== paintingView) {
      stop_recording();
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
      const error = call_with_bytes(P._web_start_recipe, new TextEncoder().encode(recipe.text), recipe.name);
      if (error === null) {
        return true;
      }
      show_message(error);
    }
    const brushes = brushes_asked();
    return call_with_text(background_asked(), pointer => P._web_start(brushes, pointer), 0) === 1;
  }

  // The brushes ?brushes= asks for: a whole number from 1 to the largest
  // count, in digits only; anything else is refused with a message, and the
  // session gets the default (0).
  function brushes_asked() {
    const text = new URLSearchParams(location.search).get('brushes');
    if (text === null) {
      return 0;
    }
    const brushes = /^[0-9]+$/.test(text) ? Number(text) : 0;
    if (brushes >= 1 && brushes <= P._web_max_brushes()) {
      return brushes;
    }
    show_message('?brushes: "' + escaped(text) + '" is not a whole number from 1 to ' + P._web_max_brushes() +
                 '; painting with ' + P._web_default_brushes() + ' brushes');
    return 0;
  }

  // The background ?background= asks for: #rrggbb (its # written %23, or
  // the address's fragment when it was typed as is) or R,G,B from 0 to 255,
  // as painter-render's --background; anything else is refused with a
  // message (after ?brushes='s, if any), and the session gets the default
  // (null).
  function background_asked() {
    let text = new URLSearchParams(location.search).get('background');
    if (text === null) {
      return null;
    }
    if (text === '' && location.hash !== '') {
      text = location.hash;
    }
    const ok = call_with_text(text, P._web_colour_ok, -1);
    if (ok === 1) {
      return text;
    }
    if (ok === -1) {
      return null;
    }
    const refusal = '?background: "' + escaped(text) + '" is not #rrggbb or R,G,B from 0 to 255; painting on ' +
                    P.UTF8ToString(P._web_default_background());
    show_message(messageLine.textContent === '' ? refusal : messageLine.textContent + '\n' + refusal);
    return null;
  }

  function start(module) {
    P = module;
    if (!start_session()) {
      return;
    }
    build_menu();
    build_settings();
    build_examples();
    document.addEventListener('keydown', on_key_down);
    document.addEventListener('keyup', on_key_up);
    document.addEventListener('mousedown', on_page_press);
    canvas.addEventListener('mousedown', on_canvas_press);
    canvas.addEventListener('contextmenu', on_context_menu);
    window.addEventListener('mousemove', on_mouse_move);
    window.addEventListener('mouseup', on_mouse_release);
    menuButton.addEventListener('click', on_menu_button);
    openInput.addEventListener('change', on_open_chosen);
    exitDialog.addEventListener('close', on_exit_answer);
    saveButton.addEventListener('click', save_image);
    backgroundDialog.addEventListener('close', on_background_answer);
    backgroundInput.addEventListener('change', on_background_chosen);
    surfaceOnlyBox.addEventListener('change', on_surface_only_changed);
    recordButton.addEventListener('click', on_record_button);
    canvas.addEventListener('wheel', on_wheel, {passive: false});
    scenePaintButton.addEventListener('click', on_scene_paint);
    sceneTextArea.addEventListener('keydown', on_scene_key);
    sceneTextArea.addEventListener('input', () => { sceneExamples.value = ''; });
    sceneExamples.addEventListener('change', on_example_chosen);
    window.painter = {
      ready: true,
      frames: () => P._web_frames(),
      view: () => (ended ? 'ended' : viewNames[P._web_view_mode()]),
      diagnostics: () => diagnostics,
      recipe: () => text_of(P._web_recipe()),
      frameMillis: () => frameTimes.reduce((a, b) => a + b, 0) / Math.max(1, frameTimes.length),
      recording: () => recorder !== null,
    };
    requestAnimationFrame(tick);
  }

  createPainter({
    canvas: canvas,
    print: () => { diagnostics++; },
    printErr: error_line_handler(show_message),  // the session's lines to the message line
  }).then(start, error => show_message('painter cannot start: ' + error));
})();

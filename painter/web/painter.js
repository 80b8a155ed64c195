// painter's page: the events, the status line, the view's controls and the
// files around the painting session compiled to WebAssembly (painter_web.js,
// from web_main.cpp), with its panels: the menu (painter_menu.js), the
// settings (painter_settings.js), the scene's text (scene_editor.js), the
// Record button (painting_recorder.js) and the session's files
// (painter_files.js). Every painting decision is the session's; this script
// only translates the page's events into its calls, as the window's GLUT
// callbacks do, and shows what it reports. Only the Record button's video is
// the page's own: the browser films the canvas.
'use strict';

(function () {
  // The session's ViewMode and CommandOutcome values.
  const rotateView = 0;
  const paintingView = 2;
  const viewNames = ['rotate', 'paused', 'painting'];
  const commandSave = 1;
  const commandExit = 2;

  const leftButton = 0;
  const rightButton = 2;
  const frameTimeSamples = 120;
  const svgNamespace = 'http://www.w3.org/2000/svg';
  const wheelPixelsPerNotch = 100;        // a mouse wheel's notch, in pixels
  const wheelMinPixels = 40;              // less waits for more (a touchpad's small steps)
  const wheelPixelsPerLine = 100 / 3;     // a notch is three lines where the wheel counts lines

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
  const zoomOutput = document.getElementById('zoom');
  const fitButton = document.getElementById('fit-button');
  const openInput = document.getElementById('open-recipe');
  const cancelButton = document.getElementById('open-cancel');
  const statusLine = document.getElementById('status');
  const messageLine = document.getElementById('message');
  const menuPanel = painter_menu(menu, canvas, choose);

  let P = null;               // the module
  let ended = false;
  let diagnostics = 0;        // lines the painting printed on standard output
  let openDiagnostics = 0;    // those of the painting Open recipe replays
  let openedCount = 0;        // recipes opened to the end
  let ticking = false;        // the frame loop runs
  let shownTexts = '';
  let settings = null;        // the Settings panel (painter_settings.js)
  let editor = null;          // the Scene panel (scene_editor.js)
  let recorder = null;        // the Record button's recorder (painting_recorder.js)
  let files = null;           // Save Image and Open recipe (painter_files.js)
  let attachedAtPress = null; // whether the menu was attached at the latest press
  let lastButton = -1;
  let lastX = 0;
  let lastY = 0;
  const frameTimes = [];      // milliseconds of the latest painting frames
  let pendingBackground = null;  // the colour chosen, while the dialog asks
  let wheelPixels = 0;        // the wheel's turn not yet a notch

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

  // ------------------------------------------------------------ the module's files

  // Calls fn(bytes, length, name) with both copied into the module's memory;
  // returns the string it returns, or null. When the module has no memory
  // for them, returns "NAME: not enough memory to read it", as the session
  // says of a file it has no memory for.
  function call_with_bytes(fn, bytes, name) {
    const no_memory = () => name + ': not enough memory to read it';
    return with_bytes(P, bytes, (pointer, length) =>
      with_text(P, name, namePointer => text_of(fn(pointer, length, namePointer)), no_memory), no_memory);
  }

  // ------------------------------------------------------------ the menu

  // The menu afresh: a scene file painted adds its entry to Scenes.
  function build_menu() {
    menuPanel.build(JSON.parse(P.UTF8ToString(P._web_menu_json())));
  }

  function choose(value) {
    menuPanel.close();
    if (ended || files.opening() || !P._web_menu_attached()) {
      return;
    }
    const outcome = P._web_menu(value);
    if (outcome === commandSave) {
      files.save_image();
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

  // ------------------------------------------------------------ the view and the background

  // The zoom shown and the background colour well, as the session has them.
  function show_view() {
    const zoom = P.UTF8ToString(P._web_zoom());
    if (zoomOutput.textContent !== zoom) {
      zoomOutput.textContent = zoom;
    }
    if (pendingBackground === null) {
      backgroundInput.value = P.UTF8ToString(P._web_background());
    }
  }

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
    if (ended || files.opening() || colour === P.UTF8ToString(P._web_background())) {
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

  // Fit: the scene framed as painter-render --fit frames it, while paused
  // or in the rotate view.
  function on_fit() {
    if (!ended && !files.opening()) {
      P._web_fit();
      update_controls();
    }
  }

  // ------------------------------------------------------------ the wheel

  // In the rotate view the wheel over the canvas zooms the view, a notch at
  // a time, and the page does not scroll; elsewhere it is the page's.
  function on_wheel(event) {
    if (ended || files.opening() || P._web_view_mode() !== rotateView) {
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

  // ------------------------------------------------------------ the page's events

  // The session stops for good; its canvas at the last pause and its recipe
  // stay, for the Save Image button.
  function end_session(how) {
    ended = true;
    menuPanel.close();
    recorder.stop();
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
  // or the scene's text takes what is typed into it. While a recipe opens,
  // Esc cancels it and space does nothing.
  function on_key_down(event) {
    if (files.opening()) {
      if (event.key === 'Escape' || event.code === 'Space' || event.key === ' ') {
        event.preventDefault();
      }
      if (event.key === 'Escape') {
        files.cancel_open();
      }
      return;
    }
    if (dialog_open() || typing_in(event.target)) {
      return;
    }
    if (event.code === 'Space' || event.key === ' ') {
      event.preventDefault();
      if (!ended) {
        menuPanel.close();
        P._web_toggle_pause();
      }
    } else if (event.key === 'Escape' && menuPanel.is_open()) {
      event.preventDefault();
      menuPanel.close();
    }
  }

  // A focused button would take the space bar's key-up as a click.
  function on_key_up(event) {
    if (!dialog_open() && !typing_in(event.target) && (event.code === 'Space' || event.key === ' ')) {
      event.preventDefault();
    }
  }

  function on_canvas_press(event) {
    if (ended || files.opening()) {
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
    if (ended || files.opening() || lastButton !== leftButton || (event.buttons & 1) === 0) {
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
    if (!ended && !files.opening() && attached) {
      const [x, y] = picture_position(event);
      menuPanel.open(x, y);
    }
  }

  function on_page_press(event) {
    if (menuPanel.is_open() && !menu.contains(event.target) && event.target !== menuButton) {
      menuPanel.close();
    }
  }

  function on_menu_button() {
    if (menuPanel.is_open()) {
      menuPanel.close();
    } else if (!ended && !files.opening() && P._web_menu_attached()) {
      menuPanel.open(0, 0);
    }
  }

  function on_open_chosen() {
    const file = openInput.files[0];
    openInput.value = '';
    if (file) {  // after the end too: it starts a new session
      files.open_recipe(file);
    }
  }

  // ------------------------------------------------------------ Open recipe's replay

  // The replay begins: the page's painting waits as it is, and so does a
  // recording of it.
  function open_began() {
    menuPanel.close();
    openDiagnostics = 0;
    recorder.pause();
    update_controls();
    start_ticking();
  }

  // The opened painting is the page's: a new session, paused on its
  // canvas, even after the end of the one before; the recording of that
  // one downloads.
  function open_ended() {
    recorder.stop();
    page.painting_replaced();
    diagnostics = openDiagnostics;
    ended = false;
    saveButton.hidden = true;
    openedCount++;
    update_controls();
  }

  function open_cancelled() {
    recorder.resume();
    update_controls();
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
    const opening = files.opening();
    const view = ended ? 'ended' : viewNames[P._web_view_mode()];
    const text = opening ? files.open_progress()
        : trimmed(P._web_scene_label()) + ' \u00b7 ' + trimmed(P._web_style_label()) +
          ' \u00b7 ' + view + ' \u00b7 frame ' + P._web_frames() + ' \u00b7 diagnostics: ' + diagnostics;
    if (statusLine.textContent !== text) {
      statusLine.textContent = text;
    }
    cancelButton.hidden = !opening;
    openInput.disabled = opening;
    menuButton.disabled = ended || opening || !P._web_menu_attached();
    // No setting, background or recording in the rotate view, as no menu;
    // nothing while a recipe opens.
    const fixed = ended || opening || P._web_view_mode() === rotateView;
    backgroundInput.disabled = fixed;
    fitButton.disabled = ended || opening || P._web_view_mode() === paintingView;
    recorder.show(fixed);
    settings.show(fixed);
    show_view();
    editor.show(fixed);
  }

  function start_ticking() {
    if (!ticking) {
      ticking = true;
      requestAnimationFrame(tick);
    }
  }

  // One animation frame: a slice of Open recipe's replay while it goes on,
  // else the painting's frame.
  function tick() {
    if (files.opening()) {
      files.open_step();
      update_controls();
      requestAnimationFrame(tick);
      return;
    }
    if (ended) {
      ticking = false;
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
    if (recorder.recording() && P._web_view_mode() !== paintingView) {
      recorder.stop();
    }
    update_controls();
    requestAnimationFrame(tick);
  }

  // ------------------------------------------------------------ start-up

  function start_session() {
    const brushes = brushes_asked();
    const background = background_asked();
    let started = call_with_text(background, pointer => P._web_start(brushes, pointer), -1);
    if (started === -1) {
      started = P._web_start(brushes, 0);  // no memory to copy the colour in: the window's background
    }
    const refusal = started === 1 && background !== null ? P.UTF8ToString(P._web_message()) : '';
    if (refusal !== '') {
      const line = refusal + '; painting on ' + P.UTF8ToString(P._web_default_background());
      show_message(messageLine.textContent === '' ? line : messageLine.textContent + '\n' + line);
    }
    return started === 1;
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

  // The background ?background= asks for, as typed: #rrggbb (its # written
  // %23, or the address's fragment when it was typed as is) or R,G,B from 0
  // to 255; null when none. The session refuses anything else as painter
  // refuses it in --background, with the same words (after ?brushes='s
  // refusal, if any), and starts on the window's background.
  function background_asked() {
    const text = new URLSearchParams(location.search).get('background');
    if (text === '' && location.hash !== '') {
      return location.hash;
    }
    // A zero byte would end the text where it crosses into the module; as
    // its escape it is refused all the same, and the message shows it.
    return text === null ? null : text.replaceAll('\0', '\\x00');
  }

  function start(module) {
    P = module;
    files = painter_files(P, page);
    if (!start_session()) {
      return;
    }
    settings = painter_settings(P, page, document.getElementById('settings'), surfaceOnlyBox);
    editor = scene_editor(P, page, {
      text: document.getElementById('scene-text'),
      paint: document.getElementById('scene-paint'),
      error: document.getElementById('scene-error'),
      examples: document.getElementById('scene-examples'),
    });
    recorder = painting_recorder(P, page, canvas, recordButton, document.getElementById('record-label'));
    build_menu();
    settings.build();
    editor.build();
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
    saveButton.addEventListener('click', () => files.save_image());
    backgroundDialog.addEventListener('close', on_background_answer);
    backgroundInput.addEventListener('change', on_background_chosen);
    cancelButton.addEventListener('click', () => files.cancel_open());
    fitButton.addEventListener('click', on_fit);
    canvas.addEventListener('wheel', on_wheel, {passive: false});
    window.painter = {
      ready: true,
      frames: () => P._web_frames(),
      view: () => (ended ? 'ended' : viewNames[P._web_view_mode()]),
      diagnostics: () => diagnostics,
      recipe: () => text_of(P._web_recipe()),
      frameMillis: () => frameTimes.reduce((a, b) => a + b, 0) / Math.max(1, frameTimes.length),
      recording: () => recorder.recording(),
      opening: () => files.opening(),
      opened: () => openedCount,
    };
    start_ticking();
  }

  // What the panels and the files (painter_settings.js, scene_editor.js,
  // painting_recorder.js, painter_files.js) share of the page.
  const page = {
    ended: () => ended,
    opening: () => files.opening(),
    view: () => viewNames[P._web_view_mode()],
    rotating: () => P._web_view_mode() === rotateView,
    show_message: show_message,
    message_shown: () => messageLine.textContent,
    call_with_text: call_with_text,
    call_with_bytes: call_with_bytes,
    text_of: text_of,
    update_controls: update_controls,
    // Painting starts from a pause, as the space bar starts it.
    resume: () => {
      menuPanel.close();
      P._web_toggle_pause();
    },
    // A new painting took the place of the one before: no diagnostic lines
    // yet, and the menu with its scene file.
    painting_replaced: () => {
      diagnostics = 0;
      menuPanel.close();
      build_menu();
    },
    open_began: open_began,
    open_ended: open_ended,
    open_cancelled: open_cancelled,
  };

  createPainter({
    canvas: canvas,
    // The lines of the painting Open recipe replays are its own.
    print: () => {
      if (files !== null && files.opening()) {
        openDiagnostics++;
      } else {
        diagnostics++;
      }
    },
    printErr: error_line_handler(show_message),  // the session's lines to the message line
  }).then(start, error => show_message('painter cannot start: ' + error));
})();

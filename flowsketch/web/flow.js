// flowsketch's page: the controls around the sketch compiled to WebAssembly
// (flow_web.js, from flow_web.cpp). Every tracing and drawing decision is
// the sketch's; this script only polls the sketch's clock as GLUT's idle
// callback does, turns the page's controls into the window's menu choices
// and --curve, and downloads the files the sketch makes.
'use strict';

(function () {
  const pollMillis = 4;    // how often the clock is asked; it traces every 20 ms at most
  const svgFile = 1;       // flow_saved_size's argument for the SVG
  const pngFile = 0;

  const canvas = document.getElementById('canvas');
  const functions = document.getElementById('functions');
  const curveForm = document.getElementById('curve-form');
  const curveInput = document.getElementById('curve');
  const curveButton = document.getElementById('curve-button');
  const pngButton = document.getElementById('png-button');
  const svgButton = document.getElementById('svg-button');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const renderLine = document.getElementById('render-line');

  let F = null;            // the WebAssembly module
  let shownCount = -1;     // trajectories the status line shows

  function show_message(text) {
    message.textContent = text;
  }

  function field_label() {
    return F.UTF8ToString(F._flow_label());
  }

  // The random state the field started from, a 32-bit word (wasm gives it signed).
  function field_seed() {
    return F._flow_field_seed() >>> 0;
  }

  function is_curve() {
    return F._flow_is_curve() === 1;
  }

  // A word for the shell, in single quotes.
  function shell_word(text) {
    return "'" + text.replace(/'/g, "'\\''") + "'";
  }

  function show_status() {
    const count = F._flow_count();
    if (count === shownCount) {
      return;
    }
    shownCount = count;
    const seed = field_seed();
    status.textContent = field_label() + ' \u00b7 ' + count + (count === 1 ? ' trajectory' : ' trajectories') +
                         ' \u00b7 seed ' + seed;
    const field = is_curve() ? '--curve ' + shell_word(F.UTF8ToString(F._flow_curve()))
                             : '--field ' + shell_word(field_label());
    renderLine.textContent = count === 0 ? ''
      : 'The downloads are what flowsketch-render ' + field + ' --seed ' + seed + ' --trajectories ' + count +
        ' --size 800 writes.';
    pngButton.disabled = svgButton.disabled = count === 0;
  }

  // The "Functions" entries as buttons, the current field pressed.
  function show_functions() {
    functions.replaceChildren();
    const field = F._flow_field();
    for (let i = 0; i < F._flow_entry_count(); i++) {
      const value = F._flow_entry_value(i);
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = F.UTF8ToString(F._flow_entry_label(i));
      button.setAttribute('aria-pressed', value === field ? 'true' : 'false');
      button.addEventListener('click', () => choose(value));
      functions.appendChild(button);
    }
  }

  // A menu entry: the field starts again, empty.
  function choose(value) {
    F._flow_select(value);
    show_message('');
    shownCount = -1;
    show_functions();
    show_status();
  }

  // The curve typed, as --curve: traced from now on, or its message.
  function on_curve(event) {
    event.preventDefault();
    const refusal = with_text(F, curveInput.value, (pointer, length) => {
      const refused = F._flow_set_curve(pointer, length);
      return refused ? F.UTF8ToString(refused) : null;
    }, () => 'cannot take the curve: no memory');
    if (refusal !== null) {
      show_message(refusal);
      return;
    }
    show_message('');
    shownCount = -1;
    show_functions();
    show_status();
  }

  // flowsketch-render's default name for the field, with extension; null
  // when the module has no memory for the extension.
  function file_name(extension) {
    return with_text(F, extension, pointer => F.UTF8ToString(F._flow_file_name(pointer)), () => null);
  }

  function save(make, kind, extension, type) {
    const pointer = make();
    if (!pointer) {
      show_message(F.UTF8ToString(F._flow_message()));
      return;
    }
    const bytes = F.HEAPU8.slice(pointer, pointer + F._flow_saved_size(kind));
    const name = file_name(extension);
    if (name === null) {
      show_message('cannot name the file: no memory');
      return;
    }
    download(bytes, name, type);
  }

  function tick() {
    if (F._flow_tick(Math.floor(performance.now()))) {
      show_status();
    }
  }

  function start(module) {
    F = module;
    if (!F._flow_start(Math.floor(performance.now()))) {
      return;
    }
    show_functions();
    show_status();
    curveForm.addEventListener('submit', on_curve);
    curveButton.disabled = false;
    pngButton.addEventListener('click', () => save(F._flow_save_png, pngFile, '.png', 'image/png'));
    svgButton.addEventListener('click', () => save(F._flow_save_svg, svgFile, '.svg', 'image/svg+xml'));
    window.flow = {
      ready: true,
      count: () => F._flow_count(),
      field: () => field_label(),
      seed: field_seed,
      savedCount: () => F._flow_saved_count(),
      redraw: () => F._flow_redraw(),
    };
    setInterval(tick, pollMillis);
  }

  createFlowsketch({
    canvas: canvas,
    printErr: error_line_handler(show_message),  // the sketch's lines to the message line
  }).then(start, error => show_message('flowsketch cannot start: ' + error));
})();

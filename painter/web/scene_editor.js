// painter's page: the Scene panel, the scene's file text (a built-in scene
// as painter-render --print-scene writes it, a scene file as it was given),
// painted anew as typed ("Paint this scene", Ctrl+Enter), and the list of
// the example scene files built into the page. Loaded before painter.js,
// which makes the panel once the module runs.
'use strict';

// The panel of the elements parts (text, paint, error, examples), for
// module P. page gives what the page shares: ended(), opening(), rotating(),
// call_with_bytes, painting_replaced() (the page's part of a new painting)
// and update_controls(). Returns the panel's controls.
function scene_editor(P, page, parts) {
  const editorSceneName = 'scene';        // the typed scene's name in messages and the recipe
  const examplesDir = '/examples';        // the example scene files, in the module's file system
  const sceneFileExtension = '.scene';
  let shownScene = null;                  // which scene the text shows: its number and label

  function scene_key() {
    return P._web_scene_id() + ' ' + P.UTF8ToString(P._web_scene_label());
  }

  // The text shows the scene painted when the scene changes (at start, by
  // the menu, by a scene painted); fixed disables painting.
  function show(fixed) {
    parts.paint.disabled = fixed;
    parts.examples.disabled = fixed;
    const key = scene_key();
    if (key === shownScene) {
      return;
    }
    shownScene = key;
    parts.text.value = P.UTF8ToString(P._web_scene_text());
    parts.error.textContent = '';
    parts.examples.value = '';
  }

  // Paints the scene file text, named name: a new painting of it, with the
  // settings and style of the one before. A text the scene reader refuses
  // leaves the painting as it is and shows the reader's message.
  function paint_scene(text, name) {
    if (page.ended() || page.opening() || page.rotating()) {
      return false;
    }
    let error = null;
    try {
      error = page.call_with_bytes(P._web_paint_scene, new TextEncoder().encode(text), name);
    } catch (failure) {
      error = failure.message;
    }
    parts.error.textContent = error === null ? '' : error;
    if (error !== null) {
      return false;
    }
    page.painting_replaced();
    shownScene = scene_key();
    page.update_controls();
    return true;
  }

  function on_scene_paint() {
    parts.examples.value = '';
    paint_scene(parts.text.value, editorSceneName);
  }

  // Ctrl+Enter paints the text; Esc leaves it for the page's keys.
  function on_scene_key(event) {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      on_scene_paint();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      parts.text.blur();
    }
  }

  // The example scene files built into the page, by name.
  function build() {
    const names = P.FS.readdir(examplesDir).filter(name => name.endsWith(sceneFileExtension)).sort();
    for (const name of names) {
      const option = document.createElement('option');
      option.value = name;
      option.textContent = name;
      parts.examples.appendChild(option);
    }
    parts.paint.addEventListener('click', on_scene_paint);
    parts.text.addEventListener('keydown', on_scene_key);
    parts.text.addEventListener('input', () => { parts.examples.value = ''; });
    parts.examples.addEventListener('change', on_example_chosen);
  }

  // An example chosen: its text in the editor, painted under its file name.
  function on_example_chosen() {
    const name = parts.examples.value;
    if (name === '') {
      return;
    }
    const text = P.FS.readFile(examplesDir + '/' + name, {encoding: 'utf8'});
    parts.text.value = text;
    if (!paint_scene(text, name)) {
      parts.examples.value = '';
    }
  }

  return {build: build, show: show};
}

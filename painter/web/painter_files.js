// painter's page: the session's files. Save Image downloads the canvas as
// painter-render writes its pictures; Open recipe reads a recipe or a PNG
// with its recipe as painter --recipe reads one and replays it, a slice of
// about openSliceMs an animation frame, with its progress in the status
// line: the page stays responsive, and Cancel (or Esc) leaves the page as
// it was before the Open. Loaded before painter.js, which makes these once
// the module runs.
'use strict';

// The files of module P. page gives what the page shares: show_message(text),
// message_shown(), call_with_bytes, and what an Open does to the page:
// open_began(), open_ended() (the opened painting is the page's) and
// open_cancelled(). Returns their calls.
function painter_files(P, page) {
  const saveImageName = 'normalized.png';
  const maxRecipeEvents = 20000;
  const maxFileHeadBytes = 8 << 20;       // bytes of a file Open recipe reads
  const endsEarly = ': damaged PNG: file ends early';  // the reason for a PNG cut short
  const openSliceMs = 40;                 // replay an animation frame: well under 100 ms a task
  let opening = null;                     // {name, message}: the file replaying, the message before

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
      page.show_message(P.UTF8ToString(P._web_message()));
      return;
    }
    const bytes = P.HEAPU8.slice(png, png + P._web_png_size());
    if (!P._web_png_has_recipe()) {
      page.show_message('cannot save the recipe: the session has more than ' + maxRecipeEvents + ' events');
    }
    download(bytes, saveImageName, 'image/png');
  }

  // "Open recipe": a recipe file, or a PNG with its recipe, read by the
  // session as painter --recipe reads one. A good one begins to replay.
  async function open_recipe(file) {
    if (opening !== null) {
      return;
    }
    let error = null;
    const messageBefore = page.message_shown();
    try {
      const head = await recipe_file_head(file);
      if (opening !== null) {
        return;
      }
      error = page.call_with_bytes(P._web_open_recipe, head.bytes, file.name);
      if (head.cut && error === file.name + endsEarly) {
        error = file.name + ': more than ' + (maxFileHeadBytes >> 20) + ' MiB of PNG chunks before the pixels';
      }
    } catch (failure) {
      error = file.name + ': cannot be read (' + failure.message + ')';
    }
    if (error !== null) {
      page.show_message(error);
      return;
    }
    opening = {name: file.name, message: messageBefore};
    page.open_began();
  }

  // One slice of the replay, from the frame loop; at its end the opened
  // painting is the page's.
  function open_step() {
    if (opening === null || P._web_open_slice(openSliceMs)) {
      return;
    }
    opening = null;
    page.show_message('');
    page.open_ended();
  }

  // Cancel: the page goes on as it was before the Open, its message too.
  function cancel_open() {
    if (opening === null) {
      return;
    }
    P._web_cancel_open();
    const before = opening.message;
    opening = null;
    page.show_message(before);
    page.open_cancelled();
  }

  // The status line while a recipe replays, as the window words it.
  function open_progress() {
    return 'Replaying ' + opening.name + ': ' + P._web_open_frames() + ' of ' + P._web_open_total() + ' frames';
  }

  return {
    save_image: save_image,
    open_recipe: open_recipe,
    open_step: open_step,
    cancel_open: cancel_open,
    open_progress: open_progress,
    opening: () => opening !== null,
  };
}

// painter's page: the session's files. Save Image downloads the canvas as
// painter-render writes its pictures, Open recipe reads a recipe or a PNG
// with its recipe as painter --recipe reads one, and keeps a good one for
// the reload that starts the session from it. Loaded before painter.js,
// which makes these once the module runs.
'use strict';

// The files of module P. page gives what the page shares: show_message(text),
// call_with_bytes and stop_recording() (a promise). Returns their calls.
function painter_files(P, page) {
  const saveImageName = 'normalized.png';
  const openedRecipeItem = 'painter-opened-recipe';  // sessionStorage, across the reload
  const maxRecipeEvents = 20000;
  const maxFileHeadBytes = 8 << 20;       // bytes of a file Open recipe reads
  const endsEarly = ': damaged PNG: file ends early';  // the reason for a PNG cut short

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
  // session as painter --recipe reads one. A good one is kept for the
  // reload, which starts the session from it as painter --recipe does.
  async function open_recipe(file) {
    let error = null;
    try {
      const head = await recipe_file_head(file);
      error = page.call_with_bytes(P._web_check_recipe, head.bytes, file.name);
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
      page.show_message(error);
      return;
    }
    sessionStorage.setItem(openedRecipeItem, JSON.stringify({name: file.name, text: P.UTF8ToString(text)}));
    await page.stop_recording();
    location.reload();
  }

  // The recipe Open recipe kept for this load, {name, text}, taken out of
  // keeping; null when there is none.
  function opened_recipe() {
    const opened = sessionStorage.getItem(openedRecipeItem);
    if (opened === null) {
      return null;
    }
    sessionStorage.removeItem(openedRecipeItem);
    return JSON.parse(opened);
  }

  return {save_image: save_image, open_recipe: open_recipe, opened_recipe: opened_recipe};
}

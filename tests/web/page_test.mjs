// painter's page in headless Chromium: what the window does, in a browser.
// One page goes through a session in order: start-up, painting, the menu,
// Clean, the rotate view, Save Image, Open recipe, Esc, [Esc] Exit.
//
// Environment: VP_WEB_SITE, the built site folder; VP_PAINTER_RENDER, the
// renderer that replays the saved recipe.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

import { mean_difference, read_png, render_recipe } from './harness.mjs';
import {
  canvas_picture, choose, close_browser_page, count_pixels, is_background, is_cleared_background,
  open_browser_page, open_page, open_recipe, overlay_texts, paint_until, pausePrompt, read_status,
} from './page.mjs';

const siteDir = process.env.VP_WEB_SITE;
const painterRender = process.env.VP_PAINTER_RENDER;

// The window's menu tree, labels as they are (trailing blanks included).
const expectedMenu = [
  ['Scenes', ['Sphere', 'Torus', 'Two Toroids', 'Four Spheres', 'Cylinders', 'Cowboy', 'House',
              'Blinn', 'Chicken', 'Face']],
  ['Speed', ['Faster', 'Slower ']],
  ['Primitives', ['Ribbon', 'Paint', 'Straight', 'Rotating', 'Width Constant', 'Width Changing']],
  ['Styles', ['Mosaic Mode', 'More Random', 'Less Random', 'Wider', 'Thinner ',
              'Faster Width Changing ', 'Slower Width Changing ', 'More Changing Width ',
              'Less Changing Width ']],
  ['Start Again', ['Not Random', 'Random ']],
  ['Transparancy', ['More Transparent', 'More Opaque']],
  ['Rotate', null],
  ['Clean', null],
  ['Save Image', null],
  ['[Esc] Exit', null],
];

// A PNG file's bytes with its tEXt chunks left out.
function without_text_chunks(png) {
  const kept = [png.subarray(0, 8)];
  for (let at = 8; at < png.length;) {
    const end = at + 12 + png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) !== 'tEXt') {
      kept.push(png.subarray(at, end));
    }
    at = end;
  }
  return Buffer.concat(kept);
}

let site;
let browser;
let page;
let problems;
let work;
let saved;  // the Save Image test's picture, for Open recipe

before(async () => {
  assert.ok(siteDir && painterRender, 'VP_WEB_SITE and VP_PAINTER_RENDER must be set');
  ({ site, browser, page, problems, work } =
    await open_browser_page(siteDir, 'painter-page-', { width: 1000, height: 960 }));
  await open_page(page, site.url);
});

after(() => close_browser_page({ site, browser, work }));

test('starts paused on the background with the prompt over it', async () => {
  assert.deepEqual(await overlay_texts(page), [pausePrompt]);
  assert.deepEqual(await read_status(page),
                   { scene: 'Sphere', style: 'Ribbon', view: 'paused', frame: 0, diagnostics: 0 });
  const picture = await canvas_picture(page);
  assert.equal(picture.width, 800);
  assert.equal(picture.height, 800);
  assert.equal(count_pixels(picture, is_background), 800 * 800);
  assert.equal(await page.getAttribute('#canvas', 'id'), 'canvas');
});

test('the menu is the window\'s tree, each entry its label, in order', async () => {
  const tree = await page.$$eval('#menu > li', items => items.map(item => [
    item.querySelector(':scope > .entry').textContent,
    item.querySelector(':scope > ul')
      ? [...item.querySelectorAll(':scope > ul > li > .entry')].map(e => e.textContent) : null,
  ]));
  assert.deepEqual(tree, expectedMenu);
});

test('the right button opens the menu while paused; Esc closes it', async () => {
  await page.click('#canvas', { button: 'right', position: { x: 300, y: 200 } });
  assert.equal(await page.isVisible('#menu'), true);
  await page.keyboard.press('Escape');
  assert.equal(await page.isHidden('#menu'), true);
  assert.equal((await read_status(page)).view, 'paused');
});

test('space paints and pauses; the prompt shows only while paused', async () => {
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.painter.frames() >= 30);
  assert.deepEqual(await overlay_texts(page), []);
  assert.equal(await page.isDisabled('#menu-button'), true);
  await page.click('#canvas', { button: 'right' });
  assert.equal(await page.isHidden('#menu'), true, 'no menu while painting');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.painter.view() === 'paused');
  assert.deepEqual(await overlay_texts(page), [pausePrompt]);
  const frames = (await read_status(page)).frame;
  await page.waitForTimeout(300);
  assert.equal((await read_status(page)).frame, frames, 'no frames while paused');
  const picture = await canvas_picture(page);
  assert.ok(count_pixels(picture, (r, g, b) => !is_background(r, g, b)) > 10000, 'strokes painted');
});

test('a scene and a style chosen by their labels', async () => {
  await choose(page, 'Scenes', 'Face');
  await page.click('#canvas', { button: 'right' });
  await page.locator('#menu').getByRole('menuitem', { name: 'Primitives', exact: true }).click();
  await page.locator('#menu').getByRole('menuitem', { name: 'Paint', exact: true }).click();
  const status = await read_status(page);
  assert.equal(status.scene, 'Face');
  assert.equal(status.style, 'Paint');
  assert.equal(status.view, 'paused');
});

test('Clean empties the canvas, paused, and painting starts from it', async () => {
  await choose(page, 'Clean');
  assert.equal(count_pixels(await canvas_picture(page), is_background), 800 * 800);
  assert.deepEqual(await overlay_texts(page), [pausePrompt]);
  await paint_until(page, (await read_status(page)).frame + 60);
  assert.ok(count_pixels(await canvas_picture(page), (r, g, b) => !is_background(r, g, b)) > 10000);
});

test('the rotate view: the cage, a left drag turns it, the right press leaves it', async () => {
  const before = await canvas_picture(page);
  await choose(page, 'Rotate');
  assert.deepEqual(await overlay_texts(page), ['Rotate']);
  assert.equal((await read_status(page)).view, 'rotate');
  const cage = await canvas_picture(page);
  const cageColour = (r, g, b) => r === 51 && g === 51 && b === 51;
  assert.ok(count_pixels(cage, cageColour) > 2000, 'cage lines drawn');
  assert.ok(count_pixels(cage, is_cleared_background) > 600000, 'on a cleared background');
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.move(box.x + 400, box.y + 400);
  await page.mouse.down();
  await page.mouse.move(box.x + 520, box.y + 430, { steps: 8 });
  await page.mouse.up();
  const turned = await canvas_picture(page);
  assert.ok(mean_difference(cage, turned) > 0.5, 'the cage turned');
  await page.click('#canvas', { button: 'right' });
  assert.equal(await page.isHidden('#menu'), true, 'the press that leaves opens no menu');
  assert.equal((await read_status(page)).view, 'paused');
  assert.deepEqual(await overlay_texts(page), [pausePrompt]);
  assert.equal(mean_difference(before, await canvas_picture(page)), 0, 'the canvas is back');
});

test('Save Image downloads normalized.png with its recipe; painter-render replays it', async () => {
  await paint_until(page, (await read_status(page)).frame + 40);
  const shown = await canvas_picture(page);
  const [download] = await Promise.all([page.waitForEvent('download'), choose(page, 'Save Image')]);
  assert.equal(download.suggestedFilename(), 'normalized.png');
  const pngPath = join(work, 'normalized.png');
  await download.saveAs(pngPath);
  execFileSync('pngcheck', ['-q', pngPath], { stdio: 'pipe' });  // throws on a bad PNG
  saved = read_png(readFileSync(pngPath));
  assert.equal(mean_difference(saved, shown), 0, 'the download is the canvas at the pause');
  const recipe = saved.texts['painter-recipe'];
  assert.match(recipe, /^painter-recipe 1 size=800x800 brushes=100 seed=1\n/);
  assert.match(recipe, /\nmenu Face\n/);
  assert.match(recipe, /\nmenu Rotate\n(turn -?\d+ -?\d+\n)+leave-rotate\n/);
  const recipePath = join(work, 'normalized.recipe');
  writeFileSync(recipePath, recipe);
  const rendered = render_recipe(painterRender, recipePath, join(work, 'rendered.png'));
  const difference = mean_difference(saved, rendered);
  assert.ok(difference < 1.5, `mean difference to painter-render ${difference}`);
  saved.path = pngPath;
  saved.frame = (await read_status(page)).frame;
});

test('the page reads and writes PNG files through libspng, as the native programs do', () => {
  // No stand-in for the library, and no PNG code of the page's own: its
  // script never builds or checks a chunk, and the program carries
  // libspng's own messages.
  const sourceDir = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'painter', 'web');
  assert.ok(!existsSync(join(sourceDir, 'spng_stand_in.cpp')));
  const page = readFileSync(join(siteDir, 'index.html'), 'latin1');
  const scripts = [...page.matchAll(/<script src="([^"]+)">/g)].map(m => m[1])
    .filter(name => name !== 'painter_web.js');
  assert.ok(scripts.includes('painter.js') && scripts.includes('painter_files.js'), scripts.join(' '));
  for (const name of scripts) {
    const script = readFileSync(join(siteDir, name), 'latin1');
    assert.doesNotMatch(script, /crc32|crc_table|IHDR|IDAT|IEND|'tEXt'|"tEXt"|deflate|inflate/, name);
  }
  const program = readFileSync(join(siteDir, 'painter_web.wasm'), 'latin1');
  assert.ok(program.includes('invalid chunk checksum'), 'libspng is linked into the program');
});

test('Open recipe: bad files are refused with their reason', async () => {
  const badRecipe = join(work, 'bad.recipe');
  writeFileSync(badRecipe, 'painter-recipe 1 size=800x800 brushes=100 seed=1\nmenu Wider!\n');
  const noChunk = join(work, 'plain.png');
  writeFileSync(noChunk, without_text_chunks(readFileSync(saved.path)));
  const cut = join(work, 'cut.png');
  writeFileSync(cut, readFileSync(saved.path).subarray(0, 40));
  const cases = [
    [badRecipe, 'bad.recipe:2: unknown menu label "Wider!"'],
    [noChunk, 'plain.png: no painter-recipe text chunk'],
    [cut, 'cut.png: damaged PNG: file ends early'],
  ];
  for (const [file, message] of cases) {
    await page.setInputFiles('#open-recipe', file);
    await page.waitForFunction(text => document.getElementById('message').textContent === text, message);
  }
  assert.equal((await read_status(page)).frame, saved.frame, 'the session goes on as it was');
});

test('Open recipe with the saved PNG: its picture, paused, ready to go on', async () => {
  await open_recipe(page, saved.path);
  const status = await read_status(page);
  assert.equal(status.scene, 'Face');
  assert.equal(status.style, 'Paint');
  assert.equal(status.view, 'paused');
  assert.equal(status.frame, saved.frame);
  assert.deepEqual(await overlay_texts(page), [pausePrompt]);
  const replayed = await canvas_picture(page);
  const difference = mean_difference(saved, replayed);
  assert.ok(difference < 0.05, `mean difference to the saved picture ${difference}`);
  await paint_until(page, saved.frame + 20);
  assert.ok(mean_difference(replayed, await canvas_picture(page)) > 0.1, 'painting went on');
});

test('Esc outside the menu does nothing, painting or paused', async () => {
  await page.keyboard.press('Escape');
  assert.equal((await read_status(page)).view, 'paused');
  assert.equal(await page.isEnabled('#menu-button'), true);
  await page.keyboard.press(' ');
  await page.keyboard.press('Escape');
  const frames = (await read_status(page)).frame;
  await page.waitForFunction(n => window.painter.frames() >= n + 5, frames);
  assert.equal((await read_status(page)).view, 'painting');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.painter.view() === 'paused');
  assert.equal(await page.textContent('#message'), '');
  assert.equal(await page.isHidden('#save-button'), true);
});

test('[Esc] Exit asks first; Keep painting or Esc keeps the session; after it the picture can still be saved', async () => {
  const shown = await canvas_picture(page);
  for (const answer of ['#exit-keep', 'Escape']) {
    await choose(page, '[Esc] Exit');
    await page.waitForSelector('#exit-dialog[open]');
    assert.match(await page.textContent('#exit-dialog'), /End this painting session\?/);
    if (answer === 'Escape') {
      await page.keyboard.press('Escape');
    } else {
      await page.click(answer);
    }
    await page.waitForSelector('#exit-dialog:not([open])', { state: 'attached' });
    assert.equal((await read_status(page)).view, 'paused', answer);
    assert.equal(await page.isEnabled('#menu-button'), true, answer);
  }
  await choose(page, '[Esc] Exit');
  await page.click('#exit-end');
  await page.waitForFunction(() => window.painter.view() === 'ended');
  assert.equal(await page.textContent('#message'),
               'painter has ended ([Esc] Exit). Save Image keeps its last picture; reload the page to paint again.');
  assert.equal(await page.isDisabled('#menu-button'), true);
  const frames = (await read_status(page)).frame;
  await page.keyboard.press(' ');
  await read_status(page);
  assert.equal(await page.evaluate(() => window.painter.view()), 'ended');
  assert.equal((await read_status(page)).frame, frames);

  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-button')]);
  assert.equal(download.suggestedFilename(), 'normalized.png');
  const pngPath = join(work, 'after-exit.png');
  await download.saveAs(pngPath);
  const afterExit = read_png(readFileSync(pngPath));
  assert.equal(mean_difference(afterExit, shown), 0, 'the picture at the last pause');
  assert.match(afterExit.texts['painter-recipe'], /^painter-recipe 1 size=800x800 brushes=100 seed=1\n/);
  assert.deepEqual(problems, []);
});

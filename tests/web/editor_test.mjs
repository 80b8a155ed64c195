// The page's scene editor: the scene's file text beside the canvas (a
// built-in scene as painter-render --print-scene writes it), painted by
// "Paint this scene" or chosen from the examples of examples/, refused with
// the scene reader's own message while the painting stays as it was, and
// carried by the saved recipe so that painter-render paints it again.
//
// Environment: VP_WEB_SITE, the built site folder; VP_PAINTER_RENDER.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

import { mean_difference, read_png, render_recipe } from './harness.mjs';
import {
  canvas_picture, choose, close_browser_page, count_pixels, is_background, next_frame, open_browser_page,
  open_page, open_recipe, read_status,
} from './page.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const examplesDir = join(here, '..', '..', 'examples');
const siteDir = process.env.VP_WEB_SITE;
const painterRender = process.env.VP_PAINTER_RENDER;
const closeEnough = 1.5;     // mean absolute difference per channel, 0 to 255
const waitLimitMs = 120000;  // for a download, on a loaded machine

// A scene unlike every built-in one: a box and a ball joined by a formula.
const typedScene = 'painter-scene 1\n# typed in the page\n' +
                   'box centre -0.25 0 0 half-size 0.35 0.2 0.3 colour 0.2 0.7 0.4 0.5\n' +
                   'union expression "(x-0.3)^2+y^2+z^2-0.16" colour 0.9 0.3 0.2 0.5\n';

let site;
let browser;
let page;
let problems;
let work;

before(async () => {
  assert.ok(siteDir && painterRender, 'VP_WEB_SITE and VP_PAINTER_RENDER must be set');
  ({ site, browser, page, problems, work } =
    await open_browser_page(siteDir, 'painter-editor-', { width: 1300, height: 1000 }));
});

after(() => close_browser_page({ site, browser, work }));

function scene_text() {
  return page.inputValue('#scene-text');
}

function recipe() {
  return page.evaluate(() => window.painter.recipe());
}

function print_scene(label) {
  return execFileSync(painterRender, ['--print-scene', label], { encoding: 'utf8' });
}

// What painter-render says of the text as the scene file "scene": its
// message without the program's name, or null when it paints it.
function native_refusal(text) {
  writeFileSync(join(work, 'scene'), text);
  const run = spawnSync(painterRender, ['--scene-file', 'scene', '--frames', '0', '--size', '8', '-o', 'x.png',
                                        '--quiet'], { cwd: work, encoding: 'utf8' });
  return run.status === 0 ? null : run.stderr.replace(/^painter-render: /, '').replace(/\n$/, '');
}

// The lines painter-render --diagnostics prints for a recipe.
function diagnostic_lines(recipePath) {
  const out = execFileSync(painterRender, ['--recipe', recipePath, '--diagnostics', '--quiet',
                                           '-o', join(work, 'diagnostics.png')],
                           { encoding: 'utf8', maxBuffer: 1 << 28 });
  return out.split('\n').filter(line => line !== '').length;
}

async function paint_typed(text) {
  await page.fill('#scene-text', text);
  await page.click('#scene-paint');
  await next_frame(page);
}

// Waits for at least frames painting frames of the painting, then pauses.
async function pause_after(frames) {
  await page.waitForFunction(n => window.painter.frames() >= n, frames);
  await page.focus('#canvas');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.painter.view() === 'paused');
}

// Space from the canvas, frames painted, paused again.
async function paint_for(frames) {
  await page.focus('#canvas');
  await page.keyboard.press(' ');
  await pause_after(frames);
}

test('the text is the built-in scene painter-render --print-scene writes, at start and after each menu choice',
     async () => {
  await open_page(page, site.url);
  await next_frame(page);
  assert.equal(await scene_text(), print_scene('Sphere'), 'at start');
  const scenes = ['Torus', 'Two Toroids', 'Four Spheres', 'Cylinders', 'Cowboy', 'House', 'Blinn', 'Chicken',
                  'Face', 'Sphere'];
  for (const label of scenes) {
    await choose(page, 'Scenes', label);
    await next_frame(page);
    assert.equal((await read_status(page)).scene, label);
    assert.equal(await scene_text(), print_scene(label), label);
  }
  assert.deepEqual(problems, []);
});

test('Paint this scene starts a new painting of the typed scene, with the settings and style before it',
     async () => {
  await open_page(page, site.url);
  await choose(page, 'Scenes', 'Face');
  await page.fill('#setting-width', '0.05');
  await page.press('#setting-width', 'Enter');
  await paint_for(60);
  const face = await canvas_picture(page);
  await paint_typed(typedScene);
  const status = await read_status(page);
  assert.deepEqual([status.scene, status.view], ['scene', 'painting']);
  assert.equal(await page.textContent('#scene-error'), '');
  await pause_after(60);
  const typed = await canvas_picture(page);
  assert.ok(mean_difference(face, typed) > 5, `difference to Face: ${mean_difference(face, typed)}`);
  assert.ok(count_pixels(typed, (r, g, b) => !is_background(r, g, b)) > 10000, 'the typed scene is painted');
  const lines = (await recipe()).split('\n');
  const sceneLines = typedScene.trimEnd().split('\n').map(line => '| ' + line);
  assert.deepEqual(lines.slice(1, 2 + sceneLines.length), ['scene-file scene', ...sceneLines]);
  assert.deepEqual(lines.slice(2 + sceneLines.length, 5 + sceneLines.length),
                   ['set width 0.05', 'menu scene', 'resume'], 'its settings, then its scene, painting');
  assert.equal(await scene_text(), typedScene);
  await choose(page, 'Scenes', 'Torus');
  await next_frame(page);
  assert.equal(await scene_text(), print_scene('Torus'));
  await choose(page, 'Scenes', 'scene');
  await next_frame(page);
  assert.equal(await scene_text(), typedScene, 'the typed scene joined the Scenes menu');
  assert.deepEqual(problems, []);
});

test('a text the scene reader refuses shows its exact message; the painting stays as it was', async () => {
  const cases = [
    // text, the message
    ['', 'scene:1: not a scene file: no "painter-scene 1" header line'],
    ['painter-scene 2\nsphere centre 0 0 0 radius 1\n',
     'scene:1: format version 2 is not 1, the one this program reads'],
    ['painter-scene 1\nspher centre 0 0 0 radius 1\n', 'scene:2: unknown row kind "spher"'],
    ['painter-scene 1\nsphere centre 0 0 radius 1\n', 'scene:2: centre takes 3 numbers, not 2'],
    ['painter-scene 1\nsphere centre 0 0 0 radius -1\n', 'scene:2: radius "-1" is not positive'],
    ['painter-scene 1\nsphere centre 0 0 0 radius 0.5\nsphere centre 0 0 0 radius 0.2\n',
     'scene:3: "sphere" needs a join word first: union, intersect, subtract or union-outside'],
    ['painter-scene 1\nsphere centre 0 0 0 radius 0.5\nunion expression "x^2+*y"\n',
     'scene:3:23: unexpected operator "*"'],
    ['painter-scene 1\n# c\nsphere centre 0 0 0 radius 0.5\nunion expression "x^2+y\n',
     'scene:4:18: unterminated quote'],
    ['painter-scene 1\r\nsphere centre 0 0 0 radius 0.5\r\nunion expression "x^2+y^2+z^2-sqrt(" colour 1 0 0 1\r\n',
     'scene:3:36: unexpected end of expression'],
    ['painter-scene 1\n' + '#'.repeat(65536) + '\n', 'scene: too large for a scene file (over 64 KiB)'],
  ];
  await open_page(page, site.url);
  await choose(page, 'Scenes', 'Face');
  await paint_for(40);
  const shown = await canvas_picture(page);
  const status = await read_status(page);
  const recorded = await recipe();
  for (const [text, message] of cases) {
    await paint_typed(text);
    assert.equal(await page.textContent('#scene-error'), message, JSON.stringify(text));
    assert.equal(native_refusal(text), message, `painter-render, ${JSON.stringify(text)}`);
    assert.deepEqual(await read_status(page), status, JSON.stringify(text));
  }
  assert.equal(await recipe(), recorded, 'nothing recorded');
  assert.equal(mean_difference(shown, await canvas_picture(page)), 0, 'the canvas as it was');
  await page.focus('#canvas');
  await page.keyboard.press(' ');
  await page.waitForFunction(n => window.painter.frames() >= n + 10, status.frame);
  await paint_typed(cases[2][0]);
  const painting = await read_status(page);
  assert.deepEqual([painting.scene, painting.view], ['Face', 'painting'], 'painting goes on');
  assert.ok(painting.frame > status.frame + 10, 'the same painting, its frames counted on');
  await paint_typed(typedScene);
  assert.equal(await page.textContent('#scene-error'), '', 'a good text takes the message away');
  assert.deepEqual(problems, []);
});

test('the examples of examples/ are listed; each chosen shows its file\'s text and paints it', async () => {
  await open_page(page, site.url);
  const names = readdirSync(examplesDir).filter(name => name.endsWith('.scene')).sort();
  assert.ok(names.length > 0);
  const offered = await page.$$eval('#scene-examples option', options => options.map(o => o.value));
  assert.deepEqual(offered.filter(value => value !== ''), names);
  for (const name of names) {
    await page.selectOption('#scene-examples', name);
    await next_frame(page);
    assert.equal(await scene_text(), readFileSync(join(examplesDir, name), 'utf8'), name);
    const status = await read_status(page);
    assert.deepEqual([status.scene, status.view], [name, 'painting'], name);
    await pause_after(30);
    const picture = await canvas_picture(page);
    assert.ok(count_pixels(picture, (r, g, b) => !is_background(r, g, b)) > 2000, `${name} is painted`);
  }
  assert.deepEqual(problems, []);
});

test('the saved image of a typed scene: painter-render paints its recipe as the page painted it', async t => {
  await open_page(page, site.url);
  await choose(page, 'Primitives', 'Paint');
  await page.selectOption('#scene-examples', 'saturn.scene');
  await pause_after(60);
  const saturnLines = (await read_status(page)).diagnostics;
  await paint_typed(typedScene);
  await pause_after(150);
  const shown = await canvas_picture(page);
  const status = await read_status(page);
  const [download] = await Promise.all([page.waitForEvent('download', { timeout: waitLimitMs }),
                                        choose(page, 'Save Image')]);
  const pngPath = join(work, 'typed.png');
  await download.saveAs(pngPath);
  const saved = read_png(readFileSync(pngPath));
  assert.match(saved.texts['painter-recipe'], /\nscene-file scene\n\| painter-scene 1\n/);
  const replayed = render_recipe(painterRender, pngPath, join(work, 'replayed.png'));
  const recipePath = join(work, 'typed.recipe');
  writeFileSync(recipePath, saved.texts['painter-recipe'].replace(/\| union expression .*\n/, ''));
  const other = render_recipe(painterRender, recipePath, join(work, 'other.png'));
  const toSame = mean_difference(shown, replayed);
  const toOther = mean_difference(shown, other);
  t.diagnostic(`mean difference to painter-render: ${toSame.toFixed(3)}; without the ball ${toOther.toFixed(3)}`);
  assert.ok(toSame < closeEnough, `difference to painter-render's picture: ${toSame}`);
  assert.ok(toOther > 10 * toSame && toOther > 2, `difference to the scene without its ball: ${toOther}`);
  assert.equal(mean_difference(shown, saved), 0, 'the saved picture is the canvas');
  t.diagnostic(`diagnostic lines: Saturn ${saturnLines}, the typed scene ${status.diagnostics}`);
  assert.equal(status.diagnostics, diagnostic_lines(pngPath), 'the new painting\'s diagnostic lines');
  await open_recipe(page, pngPath);
  assert.equal((await read_status(page)).scene, 'scene');
  assert.equal(await scene_text(), typedScene, 'the opened image\'s scene in the text');
  assert.deepEqual(problems, []);
});

test('keys typed into the text stay there: Space does not pause; Esc gives the keys back to the page', async () => {
  await open_page(page, site.url);
  await page.focus('#scene-text');
  await page.keyboard.press('Control+End');
  await page.keyboard.type('# a b c \n');
  await next_frame(page);
  assert.equal(await scene_text(), print_scene('Sphere') + '# a b c \n');
  assert.deepEqual([(await read_status(page)).view, (await read_status(page)).frame], ['paused', 0]);
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.activeElement.id), '', 'the text left');
  await page.keyboard.press(' ');
  assert.equal((await read_status(page)).view, 'painting', 'Space is the page\'s again');
  await page.keyboard.press(' ');
  await page.focus('#scene-text');
  await page.keyboard.press('Control+A');
  await page.keyboard.type(typedScene);
  await page.keyboard.press('Control+Enter');
  const status = await read_status(page);
  assert.deepEqual([status.scene, status.view], ['scene', 'painting'], 'Ctrl+Enter paints the text');
  assert.equal(await scene_text(), typedScene);
  await page.focus('#canvas');
  await page.keyboard.press(' ');
  await choose(page, 'Rotate');
  await next_frame(page);
  assert.equal(await page.isDisabled('#scene-paint'), true, 'no new painting in the rotate view');
  assert.equal(await page.isDisabled('#scene-examples'), true);
  await page.click('#canvas', { button: 'right' });
  await next_frame(page);
  assert.equal(await page.isEnabled('#scene-paint'), true);
  assert.deepEqual(problems, []);
});

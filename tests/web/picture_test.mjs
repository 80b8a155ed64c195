// painter's page paints what painter-render paints: a recipe of N frames of
// a scene, opened in the page (which replays it through its session, as
// painter --recipe does) and rendered headless by painter-render, gives
// nearly the same picture in both styles, far nearer than another scene's,
// and the page counts as many diagnostic lines as painter-render prints.
//
// Environment: VP_WEB_SITE, the built site folder; VP_PAINTER_RENDER.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { mean_difference, render_recipe } from './harness.mjs';
import {
  canvas_picture, choose, close_browser_page, open_browser_page, open_page, open_recipe, read_status,
} from './page.mjs';

const siteDir = process.env.VP_WEB_SITE;
const painterRender = process.env.VP_PAINTER_RENDER;
const frames = 150;
const closeEnough = 1.5;  // mean absolute difference per channel, 0 to 255

let site;
let browser;
let page;
let problems;
let work;

function recipe_text(scene, style) {
  return `painter-recipe 1 size=800x800 brushes=100 seed=1\nmenu ${scene}\nmenu ${style}\n` +
         `resume\npaint ${frames}\npause\n`;
}

function write_recipe(name, scene, style) {
  const path = join(work, name);
  writeFileSync(path, recipe_text(scene, style));
  return path;
}

function diagnostic_lines(recipePath) {
  const out = execFileSync(painterRender, ['--recipe', recipePath, '--diagnostics', '--quiet',
                                           '-o', join(work, 'diagnostics.png')],
                           { encoding: 'utf8', maxBuffer: 1 << 28 });
  return out.split('\n').filter(line => line !== '').length;
}

before(async () => {
  assert.ok(siteDir && painterRender, 'VP_WEB_SITE and VP_PAINTER_RENDER must be set');
  ({ site, browser, page, problems, work } =
    await open_browser_page(siteDir, 'painter-picture-', { width: 1000, height: 960 }));
  await open_page(page, site.url);
});

after(() => close_browser_page({ site, browser, work }));

for (const style of ['Ribbon', 'Paint']) {
  test(`${frames} frames of Face in ${style} style: the page's canvas is painter-render's picture`, async t => {
    const recipePath = write_recipe(`face-${style}.recipe`, 'Face', style);
    await open_recipe(page, recipePath);
    const status = await read_status(page);
    assert.deepEqual([status.scene, status.style, status.view, status.frame],
                     ['Face', style, 'paused', frames]);
    const shown = await canvas_picture(page);
    const same = render_recipe(painterRender, recipePath, join(work, 'same.png'));
    const otherPath = write_recipe(`torus-${style}.recipe`, 'Torus', style);
    const other = render_recipe(painterRender, otherPath, join(work, 'other.png'));
    const toSame = mean_difference(shown, same);
    const toOther = mean_difference(shown, other);
    t.diagnostic(`mean difference to painter-render: Face ${toSame.toFixed(3)}, Torus ${toOther.toFixed(3)}`);
    assert.ok(toSame < closeEnough, `difference to painter-render's Face: ${toSame}`);
    assert.ok(toOther > 10 * toSame && toOther > 5, `difference to Torus: ${toOther}`);
    assert.equal(status.diagnostics, diagnostic_lines(recipePath), 'diagnostic lines');
    assert.deepEqual(problems, []);
  });
}

// A recipe that carries a scene file paints its scene in the page as
// painter-render paints it, and the scene's entry joins the Scenes menu.
test('A recipe of a scene file: the page paints the scene painter-render paints', async t => {
  const recipePath = join(work, 'ring.recipe');
  writeFileSync(recipePath,
                'painter-recipe 2 size=800x800 brushes=100 seed=1 background=#203040\n' +
                'scene-file ring.scene\n| painter-scene 1\n' +
                '| torus centre 0 0 0 axis y major-radius 0.55 minor-radius 0.2 colour 0.9 0.5 0.2 0.5\n' +
                '| union expression "x^2+y^2+z^2-0.04" colour 0.3 0.6 0.9 0.5\n' +
                `menu ring.scene\nmenu Paint\nresume\npaint ${frames}\npause\n`);
  await open_recipe(page, recipePath);
  const status = await read_status(page);
  assert.deepEqual([status.scene, status.style, status.view, status.frame],
                   ['ring.scene', 'Paint', 'paused', frames]);
  const shown = await canvas_picture(page);
  const same = render_recipe(painterRender, recipePath, join(work, 'ring.png'));
  const toSame = mean_difference(shown, same);
  t.diagnostic(`mean difference to painter-render: ${toSame.toFixed(3)}`);
  assert.ok(toSame < closeEnough, `difference to painter-render's picture: ${toSame}`);
  await choose(page, 'Scenes', 'Torus');
  assert.equal((await read_status(page)).scene, 'Torus');
  await choose(page, 'Scenes', 'ring.scene');
  assert.equal((await read_status(page)).scene, 'ring.scene');
  assert.deepEqual(problems, []);
});

// Open recipe in headless Chromium: a recipe that takes long to paint
// replays a slice at a time, its progress in the status line, while the
// page stays responsive (no long task, the Cancel button answers); Cancel
// or Esc leaves the page as it was before the Open, to the pixel, whether
// its painting was paused, painting or ended, and the painting goes on as
// if no Open had been; a recipe replayed to its end is the page's painting.
//
// Environment: VP_WEB_SITE, the built site folder; VP_PAINTER_RENDER.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { mean_difference, render_recipe } from './harness.mjs';
import {
  canvas_picture, choose, close_browser_page, next_frame, open_browser_page, open_page, open_recipe,
  paint_until, read_status,
} from './page.mjs';

const siteDir = process.env.VP_WEB_SITE;
const painterRender = process.env.VP_PAINTER_RENDER;
const closeEnough = 1.5;     // mean absolute difference per channel, 0 to 255
const waitLimitMs = 120000;  // for a replay's progress, on a loaded machine
// The longest task the page may run while a recipe replays: its slices are
// 40 ms; one slice late on a loaded machine is still far below the whole
// replay in one task, which took seconds.
const longestTaskMs = 1000;
const heavy = 'painter-recipe 1 size=800x800 brushes=4000 seed=1\nmenu Face\nresume\npaint 5000\npause\n';
const progress = /^Replaying heavy\.recipe: (\d+) of 5000 frames$/;

let site;
let browser;
let page;
let problems;
let work;
let heavyPath;

before(async () => {
  assert.ok(siteDir && painterRender, 'VP_WEB_SITE and VP_PAINTER_RENDER must be set');
  ({ site, browser, page, problems, work } =
    await open_browser_page(siteDir, 'painter-open-', { width: 1300, height: 960 }));
  heavyPath = join(work, 'heavy.recipe');
  writeFileSync(heavyPath, heavy);
});

after(() => close_browser_page({ site, browser, work }));

// From now on the page keeps the durations of its long tasks (over 50 ms)
// and every text of its status line.
function watch_page() {
  return page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver(list => {
      for (const entry of list.getEntries()) {
        window.longTasks.push(entry.duration);
      }
    }).observe({ type: 'longtask' });
    window.statusTexts = [];
    const status = document.getElementById('status');
    new MutationObserver(() => window.statusTexts.push(status.textContent))
      .observe(status, { childList: true, characterData: true, subtree: true });
  });
}

// Waits until the replay's status line shows more than `after` frames
// replayed; gives the count.
async function replayed_beyond(after) {
  const handle = await page.waitForFunction(([pattern, n]) => {
    const match = new RegExp(pattern).exec(document.getElementById('status').textContent);
    return match !== null && Number(match[1]) > n ? Number(match[1]) : false;
  }, [progress.source, after], { timeout: waitLimitMs });
  return handle.jsonValue();
}

// What the page shows and keeps: the status line, the message, the
// canvas, the recipe and the settings.
async function page_state() {
  await next_frame(page);
  return {
    status: await page.textContent('#status'),
    message: await page.textContent('#message'),
    recipe: await page.evaluate(() => window.painter.recipe()),
    settings: await page.$$eval('#settings input', fields => fields.map(f => f.value)),
    canvas: await canvas_picture(page),
  };
}

function assert_same_state(now, was, what) {
  assert.equal(now.status, was.status, what);
  assert.equal(now.message, was.message, what);
  assert.equal(now.recipe, was.recipe, what);
  assert.deepEqual(now.settings, was.settings, what);
  assert.equal(mean_difference(now.canvas, was.canvas), 0, `${what}: the canvas to the pixel`);
}

test('a long recipe replays in slices with its progress shown; Cancel leaves the paused page as it was', async () => {
  await open_page(page, site.url);
  await choose(page, 'Scenes', 'Torus');
  await paint_until(page, 40);
  await watch_page();
  const was = await page_state();

  await page.setInputFiles('#open-recipe', heavyPath);
  const first = await replayed_beyond(0);
  const later = await replayed_beyond(first);
  assert.ok(later > first);
  assert.equal(await page.isVisible('#open-cancel'), true);
  assert.equal(await page.isDisabled('#menu-button'), true);
  assert.equal(await page.isDisabled('#open-recipe'), true);
  // Space and the canvas do nothing meanwhile; the canvas keeps the page's painting.
  await page.keyboard.press(' ');
  await page.click('#canvas', { button: 'right' });
  assert.equal(await page.isHidden('#menu'), true);
  assert.equal(mean_difference(await canvas_picture(page), was.canvas), 0, 'the painting shown meanwhile');

  await page.click('#open-cancel');
  assert.equal(await page.isHidden('#open-cancel'), true);
  assert_same_state(await page_state(), was, 'after Cancel');
  const texts = await page.evaluate(() => window.statusTexts);
  const counts = texts.map(text => progress.exec(text)).filter(m => m !== null).map(m => Number(m[1]));
  assert.ok(counts.length >= 2, `progress shown: ${texts.join(' | ')}`);
  for (let i = 1; i < counts.length; i++) {
    assert.ok(counts[i] >= counts[i - 1], `progress only grows: ${counts.join(', ')}`);
  }
  const longest = Math.max(0, ...await page.evaluate(() => window.longTasks));
  assert.ok(longest < longestTaskMs, `the longest task while replaying took ${longest} ms`);

  // The painting goes on as the page's own recipe paints it.
  await paint_until(page, 80);
  const status = await read_status(page);
  assert.deepEqual([status.scene, status.view], ['Torus', 'paused']);
  const recipePath = join(work, 'after-cancel.recipe');
  writeFileSync(recipePath, await page.evaluate(() => window.painter.recipe()));
  const difference = mean_difference(await canvas_picture(page),
                                     render_recipe(painterRender, recipePath, join(work, 'after-cancel.png')));
  assert.ok(difference < closeEnough, `difference to painter-render's picture of the page's recipe: ${difference}`);
  assert.deepEqual(problems, []);
});

test('Esc cancels too: a painting that was painting goes on painting from where it stood', async () => {
  await open_page(page, site.url);
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.painter.frames() >= 20);
  await page.setInputFiles('#open-recipe', heavyPath);
  await replayed_beyond(0);
  const stood = await page.evaluate(() => window.painter.frames());
  await replayed_beyond(await replayed_beyond(0));
  assert.equal(await page.evaluate(() => window.painter.frames()), stood, 'the page\'s painting waits');
  await page.keyboard.press('Escape');
  await page.waitForFunction(n => window.painter.frames() > n + 10, stood, { timeout: waitLimitMs });
  assert.equal((await read_status(page)).view, 'painting');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.painter.view() === 'paused');
  const recipePath = join(work, 'after-esc.recipe');
  writeFileSync(recipePath, await page.evaluate(() => window.painter.recipe()));
  const difference = mean_difference(await canvas_picture(page),
                                     render_recipe(painterRender, recipePath, join(work, 'after-esc.png')));
  assert.ok(difference < closeEnough, `difference to painter-render's picture of the page's recipe: ${difference}`);
  assert.deepEqual(problems, []);
});

test('a recipe replayed to its end is the page\'s painting, after [Esc] Exit too; a cancelled one keeps the end',
     async () => {
  await open_page(page, site.url);
  await paint_until(page, 10);
  await choose(page, '[Esc] Exit');
  await page.click('#exit-end');
  await page.waitForFunction(() => window.painter.view() === 'ended');
  await watch_page();
  const ended = await page_state();
  await page.setInputFiles('#open-recipe', heavyPath);
  await replayed_beyond(0);
  await page.click('#open-cancel');
  assert_same_state(await page_state(), ended, 'after Cancel');
  assert.equal(await page.isVisible('#save-button'), true);

  const shortPath = join(work, 'short.recipe');
  writeFileSync(shortPath, heavy.replace('paint 5000', 'paint 120'));
  await open_recipe(page, shortPath, waitLimitMs);
  const status = await read_status(page);
  assert.deepEqual([status.scene, status.view, status.frame], ['Face', 'paused', 120]);
  assert.equal(await page.isHidden('#save-button'), true);
  assert.equal(await page.isEnabled('#menu-button'), true);
  const difference = mean_difference(await canvas_picture(page),
                                     render_recipe(painterRender, shortPath, join(work, 'short.png')));
  assert.ok(difference < closeEnough, `difference to painter-render's picture: ${difference}`);
  const longest = Math.max(0, ...await page.evaluate(() => window.longTasks));
  assert.ok(longest < longestTaskMs, `the longest task while replaying took ${longest} ms`);
  await paint_until(page, 130);
  assert.equal((await read_status(page)).view, 'paused');
  assert.deepEqual(problems, []);
});

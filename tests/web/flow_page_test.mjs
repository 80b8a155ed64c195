// flowsketch's page (flow.html): it loads with no error, trajectories appear
// as its clock ticks and are drawn as the window's redraw draws them, every
// field of the window's menu can be chosen, a curve is taken as --curve
// takes it (a bad one with flowsketch's own message, one the page has no
// memory to copy in with the page's), the downloads are the files
// flowsketch-render writes for the field, seed and count the page shows,
// and the page links to painter's page and back.
//
// Environment: VP_WEB_SITE, the built site folder; VP_FLOWSKETCH and
// VP_FLOWSKETCH_RENDER, the native programs.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { mean_difference, read_png } from './harness.mjs';
import { close_browser_page, fail_malloc, keep_module, open_browser_page, watch_console } from './page.mjs';

const siteDir = process.env.VP_WEB_SITE;
const flowsketch = process.env.VP_FLOWSKETCH;
const flowsketchRender = process.env.VP_FLOWSKETCH_RENDER;
const waitLimitMs = 120000;  // for trajectories, a download or a page load, on a loaded machine
const side = 800;
// The window's "Functions" entries, in menu order.
const fieldLabels = ['Circle', 'noname1', 'Parabola', 'noname2', 'noname3', 'noname4', 'Square',
                     'Triangle', 'Four Circles'];
const circleCurve = 'x^2+y^2-0.09';
const maxTrajectories = 500;  // the store's size: tracing stops there
// The clear colour (0.7, 0.8, 0.8) in bytes, as the browser's GL rounds it
// (Mesa's red is 178).
const background = [179, 204, 204];
// Of the pixels drawn, at most this share may differ from flowsketch-render's
// by more than one step in a channel: two drivers' lines may leave a pixel
// at a different place.
const movedShare = 0.1;

let site;
let browser;
let page;
let problems;
let work;

before(async () => {
  assert.ok(siteDir && flowsketch && flowsketchRender,
            'VP_WEB_SITE, VP_FLOWSKETCH and VP_FLOWSKETCH_RENDER must be set');
  ({ site, browser, page, problems, work } =
    await open_browser_page(siteDir, 'flow-page-', { width: 1200, height: 960 }));
  await open_flow(site.url + 'flow.html');
});

after(() => close_browser_page({ site, browser, work }));

async function open_flow(url) {
  await page.goto(url);
  await page.waitForFunction(() => window.flow && window.flow.ready, null, { timeout: waitLimitMs });
}

function wait_for_count(n) {
  return page.waitForFunction(count => window.flow.count() >= count, n, { timeout: waitLimitMs });
}

function decode_data_url(url) {
  return read_png(Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

async function canvas_picture() {
  return decode_data_url(await page.evaluate(() => document.getElementById('canvas').toDataURL('image/png')));
}

function non_background(picture) {
  let n = 0;
  for (let i = 0; i < picture.rgb.length; i += 3) {
    if (picture.rgb[i] !== background[0] || picture.rgb[i + 1] !== background[1] ||
        picture.rgb[i + 2] !== background[2]) {
      n++;
    }
  }
  return n;
}

// Pixels of a and b (one size) that differ by more than one step in a
// channel, and the pixels drawn in b (off its corner's colour by more too).
function compare_pictures(a, b) {
  const corner = b.rgb.subarray(0, 3);
  let moved = 0;
  let drawn = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    let differs = false;
    let isDrawn = false;
    for (let k = 0; k < 3; k++) {
      differs ||= Math.abs(a.rgb[i + k] - b.rgb[i + k]) > 1;
      isDrawn ||= Math.abs(b.rgb[i + k] - corner[k]) > 1;
    }
    moved += differs ? 1 : 0;
    drawn += isDrawn ? 1 : 0;
  }
  return { moved, drawn };
}

// Chooses a field by its button; in the same task as the click, the count
// it leaves (no tick can come between).
function choose(label) {
  return page.evaluate(name => {
    const button = [...document.querySelectorAll('#functions button')].find(b => b.textContent === name);
    button.click();
    return window.flow.count();
  }, label);
}

async function function_labels() {
  return page.$$eval('#functions button', buttons => buttons.map(b => b.textContent));
}

// Types a curve and sends it; what the message line says after.
async function give_curve(text) {
  await page.fill('#curve', text);
  await page.click('#curve-button');
  return page.textContent('#message');
}

// A download of the button's file: its name, bytes, and the seed and
// trajectory count it was made with.
async function download(buttonId) {
  const [file] = await Promise.all([page.waitForEvent('download', { timeout: waitLimitMs }),
                                    page.click(buttonId)]);
  const path = join(work, file.suggestedFilename());
  await file.saveAs(path);
  const made = await page.evaluate(() => ({ seed: window.flow.seed(), count: window.flow.savedCount() }));
  return { name: file.suggestedFilename(), path, bytes: readFileSync(path), ...made };
}

// flowsketch-render's file for a field (or a curve), seed and count.
function render(what, seed, count, name) {
  const path = join(work, name);
  const field = what.curve !== undefined ? ['--curve', what.curve] : ['--field', what.field];
  execFileSync(flowsketchRender, [...field, '--seed', String(seed), '--trajectories', String(count),
                                  '--size', String(side), '-o', path, '--quiet'], { stdio: 'pipe' });
  return readFileSync(path);
}

function polylines(svg) {
  return (svg.toString('utf8').match(/<polyline /g) || []).length;
}

test('the page loads with no error, and trajectories appear as the window draws them', async () => {
  assert.equal(await page.title(), 'STATIC');
  assert.deepEqual(await function_labels(), fieldLabels);
  assert.equal(await page.getAttribute('#functions button:last-child', 'aria-pressed'), 'true');
  assert.deepEqual([await page.textContent('#png-button'), await page.textContent('#svg-button')],
                   ['Download PNG', 'Download SVG']);
  await wait_for_count(3);
  const early = non_background(await canvas_picture());
  assert.ok(early > 0, 'no trajectory drawn');
  await wait_for_count(40);
  const later = non_background(await canvas_picture());
  assert.ok(later > early, `drawn pixels: ${early}, then ${later}`);
  assert.match(await page.textContent('#status'), /^Four Circles · \d+ trajectories · seed 1$/);
  // Drawn one at a time over the picture, they are the window's whole redraw.
  const [shown, redrawn] = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const before = canvas.toDataURL('image/png');
    window.flow.redraw();
    return [before, canvas.toDataURL('image/png')];
  });
  assert.ok(decode_data_url(shown).rgb.equals(decode_data_url(redrawn).rgb), 'a whole redraw changed the picture');
  assert.deepEqual(problems, []);
});

test('every field of the window\'s menu: chosen, it starts again, and its SVG is flowsketch-render\'s', async () => {
  for (const label of fieldLabels) {
    assert.equal(await choose(label), 0, `${label}: the store is emptied`);
    await wait_for_count(4);
    assert.equal(await page.evaluate(() => window.flow.field()), label);
    assert.match(await page.textContent('#status'), new RegExp(`^${label} · \\d+ trajector`));
    const pressed = await page.$$eval('#functions button[aria-pressed="true"]', b => b.map(x => x.textContent));
    assert.deepEqual(pressed, [label]);
    const svg = await download('#svg-button');
    assert.equal(svg.name, label.toLowerCase().replace(/ /g, '-') + '.svg');
    assert.ok(svg.count >= 4);
    assert.equal(polylines(svg.bytes), svg.count, label);
    assert.ok(svg.bytes.equals(render({ field: label }, svg.seed, svg.count, 'render.svg')),
              `${label}: the SVG differs from flowsketch-render --field "${label}" --seed ${svg.seed} ` +
              `--trajectories ${svg.count}`);
  }
  // Choosing the current field empties it too, as the window's menu does.
  assert.equal(await choose('Four Circles'), 0);
  assert.deepEqual(problems, []);
});

test('a bad curve gets flowsketch\'s own --curve message and changes nothing', async () => {
  const cases = [
    ['x**2', '--curve: 1:3: unexpected operator "*"'],
    ['', '--curve: 1:1: expression is empty'],
    ['x+', '--curve: 1:3: unexpected end of expression'],
    ['z', '--curve: 1:1: unexpected token "z"'],
    ['x=1', '--curve: 1:2: unexpected operator "="'],
    ['1,2', '--curve: 1:2: a formula is one value, not several separated by commas'],
    [`${circleCurve})`, '--curve: 1:13: unexpected parenthesis ")"'],
  ];
  await choose('Square');
  await wait_for_count(2);
  for (const [text, message] of cases) {
    for (const [program, name] of [[flowsketch, 'flowsketch'], [flowsketchRender, 'flowsketch-render']]) {
      const run = spawnSync(program, ['--curve', text], { encoding: 'utf8' });
      assert.deepEqual({ status: run.status, stderr: run.stderr }, { status: 2, stderr: `${name}: ${message}\n` },
                       `${name} --curve "${text}"`);
    }
    assert.equal(await give_curve(text), message, `the page's curve "${text}"`);
    assert.equal(await page.evaluate(() => window.flow.field()), 'Square', text);
    assert.deepEqual(await function_labels(), fieldLabels, text);
  }
  // Still tracing Square, unless the store filled up meanwhile (the checks
  // above run 14 programs, which on a loaded machine take over the 10 s
  // that 500 trajectories take).
  const before = await page.evaluate(() => window.flow.count());
  await wait_for_count(Math.min(before + 2, maxTrajectories));
  assert.deepEqual(problems, []);
});

test('a curve or a file name the page has no memory to copy in is refused with a message, the sketch kept',
     async () => {
  const short = await browser.newPage({ acceptDownloads: true, viewport: { width: 1200, height: 960 } });
  const errors = watch_console(short);
  const downloads = [];
  short.on('download', file => downloads.push(file.suggestedFilename()));
  try {
    await keep_module(short, 'createFlowsketch');
    await short.goto(site.url + 'flow.html');
    await short.waitForFunction(() => window.flow && window.flow.ready, null, { timeout: waitLimitMs });
    await short.waitForFunction(() => window.flow.count() >= 1, null, { timeout: waitLimitMs });
    const field = await short.evaluate(() => window.flow.field());
    await fail_malloc(short);
    await short.fill('#curve', circleCurve);
    await short.click('#curve-button');
    assert.equal(await short.textContent('#message'), 'cannot take the curve: no memory');
    assert.equal(await short.evaluate(() => window.flow.field()), field);
    for (const button of ['#png-button', '#svg-button']) {
      await short.evaluate(() => { document.getElementById('message').textContent = ''; });
      await short.click(button);
      assert.equal(await short.textContent('#message'), 'cannot name the file: no memory', button);
    }
    const count = await short.evaluate(() => window.flow.count());
    await short.waitForFunction(n => window.flow.count() >= n + 2, count, { timeout: waitLimitMs });
    assert.deepEqual(downloads, []);
    assert.deepEqual(errors, []);
  } finally {
    await short.close();
  }
});

test('a curve: traced as --curve traces it, "Curve" joins the entries, and both downloads are flowsketch-render\'s',
     async t => {
  assert.equal(await give_curve(circleCurve), '');
  assert.deepEqual(await function_labels(), [...fieldLabels, 'Curve']);
  assert.equal(await page.evaluate(() => window.flow.field()), 'Curve');
  await wait_for_count(30);
  const png = await download('#png-button');
  assert.equal(png.name, 'curve.png');
  execFileSync('pngcheck', ['-q', png.path], { stdio: 'pipe' });
  const shown = read_png(png.bytes);
  assert.deepEqual([shown.width, shown.height], [side, side]);
  assert.deepEqual(shown.texts, { 'flowsketch-curve': circleCurve });
  const rendered = render({ curve: circleCurve }, png.seed, png.count, 'curve.png');
  assert.deepEqual(read_png(rendered).texts, shown.texts);
  const same = compare_pictures(shown, read_png(rendered));
  const other = compare_pictures(shown, read_png(render({ field: 'Circle' }, png.seed, png.count, 'other.png')));
  t.diagnostic(`PNG of ${png.count} trajectories: ${same.moved} of ${same.drawn} drawn pixels differ from ` +
               `flowsketch-render's, ${other.moved} from Circle's; mean difference ` +
               `${mean_difference(shown, read_png(rendered)).toFixed(4)}; bytes ` +
               `${png.bytes.equals(rendered) ? 'equal' : 'differ'}`);
  assert.ok(same.drawn > 1000 && same.moved < movedShare * same.drawn, JSON.stringify(same));
  assert.ok(other.moved > 10 * same.moved, JSON.stringify(other));
  const svg = await download('#svg-button');
  assert.equal(svg.name, 'curve.svg');
  assert.match(svg.bytes.toString('utf8'), /<desc>x\^2\+y\^2-0\.09<\/desc>/);
  assert.equal(polylines(svg.bytes), svg.count);
  assert.ok(svg.bytes.equals(render({ curve: circleCurve }, svg.seed, svg.count, 'render.svg')),
            `the SVG differs from flowsketch-render --curve ${circleCurve} --seed ${svg.seed}`);
  // A built-in field again: its PNG carries no curve.
  await choose('Triangle');
  await wait_for_count(10);
  const triangle = await download('#png-button');
  assert.equal(triangle.name, 'triangle.png');
  execFileSync('pngcheck', ['-q', triangle.path], { stdio: 'pipe' });
  const picture = read_png(triangle.bytes);
  assert.deepEqual(picture.texts, {});
  const toTriangle = compare_pictures(picture, read_png(render({ field: 'Triangle' }, triangle.seed,
                                                                triangle.count, 'triangle.png')));
  assert.ok(toTriangle.drawn > 1000 && toTriangle.moved < movedShare * toTriangle.drawn,
            `Triangle: ${JSON.stringify(toTriangle)}`);
  assert.deepEqual(problems, []);
});

// The numbers of an SVG and the text between them.
function svg_parts(bytes) {
  const text = bytes.toString('utf8');
  const numbers = (text.match(/-?[0-9][0-9.e+-]*/g) || []).map(Number);
  return { numbers, frame: text.replace(/-?[0-9][0-9.e+-]*/g, '#') };
}

// sin and atan2 are each platform's C library's: the page's SVG of a curve
// that uses them has flowsketch-render's polylines, points and text, but a
// coordinate may differ from the renderer's in its last digits (a float's
// last bits), as the README says.
test('a curve with sin and atan2: the SVG is flowsketch-render\'s but for the last digits of a few numbers',
     async t => {
  const lastDigits = 1e-6;  // a few of a float's last bits, on coordinates of at most 0.5
  for (const curve of ['0.05*sin(20*x)+0.02*atan2(y,x)-y', 'sin(40*x*y)-cos(30*(x-y))']) {
    assert.equal(await give_curve(curve), '', curve);
    await wait_for_count(300);
    const svg = await download('#svg-button');
    const shown = svg_parts(svg.bytes);
    const rendered = svg_parts(render({ curve }, svg.seed, svg.count, 'render.svg'));
    assert.equal(shown.frame, rendered.frame, `${curve}: polylines, points or text differ`);
    let differing = 0;
    for (const [i, value] of shown.numbers.entries()) {
      assert.ok(Math.abs(value - rendered.numbers[i]) <= lastDigits,
                `${curve}: ${value} against ${rendered.numbers[i]}`);
      differing += value === rendered.numbers[i] ? 0 : 1;
    }
    t.diagnostic(`${curve}, ${svg.count} trajectories: ${differing} of ${shown.numbers.length} numbers ` +
                 'differ from flowsketch-render\'s in their last digits');
  }
  assert.deepEqual(problems, []);
});

test('painter\'s page links to flow.html, and flow.html back to it', async () => {
  await page.goto(site.url);
  await page.waitForFunction(() => window.painter && window.painter.ready, null, { timeout: waitLimitMs });
  await Promise.all([page.waitForURL(/flow\.html$/, { timeout: waitLimitMs }), page.click('#flow-link')]);
  await page.waitForFunction(() => window.flow && window.flow.ready, null, { timeout: waitLimitMs });
  await Promise.all([page.waitForURL(/index\.html$/, { timeout: waitLimitMs }), page.click('#painter-link')]);
  await page.waitForFunction(() => window.painter && window.painter.ready, null, { timeout: waitLimitMs });
  assert.deepEqual(problems, []);
});

// The site scripts/build-site.sh makes, served as plain files from a
// subpath (/painter/), as a static host would: every page loads in Chromium
// with no page error, console error or failed request, every local link and
// picture resolves inside the site, the gallery is the README's (each
// picture with its command) and each example file has its page. Also the
// folders it refuses to make the site in.
//
// Environment: VP_WEB_BUILD, the web build the script takes the pages from
// (made by the web_setup fixture, so its build step has nothing to do).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, test } from 'node:test';

import { launch_browser, read_png, serve_site } from './harness.mjs';
import { watch_console } from './page.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const buildSite = join(root, 'scripts', 'build-site.sh');
const webBuild = process.env.VP_WEB_BUILD;
const buildLimitMs = 600000;  // the web build step may have to check a whole build on a loaded machine
const loadLimitMs = 120000;
const subpath = '/painter/';
// The pages every page links to, in the bar at its top.
const navPages = ['index.html', 'flow.html', 'gallery.html', 'examples.html'];
// The web build's painter page and its files.
const painterFiles = ['index.html', 'painter.js', 'painter.css', 'painter_web.js', 'painter_web.wasm',
                      'webm_worker.js', 'webm_finish.js', 'webm_finish.wasm', 'page.css', 'page.js'];

function build_site(out) {
  return spawnSync(buildSite, [out, webBuild], { encoding: 'utf8', timeout: buildLimitMs });
}

// Every file under dir, as paths relative to it.
function files_under(dir) {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter(entry => entry.isFile())
    .map(entry => relative(dir, join(entry.parentPath ?? entry.path, entry.name)))
    .sort();
}

// The README's gallery cells, read from its text: picture, alt text, command.
function readme_gallery() {
  const readme = readFileSync(join(root, 'README.md'), 'utf8');
  const start = readme.indexOf('\n## Gallery\n');
  assert.ok(start >= 0, 'README.md has a Gallery section');
  const end = readme.indexOf('\n## ', start + 1);
  const section = readme.slice(start, end < 0 ? undefined : end);
  const cells = [...section.matchAll(/!\[([^\]]*)\]\(docs\/gallery\/([^)]+)\)<br>`([^`]*)`/g)]
    .map(m => ({ picture: m[2], alt: m[1], command: m[3] }));
  assert.ok(cells.length > 0, 'the Gallery section has pictures with commands');
  return cells;
}

// The example files: name (teddy.scene), text, and the gallery picture that
// shows it, when there is one.
function example_files() {
  return readdirSync(join(root, 'examples'))
    .filter(name => name.endsWith('.scene') || name.endsWith('.curve'))
    .sort()
    .map(name => {
      const stem = name.slice(0, name.lastIndexOf('.'));
      const picture = name.endsWith('.scene') ? `example-${stem}.png` : `flow-curve-${stem}.png`;
      return {
        name,
        text: readFileSync(join(root, 'examples', name), 'utf8'),
        picture: existsSync(join(root, 'docs', 'gallery', picture)) ? picture : null,
      };
    });
}

let work;
let out;
let site;
let browser;

before(async () => {
  assert.ok(webBuild, 'VP_WEB_BUILD must be set');
  work = mkdtempSync(join(tmpdir(), 'site-test-'));
  out = join(work, 'site');
  // Made twice: the second run makes a site made before anew.
  for (const run of [1, 2]) {
    const made = build_site(out);
    assert.equal(made.status, 0, `run ${run}: ${made.stderr}`);
    assert.equal(made.stdout, '', `run ${run}`);
    writeFileSync(join(out, 'stale.html'), 'left from before');
  }
  rmSync(join(out, 'stale.html'));
  site = await serve_site(out, subpath);
  browser = await launch_browser();
});

after(async () => {
  await browser?.close();
  await site?.close();
  if (work) {
    rmSync(work, { recursive: true, force: true });
  }
});

test('the site has every file of the web build, the flow page, the gallery and a page per example file', () => {
  const files = files_under(out);
  for (const file of [...painterFiles, 'flow.html', 'gallery.html', 'examples.html', 'site.css']) {
    assert.ok(files.includes(file), `${file} in the site`);
  }
  const webSite = join(webBuild, 'site');
  for (const file of files_under(webSite)) {
    assert.ok(files.includes(file), `${file} of the web build in the site`);
    if (!file.endsWith('.html')) {
      assert.ok(readFileSync(join(out, file)).equals(readFileSync(join(webSite, file))), `${file} as built`);
    }
  }
  for (const example of example_files()) {
    assert.ok(files.includes(join('examples', `${example.name}.html`)), `the page of examples/${example.name}`);
  }
  for (const cell of readme_gallery()) {
    assert.ok(readFileSync(join(out, 'gallery', cell.picture)).equals(
      readFileSync(join(root, 'docs', 'gallery', cell.picture))), `gallery/${cell.picture}`);
  }
  assert.ok(!files.includes('stale.html'), 'a file of the site before is gone');
});

test('every page loads from a subpath with no error and every local link and picture resolves', async () => {
  const pages = files_under(out).filter(file => file.endsWith('.html'));
  const checked = new Map();  // URL without fragment: its body as text, once fetched
  const fetch_local = async url => {
    const bare = url.split('#')[0];
    if (!checked.has(bare)) {
      const response = await fetch(bare);
      assert.equal(response.status, 200, bare);
      checked.set(bare, { type: response.headers.get('content-type'), body: Buffer.from(await response.arrayBuffer()) });
    }
    return checked.get(bare);
  };
  for (const file of pages) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const problems = watch_console(page);
    page.on('requestfailed', request => problems.push(`failed: ${request.url()} ${request.failure()?.errorText}`));
    page.on('response', response => {
      if (response.status() >= 400) {
        problems.push(`${response.status()}: ${response.url()}`);
      }
    });
    page.on('request', request => {
      if (!request.url().startsWith(site.url) && !request.url().startsWith('data:')) {
        problems.push(`outside the site: ${request.url()}`);
      }
    });
    try {
      await page.goto(site.url + file, { waitUntil: 'load', timeout: loadLimitMs });
      await page.waitForLoadState('networkidle', { timeout: loadLimitMs });
      if (file === 'index.html') {
        await page.waitForFunction(() => window.painter && window.painter.ready, null, { timeout: loadLimitMs });
      }
      const refs = await page.$$eval('a[href], img[src], link[href], script[src]', nodes => nodes.map(node => ({
        tag: node.tagName.toLowerCase(),
        raw: node.getAttribute(node.hasAttribute('href') ? 'href' : 'src'),
        url: node.href || node.src,
      })));
      for (const ref of refs) {
        if (ref.raw.startsWith('data:')) {
          continue;
        }
        const where = `${file}: ${ref.tag} "${ref.raw}"`;
        assert.doesNotMatch(ref.raw, /^(\/|[a-z][a-z0-9+.-]*:)/i, `${where} is relative`);
        assert.ok(ref.url.startsWith(site.url), `${where} stays in the site`);
        const target = await fetch_local(ref.url);
        if (ref.tag === 'img') {
          assert.equal(target.type, 'image/png', where);
          assert.ok(read_png(target.body).width > 0, `${where} is a picture`);
        }
        const fragment = new URL(ref.url).hash.slice(1);
        if (fragment !== '') {
          assert.ok(target.body.toString('utf8').includes(`id="${fragment}"`), `${where}: its fragment is there`);
        }
      }
      const nav = await page.$$eval('nav.site-nav a', nodes => nodes.map(node => node.href));
      assert.deepEqual(nav, navPages.map(name => new URL(name, site.url).href), `${file}: the bar of links`);
      assert.deepEqual(problems, [], file);
    } finally {
      await context.close();
    }
  }
});

test('the gallery page is the README\'s gallery: each picture with the command that made it', async () => {
  const examplePages = new Map(example_files().map(example => [example.picture, `examples/${example.name}.html`]));
  const page = await browser.newPage();
  try {
    await page.goto(site.url + 'gallery.html');
    const cells = await page.$$eval('table td', nodes => nodes.filter(td => td.querySelector('img')).map(td => ({
      picture: td.querySelector('img').getAttribute('src'),
      alt: td.querySelector('img').alt,
      command: td.querySelector('code').textContent,
      link: td.querySelector('a')?.getAttribute('href') ?? null,
    })));
    assert.deepEqual(cells, readme_gallery().map(cell => ({
      ...cell,
      picture: `gallery/${cell.picture}`,
      link: examplePages.get(cell.picture) ?? null,  // an example file's picture leads to its page
    })));
  } finally {
    await page.close();
  }
});

test('each example file\'s page shows its text, the command that paints it and its picture', async () => {
  const gallery = readme_gallery();
  const page = await browser.newPage();
  try {
    for (const example of example_files()) {
      await page.goto(`${site.url}examples/${example.name}.html`);
      const shown = await page.evaluate(() => ({
        text: document.querySelector('pre.file').textContent,
        command: document.querySelector('pre.command').textContent,
        picture: document.querySelector('main img')?.getAttribute('src') ?? null,
      }));
      const cell = gallery.find(c => c.picture === example.picture);
      assert.deepEqual(shown, {
        text: example.text,
        command: cell ? cell.command : shown.command,
        picture: cell ? `../gallery/${cell.picture}` : null,
      }, example.name);
      if (!cell) {
        assert.ok(shown.command.includes(example.name.endsWith('.scene') ? `examples/${example.name}` : example.text.trim()),
                  `${example.name}: the command paints the file`);
      }
    }
  } finally {
    await page.close();
  }
});

test('a folder that is not new, empty or a site made before is refused, untouched', () => {
  const folder = join(work, 'notes');
  mkdirSync(folder);
  writeFileSync(join(folder, 'keep.txt'), 'mine');
  const file = join(work, 'a-file');
  writeFileSync(file, 'mine');
  const refused = path => `build-site.sh: ${path} is not a new or empty folder nor a site made by this script: give another\n`;
  for (const path of [folder, file]) {
    const run = build_site(path);
    assert.deepEqual([run.status, run.stderr, run.stdout], [1, refused(path), ''], path);
  }
  assert.equal(readFileSync(join(folder, 'keep.txt'), 'utf8'), 'mine');
  assert.equal(readFileSync(file, 'utf8'), 'mine');
});

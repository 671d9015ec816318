// quorvel.html in Debian's Chromium, opened from disk: drafts from pages
// given through the file input and from #demo, the downloads, the wrong-file
// message, a user's template, and that nothing is fetched from elsewhere.
//
// node --test tests/web/browser_test.mjs
// QUORVEL_HTML names the file (build-web/quorvel.html), CHROMIUM the browser.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";
import { inflateRawSync } from "node:zlib";

const kRoot = resolve(dirname(fileURLToPath(import.meta.url)), "../..");
const { chromium } = createRequire(join(kRoot, "web/package.json"))("playwright-core");
const { DraftFileName } = await import(pathToFileURL(join(kRoot, "web/page/names.js")));

const kPage = resolve(process.env.QUORVEL_HTML || join(kRoot, "build-web/quorvel.html"));
const kShared = resolve(kRoot, "../shared");
const kSharedMissing = existsSync(join(kShared, "pages"))
  ? false
  : `no ${kShared}/pages: the shared pages are not tested`;
const kBrowserArgs = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

// The files of a zip archive by name, each inflated.
function Unzip(bytes) {
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.ok(
    bytes.subarray(0, 4).equals(Buffer.from([0x50, 0x4b, 0x03, 0x04])) && end > 0,
    "not a zip archive",
  );
  const files = new Map();
  let entry = bytes.readUInt32LE(end + 16);
  for (let n = bytes.readUInt16LE(end + 10); n > 0; n--) {
    const method = bytes.readUInt16LE(entry + 10);
    const size = bytes.readUInt32LE(entry + 20);
    const name_length = bytes.readUInt16LE(entry + 28);
    const name = bytes.toString("utf8", entry + 46, entry + 46 + name_length);
    const local = bytes.readUInt32LE(entry + 42);
    const data_start = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const data = bytes.subarray(data_start, data_start + size);
    files.set(name, (method === 8 ? inflateRawSync(data) : data).toString("utf8"));
    entry += 46 + name_length + bytes.readUInt16LE(entry + 30) + bytes.readUInt16LE(entry + 32);
  }
  return files;
}

describe("download names", () => {
  test("follow the command line's naming of drafts", () => {
    const cases = [
      ["latestresults.html", ".html", "latestresults.html"],
      ["latestresults.html", ".docx", "latestresults.docx"],
      ["Results.HTM", ".html", "Results.html"],
      ["saved.page.mhtml", ".docx", "saved.page.docx"],
      ["results", ".html", "results.html"],
      [".hidden", ".html", ".hidden.html"],
      ["folder.d/results", ".docx", "results.docx"],
    ];
    for (const [page, extension, expected] of cases) {
      assert.equal(DraftFileName(page, extension), expected, `${page} ${extension}`);
    }
  });
});

const kPageMissing = !existsSync(kPage) && `${kPage} is missing: run make web`;

describe("quorvel.html in Chromium", { skip: kPageMissing }, () => {
  let browser;
  let scratch;
  let context;
  let page;
  let outside; // requests to anything but the file itself and local data
  let page_errors; // uncaught in the page's scripts

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), "quorvel-browser-"));
    browser = await chromium.launch({
      executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
      args: kBrowserArgs, // playwright gives each launch a new empty profile
    });
  });

  after(async () => {
    await browser?.close();
    rmSync(scratch, { recursive: true, force: true });
  });

  // A fresh page on quorvel.html#`hash`, watched for requests and for
  // violations of its Content-Security-Policy.
  async function Open(hash = "", viewport = { width: 1280, height: 900 }) {
    await context?.close();
    context = await browser.newContext({ acceptDownloads: true, viewport });
    outside = [];
    context.on("request", (request) => {
      if (!/^(file|data|blob|about):/.test(request.url())) {
        outside.push(request.url());
      }
    });
    page = await context.newPage();
    page_errors = [];
    page.on("pageerror", (error) => page_errors.push(error.message));
    await page.addInitScript(() => {
      window.csp_violations = [];
      document.addEventListener("securitypolicyviolation", (event) =>
        window.csp_violations.push(`${event.violatedDirective} ${event.blockedURI}`),
      );
    });
    await page.goto(pathToFileURL(kPage).href + hash);
  }

  // No request beyond the file, no uncaught error, no policy violation.
  async function AssertNothingAmiss() {
    assert.deepEqual(outside, [], "requests beyond the file");
    assert.deepEqual(page_errors, [], "errors in the page");
    assert.deepEqual(await page.evaluate(() => window.csp_violations), [], "policy violations");
  }

  // Does `action` and waits for the page's answer to it.
  async function Answered(action) {
    const drafts = await page.evaluate(() => performance.getEntriesByName("quorvel-draft").length);
    await action();
    await page.waitForFunction(
      (n) => performance.getEntriesByName("quorvel-draft").length > n,
      drafts,
    );
  }

  const Give = (selector, path) => Answered(() => page.setInputFiles(selector, path));

  // The core's own answer for `path`, asked in the page, for comparison.
  async function CoreAnswer(path, name) {
    const bytes = [...readFileSync(path)];
    return page.evaluate(
      async ([bytes, name]) => {
        // A core of its own, started as the page starts its own.
        if (!window.test_core) {
          const kept_fetch = window.fetch;
          window.fetch = undefined;
          window.test_core = QuorvelCore();
          window.fetch = kept_fetch;
        }
        const core = await window.test_core;
        const answer = JSON.parse(core.draftReport(new Uint8Array(bytes), name, ""));
        // Names are stored as found on the page, character references and all.
        const Text = (html) => new DOMParser().parseFromString(html, "text/html").body.textContent;
        return {
          ok: answer.ok,
          message: answer.message,
          event_name: Text(answer.context?.event_name ?? ""),
          first_finishers: (answer.context?.first_finishers?.list ?? []).map((group) =>
            Text(group.list[0].name),
          ),
        };
      },
      [bytes, name],
    );
  }

  const FrameText = () => page.frameLocator("#draft").locator("body").innerText();
  const LogText = () => page.locator("#log").innerText();

  async function AssertDrafted(path, name) {
    const expected = await CoreAnswer(path, name);
    assert.ok(expected.ok, `the core drafts ${name}`);
    assert.equal(await page.getAttribute("body", "data-state"), "ready");
    const shown = await FrameText();
    assert.ok(shown.includes(expected.event_name), `event name ${expected.event_name}`);
    assert.ok(expected.first_finishers.length > 0);
    for (const finisher of expected.first_finishers) {
      assert.ok(shown.includes(finisher), `first finisher ${finisher}`);
    }
  }

  async function Download(button) {
    const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
    return { name: download.suggestedFilename(), bytes: readFileSync(await download.path()) };
  }

  test("#demo drafts the bundled sample page", async () => {
    await Open("#demo");
    await page.waitForSelector("body[data-state=ready]");
    await AssertDrafted(join(kRoot, "examples/latestresults.html"), "latestresults.html");
    assert.match(await LogText(), /Using built-in template/);
    await AssertNothingAmiss();
  });

  for (const shared of ["pages/p001-oldmill.html", "pages-intl/de-2026-eastwickcommon.html"]) {
    test(
      `a shared page through the file input, its downloads: ${shared}`,
      { skip: kSharedMissing },
      async () => {
        const path = join(kShared, shared);
        const name = shared.split("/").pop();
        await Open();
        await Give("#page-file", path);
        await AssertDrafted(path, name);

        const html = await Download("#save-html");
        assert.equal(html.name, DraftFileName(name, ".html"));
        assert.equal(html.bytes.toString("utf8"), await page.getAttribute("#draft", "srcdoc"));

        const docx = await Download("#save-docx");
        assert.equal(docx.name, DraftFileName(name, ".docx"));
        const files = Unzip(docx.bytes);
        assert.ok(files.has("word/document.xml"), "word/document.xml");
        // The draft's body font is the document's, links included, and its
        // headings keep their colour.
        const frame = page.frameLocator("#draft");
        const font = (
          await frame
            .locator("p")
            .first()
            .evaluate((p) => getComputedStyle(p).fontFamily)
        ).split(",")[0];
        assert.match(
          files.get("word/styles.xml"),
          new RegExp(`<w:docDefaults>[\\s\\S]*w:ascii="${font}"`),
        );
        const colour = await frame
          .locator("h2")
          .first()
          .evaluate((h) => getComputedStyle(h).color);
        const hex = colour
          .match(/\d+/g)
          .slice(0, 3)
          .map((n) => Number(n).toString(16).padStart(2, "0"))
          .join("");
        assert.match(files.get("word/document.xml"), new RegExp(`<w:color w:val="${hex}"/>`, "i"));
        assert.match(files.get("word/document.xml"), /<w:tbl>/);
        // The draft keeps lines together and asks for no page break.
        assert.doesNotMatch(files.get("word/document.xml"), /<w:br w:type="page"\/>/);
        // Header cells stay bold (one of plain text, which makes one run).
        const header = await frame
          .locator("th")
          .evaluateAll((cells) => cells.find((th) => th.children.length === 0).textContent.trim());
        const xml_header = header
          .replace(/&/g, "&amp;")
          .replace(/</g, "&lt;")
          .replace(/>/g, "&gt;");
        const runs = files.get("word/document.xml").split("<w:r>");
        assert.ok(
          runs.some((run) => run.includes("<w:b/>") && run.includes(`>${xml_header}</w:t>`)),
          `bold ${header}`,
        );
        await AssertNothingAmiss();
      },
    );
  }

  test("a wrong file gets the command line's message, plainly", async () => {
    await Open();
    const wrong = [
      ["empty.html", ""],
      ["notes.htm", "Nothing here but a shopping list.\n"],
    ];
    if (!kSharedMissing) {
      wrong.push([join(kShared, "pages/p011-oldmill-bad-noheading.html")]);
    }
    for (const [file, text] of wrong) {
      const path = text === undefined ? file : join(scratch, file);
      if (text !== undefined) {
        writeFileSync(path, text);
      }
      const name = path.split("/").pop();
      const expected = await CoreAnswer(path, name);
      assert.equal(expected.ok, false, name);
      await Give("#page-file", path);
      assert.equal(await page.locator("#log .error").innerText(), expected.message, name);
      assert.equal(await page.getAttribute("body", "data-state"), "failed", name);
      assert.ok(await page.locator("#result").isHidden(), name);
    }
    assert.match(await page.locator("#log .error").innerText(), /\S/);
    await AssertNothingAmiss();
  });

  test("a template of one's own, and back to the built-in one", async () => {
    await Open("#demo");
    await page.waitForSelector("body[data-state=ready]");
    const template = join(scratch, "mine.html");
    writeFileSync(
      template,
      "<h1>Mine: {{event_name}}</h1>\n<p>{{#first_finishers.list}}{{gender}} {{/first_finishers.list}}</p>\n" +
        '<p><a href="{{link.home}}">Home</a></p>\n',
    );
    await page.click("#template-box summary");
    await Give("#template-file", template);
    assert.match(await LogText(), /Reading template from: mine\.html/);
    assert.match(await FrameText(), /^Mine: \S/);
    // A link followed in the draft goes nowhere, and the draft stays.
    await page.frameLocator("#draft").getByText("Home").click();
    await page.waitForTimeout(300);
    assert.equal(page.frames()[1].url(), "about:srcdoc");
    await Answered(() => page.click("#builtin"));
    assert.match(await LogText(), /Using built-in template/);
    assert.doesNotMatch(await FrameText(), /^Mine:/);
    await AssertNothingAmiss();
  });

  test("at a phone's width nothing scrolls sideways, drafted or not", async () => {
    await Open("#demo", { width: 380, height: 800 });
    await page.waitForSelector("body[data-state=ready]");
    const Sideways = () =>
      page.evaluate(
        () => document.documentElement.scrollWidth - document.documentElement.clientWidth,
      );
    assert.equal(await Sideways(), 0, "with the draft");
    const empty = join(scratch, "a-rather-long-file-name-for-a-phone-screen-without-spaces.html");
    writeFileSync(empty, "");
    await Give("#page-file", empty);
    assert.equal(await page.getAttribute("body", "data-state"), "failed");
    assert.equal(await Sideways(), 0, "with a wrong file's message");
  });

  test("Copy puts the draft on the clipboard as rich and plain text", async () => {
    await Open("#demo");
    await page.waitForSelector("body[data-state=ready]");
    await context.grantPermissions(["clipboard-read", "clipboard-write"]);
    await page.click("#copy");
    await page.waitForFunction(() =>
      /Copied/.test(document.getElementById("action-note").textContent),
    );
    const copied = await page.evaluate(async () => {
      const [item] = await navigator.clipboard.read();
      return {
        html: await (await item.getType("text/html")).text(),
        text: await (await item.getType("text/plain")).text(),
      };
    });
    const shown = await FrameText();
    assert.ok(copied.html.includes("<h1"), "rich text");
    assert.equal(copied.text.trim(), shown.trim());
    await AssertNothingAmiss();
  });
});

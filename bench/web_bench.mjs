// How fast quorvel.html drafts in Chromium, and how big it is: the first
// page's draft counted from opening the file, later pages from choosing them,
// the Word document's making, and the file's size plain and gzipped, each
// beside its budget. A measurement, not a test: it always ends with 0.
//
// node bench/web_bench.mjs [quorvel.html] [runs]
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { gzipSync } from "node:zlib";

const kRoot = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const { chromium } = createRequire(join(kRoot, "web/package.json"))("playwright-core");
const kPage = resolve(process.argv[2] || join(kRoot, "build-web/quorvel.html"));
const kRuns = Number(process.argv[3] || 5);
const kShared = resolve(kRoot, "../shared");

function Pages() {
  const pages = [];
  for (const folder of ["pages", "pages-intl"]) {
    const dir = join(kShared, folder);
    if (existsSync(dir)) {
      pages.push(
        ...readdirSync(dir)
          .filter((name) => /\.html$/.test(name) && !/-bad-/.test(name))
          .map((name) => join(dir, name)),
      );
    }
  }
  return pages.length > 0 ? pages : [join(kRoot, "examples/latestresults.html")];
}

const Median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const Ms = (value) => `${value.toFixed(0)} ms`;
function Line(what, figure, budget, within) {
  console.log(
    `${what.padEnd(44)} ${figure.padEnd(26)} budget ${budget}${within ? "" : "  ** over budget **"}`,
  );
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: [
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ],
});

// The first draft: a new context each run, #demo, the draft's end on the
// page's own clock, which starts with the navigation.
const first = [];
const later = []; // from choosing the page until its draft is shown
const later_core = []; // the core's part of that
const docx = [];
const chosen_later = []; // the first page chosen three seconds after opening
const pages = Pages();
for (let run = 0; run < kRuns; run++) {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await context.newPage();
  await page.goto(pathToFileURL(kPage).href + "#demo");
  await page.waitForSelector("body[data-state=ready]");
  first.push(
    await page.evaluate(() => {
      const [draft] = performance.getEntriesByName("quorvel-draft");
      return draft.startTime + draft.duration;
    }),
  );
  // A page chosen a little after opening, as a person would.
  const chosen = await context.newPage();
  await chosen.goto(pathToFileURL(kPage).href);
  await chosen.waitForTimeout(3000);
  await chosen.setInputFiles("#page-file", join(kRoot, "examples/latestresults.html"));
  await chosen.waitForSelector("body[data-state=ready]");
  chosen_later.push(
    await chosen.evaluate(() => performance.getEntriesByName("quorvel-draft")[0].duration),
  );
  if (run === 0) {
    for (const [index, path] of pages.entries()) {
      await page.setInputFiles("#page-file", path);
      await page.waitForFunction(
        (n) => performance.getEntriesByName("quorvel-draft").length > n,
        index + 1,
      );
    }
    const [shown, core] = await page.evaluate(() =>
      ["quorvel-draft", "quorvel-core"].map((name) =>
        performance
          .getEntriesByName(name)
          .slice(1)
          .map((m) => m.duration),
      ),
    );
    later.push(...shown);
    later_core.push(...core);
    for (let i = 0; i < 3; i++) {
      const started = Date.now();
      const [download] = await Promise.all([
        page.waitForEvent("download"),
        page.click("#save-docx"),
      ]);
      await download.path();
      docx.push(Date.now() - started);
    }
  }
  await context.close();
}
await browser.close();

const html = readFileSync(kPage);
const gzipped = gzipSync(html, { level: 9 }).length;
console.log(`${kPage}, ${kRuns} runs of the first page, ${later.length} later pages`);
Line(
  "first page, from opening (median, max)",
  `${Ms(Median(first))}, ${Ms(Math.max(...first))}`,
  "1 s",
  Math.max(...first) <= 1000,
);
Line(
  "first page chosen 3 s after opening (median)",
  Ms(Median(chosen_later)),
  "1 s",
  Median(chosen_later) <= 1000,
);
Line(
  "later pages, shown (median, max)",
  `${Ms(Median(later))}, ${Ms(Math.max(...later))}`,
  "50 ms",
  Median(later) <= 50,
);
Line(
  "later pages, the core alone (median, max)",
  `${Ms(Median(later_core))}, ${Ms(Math.max(...later_core))}`,
  "50 ms",
  Median(later_core) <= 50,
);
Line(
  "Word document (first, then)",
  `${Ms(docx[0])}, ${docx.slice(1).map(Ms).join(", ")}`,
  "none",
  true,
);
Line("file size", `${(html.length / 1e6).toFixed(2)} MB`, "3 MB", html.length <= 3e6);
Line("gzipped", `${(gzipped / 1e6).toFixed(2)} MB`, "1 MB", gzipped <= 1e6);

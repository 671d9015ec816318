// The WebAssembly core against the native program, under node: each shared
// page (../shared/pages, ../shared/pages-intl), examples/latestresults.html
// and pages made from them (legacy encodings, hostile pages) goes through the core's draftReport and through `quorvel --debug` (no
// soffice on PATH, a home of its own, the draft into a temporary folder), and
// their outcomes, messages, warnings, contexts and drafts (the built-in
// template's) must agree, volunteer order aside. The long date and the
// placings' marks come from the browser's locale data in the core: where
// they differ, the differences are listed and do not fail the test.
//   node tests/web/equivalence.mjs [CORE_JS [NATIVE_QUORVEL]]
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const corePath = path.resolve(process.argv[2] ?? path.join(root, "build-web/quorvel_core.js"));
const nativePath = path.resolve(process.argv[3] ?? path.join(root, "build/quorvel"));

function htmlFiles(folder) {
  return fs.readdirSync(folder).filter((f) => f.endsWith(".html")).sort()
      .map((f) => path.join(folder, f));
}

const pages = [];
const shared = path.resolve(root, "../shared");
for (const folder of ["pages", "pages-intl"]) {
  const dir = path.join(shared, folder);
  if (fs.existsSync(dir)) {
    pages.push(...htmlFiles(dir));
  } else {
    console.log(`The shared pages are missing (${dir}): skipped.`);
  }
}
const example = path.join(root, "examples/latestresults.html");
pages.push(example);

// Pages made for the test in a temporary folder: shared pages in legacy
// encodings (iconv's bytes, decoded by TextDecoder in the core), and hostile
// pages that end at a search's limit or as no results page.
const madeDir = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-equivalence-pages-"));
process.on("exit", () => fs.rmSync(madeDir, { recursive: true, force: true }));
function made(name, bytes) {
  const file = path.join(madeDir, name);
  fs.writeFileSync(file, bytes);
  pages.push(file);
}
const encoded = [
  ["ja-2026-hollinbrook.html", "EUC-JP", "euc-jp"],
  ["ja-older-oldmill.html", "SHIFT_JIS", "shift_jis"],
  ["ja-2026-hollinbrook.html", "ISO-2022-JP", "iso-2022-jp"],
  ["pl-older-kingsmead.html", "ISO-8859-2", "iso-8859-2"],
  ["de-2026-eastwickcommon.html", "CP1252", "windows-1252"],
  ["fr-older-eastwickcommon.html", "CP1252", null],  // declares none: read as windows-1252
];
for (const [page, iconvName, label] of encoded) {
  const source = path.join(shared, "pages-intl", page);
  if (!fs.existsSync(source)) {
    continue;
  }
  // Without a byte-order mark, which would decide; what the encoding lacks
  // is left out (-c).
  const text = fs.readFileSync(source, "utf8").replace(/^\uFEFF/, "").replace('<meta charset="utf-8">',
      label ? `<meta charset="${label}">` : "");
  const recoded = spawnSync("iconv", ["-c", "-f", "UTF-8", "-t", iconvName], { input: text });
  if (recoded.stdout?.length > 0) {
    made(`${path.basename(page, ".html")}.${label ?? "undeclared"}.html`, recoded.stdout);
  }
}
const examplePage = fs.readFileSync(example, "latin1");
made("hostile-event-name.html", Buffer.from(examplePage.replace(
    "<h1>Riverside parkrun</h1>", `<h1>a${" ".repeat(2_000_000)}xparkrun</h1>`), "latin1"));
made("hostile-volunteer-sentences.html", Buffer.from(
    examplePage + "volunteers who made this event happen: ".repeat(200_000), "latin1"));
let noise = 7;
made("noise.html", Buffer.from(Array.from({ length: 1_000_000 }, () => {
  noise = (noise * 1103515245 + 12345) % 2147483648;
  return noise >> 16 & 255;
})));

// The native program on `page`, run in the page's folder on its file name,
// so that its messages quote the name as the core's do.
function runNative(page) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "quorvel-equivalence-"));
  try {
    const run = spawnSync(nativePath, ["--debug", "-o", dir + "/", path.basename(page)], {
      cwd: path.dirname(page),
      env: { PATH: "/nonexistent", HOME: dir, LANG: "C.UTF-8" },
      encoding: "utf8",
    });
    if (run.error) {
      throw run.error;
    }
    const lines = run.stdout.split("\n");
    const start = lines.indexOf("{");
    const end = start < 0 ? -1 : start + lines.slice(start).indexOf("}");
    const error = lines.find((line) => line.startsWith("** ERROR: "));
    const drafts = fs.readdirSync(dir).filter((f) => f.endsWith(".html"));
    return {
      ok: lines.includes("DONE--OUTPUT TO:"),
      message: error ? error.slice("** ERROR: ".length) : "",
      warnings: run.stderr.split("\n").filter((line) => line.startsWith("Warning: ")),
      context: start < 0 ? null : JSON.parse(lines.slice(start, end + 1).join("\n")),
      draft: drafts.length === 1 ? fs.readFileSync(path.join(dir, drafts[0]), "utf8") : "",
    };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The volunteers in a fixed order, and their columns as one sorted list.
function withoutVolunteerOrder(context) {
  const volunteers = context?.volunteers;
  if (volunteers && typeof volunteers === "object") {
    const byText = (a, b) => JSON.stringify(a).localeCompare(JSON.stringify(b));
    const columns = [];
    for (const key of Object.keys(volunteers)) {
      if (key === "list") {
        volunteers.list = [...volunteers.list].sort(byText);
      } else if (/^col\d$/.test(key)) {
        columns.push(...volunteers[key]);
        volunteers[key] = volunteers[key].length;
      }
    }
    volunteers.all_columns = columns.sort(byText);
  }
  return context;
}

// A placing's number and mark: "17th", "17.", "1er"; nothing for other text.
function placing(value) {
  const match = typeof value === "string" && /^([+-]?\d+)(\D*)$/.exec(value);
  return match ? { number: match[1], mark: match[2] } : null;
}

// The differences between `native` and `web` (JSON values) under `where`:
// [{where, native, web}].
function differences(native, web, where = "") {
  if (native === web) {
    return [];
  }
  if (native && web && typeof native === "object" && typeof web === "object" &&
      Array.isArray(native) === Array.isArray(web)) {
    const keys = new Set([...Object.keys(native), ...Object.keys(web)]);
    return [...keys].flatMap((key) => differences(native[key], web[key], `${where}/${key}`));
  }
  return [{ where, native, web }];
}

// Whether a difference comes from the browser's locale data: the long date,
// or a placing written with another mark.
function fromLocaleData({ where, native, web }) {
  if (where === "/date_long") {
    return typeof native === "string" && typeof web === "string";
  }
  const a = placing(native);
  const b = placing(web);
  return a !== null && b !== null && a.number === b.number;
}

// `draft` with the core's texts of `allowed` put back as the native ones,
// and every volunteer name as one placeholder.
function comparableDraft(draft, allowed, names, side) {
  let text = draft;
  if (side === "web") {
    for (const { native, web } of [...allowed].sort((a, b) => b.web.length - a.web.length)) {
      text = text.replaceAll(web, native);
    }
  }
  for (const name of names) {
    text = text.replaceAll(name, "\u0000VOLUNTEER\u0000");
  }
  return text;
}

function volunteerNames(context) {
  const names = (context?.volunteers?.list ?? []).map((entry) => entry.name ?? "");
  return [...new Set(names)].filter((n) => n).sort((a, b) => b.length - a.length);
}

const require = createRequire(import.meta.url);
let start = performance.now();
const core = await require(corePath)();
const loaded = performance.now() - start;
const times = [];
const localeDifferences = [];
const failures = [];

for (const page of pages) {
  const bytes = fs.readFileSync(page);
  start = performance.now();
  const web = JSON.parse(core.draftReport(bytes, path.basename(page), ""));
  times.push(performance.now() - start);
  const native = runNative(page);
  const name = page.startsWith(madeDir) ? path.basename(page) : path.relative(path.dirname(root), page);
  const problems = [];
  for (const key of ["ok", "message"]) {
    if (web[key] !== native[key]) {
      problems.push(`${key}: native ${JSON.stringify(native[key])}, web ${JSON.stringify(web[key])}`);
    }
  }
  if (JSON.stringify(web.warnings) !== JSON.stringify(native.warnings)) {
    problems.push(`warnings: native ${JSON.stringify(native.warnings)}, web ${JSON.stringify(web.warnings)}`);
  }
  const found = differences(withoutVolunteerOrder(native.context ?? {}),
                            withoutVolunteerOrder(web.context));
  const allowed = found.filter(fromLocaleData);
  for (const difference of found) {
    if (!allowed.includes(difference)) {
      problems.push(`context ${difference.where}: native ${JSON.stringify(difference.native)}, ` +
                    `web ${JSON.stringify(difference.web)}`);
    }
  }
  for (const { where, native: n, web: w } of allowed) {
    localeDifferences.push(`${name}: ${where}: native "${n}", browser "${w}"`);
  }
  if (comparableDraft(web.draft, allowed, volunteerNames(web.context), "web") !==
      comparableDraft(native.draft, allowed, volunteerNames(native.context), "native")) {
    problems.push("the drafts differ");
  }
  if (problems.length > 0) {
    failures.push(`${name}:\n  ${problems.join("\n  ")}`);
  }
}

const later = times.slice(1).sort((a, b) => a - b);
console.log(`Core loaded in ${loaded.toFixed(0)} ms; first page ${times[0].toFixed(0)} ms; ` +
            `later pages ${later.length ? later[Math.floor(later.length / 2)].toFixed(0) : "-"} ms ` +
            `(median), ${later.length ? later[later.length - 1].toFixed(0) : "-"} ms at most.`);
if (localeDifferences.length > 0) {
  console.log(`From the browser's locale data (${localeDifferences.length}, not failures):`);
  for (const line of localeDifferences) {
    console.log(`  ${line}`);
  }
}
for (const failure of failures) {
  console.log(`DIFFERS ${failure}`);
}
console.log(`${pages.length - failures.length} of ${pages.length} pages agree.`);
process.exit(failures.length > 0 ? 1 : 0);

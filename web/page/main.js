// The page: reads the chosen saved page and template, has the core draft the
// report, shows the draft and offers it as files and on the clipboard.
import { DraftFileName } from "./names.js";
import { kSampleName, kSampleGzipBase64 } from "sample-page";

const kHtmlType = "text/html;charset=utf-8";

const $ = (id) => document.getElementById(id);
const page_input = $("page-file");
const template_input = $("template-file");
const frame = $("draft");

// What the last drafting used and gave; `result` is the core's answer.
const state = {
  page_name: "",
  page_bytes: null,
  template_name: "",
  template_bytes: null, // null: the built-in template
  result: null,
};

// The core, compiled once; the first draft waits for it. Its loader would
// first ask fetch() for the WebAssembly that it carries as a data: URL, which
// the policy refuses, and then decode the URL itself: without fetch while it
// starts, it decodes at once.
function StartCore() {
  if (typeof QuorvelCore !== "function") {
    return Promise.reject(new Error("The drafting core is missing from this file."));
  }
  const kept_fetch = globalThis.fetch;
  globalThis.fetch = undefined;
  try {
    return QuorvelCore();
  } finally {
    globalThis.fetch = kept_fetch;
  }
}
const core = StartCore();
let page_asked = false; // a page has been chosen, or the sample asked for

// The core's first draft is many times slower than the next ones; while the
// user looks for the page, a draft of the sample, thrown away, takes that
// cost.
core.then((module) => {
  performance.mark("quorvel-core-ready");
  setTimeout(async () => {
    const sample = await Gunzip(kSampleGzipBase64);
    if (!page_asked) {
      const started = performance.now();
      module.draftReport(sample, kSampleName, "");
      performance.measure("quorvel-warm-up", { start: started, end: performance.now() });
    }
  }, 0);
});
core.catch((error) =>
  Report([
    [
      "error",
      "The drafting core could not start: " + (error && error.message ? error.message : error),
    ],
  ]),
);

// Shows what a terminal would print: one line each, `kind` is "note",
// "warning" or "error".
function Report(lines) {
  const log = $("log");
  log.replaceChildren();
  for (const [kind, text] of lines) {
    const line = document.createElement("p");
    line.className = kind;
    line.textContent = text;
    log.append(line);
  }
  log.hidden = lines.length === 0;
  log.setAttribute("role", lines.some(([kind]) => kind === "error") ? "alert" : "status");
}

function SetBusy(busy) {
  document.body.dataset.state = busy
    ? "working"
    : state.result && state.result.ok
      ? "ready"
      : "failed";
  for (const button of document.querySelectorAll("#actions button")) {
    button.disabled = busy || !(state.result && state.result.ok);
  }
}

// Loads `html` into the frame; resolves once it is shown. A link followed
// in the frame would replace the draft by the browser's refusal, so every
// link aims at a new window, which the sandbox refuses quietly.
function ShowDraft(html) {
  return new Promise((resolve) => {
    frame.addEventListener(
      "load",
      () => {
        const base = frame.contentDocument.createElement("base");
        base.target = "_blank";
        frame.contentDocument.head.prepend(base);
        resolve();
      },
      { once: true },
    );
    frame.srcdoc = html;
  });
}

async function Draft() {
  if (!state.page_bytes) {
    return;
  }
  SetBusy(true);
  const started = performance.now();
  const lines = [];
  let result;
  try {
    const module = await core;
    const asked = performance.now();
    result = JSON.parse(
      module.draftReport(state.page_bytes, state.page_name, state.template_bytes || ""),
    );
    performance.measure("quorvel-core", { start: asked, end: performance.now() });
  } catch (error) {
    result = {
      ok: false,
      message: String(error && error.message ? error.message : error),
      warnings: [],
    };
  }
  state.result = result;
  // As on the command line, the template is named once the page is read.
  if (result.ok || result.language) {
    lines.push([
      "note",
      state.template_name
        ? "Reading template from: " + state.template_name
        : "Using built-in template",
    ]);
  }
  for (const warning of result.warnings || []) {
    lines.push(["warning", warning]);
  }
  if (result.ok) {
    lines.push([
      "note",
      "Done: the draft is below, and downloads as " + DraftFileName(state.page_name, ".html") + ".",
    ]);
    $("result").hidden = false;
    $("placeholder").hidden = true;
    $("draft-title").textContent = "Draft of " + state.page_name;
    await ShowDraft(result.draft);
  } else {
    lines.push(["error", result.message]);
    $("result").hidden = true;
    $("placeholder").hidden = false;
    frame.srcdoc = "";
  }
  performance.measure("quorvel-draft", { start: started, end: performance.now() });
  Report(lines);
  SetBusy(false);
}

async function UsePage(name, bytes) {
  state.page_name = name;
  state.page_bytes = bytes;
  await Draft();
}

async function UseTemplate(name, bytes) {
  state.template_name = name;
  state.template_bytes = bytes;
  $("template-name").textContent = name ? "Template: " + name : "Built-in template";
  $("builtin").hidden = !name;
  await Draft();
}

async function ReadPage(file) {
  page_asked = true;
  await UsePage(file.name, new Uint8Array(await file.arrayBuffer()));
}

async function ReadTemplate(file) {
  await UseTemplate(file.name, new Uint8Array(await file.arrayBuffer()));
}

async function DraftSample() {
  page_asked = true;
  await UsePage(kSampleName, await Gunzip(kSampleGzipBase64));
}

function Save(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// A short-lived note beside the buttons, e.g. "Copied".
function Acknowledge(text) {
  $("action-note").textContent = text;
}

// The bytes of `base64`, un-gzipped.
async function Gunzip(base64) {
  const packed = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The Word library, run on first use from its gzipped copy in the page: a
// script element carrying its text is allowed by the text's hash.
let docx_library = null;
async function DocxLibrary() {
  if (!docx_library) {
    const script = document.createElement("script");
    script.textContent = new TextDecoder().decode(
      await Gunzip($("docx-library").textContent.trim()),
    );
    document.head.append(script);
    docx_library = globalThis.QuorvelDocx;
  }
  if (!docx_library) {
    throw new Error("the Word library did not start");
  }
  return docx_library;
}

async function SaveDocx() {
  const button = $("save-docx");
  button.disabled = true;
  Acknowledge("Making the Word document…");
  try {
    const context = state.result.context || {};
    // Let the note show before the library's start-up holds the page.
    await new Promise((resolve) => setTimeout(resolve, 20));
    const docx = await (
      await DocxLibrary()
    ).DraftToDocx(frame.contentDocument, context.event_name || "", state.result.language);
    Save(docx, DraftFileName(state.page_name, ".docx"));
    Acknowledge("");
  } catch (error) {
    Acknowledge(
      "The Word document could not be made: " + (error && error.message ? error.message : error),
    );
  }
  button.disabled = false;
}

// The draft on the clipboard as rich text, with its plain text beside it.
async function Copy() {
  const html = state.result.draft;
  const text = frame.contentDocument.body.innerText;
  try {
    await navigator.clipboard.write([
      new ClipboardItem({
        "text/html": new Blob([html], { type: "text/html" }),
        "text/plain": new Blob([text], { type: "text/plain" }),
      }),
    ]);
  } catch {
    // Where the asynchronous clipboard is refused, the copy command still
    // carries both forms.
    const fill = (event) => {
      event.clipboardData.setData("text/html", html);
      event.clipboardData.setData("text/plain", text);
      event.preventDefault();
    };
    document.addEventListener("copy", fill, { once: true });
    const copied = document.execCommand("copy");
    document.removeEventListener("copy", fill);
    if (!copied) {
      Acknowledge("The browser did not allow copying; select the draft and copy it instead.");
      return;
    }
  }
  Acknowledge("Copied: paste it into your site's editor or a post.");
}

// Drop targets: a file dropped on the template box is the template, one
// dropped anywhere else the saved page.
function AcceptDrops() {
  const Over = (event) => {
    if (event.dataTransfer && [...event.dataTransfer.types].includes("Files")) {
      event.preventDefault();
      document.body.classList.add("dragging");
    }
  };
  window.addEventListener("dragover", Over);
  window.addEventListener("dragleave", (event) => {
    if (!event.relatedTarget) {
      document.body.classList.remove("dragging");
    }
  });
  window.addEventListener("drop", (event) => {
    document.body.classList.remove("dragging");
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (!file) {
      return;
    }
    event.preventDefault();
    if (event.target instanceof Element && event.target.closest("#template-box")) {
      ReadTemplate(file);
    } else {
      ReadPage(file);
    }
  });
}

page_input.addEventListener("change", () => {
  if (page_input.files[0]) {
    ReadPage(page_input.files[0]);
  }
});
template_input.addEventListener("change", () => {
  if (template_input.files[0]) {
    ReadTemplate(template_input.files[0]);
  }
});
$("builtin").addEventListener("click", () => {
  template_input.value = "";
  UseTemplate("", null);
});
$("save-html").addEventListener("click", () => {
  Save(
    new Blob([state.result.draft], { type: kHtmlType }),
    DraftFileName(state.page_name, ".html"),
  );
});
$("save-docx").addEventListener("click", SaveDocx);
$("copy").addEventListener("click", Copy);
$("demo-link").addEventListener("click", (event) => {
  event.preventDefault();
  history.replaceState(null, "", "#demo");
  DraftSample();
});
window.addEventListener("hashchange", () => {
  if (location.hash === "#demo") {
    DraftSample();
  }
});
AcceptDrops();
SetBusy(false);
if (location.hash === "#demo") {
  DraftSample();
}

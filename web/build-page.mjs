// Builds quorvel.html: one self-contained file holding the drafting core (its
// WebAssembly inside), the page's script with the Word library, the style
// sheet and the sample page, under a Content-Security-Policy that lets
// nothing leave the computer.
//
// node web/build-page.mjs [--core build-web/quorvel_core.js]
//                         [--out build-web/quorvel.html]
//                         [--sample examples/latestresults.html]
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";
import { gzipSync } from "node:zlib";
import * as esbuild from "esbuild";

const kWebDir = dirname(fileURLToPath(import.meta.url));
const kRoot = dirname(kWebDir);
const kTargets = ["chrome109", "firefox115", "safari16"];

const { values: options } = parseArgs({
  options: {
    core: { type: "string", default: join(kRoot, "build-web/quorvel_core.js") },
    out: { type: "string", default: join(kRoot, "build-web/quorvel.html") },
    sample: { type: "string", default: join(kRoot, "examples/latestresults.html") },
  },
});

// The sample page, gzipped, as the module "sample-page": its bytes reach the
// core exactly as they are on disk, byte-order mark and line ends included.
function SamplePagePlugin(path) {
  return {
    name: "sample-page",
    setup(build) {
      build.onResolve({ filter: /^sample-page$/ }, () => ({ path, namespace: "sample-page" }));
      build.onLoad({ filter: /.*/, namespace: "sample-page" }, () => {
        const packed = gzipSync(readFileSync(path), { level: 9 }).toString("base64");
        return {
          contents:
            `export const kSampleName = ${JSON.stringify(basename(path))};\n` +
            `export const kSampleGzipBase64 = ${JSON.stringify(packed)};\n`,
          loader: "js",
        };
      });
    },
  };
}

// `code` fit to stand inside <script>: esbuild escapes "</script" and keeps
// to ASCII. A "<!--" in a string, followed by a "<script", would leave the
// HTML parser in a state in which the element's own end tag does not end it;
// a closing comment holding "-->" brings the parser back before that tag.
async function ScriptText(code, minify) {
  const { code: out } = await esbuild.transform(code, {
    loader: "js",
    charset: "ascii",
    minifyWhitespace: minify,
    target: kTargets,
    legalComments: "inline",
  });
  if (/<\/script/i.test(out)) {
    throw new Error('a script holds "</script", which would end its element early');
  }
  return out.trimEnd() + (out.includes("<!--") ? "\n/* --> */" : "");
}

function Sha256(text) {
  return "'sha256-" + createHash("sha256").update(text, "utf8").digest("base64") + "'";
}

// Each of the page's scripts as one classic script.
async function Bundle(entry) {
  const bundle = await esbuild.build({
    entryPoints: [join(kWebDir, "page", entry)],
    bundle: true,
    minify: true,
    write: false,
    format: "iife",
    platform: "browser",
    target: kTargets,
    charset: "ascii",
    legalComments: "eof",
    define: { global: "globalThis" },
    logLevel: "warning",
    plugins: [SamplePagePlugin(options.sample)],
  });
  return ScriptText(bundle.outputFiles[0].text, true);
}

if (!existsSync(options.core)) {
  console.error(
    `${options.core} is missing: make web-core builds it (QUORVEL_CORE_JS names another)`,
  );
  process.exit(1);
}
const app = await Bundle("main.js");
const docx = await Bundle("docx.js");
const core = await ScriptText(readFileSync(options.core, "utf8"), true);
const { code: style } = await esbuild.transform(
  readFileSync(join(kWebDir, "page/style.css"), "utf8"),
  {
    loader: "css",
    minify: true,
    target: kTargets,
  },
);

// Styles may be inline: a draft's own <style> and style attributes render in
// the frame, which inherits this policy. Nothing a style names can be
// fetched, as every other source is closed.
const policy = [
  "default-src 'none'",
  `script-src ${Sha256(core)} ${Sha256(app)} ${Sha256(docx)} 'wasm-unsafe-eval'`,
  "style-src 'unsafe-inline'",
  "img-src data: blob:",
  "connect-src 'none'",
  "form-action 'none'",
  "base-uri 'none'",
  "object-src 'none'",
].join("; ");

const page = readFileSync(join(kWebDir, "page/index.html"), "utf8");
// The Word library waits in the page gzipped, as base64: less to read on
// opening, and a smaller file.
const parts = {
  "@CSP@": policy,
  "@STYLE@": style.trimEnd(),
  "@CORE@": core,
  "@APP@": app,
  "@DOCX@": gzipSync(docx, { level: 9 }).toString("base64"),
};
const html = page.replace(/@(CSP|STYLE|CORE|APP|DOCX)@/g, (key) => parts[key]);
mkdirSync(dirname(options.out), { recursive: true });
writeFileSync(options.out, html);
console.log(`${options.out}: ${Buffer.byteLength(html)} bytes, ${gzipSync(html).length} gzipped`);

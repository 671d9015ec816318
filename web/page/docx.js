// The draft as a Word document, made in the browser. This script is kept
// apart from the page's own and run on first use, as the library's start-up
// takes a second or more: it leaves QuorvelDocx.DraftToDocx behind.
import HtmlToDocx from "@turbodocx/html-to-docx";
import JSZip from "jszip";

const kDocxType = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// "rgb(60, 47, 107)" as "#3c2f6b"; other forms are returned unchanged.
function HexColour(css_colour) {
  const parts = css_colour.match(/^rgba?\((\d+),\s*(\d+),\s*(\d+)/);
  if (!parts) {
    return css_colour;
  }
  return (
    "#" +
    parts
      .slice(1, 4)
      .map((n) => Number(n).toString(16).padStart(2, "0"))
      .join("")
  );
}

// Letter paper where the browser's region uses it, else A4; margins of 2 cm
// either way, in twentieths of a point.
function Page() {
  const region = new Intl.Locale(navigator.language || "en").maximize().region;
  const letter = ["US", "CA", "MX", "PH"].includes(region);
  const margin = 1134;
  return {
    pageSize: letter ? { width: 12240, height: 15840 } : { width: 11906, height: 16838 },
    margins: {
      top: margin,
      right: margin,
      bottom: margin,
      left: margin,
      header: 720,
      footer: 720,
      gutter: 0,
    },
  };
}

// The first family of a CSS font-family list, without its quotes.
function FirstFamily(font_family) {
  return font_family
    .split(",")[0]
    .trim()
    .replace(/^["']|["']$/g, "");
}

// A Word document (a Blob) of the draft shown in `draft_document`, a
// rendered document, titled `title`, in `language` (a BCP 47 tag or ""). The
// body's font and size become the document's own, so that links and table
// cells share it, and every heading keeps the colour it shows, wherever that
// colour was set. Style sheets, which Word would show as text, are left out.
async function DraftToDocx(draft_document, title, language) {
  const view = draft_document.defaultView;
  const body = draft_document.body.cloneNode(true);
  const shown = draft_document.body.querySelectorAll("h1, h2, h3, h4, h5, h6");
  body.querySelectorAll("h1, h2, h3, h4, h5, h6").forEach((heading, i) => {
    heading.style.color = HexColour(view.getComputedStyle(shown[i]).color);
  });
  body.querySelectorAll("style, script, link, meta, title").forEach((node) => node.remove());
  // The library reads every page-break-after as a page break, "avoid" too.
  // Keeping a paragraph with the next is the word processor's own matter.
  body.querySelectorAll("[style*=page-break-after]").forEach((node) => {
    const style = node.getAttribute("style").replace(/page-break-after:\s*avoid\s*;?\s*/gi, "");
    node.setAttribute("style", style);
  });
  // Header cells are bold in a browser, but not to the library.
  body.querySelectorAll("th").forEach((cell) => {
    const bold = draft_document.createElement("b");
    bold.append(...cell.childNodes);
    cell.append(bold);
  });
  const text = draft_document.body.querySelector("p, li, td") || draft_document.body;
  const text_style = view.getComputedStyle(text);
  const half_points = Math.round(parseFloat(text_style.fontSize) * 1.5);
  const docx = await HtmlToDocx(body.innerHTML, null, {
    ...Page(),
    title: title,
    font: FirstFamily(text_style.fontFamily),
    fontSize: half_points,
    complexScriptFontSize: half_points,
    lang: language || "en",
  });
  // The library stores its parts uncompressed; deflated, the file is about a
  // tenth of the size.
  const zip = await JSZip.loadAsync(docx instanceof Blob ? await docx.arrayBuffer() : docx);
  return zip.generateAsync({ type: "blob", mimeType: kDocxType, compression: "DEFLATE" });
}

globalThis.QuorvelDocx = { DraftToDocx };

// File names of the drafts, formed as the command line forms them.

// The name of a download made from the saved page `page_name`: the text from
// the last full stop of the name is replaced by `extension` (".html",
// ".docx"); a name without a full stop, or whose only full stop is its first
// character, keeps its whole text and gets `extension` appended. Folders in
// the name (a browser's file name has none, but a path may) are dropped.
export function DraftFileName(page_name, extension) {
  const base = page_name.slice(page_name.lastIndexOf("/") + 1);
  const stop = base.lastIndexOf(".");
  const stem = stop > 0 ? base.slice(0, stop) : base;
  return (stem === "" ? "draft" : stem) + extension;
}

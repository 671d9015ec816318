// Module.draftReport(bytes, fileName, template) -> JSON string: the call that
// web/draft_api.h describes, around quorvel_draft_report. Put after the
// module's code (--post-js), inside its factory.

/** @param {Uint8Array|ArrayBuffer} bytes @param {string} fileName
    @param {string|Uint8Array|ArrayBuffer} template */
Module["draftReport"] = function (bytes, fileName, template) {
  var page = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  var templateBytes = typeof template === "string" ? new TextEncoder().encode(template)
                    : template ? (template instanceof Uint8Array ? template : new Uint8Array(template))
                    : new Uint8Array(0);
  var name = new TextEncoder().encode(String(fileName) + "\0");
  var pagePointer = _malloc(page.length || 1);
  var templatePointer = _malloc(templateBytes.length || 1);
  var namePointer = _malloc(name.length);
  var json = null;
  if (pagePointer && templatePointer && namePointer) {
    HEAPU8.set(page, pagePointer);
    HEAPU8.set(templateBytes, templatePointer);
    HEAPU8.set(name, namePointer);
    var out = _quorvel_draft_report(pagePointer, page.length, namePointer, templatePointer,
                                    templateBytes.length);
    if (out) {
      json = UTF8ToString(out);
      _free(out);
    }
  }
  _free(pagePointer);
  _free(templatePointer);
  _free(namePointer);
  if (json === null) {
    // The page did not fit in memory: kOutOfMemory of output/report_job.h.
    json = JSON.stringify({ok: false, message: "Out of memory: the report could not be finished",
                           warnings: [], language: "", draft: "", context: {}});
  }
  return json;
};

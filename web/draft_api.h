// The report core's one entry for the browser: a saved page and a template
// in, the draft, the context and the messages out, as JSON.
//
// From JavaScript, after `const core = await QuorvelCore();` (the factory that
// build-web/quorvel_core.js defines; it loads in a browser, from file:// too,
// and under node):
//
//   const json = core.draftReport(bytes, fileName, template);
//   const result = JSON.parse(json);
//
//   bytes     the saved page's content, a Uint8Array (or an ArrayBuffer)
//   fileName  its name ("latestresults.html"), which the messages for a wrong
//             file quote where the command line quotes the path
//   template  "" for the built-in template of the page's language; else the
//             template, as a string or as its file's bytes (a Uint8Array,
//             read as the command line reads a template file)
//
// The result, whatever happened:
//   {"ok": true|false,
//    "message": "",             the command line's message when not ok
//    "warnings": ["Warning: ...", ...],   the lines the command line prints
//                                          on standard error
//    "language": "en",          the page's language; "" before it is known
//    "draft": "<meta charset=\"utf-8\">\n...",   the draft as the command
//                                          line writes it; "" when not ok
//    "context": {...}}          the context as --debug prints it ({} before
//                               anything was read)
// A search over its limit and memory running out end with the command line's
// messages. The volunteers are shuffled on every call, as on every run.
#pragma once

#include <cstddef>

extern "C" {

// The draft of the page `page_size` bytes at `page` named by `file_name`
// (UTF-8, NUL-terminated), rendered with the template of `template_size`
// bytes at `template_bytes` (none: the built-in one): the JSON above, as
// UTF-8 in memory of malloc that the caller frees. draftReport wraps it.
char* quorvel_draft_report(const char* page, std::size_t page_size, const char* file_name,
                           const char* template_bytes, std::size_t template_size);
}
